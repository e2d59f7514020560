/*
 * Runs the client's in-program browser window, one at a time. ShowBrowserWindow leaves the address
 * and form text in two static strings, which a new window's onLoad reads, or passes them to the
 * window already on screen. Loading progress decides when the page is moved into view. Clicked
 * links go through mdocDocument_onclick, which hands service links to routeServiceLink as client
 * actions and runs script links in the page. The card payment page is exempt from this routing.
 */
#include "client/windows/FrmQEM_WB.h"

#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/core/Payment.h"
#include "client/core/WebTo.h"
#include "client/core/ClientRoutes.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "platform/CodePage.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QPointer>
#include <QRegularExpression>

namespace qemm {

namespace {

const QColor kPageArea(74, 105, 173);
const QColor kStrip(43, 70, 128);
const QColor kBar(90, 121, 189);
const QString kCardPayPage = QStringLiteral("/PayNet/Cardpay.aspx");

// The QPointer turns null by itself when the window is destroyed, so current() never returns a
// dangling pointer.
QPointer<FrmQEM_WB>& currentBrowser()
{
    static QPointer<FrmQEM_WB> window;
    return window;
}

// The text of a link, from its outer HTML.
QString anchorText(const QString& outerHtml)
{
    // The first '>' ends the opening tag and the last "</" starts the closing one. From <a
    // href="x"><b>Pay</b></a> this cuts <b>Pay</b>, and removing the inner tags leaves Pay. Text
    // without such a pair gives an empty string.
    const int open = int(outerHtml.indexOf(QLatin1Char('>')));
    const int close = int(outerHtml.lastIndexOf(QLatin1String("</")));
    if (open < 0 || close <= open)
        return {};
    QString text = outerHtml.mid(open + 1, close - open - 1);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return text.remove(tags).trimmed();
}

} // namespace

// Creates the controls and connects their signals; sizes and pictures wait for onLoad. The browser
// sits in m_picWB, itself a child of m_picWaiting, so moving m_picWB moves the page within the
// waiting area.
FrmQEM_WB::FrmQEM_WB() : platform::Form(QStringLiteral("FrmQEM_WB"), QLatin1String(kOwner))
{
    setBackColor(Qt::black);
    m_picBg = new platform::PictureBox(this, QStringLiteral("PicBg"));
    m_picBg->setBackColor(Qt::black);
    m_picWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_picWB = new platform::PictureBox(m_picWaiting, QStringLiteral("picWB"));
    m_wb = new platform::WebPane(m_picWB);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_cmdClose = new platform::PictureBox(m_picSB, QStringLiteral("CmdCLose"));
    m_picPB = new platform::PictureBox(m_picWaiting, QStringLiteral("PicPB"));
    m_pb = new platform::PictureBox(m_picPB, QStringLiteral("PB"));
    // Stays stopped until WB_ProgressChange sees a page reach full progress.
    m_tmrPB = new platform::Timer(1200, this);
    m_tmrPB->setObjectName(QStringLiteral("TmrPB"));
    m_tmrPB->stop();

    const auto drag = [this](int button, int, double, double y) {
        Q_UNUSED(y)
        if (button == platform::button::Left && !isMaximized() && !isMinimized())
            platform::ObjectDragMove(this);
    };
    connect(m_picSB, &platform::Surface::mouseDown, this, drag);
    connect(m_picBg, &platform::Surface::mouseDown, this, drag);
    // The form itself can be dragged by its top 600 twips, which take in the title strip ending at
    // 90 + 360 = 450.
    connect(this, &platform::Surface::mouseDown, this, [this, drag](int button, int shift, double x, double y) {
        if (y < 600)
            drag(button, shift, x, y);
    });
    connect(m_cmdClose, &platform::Surface::mouseDown, this, [this](int, int, double, double) {
        m_cmdClose->setPicture(FrmImgs::picture(QStringLiteral("ImgCLose"), 1));
    });
    connect(m_cmdClose, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });

    connect(m_tmrPB, &platform::Timer::timeout, this, [this] {
        // Stopping first makes this run once for each start. It then hides the progress bar and
        // brings the page into view.
        m_tmrPB->stop();
        m_pb->hide();
        m_picPB->hide();
        // The picture overhangs the waiting area by 30 at the left and top and by 330 at the right
        // and bottom, so the page's outer edges are cut off.
        m_picWB->Move(-30, -30, m_picWaiting->ScaleWidth() + 360, m_picWaiting->ScaleHeight() + 360);
        platform::moveControl(m_wb, 0, 0, m_picWB->ScaleWidth(), m_picWB->ScaleHeight());
    });
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int percent) { WB_ProgressChange(percent, 100); });
    // Queued, so the body is replaced after the browser has finished emitting its signal.
    connect(m_wb, &platform::WebPane::documentComplete, this, &FrmQEM_WB::WB_DocumentComplete, Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::navigateComplete, this, &FrmQEM_WB::WB_NavigateComplete2);
    // Queued because routing a link can unload this window, which should not happen while its
    // browser is still inside the signal.
    connect(
        m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { mdocDocument_onclick(html); },
        Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::newWindowRequested, this, [this](const QUrl& url) {
        // The card payment page may open windows of its own: they open in this one.
        if (m_wb->url().toString().contains(kCardPayPage))
            m_wb->navigate(url);
    });
    currentBrowser() = this;
}

