/*
 * A browser window with tabs, each a web pane and a header button. LoadWeb() is the way in: it
 * goes to a tab already showing the address or appends a new one, wires its pane's signals by tab
 * number, and starts the load. activate() switches tabs, completed() takes over a finished page's
 * address and title, and layoutTabs() places the headers. A closed tab is only hidden and keeps
 * its number. currentTab picks the pane for the menu and the toolbar; activeTab is 0 while no tab
 * is active, as during a close.
 */
#include "assistant/frame/FrmPilo_IE.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/TabRow.h"
#include "assistant/core/Favorites.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/WebSave.h"
#include "assistant/frame/FrmPilo_IESave.h"
#include "assistant/frame/WebEditMenu.h"
#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"

#include <QAction>
#include <algorithm>
#include <QPushButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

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
    // Entry 0 is a placeholder, so tabs count from 1 and 0 can mean no tab.
    tabs.append(Tab());
    toolbar = new WebToolbar(this);
    dragByTop(this, 600);
    strip = new WebProgressStrip(this);
    strip->lblSB->setCaption(QString());
    PicWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    PicWaiting->setBackColor(Qt::white);
    TmrPB = new platform::Timer(this);
    connect(TmrPB, &platform::Timer::timeout, this, [this] {
        TmrPB->stop();
        strip->paint(100);
        strip->clear();
    });
    WBClose = new QPushButton(QStringLiteral("×"), this);
    WBClose->setObjectName(QStringLiteral("WBClose"));
    WBClose->setFlat(true);
    WBClose->setStyleSheet(QStringLiteral("QPushButton{background:rgb(235,235,235);border:none}"));
    WBClose->hide();
    connect(WBClose, &QPushButton::clicked, this, &FrmPilo_IE::closeActiveTab);
    PicPre = new QPushButton(QStringLiteral("◀"), this);
    PicPre->setObjectName(QStringLiteral("PicPre"));
    PicNext = new QPushButton(QStringLiteral("▶"), this);
    PicNext->setObjectName(QStringLiteral("PicNext"));
    for (QPushButton* arrow : {PicPre, PicNext}) {
        arrow->setFlat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    platform::moveControl(PicPre, 1580, 90, 150, 210);
    platform::moveControl(PicNext, 1580, 320, 150, 210);
    connect(PicPre, &QPushButton::clicked, this, [this] { stepTab(false); });
    connect(PicNext, &QPushButton::clicked, this, [this] { stepTab(true); });
    connect(toolbar, &WebToolbar::pressed, this, &FrmPilo_IE::toolbarCommand);
    connect(toolbar, &WebToolbar::addressEntered, this, &FrmPilo_IE::openTypedAddress);

    mnuedit = new WebEditMenu(this);
    QAction* first = mnuedit->item(0);
    // Puts an entry above the shared ones: each is inserted before item 0, so they stand in the
    // order of the calls. They have no number and run their slot directly, while those made with
    // addItem() below arrive at menuCommand() by number. The caption "-" makes a separator.
    auto own = [this, first](const QString& caption, void (FrmPilo_IE::*command)()) {
        QAction* action = caption == QLatin1String("-") ? new QAction(mnuedit) : new QAction(caption, mnuedit);
        action->setSeparator(caption == QLatin1String("-"));
        mnuedit->insertAction(first, action);
        if (command)
            connect(action, &QAction::triggered, this, command);
        return action;
    };
    mnuedit_imgsave = own(QStringLiteral("收藏这幅图片到我的图片夹 ..."), &FrmPilo_IE::savePicture);
    mnuedit_eee = own(QStringLiteral("-"), nullptr);
    mnuedit_iesave = own(QStringLiteral("保存到我的网摘 ..."), &FrmPilo_IE::saveClipping);
    mnuedit_ddd = own(QStringLiteral("-"), nullptr);
    mnuedit_win_new = own(QStringLiteral("在新窗口打开"), &FrmPilo_IE::openLinkInNewTab);
    mnuedit_win_now = own(QStringLiteral("在当前窗口打开"), &FrmPilo_IE::openLinkHere);
    mnuedit_ie_fav_add = own(QStringLiteral("加入IE收藏夹 ..."), &FrmPilo_IE::addToFavorites);
    own(QStringLiteral("-"), nullptr);
    mnuedit->addItem(QStringLiteral("-"));
    mnuedit_tabclose = mnuedit->addItem(QStringLiteral("关闭本窗口"));
    mnuedit->addItem(QStringLiteral("-"));
    mnuedit_close = mnuedit->addItem(QStringLiteral("退出PILO浏览器"));
    mnuedit->resetForMember(meInfo().vip);
    connect(mnuedit, &WebEditMenu::command, this, &FrmPilo_IE::menuCommand);

    // The size is set last, since resizeEvent() works on the toolbar, the strip and PicWaiting
    // made above.
    const double width = MaxFormWidth();
    Move((platform::screenWidthTwips() - width) / 2, 0, width, platform::screenHeightTwips() - 400);
}

