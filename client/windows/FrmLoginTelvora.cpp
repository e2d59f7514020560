/*
 * Runs a login on web pages shown in an embedded pane, then passes the name and password it
 * fetched to the ordinary login window. onLoad opens the registration page, and from then on
 * navigationReached steers: it compares the address reached with the known page addresses and
 * shows the pane, covers it and starts over, or calls handOver. handOver repeats GetMyLogin until
 * it succeeds or the member declines, fills in FrmLogin, calls LoginQEM and unloads this window.
 * m_handingOver keeps navigations that arrive meanwhile from interfering.
 */
#include "client/windows/FrmLoginTelvora.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "common/UrlEncode.h"
#include "client/core/WebTo.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmTip.h"
#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "platform/Inet.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"

#include <QLineEdit>
#include <QPointer>

namespace qemm {

namespace {
// Set in onLoad and cleared in onQueryUnload. The QPointer also turns null by itself if the window
// is destroyed without passing there.
QPointer<FrmLoginTelvora>& currentPortal()
{
    static QPointer<FrmLoginTelvora> w;
    return w;
}
} // namespace

FrmLoginTelvora::FrmLoginTelvora() : platform::Form(QStringLiteral("FrmLoginTelvora"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::Sizable);
    m_bg = new platform::PictureBox(this, QStringLiteral("PicBg"));
    m_bg->setBackColor(Qt::black);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_ver = new platform::Label(this, QStringLiteral("Lblver"));
    m_ver->hide();
    connect(m_wb, &platform::WebPane::navigateComplete, this, &FrmLoginTelvora::navigationReached);
    connect(m_wb, &platform::WebPane::linkClicked, this, &FrmLoginTelvora::mdocDocument_onclick);
}

FrmLoginTelvora* FrmLoginTelvora::current()
{
    FrmLoginTelvora* w = currentPortal();
    return w && w->isLoaded() ? w : nullptr;
}

QString FrmLoginTelvora::entryAddress() { return partnerSite() + QStringLiteral("/qem/pri/index.asp"); }
// The entry address travels inside the query as the id value, so it is percent-encoded; otherwise
// its own reserved characters would mix with this address's. navigationReached relies on
// everything variable standing after the question mark.
QString FrmLoginTelvora::registrationNeededAddress()
{
    return partnerSite() + QStringLiteral("/telvora/needtoreg.asp?id=") + common::url::queryValue(entryAddress()) + QStringLiteral("&ACI=") +
           QString::number(state().PortalNumber);
}
QString FrmLoginTelvora::portalLoginAddress() { return portalLoginSite() + QStringLiteral("/zx/TelvoraInterface/TelvoraForSP/login.aspx"); }
QString FrmLoginTelvora::successAddress() { return partnerSite() + QStringLiteral("/reg/success.asp"); }
QString FrmLoginTelvora::credentialAddress() { return partnerSite() + QStringLiteral("/qem/pri/qem_getmylogin.asp"); }
QString FrmLoginTelvora::retryQuestion()
{
    return QStringLiteral("<p style=font-size:10.5pt;color:#CC0000>未能取得您的会员身份信息！</p>"
                          "<p style=font-size:9pt>是否需要重新尝试一次？</p>");
}

void FrmLoginTelvora::onLoad()
{
    currentPortal() = this;
    try {
        Move(0, 0, platform::screenWidthTwips(), platform::screenHeightTwips());
        m_bg->Move(0, 0, Width(), Height());
        setCaption(GBShow(productTitle()) + QStringLiteral(" - 特别版本 v") + versionText());
        Show();
        m_ver->setCaption(QStringLiteral("v") + versionText());
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
        OpenPortalLogin();
    } catch (const common::Error& e) {
        // A failure while loading goes to ErrEnd, unlike the other handlers here, which only
        // report through ErrReport and carry on.
        hide();
        ErrEnd(QStringLiteral("FrmLoginTelvora_Load"), e.description, QString(), e.number);
    }
}

void FrmLoginTelvora::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    try {
        // The clamp keeps the pane's size from going negative in a very small window: a scale
        // height of 300 gives 0, not -100.
        platform::moveControl(m_wb, 0, 0, std::max(0.0, ScaleWidth() - 100), std::max(0.0, ScaleHeight() - 400));
        m_bg->Move(0, 0, ScaleWidth(), ScaleHeight());
    } catch (...) {
    }
}

void FrmLoginTelvora::OpenPortalLogin() { WebTo(registrationNeededAddress(), QString(), m_wb); }

