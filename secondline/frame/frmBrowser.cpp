/*
 * Shows the service's pages in one reusable window around a WebPane. The address travels through
 * mainState().PendingBrowserUrl, which has to be set before open(); a new window loads it from
 * onLoad and a loaded one directly, both through loadPending(). Clicked links come back to
 * linkClick, which hands them to the system's browser, starts a test or navigates the pane.
 */
#include "secondline/frame/frmBrowser.h"

#include "secondline/core/Actions.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/PageElements.h"
#include "common/BrowserPageRules.h"
#include "common/ErrorReport.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QMouseEvent>
#include <QPointer>

namespace zub {

namespace {
// A QPointer turns null when the window is destroyed, so current() never returns a dangling
// pointer.
QPointer<frmBrowser> g_browser;
} // namespace

frmBrowser::frmBrowser() : platform::Form(QStringLiteral("frmBrowser"), QLatin1String(kOwner))
{
    g_browser = this;
    m_browser = new platform::WebPane(this);
    m_browser->setObjectName(QStringLiteral("brwWebBrowser"));
    common::applyBrowserWindowRules(m_browser);
    // Queued, so that linkClick runs after the pane has finished emitting; a test link unloads the
    // very window that holds the pane.
    connect(m_browser, &platform::WebPane::linkClicked, this, &frmBrowser::linkClick, Qt::QueuedConnection);
    setBackColor(kFrameBackground);
    m_logo = makeLogo(this);
    m_caption = makeCaptionButtons(this);
    connectCaptionButtons(this, m_caption, [this] { paintFrame(); }, [this] {
        hide();
        Unload();
    });
}

frmBrowser::~frmBrowser() = default;

frmBrowser* frmBrowser::current()
{
    frmBrowser* w = g_browser;
    return w && w->isLoaded() ? w : nullptr;
}

frmBrowser* frmBrowser::open()
{
    frmBrowser* w = current();
    if (!w) {
        w = new frmBrowser;
        w->Show();
    } else {
        w->show();
        w->loadPending();
    }
    return w;
}

void frmBrowser::onLoad()
{
    const double w = 15000, h = 9600;
    Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 4, w, h);
    setCaption(globals().WinTitle);
    setLogo(m_logo, globals().ClassIndex);
    show();
    m_browser->navigate(QUrl(QStringLiteral("about:blank")));
    // The blank page must be in before the pending address is requested.
    m_browser->waitForLoad();
    loadPending();
}

void frmBrowser::loadPending()
{
    MainState& s = mainState();
    if (s.PendingBrowserUrl.isEmpty())
        return;
    s.LastWebUrl.clear();
    WebTo(s.PendingBrowserUrl, {}, m_browser, QLatin1String(kAgentTag));
    // Consumed here, so opening the window again without a new address keeps the page it shows.
    s.PendingBrowserUrl.clear();
}

void frmBrowser::onUnload()
{
    if (FrmMain* main = FrmMain::current())
        main->show();
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    if (isMinimized())
        return;
    // Leaves 120 twips at the left, right and bottom and 540 at the top for the caption; the lower
    // bound of zero covers windows smaller than these margins.
    platform::moveControl(m_browser, 120, 540, std::max(0.0, ScaleWidth() - 240), std::max(0.0, ScaleHeight() - 660));
    placeCaptionButtons(m_caption, ScaleWidth());
    paintFrame();
}

void frmBrowser::paintFrame() { paintWindowFrame(*this, m_caption); }

void frmBrowser::mousePressEvent(QMouseEvent* event)
{
    platform::Form::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !isMaximized())
        platform::ObjectDragMove(this);
}

void frmBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    platform::Form::mouseDoubleClickEvent(event);
    toggleMaximised(this);
}

bool frmBrowser::linkClick(const QString& html)
{
    bool follow = false;
    try {
        for (const QString& host : {assistantHost(), shopHost(), bookstoreHost(), portalHost()}) {
            // An empty host has to be skipped because every string contains the empty string, and
            // each link would then leave the window.
            if (!host.isEmpty() && html.contains(host)) {
                platform::shellOpen(platform::linkTarget(html).toLower());
                return false;
            }
        }
        if (html.contains(QLatin1String("mytestgo.asp?id="))) {
            // Only a test of the catalogue starts; any other id does nothing.
            if (const qint32 id = myTestGoId(html)) {
                // Unloading first brings the main window back through onUnload before the test's
                // page is asked for.
                Unload();
                runAction(QStringLiteral("TestDllLoad"), QString::number(id));
            }
            return false;
        }
        follow = true;
        const QString target = platform::linkTarget(html);
        // Resolving against the current page makes relative links work; a link without a target
        // navigates nowhere but still counts as followed.
        if (!target.isEmpty())
            m_browser->navigate(m_browser->url().resolved(QUrl(target)));
    } catch (const std::exception& e) {
        common::errReport(QStringLiteral("frmBrowser_WB_mdocDocument_onclick"), common::err::Custom, QString::fromLocal8Bit(e.what()));
    }
    return follow;
}

} // namespace zub