FrmQEM_WB::~FrmQEM_WB() = default;

// A window that exists but is not loaded, before onLoad or after Unload, counts as none.
FrmQEM_WB* FrmQEM_WB::current()
{
    FrmQEM_WB* w = currentBrowser();
    return w && w->isLoaded() ? w : nullptr;
}

// Shared by all windows of this class and set before one is made, because onLoad takes its page
// from here.
QString& FrmQEM_WB::pageAddress()
{
    static QString address;
    return address;
}

QString& FrmQEM_WB::pageForm()
{
    static QString form;
    return form;
}

void FrmQEM_WB::onLoad()
{
    // Errors while loading are ignored.
    try {
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        setCaption(state().AppCaption);
        const double w = 14800, h = 10600;
        // Dividing by 3.5 places the window above the middle: on a screen 16200 twips high, 5600
        // are spare, 1600 go above and 4000 below.
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 3.5, w, h);
        SetFormFont(this);
        setBorderStyle(platform::BorderStyle::FixedSingle);
        platform::RemoveTitleBar(this);
        platform::SetRoundRgn(this);

        m_picBg->Move(0, 0, ScaleWidth(), ScaleHeight());
        m_picWaiting->Move(90, 420, m_picBg->ScaleWidth() - 240, m_picBg->ScaleHeight() - 570);
        m_picWaiting->setBackColor(kPageArea);
        m_picWaiting->Line(0, 0, m_picWaiting->ScaleWidth(), 570, kStrip, platform::LineKind::FilledBox);
        m_picWaiting->show();
        m_picWaiting->raise();
        // The page loads out of sight until its progress is complete.
        m_picWB->Move(-m_picWaiting->ScaleWidth(), 0, m_picWaiting->ScaleWidth(), m_picWaiting->ScaleHeight());
        platform::moveControl(m_wb, -30, -30, m_picWB->ScaleWidth() + 360, m_picWB->ScaleHeight() + 360);
        m_picSB->Move(m_picWaiting->Left(), 90, m_picWaiting->Width(), 360);
        m_picSB->setBackColor(kStrip);
        // The bar fits this frame evenly: 120 + 3960 + 120 = 4200 across and 150 + 180 + 150 = 480
        // down.
        m_picPB->Move((m_picWaiting->ScaleWidth() - 4200) / 2, m_picWaiting->ScaleHeight() / 3, 4200, 480);
        m_picPB->setBackColor(kPageArea);
        m_pb->Move(120, 150, 3960, 180);
        m_pb->setBackColor(kBar);
        // The title strip shows the top 300 twips of the title picture, at its own scale.
        m_picSB->PaintPicture(FrmImgs::picture(QStringLiteral("ImgQemTitle"), 0), 0, 0, -1, 300, 0, 0, -1, 300);
        m_cmdClose->setPicture(FrmImgs::picture(QStringLiteral("ImgCLose"), 0));
        m_cmdClose->Move(m_picSB->ScaleWidth() - 270, 60, 195, 195);
        m_wb->show();
        applyKeyRules();
    } catch (...) {
    }
    // Outside the try block, so the page is still requested when a step of the layout throws.
    loadPage(pageAddress(), pageForm());
}

// The rules depend on whether a member is logged in. loadPage applies them again for each page,
// since the login may have changed while the window was open.
void FrmQEM_WB::applyKeyRules()
{
    if (member().UserName.isEmpty()) {
        // Before the login every key shows as key 67 to the page; typing still works.
        platform::KeyRule every;
        every.keyCode = -1;
        every.action = platform::KeyRule::Replace;
        every.replacement = 67;
        every.cancelDefault = false;
        m_wb->setKeyRules({every});
    } else {
        m_wb->setKeyRules(platform::blockedKeyRules());
    }
}

// onLoad passes the static strings themselves, so the two assignments may be self-assignments,
// which QString allows. For a later request they record the new page.
void FrmQEM_WB::loadPage(const QString& address, const QString& form)
{
    pageAddress() = address;
    pageForm() = form;
    applyKeyRules();
    WebTo(address, form, m_wb);
}

// Keeps a pending timeout from rearranging the controls of an unloaded window.
void FrmQEM_WB::onUnload() { m_tmrPB->stop(); }

void FrmQEM_WB::WB_ProgressChange(int progress, int maximum)
{
    try {
        if (maximum <= 0 || progress > maximum || progress < 0)
            return;
        // Full progress just starts the timer; the timeout handler shows the page a little later.
        if (progress == maximum)
            m_tmrPB->start();
    } catch (...) {
    }
}