void FrmLoginTelvora::navigationReached(const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    try {
        // Reaching the entry page again during a running hand-over must not start a second one.
        if (m_handingOver)
            return;
        // Only the part before the question mark is compared, so the match does not depend on the
        // encoded id or the portal number.
        const QString needed = registrationNeededAddress().section(QLatin1Char('?'), 0, 0);
        if (address.startsWith(needed)) {
            m_wb->raise();
            m_bg->hide();
        } else if (address.startsWith(portalLoginAddress())) {
            // The backdrop is not hidden here, merely covered by the raised pane.
            m_wb->raise();
        } else if (address.startsWith(successAddress())) {
            // The backdrop covers the pane while the registration page is requested again; the
            // pane comes back into view when one of the two branches above is reached.
            m_bg->show();
            m_bg->raise();
            OpenPortalLogin();
        } else if (address.startsWith(entryAddress())) {
            m_bg->show();
            m_bg->raise();
            handOver();
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmLoginTelvora_WB_NavigateComplete2"), e.number, e.description, address);
    }
}

void FrmLoginTelvora::handOver()
{
    m_handingOver = true;
    // The window can be destroyed while the fetch, the prompt or LoginQEM runs. self is then null,
    // and the checks below return or skip before members are touched.
    QPointer<FrmLoginTelvora> self(this);
    while (!GetMyLogin()) {
        if (!self)
            return;
        if (!FrmTipShow(GBShow(QStringLiteral("用户身份验证发生错误，是否需要重新试验一次？")), true, false, 30, {}, {}, {}, true, true)
                 .Confirmed) {
            // Clearing the flag after a refusal lets a later arrival at the entry page start a new
            // hand-over.
            if (self)
                m_handingOver = false;
            return;
        }
    }
    if (!self)
        return;
    // An existing login window is reused; a new one is created and loaded only when there is none.
    // If it is still not loaded afterwards, the hand-over is given up and the flag is released.
    FrmLogin* login = FrmLogin::current();
    if (!login) {
        login = new FrmLogin;
        login->Load();
    }
    if (!login || !login->isLoaded()) {
        m_handingOver = false;
        return;
    }
    login->Show();
    // The credentials are passed through the login window's own text boxes, which are then hidden
    // together with PicSubBg. They must be filled before LoginQEM is called.
    login->TxtUserName()->setText(m_name);
    login->TxtUserPW()->setText(m_password);
    login->TxtUserName()->hide();
    login->TxtUserPW()->hide();
    login->PicSubBg()->hide();
    hide();
    login->LoginQEM();
    if (self)
        Unload();
}

// Fetches the scrambled answer, unscrambles it and splits it at the first "#", so "ann#x#9" gives
// the name "ann" and the password "x#9". An answer without "#" returns false at once, leaving the
// question about another attempt to handOver. A failed request is asked about here, inside the
// loop.
bool FrmLoginTelvora::GetMyLogin()
{
    int repeats = 0;
    try {
        for (;;) {
            QString answer;
            if (InetFunc(credentialAddress(), answer, this, false, false, false, true, false, QStringLiteral("GET"), 25)) {
                const QString text = common::DeCyptSimple(answer.trimmed());
                const int hash = int(text.indexOf(QLatin1Char('#')));
                if (hash < 0)
                    return false;
                m_name = text.left(hash);
                m_password = text.mid(hash + 1);
                return true;
            }
            // Declining raises an error that the handler below catches, so it is reported and the
            // result is false. The number in the text counts the retries already agreed to: two
            // retries and then a refusal give "TRY 2".
            if (!FrmTipShow(GBShow(retryQuestion()), true, false, 30, {}, {}, {}, true, true).Confirmed)
                common::raise(common::err::Custom, QStringLiteral("GET MYLOGIN TRY ") + QString::number(repeats));
            ++repeats;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetMyLogin"), e.number, e.description, QString());
    }
    return false;
}

void FrmLoginTelvora::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        QString target = platform::linkTarget(outerHtml);
        if (target.isEmpty())
            return;
        // A target starting with "/" is put after the partner site, one starting with "http" in
        // either case is used as it is, and any other is taken relative to the current page: on
        // ".../a/b.asp" the link "c.asp" becomes ".../a/c.asp".
        if (target.startsWith(QLatin1Char('/')))
            target = partnerSite() + target;
        else if (target.left(4).toLower() != QLatin1String("http")) {
            const QString page = m_wb->url().toString(QUrl::FullyEncoded);
            target = page.left(page.lastIndexOf(QLatin1Char('/')) + 1) + target;
        }
        WebTo(target, QString(), m_wb);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmLoginTelvora_mdocDocument_onclick"), e.number, e.description, QString());
    }
}

void FrmLoginTelvora::onQueryUnload(bool&, platform::UnloadMode mode)
{
    // Closed by the member: the client ends; unloaded by the program: nothing more.
    if (mode == platform::UnloadMode::UserClose) {
        ReleaseAll();
        state().StateText = QStringLiteral("END.");
    }
    // Cleared only if it still points here, so that closing an older window does not unregister a
    // newer one.
    if (currentPortal() == this)
        currentPortal() = nullptr;
}

} // namespace qemm