// Goes to the nearest open tab on the asked side, with tabs in the row taking precedence. Only
// when no tab there is in the row does the nearest one outside it become active, and the row is
// then laid out again. With tabs 1 to 4 open, 2 to 4 in the row and 2 current, a step back finds
// tab 1 alone and activates it.
void FrmPilo_IE::stepTab(bool forward)
{
    if (currentTab < 1 || (forward ? currentTab == tabCount() : currentTab == 1))
        return;
    const QList<int> visible = visibleTabs();
    const QList<int> row = tabsInRow();
    QList<int> candidates;
    for (int n : visible)
        if (forward ? n > currentTab : n < currentTab)
            candidates << n;
    if (!forward)
        std::reverse(candidates.begin(), candidates.end());
    if (candidates.isEmpty())
        return;
    int target = 0;
    for (int n : candidates)
        if (row.contains(n)) {
            target = n;
            break;
        }
    if (target == 0) {
        target = candidates.first();
        activate(target);
        layoutTabs();
        return;
    }
    activate(target);
}

void FrmPilo_IE::placeCloseCross()
{
    if (activeTab < 1 || activeTab > tabCount() || activeTab != currentTab || platform::controlTop(tabs[activeTab].header) < 0) {
        WBClose->hide();
        return;
    }
    QPushButton* header = tabs[activeTab].header;
    // The cross ends flush with the header's right edge: a header at 1740 that is 2000 wide puts
    // it at 3560. It was made before the headers, which are its siblings and would cover it, hence
    // the raise.
    platform::moveControl(WBClose, platform::controlLeft(header) + platform::controlWidth(header) - 180,
                          platform::controlTop(header) + 60, 180, 180);
    WBClose->show();
    WBClose->raise();
}

platform::WebPane* FrmPilo_IE::currentPane() const
{
    return currentTab >= 1 && currentTab <= tabCount() ? tabs[currentTab].WB : nullptr;
}

// Sets the menu up for the clicked spot; false means that no menu opens. A savable picture swaps
// the clipping entry for the picture entry and stores its details, which savePicture() reads
// later.
bool FrmPilo_IE::prepareMenu(const platform::ContextMenuEvent& event)
{
    platform::WebPane* pane = currentPane();
    if (!pane)
        return false;
    mnuedit_imgsave->setVisible(false);
    mnuedit_eee->setVisible(false);
    mnuedit_iesave->setVisible(true);
    mnuedit_ddd->setVisible(true);
    if (event.tag == QLatin1String("IMG") && isSavablePicture(event.imageSrc)) {
        mnuedit_imgsave->setVisible(true);
        mnuedit_eee->setVisible(true);
        mnuedit_iesave->setVisible(false);
        mnuedit_ddd->setVisible(false);
        fillImageSaveInfo(event, tabs[currentTab].title, tabs[currentTab].address);
    }
    const QString link = event.linkHtml.isEmpty() ? QString() : event.linkHref;
    // Both entries carry the link, and both slots read it from mnuedit_win_now; without a link
    // they are hidden.
    for (QAction* item : {mnuedit_win_now, mnuedit_win_new}) {
        item->setVisible(!link.isEmpty());
        item->setData(link);
    }
    if (pane->url().toString().contains(QLatin1String("/online/xw_log")))
        return false;
    mnuedit->resetForMember(meInfo().vip);
    mnuedit->enableItems(3, 4, false);
    if (meInfo().memberName.isEmpty()) {
        mnuedit->enableItems(1, 11, false);
        mnuedit->item(2)->setEnabled(true);
    }
    return true;
}