void FrmQEM_WB::WB_NavigateComplete2(const QUrl& url)
{
    // The card payment page's links work unchanged.
    m_wb->setLinkRouting(!url.toString().contains(kCardPayPage));
}

void FrmQEM_WB::WB_DocumentComplete(const QUrl& url, bool)
{
    try {
        // The call is queued, so the window may have been unloaded since the page finished.
        if (!isLoaded())
            return;
        const QString address = url.toString();
        if (state().Language == Big5 && address.contains(QLatin1String("http://")) && !address.contains(QLatin1String("http:///")))
            m_wb->setBodyHtml(GB2BIG5(m_wb->bodyHtml()));
    } catch (...) {
    }
}

// Returns true on the card payment page and after running a script link, false otherwise. The
// signal connection in the constructor ignores the result.
bool FrmQEM_WB::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        if (m_wb->url().toString().contains(kCardPayPage))
            return true;
        if (!outerHtml.contains(QLatin1String(" href="), Qt::CaseInsensitive))
            return false;
        const QString target = platform::linkTarget(outerHtml);
        // A service link needs both a page extension and one of the service's hosts. These tests
        // are case-sensitive, unlike the " href=" test above.
        const bool serviceLink = (target.contains(QLatin1String(".asp")) || target.contains(QLatin1String(".htm"))) &&
                                 (target.contains(state().MainSite) || target.contains(serviceDomain()) ||
                                  target.contains(state().AssistantSite));
        if (serviceLink) {
            routeServiceLink(target, anchorText(outerHtml));
            // Routing can open other windows or close this one, hence the isLoaded() check. The
            // page at this address closes the window once its link is routed.
            if (isLoaded() && m_wb->url().toString().startsWith(state().MainSite + QStringLiteral("/qem/pri/qem_pri_ad_2008.asp")))
                Unload();
            return false;
        }
        // The prefix is 11 characters long, so "javascript:go(1)" runs as "go(1)".
        const int script = int(target.indexOf(QLatin1String("javascript:")));
        if (script >= 0) {
            // The page's own script runs.
            m_wb->runScript(target.mid(script + 11));
            return true;
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description, QString());
    }
    return false;
}

// The first matching branch wins, so specific pages must stay ahead of the general case at the
// end. The route callbacks may be unset and are tested before each call.
void FrmQEM_WB::routeServiceLink(const QString& target, const QString& linkText)
{
    Q_UNUSED(linkText)
    const ClientRoutes& routes = clientRoutes();
    if (target.contains(QLatin1String("/qem/about/")) || target.contains(QLatin1String("/qem/pri/about/"))) {
        if (routes.dealWithAboutUrl)
            routes.dealWithAboutUrl(target);
    } else if (target.contains(QLatin1String("/private/mytest.asp"))) {
        // "?id=" is 4 characters and the id is cut to 10, so "?id=1234567890&a=1" leads to
        // "/qem/about/1234567890.asp". A link without an id does nothing.
        const int at = int(target.indexOf(QLatin1String("?id=")));
        if (at >= 0 && routes.dealWithAboutUrl)
            routes.dealWithAboutUrl(QStringLiteral("/qem/about/") + target.mid(at + 4, 10) + QStringLiteral(".asp"));
    } else if (target.contains(QLatin1String("usemycard.asp"))) {
        if (routes.cardAddNew)
            routes.cardAddNew();
    } else if (target.contains(QLatin1String("cpw.asp"))) {
        ShowPasswordWindow(this);
    } else if (target.contains(QLatin1String("cemail.asp"))) {
        ShowEmailWindow(nullptr);
    } else if (target.contains(QLatin1String("movemoney.asp"))) {
        MoveMoney();
    } else if (target.contains(QLatin1String("querymoney.asp"))) {
        if (member().Balance <= 0)
            showNotice(QStringLiteral("因帐户余额为 0.00 元，暂时无交易记录！"));
        else
            ShowBrowserWindow(state().MainSite + QStringLiteral("/qem/pri/qem_query_money.asp"), {}, this);
    } else if (!target.contains(state().AssistantSite)) {
        // A link to the assistant site that matched no branch above is dropped. Other pages load
        // in this same window while it is visible.
        ShowBrowserWindow(target, {}, this);
    }
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowBrowserWindow(const QString& address, const QByteArray& formData, platform::Form*)
{
    try {
        // The form data arrives as GBK bytes and is kept as decoded text from here on.
        const QString form = platform::codepage::fromGbk(formData);
        // There is one such window: a page asked for while it is up loads in it.
        if (FrmQEM_WB* open = FrmQEM_WB::current(); open && open->isVisible()) {
            open->loadPage(address, form);
            return;
        }
        // Both strings must be set before the window is shown, because onLoad reads them.
        FrmQEM_WB::pageAddress() = address;
        FrmQEM_WB::pageForm() = form;
        auto* window = new FrmQEM_WB;
        window->Show(true);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("UrlToGO"), e.number, e.description, address);
    }
}

} // namespace qemm
