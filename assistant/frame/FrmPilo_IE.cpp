#include "assistant/frame/FrmPilo_IE.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/TabRow.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"

#include <QPushButton>

namespace pilo {

namespace {
const QString kBlank = QStringLiteral("about:blank");
constexpr double kHeaderTop = 90;
} // namespace

FrmPilo_IE::FrmPilo_IE() : platform::Form(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))
{
    setCaption(QStringLiteral("Pilo Web Browser 2.0"));
    setKeyPreview(true);
    setBackColor(QColor(214, 211, 206));
    tabs.append(Tab());
    const double width = MaxFormWidth();
    Move((platform::screenWidthTwips() - width) / 2, 0, width, platform::screenHeightTwips() - 400);
}

FrmPilo_IE* FrmPilo_IE::instance()
{
    if (auto* w = qobject_cast<FrmPilo_IE*>(platform::findForm(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))))
        return w;
    return new FrmPilo_IE;
}

void OpenIEWindow(const QString& address) { FrmPilo_IE::instance()->LoadWeb(address); }

QList<int> FrmPilo_IE::visibleTabs() const
{
    QList<int> list;
    for (int n = 1; n <= tabCount(); ++n)
        if (tabs[n].header && !tabs[n].header->isHidden())
            list << n;
    return list;
}

QList<int> FrmPilo_IE::tabsInRow() const
{
    QList<int> list;
    for (int n : visibleTabs())
        if (platform::controlTop(tabs[n].header) >= 0)
            list << n;
    return list;
}

void FrmPilo_IE::LoadWeb(const QString& address)
{
    if (address.isEmpty() || (address != kBlank && !IsForeignUrl(address)))
        return;
    if (address != kBlank)
        for (int n : visibleTabs())
            if (tabs[n].header->toolTip() == address) {
                activate(n);
                return;
            }
    Tab tab;
    tab.address = address;
    tab.WB = new platform::WebPane(this);
    tab.header = new QPushButton(address, this);
    tab.header->setToolTip(address);
    tab.header->show();
    tabs.append(tab);
    const int n = tabCount();
    connect(tab.header, &QPushButton::clicked, this, [this, n] { activate(n); });
    connect(tab.WB, &platform::WebPane::beforeNavigate, this, [this, n](const QUrl&, bool main, bool*) {
        if (main) {
            tabs[n].complete = false;
            tabs[n].title.clear();
        }
    });
    connect(tab.WB, &platform::WebPane::documentComplete, this, [this, n](const QUrl& url, bool) { completed(n, url); });
    // A page's new window becomes a tab of its own.
    connect(tab.WB, &platform::WebPane::newWindowRequested, this, [this](const QUrl& url) {
        const QString target = url.toString();
        LoadWeb(IsForeignUrl(target) ? target : kBlank);
    });
    previousTab = activeTab;
    currentTab = n;
    activate(n);
    tab.WB->show();
    tab.WB->raise();
    if (address == kBlank) {
        if (n == 1)
            writeStartPage(tab.WB);
        tabs[n].address = kBlank;
    } else {
        tab.WB->navigate(QUrl(address));
    }
    layoutTabs();
    Show(false);
}

void FrmPilo_IE::writeStartPage(platform::WebPane* pane)
{
    pane->writeDocument(
        QStringLiteral("<html><head><link rel=stylesheet type=text/css href=\"%1/in/css/xw_chat.css\"></head><body>"
                       "<div style=font-size:14px><div style='font-size:15px;font-weight:bold;color:#CC0000;padding:15px;"
                       "margin-bottom:30px;border-bottom:5px solid #880000'>PILO网址推荐</div><ol>"
                       "<li><a href=\"https://news.example.org/\">今日新闻</a>：每天的要闻与评论</li>"
                       "<li><a href=\"https://search.example.com/\">搜索</a>（<a href=\"https://search.example.com/zh/\">中文版</a>）："
                       "找到你要的网页</li>"
                       "<li><a href=\"https://portal.example.net/\">综合门户</a>：生活、文化与娱乐</li></ol>"
                       "<div style='border-top:1px solid #CCC;font-size:12px;text-align:center;padding:15px'>"
                       "欢迎您使用PILO文摘浏览器，你的浏览器！</div></div></body></html>")
            .arg(globals().BaseURL.toHtmlEscaped()));
}

void FrmPilo_IE::completed(int n, const QUrl& url)
{
    Tab& tab = tabs[n];
    const QString address = url.toString();
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"))) {
        tab.address = address;
        tab.title = tab.WB->title();
        tab.header->setText(tab.title.isEmpty() ? address : tab.title);
        tab.header->setToolTip(address);
        tab.complete = true;
    }
}

void FrmPilo_IE::activate(int n)
{
    if (n < 1 || n > tabCount() || n == activeTab)
        return;
    previousTab = activeTab;
    activeTab = currentTab = n;
    tabs[n].WB->raise();
    tabs[n].WB->show();
    for (int k : visibleTabs())
        tabs[k].header->setEnabled(k != n);
}

void FrmPilo_IE::closeActiveTab()
{
    if (tabCount() == 1) {
        Unload();
        return;
    }
    if (activeTab == 0)
        return;
    const QList<int> visible = visibleTabs();
    int next = 0;
    for (int k : visible)
        if (k > activeTab) {
            next = k;
            break;
        }
    if (next == 0)
        for (int k : visible)
            if (k < activeTab)
                next = k;
    if (next == 0) {
        Unload();
        return;
    }
    Tab& closing = tabs[activeTab];
    closing.header->hide();
    closing.WB->hide();
    closing.WB->navigate(QUrl(kBlank));
    const int recorded = previousTab;
    activeTab = 0;
    if (recorded > 0 && recorded <= tabCount() && !tabs[recorded].header->isHidden())
        next = recorded;
    previousTab = 0;
    activate(next);
    layoutTabs();
}

bool FrmPilo_IE::stopEnabled() const
{
    if (currentTab < 1 || currentTab > tabCount())
        return false;
    const Tab& tab = tabs[currentTab];
    return !tab.complete && tab.address != kBlank;
}

void FrmPilo_IE::layoutTabs()
{
    const QList<int> visible = visibleTabs();
    const double rightEdge = ScaleWidth() - 1000; // the minimise picture's left
    const TabRow row = layoutTabRow(visible, currentTab, rightEdge);
    double left = 1740;
    for (int n : visible) {
        QPushButton* header = tabs[n].header;
        if (!row.inRow.contains(n)) {
            platform::moveControl(header, platform::controlLeft(header), -420, row.width, 420);
            continue;
        }
        platform::moveControl(header, left, kHeaderTop, row.width, 420);
        left += row.width + 60;
    }
}

void FrmPilo_IE::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    const double top = 600 + 300 + 90;
    for (int n = 1; n <= tabCount(); ++n)
        platform::moveControl(tabs[n].WB, 120, top, ScaleWidth() - 510, ScaleHeight() - 1410 - 300 - 450);
    layoutTabs();
}

void FrmPilo_IE::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    if (visibleTabs().size() < 2)
        return;
    FrmTipShow(QStringLiteral("<img src=%1/i/ext/chm.gif width=16 height=16> <font style=color:green;font-size:10.5pt>"
                              "确信要关闭所有的浏览页面？</font>")
                   .arg(globals().BaseURL),
               true, true, 15, {}, {}, {}, -1, true);
    if (tipInfo().Cancelled)
        cancel = true;
}

} // namespace pilo