void FrmPilo_IE::savePicture()
{
    if (currentPane())
        FrmPilo_IESave::instance(FrmPilo_IESave::Picture)->WBSet(tabs[currentTab].address, ImageSaveInfo().alt, tabs[currentTab].title);
}

void FrmPilo_IE::saveClipping()
{
    platform::WebPane* pane = currentPane();
    if (!pane || !tabs[currentTab].address.contains(QLatin1String("http://")))
        return;
    QString text = pane->evaluate(QStringLiteral("String(window.getSelection())")).toString();
    if (text.isEmpty())
        text = pane->bodyText();
    FrmPilo_IESave::instance(FrmPilo_IESave::Clipping)->WBSet(tabs[currentTab].address, tabs[currentTab].title, text);
}

void FrmPilo_IE::openLinkInNewTab()
{
    const QString address = mnuedit_win_now->data().toString();
    if (IsForeignUrl(address))
        LoadWeb(address);
}

void FrmPilo_IE::openLinkHere()
{
    platform::WebPane* pane = currentPane();
    const QString address = mnuedit_win_now->data().toString();
    if (!pane)
        return;
    PicWaiting->show();
    PicWaiting->raise();
    toolbar->setAddress(address);
    if (IsForeignUrl(address))
        pane->navigate(QUrl(address));
}

void FrmPilo_IE::addToFavorites()
{
    if (currentPane() && IsForeignUrl(tabs[currentTab].address))
        addFavorite(tabs[currentTab].address, tabs[currentTab].title);
}

void FrmPilo_IE::menuCommand(int n)
{
    platform::WebPane* pane = currentPane();
    if (!pane)
        return;
    try {
        // The shared edit commands are tried first; what they don't take is handled here. Closing
        // the tab or the browser is recognised by its entry, not by a fixed number, so the numbers
        // of these two may shift.
        if (runEditCommand(pane, n, this))
            return;
        if (n == 9) {
            globals().lastWebToUrl.clear();
            pane->hide();
            pane->show();
            PicWaiting->show();
            PicWaiting->raise();
            strip->PB->show();
            // Loads the pane's own address again, whereas the toolbar's refresh goes to whatever
            // stands in the address field.
            pane->navigate(pane->url());
        } else if (mnuedit->item(n) == mnuedit_tabclose) {
            closeActiveTab();
        } else if (mnuedit->item(n) == mnuedit_close) {
            Unload();
        }
    } catch (const common::Error&) {
        // The menu's handlers go on without a word.
    }
}

// Shows the current tab's state, and turns these buttons off when there is no tab. The tab
// handlers call it only for the current tab, so a page loading in the background leaves the
// buttons alone.
void FrmPilo_IE::paintToolbar()
{
    platform::WebPane* pane = currentPane();
    const Tab* tab = pane ? &tabs[currentTab] : nullptr;
    toolbar->button(WebToolbar::Back)->setEnabled(tab && tab->canGoBack);
    toolbar->button(WebToolbar::Forward)->setEnabled(tab && tab->canGoForward);
    toolbar->button(WebToolbar::Stop)->setEnabled(stopEnabled());
    toolbar->button(WebToolbar::Refresh)->setEnabled(tab && tab->complete);
    toolbar->button(WebToolbar::Save)->setEnabled(tab && tab->complete);
}

