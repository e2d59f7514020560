/*
 * Runs the payment page in an embedded web pane. ShowPaymentWindow puts the page address and the
 * amount into two static strings, then opens the window or reuses the open one, and either way the
 * pane goes to about:blank. When that blank page completes, documentComplete submits the member's
 * index and the fee and empties the address, so the strings must be set before the navigation
 * starts. Clicked links come to linkClick, which chooses between the system's browser and the
 * pane.
 */
#include "client/windows/FrmBrowser.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/Payment.h"
#include "client/core/WebTo.h"
#include "client/core/WindowSeams.h"
#include "common/BrowserPageRules.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QPointer>

namespace qemm {

namespace {

// A QPointer turns null by itself when the window is destroyed, so no destructor code has to reset
// it.
QPointer<frmBrowser>& currentPayment()
{
    static QPointer<frmBrowser> window;
    return window;
}

} // namespace

frmBrowser::frmBrowser() : platform::Form(QStringLiteral("frmBrowser"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::Sizable);
    m_browser = new platform::WebPane(this);
    m_browser->setObjectName(QStringLiteral("brwWebBrowser"));
    // F1 asks the page for nothing, everything else is the page's; new windows open in this one.
    common::applyBrowserWindowRules(m_browser);
    // Script links are the page's.
    m_browser->setPassedLinkTexts({QStringLiteral("javascript:")});
    // Queued, so both handlers run from the event loop after the pane's signal has returned; they
    // navigate the same pane and would otherwise do so inside its own notification.
    connect(m_browser, &platform::WebPane::documentComplete, this, &frmBrowser::documentComplete, Qt::QueuedConnection);
    connect(m_browser, &platform::WebPane::linkClicked, this, &frmBrowser::linkClick, Qt::QueuedConnection);
    currentPayment() = this;
}

frmBrowser::~frmBrowser() = default;

QString& frmBrowser::pendingPaymentAddress()
{
    static QString address;
    return address;
}

QString& frmBrowser::amountText()
{
    static QString amount;
    return amount;
}

// Entries are trimmed and blank ones dropped: "a.example, ,b.example" gives two domains. An empty
// entry must not get through, because linkClick's contains() would find it in every link.
QStringList frmBrowser::outsideDomains()
{
    const QString list = platform::setting(QStringLiteral("Payment/OutsideDomains"),
                                           QStringLiteral("help.qem.example.com,shop.example.com,books.example.com,news.example.com"))
                             .toString();
    QStringList domains;
    for (const QString& d : list.split(QLatin1Char(',')))
        if (!d.trimmed().isEmpty())
            domains << d.trimmed();
    return domains;
}

// An existing object is not enough: a window that is not loaded counts as none, and
// ShowPaymentWindow then creates a new one.
frmBrowser* frmBrowser::current()
{
    frmBrowser* w = currentPayment();
    return w && w->isLoaded() ? w : nullptr;
}

void frmBrowser::onLoad()
{
    try {
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        Move((platform::screenWidthTwips() - 15195) / 2, (platform::screenHeightTwips() - 9600) / 2, 15195, 9600);
        Show();
        setCaption(QStringLiteral("QEM专业心理测评大全 "));
        platform::moveControl(m_browser, 0, 0, ScaleWidth(), ScaleHeight());
        m_browser->navigate(QUrl(QStringLiteral("about:blank")));
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("frmBrowser_Form_Load"), e.number, e.description);
    }
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    platform::moveControl(m_browser, 0, 0, ScaleWidth(), ScaleHeight());
}

// Acts only on the blank page and only while an address is pending, so the payment pages that
// follow pass through untouched. The address is cleared after WebTo: if that throws, it is still
// there for the next blank page.
void frmBrowser::documentComplete(const QUrl& url, bool)
{
    try {
        if (url.toString() != QLatin1String("about:blank") || pendingPaymentAddress().isEmpty())
            return;
        // Without a member index nothing is sent; the address stays for a later try.
        if (common::num::val(member().UserIndex) == 0)
            return;
        // For member index 1234 and amount text 50.00 the data sent is "myindex=1234&fee=50.00".
        WebTo(pendingPaymentAddress(), QStringLiteral("myindex=") + member().UserIndex + QStringLiteral("&fee=") + amountText(),
              m_browser);
        pendingPaymentAddress().clear();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("frmBrowser_NavigateComplete"), e.number, e.description);
    }
}

// The domain is looked for in the link's whole HTML, ignoring case, and the first hit ends the
// search. Other targets are resolved against the current page, so "pay2.asp" clicked on
// ".../shop/pay1.asp" opens ".../shop/pay2.asp".
void frmBrowser::linkClick(const QString& outerHtml)
{
    const QString href = platform::linkTarget(outerHtml);
    for (const QString& domain : outsideDomains()) {
        if (outerHtml.contains(domain, Qt::CaseInsensitive)) {
            platform::shellOpen(href.toLower());
            return;
        }
    }
    // Every other link is the page's own: it goes on in this window.
    if (!href.isEmpty() && !href.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive))
        m_browser->navigate(m_browser->url().resolved(QUrl(href)));
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowPaymentWindow(qint32 amount, platform::Form*)
{
    try {
        // Both values are in place before either branch below loads the blank page, whose
        // completion reads them.
        frmBrowser::pendingPaymentAddress() = sisterPaymentPage();
        frmBrowser::amountText() = moneyText(amount);
        if (frmBrowser* open = frmBrowser::current()) {
            // The open window takes the new payment from its blank page.
            open->Show();
            open->brwWebBrowser()->navigate(QUrl(QStringLiteral("about:blank")));
            return;
        }
        auto* window = new frmBrowser;
        window->Load();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowPaymentWindow"), e.number, e.description, amount);
    }
}

} // namespace qemm
