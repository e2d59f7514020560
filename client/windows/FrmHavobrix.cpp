/*
 * Opens the sister site in a maximized web pane, logs the member in through a signed address and
 * hides the main window meanwhile. showFor stores the wanted target and gets the pane to
 * about:blank, through onLoad for a new window or directly for an open one. The blank page's
 * completion then builds the login address, goes there and resets the target to zero. onUnload
 * brings the main window back, so each opening has to end there.
 */
#include "client/windows/FrmHavobrix.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/WebTo.h"
#include "common/ServiceDefaults.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QRegularExpression>

namespace qemm {

namespace {
// Set in onLoad and reset in onUnload, so it names a window only between those two.
QPointer<FrmHavobrix>& currentSister()
{
    static QPointer<FrmHavobrix> w;
    return w;
}

// Reads the href value whether it is in double quotes, single quotes or bare (groups 2, 3 and 4).
// A group that took no part has start -1, so href="" still counts as found and gives an empty
// text. "&amp;" is turned back into "&": "p?a=1&amp;b=2" becomes "p?a=1&b=2".
QString hrefAttribute(const QString& outerHtml)
{
    static const QRegularExpression href(QStringLiteral("\\shref\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = href.match(outerHtml);
    if (!m.hasMatch())
        return {};
    for (int g : {2, 3, 4})
        if (m.capturedStart(g) >= 0)
            return m.captured(g).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return {};
}
} // namespace

// The target waiting for the next blank page; zero means that no login is pending.
qint32& sisterTarget()
{
    static qint32 target = 0;
    return target;
}

FrmHavobrix::FrmHavobrix() : platform::Form(QStringLiteral("FrmHavobrix"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::Sizable);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("brwWebBrowser"));
    // Key presses and text selection are the page's own; context menu and dragging are not.
    m_wb->setKeyRules({platform::KeyRule{112, false, platform::KeyRule::Cancel, 0, true}});
    m_wb->setPassedLinkTexts({});
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool) { navigationCompleted(url); });
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { linkClick(html); });
}

FrmHavobrix* FrmHavobrix::current()
{
    FrmHavobrix* w = currentSister();
    return w && w->isLoaded() ? w : nullptr;
}

// The target is stored first because the blank page's completion reads it. The main window is
// remembered before loading and hidden only at the end, so onUnload knows what to show again.
FrmHavobrix* FrmHavobrix::showFor(qint32 target, platform::Form* mainWindow)
{
    sisterTarget() = target;
    FrmHavobrix* w = current();
    const bool fresh = !w;
    if (fresh)
        w = new FrmHavobrix;
    w->m_mainWindow = mainWindow;
    if (fresh) {
        w->Load();
    } else {
        w->Show();
        w->m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    }
    if (mainWindow)
        mainWindow->hide();
    return w;
}

// For index 1234 and target 3 the path ends in "/user/UserLoginAuto/1234,<signature>,3". The
// signature is computed from the index, the login name, the day and the target, so it belongs to
// that one combination.
QString FrmHavobrix::loginAddress(const QString& userIndex, const QString& loginName, const QDate& day, qint32 target)
{
    const QString signature = common::servicedefaults::sisterLoginSignature(userIndex, loginName, day, target,
                                                                            common::servicedefaults::sisterSigningSalt());
    return sisterSite() + QStringLiteral("/user/UserLoginAuto/") + userIndex + QLatin1Char(',') + signature + QLatin1Char(',') +
           QString::number(target);
}

void FrmHavobrix::onLoad()
{
    currentSister() = this;
    try {
        Move(0, 0, 15000, 11100);
        Show(false);
        setCaption(QStringLiteral("QEM专业心理测评大全 "));
        showMaximized();
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    } catch (...) {
    }
}

void FrmHavobrix::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // The pane is 60 units larger than the client area and starts at -30, so its outer 30 units
    // are cut off on every side.
    if (m_wb)
        platform::moveControl(m_wb, -30, -30, ScaleWidth() + 60, ScaleHeight() + 60);
}

// Only a blank page with a positive target starts a login; the site's own pages do nothing here.
// The target is zeroed after WebTo, so if that throws, the next blank page tries again.
void FrmHavobrix::navigationCompleted(const QUrl& url)
{
    try {
        if (url.toString() != QLatin1String("about:blank") || sisterTarget() <= 0)
            return;
        const MemberInfo& m = member();
        const QString address = loginAddress(m.UserIndex, m.UserName, platform::clock().now().date(), sisterTarget());
        WebTo(address, QString(), m_wb);
        sisterTarget() = 0;
    } catch (...) {
    }
}

// The order of the tests matters: a link with "_blank" goes to the system's browser even if it
// also holds a "#", while other links with a "#" are dropped. The rest resolve against the current
// page and open in this pane. The result is false on every path.
bool FrmHavobrix::linkClick(const QString& outerHtml)
{
    try {
        if (outerHtml.contains(QLatin1String("_blank"))) {
            platform::shellOpen(hrefAttribute(outerHtml).toLower());
            return false;
        }
        const QString href = hrefAttribute(outerHtml);
        if (href.contains(QLatin1Char('#')))
            return false;
        // Any other link is followed inside this window.
        const QUrl target = m_wb->url().resolved(QUrl(href));
        m_wb->navigate(target);
    } catch (...) {
    }
    return false;
}

void FrmHavobrix::onUnload()
{
    if (m_mainWindow)
        m_mainWindow->show();
    else if (platform::Form* main = currentMainWindow())
        main->show();
    // Another window may have registered itself since; its entry must stay, so only this window's
    // own is removed.
    if (currentSister() == this)
        currentSister() = nullptr;
}

} // namespace qemm