void FrmPilo_IE::toolbarCommand(WebToolbar::Button button)
{
    platform::WebPane* pane = currentPane();
    if (!pane)
        return;
    if (WebToolbar::runHistoryButton(button, pane))
        return;
    switch (button) {
    case WebToolbar::Refresh:
        PicWaiting->show();
        PicWaiting->raise();
        pane->navigate(QUrl::fromUserInput(toolbar->address()));
        break;
    case WebToolbar::Save:
        saveClipping();
        break;
    default:
        break;
    }
}

void FrmPilo_IE::openTypedAddress(const QString& address)
{
    platform::WebPane* pane = currentPane();
    if (!pane || !IsForeignUrl(address))
        return;
    PicWaiting->show();
    PicWaiting->raise();
    globals().lastWebToUrl.clear();
    pane->navigate(QUrl::fromUserInput(address));
}

// Values outside 0 to 100 are ignored. At 100 the texts go at once, but the full bar stays until
// TmrPB, started here with 800, fires and clears it.
void FrmPilo_IE::progress(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    strip->paint(percent);
    loading = percent < 100;
    if (percent == 100) {
        strip->lblSay->setCaption(QString());
        strip->lblSB->setCaption(QString());
        TmrPB->start(800);
    }
}

// There is one such window: a living one is reused. A new one has no tab and stays hidden until
// LoadWeb() shows it.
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
    // A closed tab is told by its hidden header. isHidden() is asked because isVisible() would be
    // false for every header until the window itself is shown, and LoadWeb() already needs this
    // list before that.
    for (int n = 1; n <= tabCount(); ++n)
        if (tabs[n].header && !tabs[n].header->isHidden())
            list << n;
    return list;
}

QList<int> FrmPilo_IE::tabsInRow() const
{
    QList<int> list;
    // layoutTabs() parks the headers that don't fit at a top of -420, so a top of 0 or more means
    // in the row.
    for (int n : visibleTabs())
        if (platform::controlTop(tabs[n].header) >= 0)
            list << n;
    return list;
}

void FrmPilo_IE::LoadWeb(const QString& address)
{
    if (address.isEmpty() || (address != kBlank && !IsForeignUrl(address)))
        return;
    // The tooltip holds the tab's address, renewed by completed(), so a redirected page is found
    // under the address it ended at. Blank tabs are not looked up: each request opens another.
    if (address != kBlank)
        for (int n : visibleTabs())
            if (tabs[n].header->toolTip() == address) {
                activate(n);
                return;
            }
    Tab tab;
    tab.address = address;
    tab.WB = new platform::WebPane(this);
    const QRectF r = browserRect();
    platform::moveControl(tab.WB, r.left(), r.top(), r.width(), r.height());
    tab.header = new QPushButton(address, this);
    tab.header->setProperty("Tag", address);
    // The header's faces: normal in the window's colour, hover darker, pressed light, and the
    // active tab (disabled: a click on it does nothing) light grey with a black caption.
    tab.header->setStyleSheet(QStringLiteral(
        "QPushButton{background:rgb(214,211,206);color:black;border:1px solid rgb(240,240,240);"
        "border-right-color:black;border-bottom-color:black;text-align:left;padding-left:22px}"
        "QPushButton:hover{background:rgb(210,210,210);border-color:rgb(250,250,250);border-right-color:black;border-bottom-color:black}"
        "QPushButton:pressed{background:rgb(250,250,250);border-color:black;border-right-color:rgb(250,250,250);"
        "border-bottom-color:rgb(250,250,250)}"
        "QPushButton:disabled{background:rgb(235,235,235);color:black;border-color:rgb(240,240,240);"
        "border-left-color:black;border-top-color:black}"));
    tab.header->setToolTip(address);
    tab.header->show();
    tabs.append(tab);
    const int n = tabCount();
    // The handlers keep the number, not a reference: the list may move its entries when it grows,
    // while a closed tab stays in it and the number stays right.
    connect(tab.header, &QPushButton::clicked, this, [this, n] { activate(n); });
    connect(tab.WB, &platform::WebPane::beforeNavigate, this, [this, n](const QUrl&, bool main, bool*) {
        // A frame inside the page must not reset the tab; only a main navigation clears the title
        // and the complete mark, which turns Refresh and Save off until completed().
        if (main) {
            tabs[n].complete = false;
            tabs[n].title.clear();
            if (n == currentTab)
                paintToolbar();
        }
    });
    // The page's history gives back and forward, as the engine's command state changes.
    connect(tab.WB->page(), &QWebEnginePage::urlChanged, this, [this, n] {
        QWebEngineHistory* history = tabs[n].WB->page()->history();
        tabs[n].canGoBack = history->canGoBack();
        tabs[n].canGoForward = history->canGoForward();
        if (n == currentTab)
            paintToolbar();
    });
    connect(tab.WB, &platform::WebPane::progressChanged, this, &FrmPilo_IE::progress);
    connect(tab.WB->page(), &QWebEnginePage::linkHovered, this, [this, n](const QString& url) {
        if (n == currentTab)
            strip->lblSB->setCaption(url);
    });
    connect(tab.WB, &platform::WebPane::contextMenu, this, [this, n](const platform::ContextMenuEvent& event) {
        if (n == currentTab && prepareMenu(event))
            mnuedit->popupAt(tabs[n].WB, event.position);
    });
    connect(tab.WB, &platform::WebPane::documentComplete, this, [this, n](const QUrl& url, bool) { completed(n, url); });
    // A page's new window becomes a tab of its own.
    connect(tab.WB, &platform::WebPane::newWindowRequested, this, [this](const QUrl& url) {
        // A target that IsForeignUrl() refuses still gets a tab, a blank one.
        const QString target = url.toString();
        LoadWeb(IsForeignUrl(target) ? target : kBlank);
    });
    previousTab = activeTab;
    currentTab = n;
    activate(n);
    toolbar->setAddress(address);
    tab.WB->show();
    tab.WB->raise();
    paintToolbar();
    if (address == kBlank) {
        if (n == 1)
            writeStartPage(tab.WB);
        tabs[n].address = kBlank;
    } else {
        // Raised after the pane, so it covers the pane until completed() hides it.
        PicWaiting->show();
        PicWaiting->raise();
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
    // The blank page and other schemes leave the tab's address, title and complete mark as they
    // are.
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"))) {
        tab.address = address;
        tab.title = tab.WB->title();
        tab.header->setProperty("Tag", tab.title.isEmpty() ? address : tab.title);
        fitHeaderCaption(n);
        tab.header->setToolTip(address);
        tab.complete = true;
        // A page that ends in the background must not uncover the current one while that still
        // loads.
        if (n == currentTab) {
            PicWaiting->hide();
            toolbar->setAddress(address);
        }
    }
    if (n == currentTab)
        paintToolbar();
}

void FrmPilo_IE::activate(int n)
{
    if (n < 1 || n > tabCount() || n == activeTab)
        return;
    previousTab = activeTab;
    activeTab = currentTab = n;
    tabs[n].WB->raise();
    tabs[n].WB->show();
    for (int k : visibleTabs()) {
        tabs[k].header->setEnabled(k != n);
        fitHeaderCaption(k);
    }
    toolbar->setAddress(tabs[n].address);
    paintToolbar();
    placeCloseCross();
}

// Next comes the tab active before this one if it is still open, else the nearest to the right,
// else the nearest to the left. With tabs 1, 2 and 3 open, tab 3 active and tab 1 before it,
// closing 3 goes to 1; closing 1 then goes to 2, as no earlier tab is remembered by now.
void FrmPilo_IE::closeActiveTab()
{
    WBClose->hide();
    // tabCount() still includes closed tabs, so this holds only when a second one was never
    // opened; the last open tab among closed ones is caught by next == 0 below.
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
    // The pane lives on with its entry, so the blank page takes the place of the one left in it.
    closing.WB->navigate(QUrl(kBlank));
    const int recorded = previousTab;
    // With 0 here, activate() records no previous tab, and the closed one is not offered again.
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
    // completed() never marks the blank page complete, so its address is checked too, or Stop
    // would stay on for it.
    return !tab.complete && tab.address != kBlank;
}

void FrmPilo_IE::layoutTabs()
{
    const QList<int> visible = visibleTabs();
    const double rightEdge = ScaleWidth() - 1000; // the minimise picture's left
    const TabRow row = layoutTabRow(visible, currentTab, rightEdge);
    // The row begins just right of the arrows, which end at 1730, with gaps of 60: headers 2000
    // wide stand at 1740, 3800 and 5860.
    double left = 1740;
    for (int n : visible) {
        QPushButton* header = tabs[n].header;
        if (!row.inRow.contains(n)) {
            // Just above the window's edge, out of sight. The negative top is the mark that
            // tabsInRow() and placeCloseCross() go by.
            platform::moveControl(header, platform::controlLeft(header), -420, row.width, 420);
            continue;
        }
        platform::moveControl(header, left, kHeaderTop, row.width, 420);
        left += row.width + 60;
        fitHeaderCaption(n);
    }
    placeCloseCross();
}

// Cuts the caption one character at a time until it fits. The full text stays in the Tag property,
// so a header that grows wider shows more again.
void FrmPilo_IE::fitHeaderCaption(int n)
{
    QPushButton* header = tabs[n].header;
    const double width = platform::controlWidth(header);
    if (width <= 600)
        return;
    QString tag = header->property("Tag").toString();
    if (tag == kBlank)
        tag = QStringLiteral("初始页");
    // The active header leaves room for its close cross.
    const double room = width - (n == activeTab ? 670 : 460);
    // A header 2000 wide leaves 1330 when active and 1540 otherwise.
    QString caption = tag;
    while (!caption.isEmpty() && platform::measureTextTwips(header->font(), caption).width() > room)
        caption.chop(1);
    header->setText(caption);
}

// The place of the panes and of PicWaiting. A window of 12000 by 9000 gives 11490 by 6840 at 120,
// 990; the lower limits keep the height at 840 or more in a tiny window.
QRectF FrmPilo_IE::browserRect() const
{
    const double w = std::max(6000.0, ScaleWidth()), h = std::max(3000.0, ScaleHeight());
    return QRectF(120, 600 + 300 + 90, w - 510, h - 1410 - 300 - 450);
}

void FrmPilo_IE::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    const double w = std::max(6000.0, ScaleWidth()), h = std::max(3000.0, ScaleHeight());
    strip->place(120, h - 1050, w - 510, 360);
    toolbar->PicWBTool->setBackColor(backColor());
    toolbar->place(120, 600, w - 120 - 240 - toolbar->toolbarWidth() - 90 - 150, 300, 90, 30);
    DrawSBFrame(*toolbar->PicUrl, true);
    const QRectF r = browserRect();
    const double top = r.top(), browserWidth = r.width(), browserHeight = r.height();
    // Hidden panes are resized too, so that switching tabs needs no new layout.
    for (int n = 1; n <= tabCount(); ++n)
        platform::moveControl(tabs[n].WB, 120, top, browserWidth, browserHeight);
    PicWaiting->Move(120, top, browserWidth, browserHeight);
    PicWaiting->Cls();
    PicWaiting->PaintPicture(logoPicture(), (browserWidth - 1110) / 2, (browserHeight - 240) / 3, 1110, 240);
    DrawTitle(*this, QString(), 7, backColor(), true);
    layoutTabs();
}

// Asks only when two or more tabs are open; closing the last one through closeActiveTab()
// therefore goes without a question. The answer is read from tipInfo() once FrmTipShow() returns,
// and a cancelled question keeps the window.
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
