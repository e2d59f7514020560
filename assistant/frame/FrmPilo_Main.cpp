/*
 * Builds the assistant's main window and moves the member between its parts: top tabs, a strip of
 * sub-commands for the chosen tab, web panes, the chat area and a status bar. start() reads the
 * tab table first, then makes the tabs, lays the window out, builds the chat and chooses the first
 * tab; each step needs what the ones before it made. A click goes from clickTab, which rebuilds
 * the strip, to clickSub, which opens a window, shows the chat or loads a page. Both work on
 * m_table, m_subRows, m_selected and m_currentTab, which the pane events also consult so that a
 * background page leaves the toolbar alone. Unloading either hides a hosted assistant or takes the
 * chat down and reports the exit.
 */
#include "assistant/frame/FrmPilo_Main.h"

#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/ChatPanes.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/MsgTable.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/frame/FrmFuncWB.h"
#include "assistant/frame/FrmPilo_Body.h"
#include "assistant/frame/FrmPilo_Hide.h"
#include "assistant/frame/FrmPilo_IE.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainWebPane.h"
#include "assistant/frame/WebEditMenu.h"
#include "assistant/frame/FrmZUB_Loader.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/LangWrap.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace pilo {

namespace {

// The window is deleted when it unloads, and a QPointer then turns null by itself. Code that goes
// through instance() or features() must therefore test for null each time.
QPointer<FrmPilo_Main> g_main;

const QColor kWindowColour(240, 233, 233);
const QColor kTemplateTabColour(126, 165, 195);
constexpr double kStatusBarHeight = 375;
// In twips. layoutPanes takes 1200 of it for the button, which leaves 3000 for the address box.
constexpr double kAddressBarWidth = 4200; // the address box and its button

// The web toolbar's left edge in a window of that inner width: its two pictures stand before the
// address bar.
double toolbarLeft(double width) { return width - 240 - kAddressBarWidth - 90 - 570; }

// Reads the children of the page's element "ts" as JSON.
const char* kReadTs = R"((function () {
  var ts = document.getElementById('ts');
  if (!ts) return '';
  var tabs = [];
  for (var i = 0; i < ts.children.length; i++) {
    var t = ts.children[i], kids = [];
    for (var j = 0; j < t.children.length; j++) {
      var c = t.children[j];
      kids.push({title: c.getAttribute('title') || '', type: c.getAttribute('type') || '', url: c.getAttribute('url') || ''});
    }
    tabs.push({'class': t.getAttribute('class') || '', title: t.getAttribute('title') || '', type: t.getAttribute('type') || '', children: kids});
  }
  return JSON.stringify(tabs);
})())";

// The "更多服务" menu as it lists its items (an empty caption is the separator).
const char* kMoreServices[] = {"1.心理读书会",   "2.我的生物节律图", "3.购买互助VIP月卡", "4.进入音乐地带", "5.Korvane百宝箱",
                               "6.访谈记录",     "7.会员相册",       "",                  "快速隐藏本系统\tF8", "关闭Korvane助手"};

// Null while there is no main window, so the menu and host commands test it before each use.
ChatFeatures* features()
{
    return g_main ? g_main->chatFeatures() : nullptr;
}

// The sub-command kinds that open a window of the library; the analysis table is the chat's.
void openKind(const QString& kind)
{
    // A kind that matches none of these does nothing, and so does exe_manlist while there are no
    // chat features.
    if (kind == QLatin1String("exe_wb"))
        OpenIEWindow(QStringLiteral("about:blank"));
    else if (kind == QLatin1String("exe_body"))
        FrmPilo_Body::open();
    else if (kind == QLatin1String("exe_book"))
        FrmPilo_Book::open();
    else if (kind == QLatin1String("exe_music"))
        MusicBoxOpen(QString());
    else if (kind == QLatin1String("exe_zub"))
        loadSecondLineLoader();
    else if (kind == QLatin1String("exe_manlist") && features())
        features()->ManListShow();
}

// The button takes no focus, so a click on an arrow or picture leaves the keyboard with the page
// or input box that had it. The parent owns the button.
QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

FrmPilo_Main* FrmPilo_Main::instance() { return g_main; }

// Creates the controls and connects their signals, but places none of them: layoutPanes gives them
// their positions once start() has read the tab table. The controls are children of the window or
// of one of its parts and are deleted with it.
FrmPilo_Main::FrmPilo_Main() : platform::Form(QStringLiteral("FrmPilo_Main"), QLatin1String(kLibraryOwner))
{
    setBackColor(kWindowColour);
    setAutoRedraw(true);
    setCaption(QStringLiteral("PiloKorvane助手 2011"));
    // Never shown; it only holds a rectangle. layoutPanes moves it, and the web panes and the
    // waiting picture copy its geometry.
    m_paneArea = new QWidget(this);
    m_paneArea->setObjectName(QStringLiteral("WB0"));
    m_paneArea->hide();

    PicCAbg = new QWidget(this);
    PicCAbg->setObjectName(QStringLiteral("PicCAbg"));
    PicCAbg->setAutoFillBackground(true);
    PicCAbg->setStyleSheet(QStringLiteral("#PicCAbg{background:rgb(222,235,255);border:1px solid rgb(132,130,132)}"));
    PicCAbg->hide();
    // The three chat panes are children of PicCAbg, so clickSub shows or hides the whole chat area
    // by that one widget.
    WBUrList = new platform::WebPane(PicCAbg);
    WBUrList->setObjectName(QStringLiteral("WBUrList"));
    WBChat = new platform::WebPane(PicCAbg);
    WBChat->setObjectName(QStringLiteral("WBChat"));
    WBto = new platform::WebPane(PicCAbg);
    WBto->setObjectName(QStringLiteral("WBto"));

    // The sub-command strip: a frame that clips the row of buttons, moved by its left offset.
    m_stripFrame = new QWidget(this);
    m_stripFrame->setObjectName(QStringLiteral("PicSubFrame"));
    m_strip = new QWidget(m_stripFrame);
    m_strip->setObjectName(QStringLiteral("PicSubCmdBar"));
    PicSubPre = pictureButton(this, QStringLiteral("PicSubPre"), QStringLiteral("◀"));
    PicSubNext = pictureButton(this, QStringLiteral("PicSubNext"), QStringLiteral("▶"));
    // A child of the frame and not of the strip, so the mark keeps its place at the right end
    // while the buttons move beneath it.
    ImgMoreSub = new QLabel(QStringLiteral("»"), m_stripFrame);
    ImgMoreSub->setObjectName(QStringLiteral("ImgMoreSub"));
    connect(PicSubPre, &QPushButton::clicked, this, [this] { scrollSubs(-1); });
    connect(PicSubNext, &QPushButton::clicked, this, [this] { scrollSubs(1); });
    // QPushButton has no signal for a double click, so eventFilter watches for it.
    PicSubPre->installEventFilter(this);
    PicPre = pictureButton(this, QStringLiteral("PicPre"), QStringLiteral("◀"));
    PicNext = pictureButton(this, QStringLiteral("PicNext"), QStringLiteral("▶"));
    connect(PicPre, &QPushButton::clicked, this, [this] { scrollTabs(-1); });
    connect(PicNext, &QPushButton::clicked, this, [this] { scrollTabs(1); });

    // Caption pictures: all hidden in this window, their actions kept.
    PicClose = pictureButton(this, QStringLiteral("PicClose"), QStringLiteral("×"));
    PicMax = pictureButton(this, QStringLiteral("PicMax"), QStringLiteral("□"));
    PicMin = pictureButton(this, QStringLiteral("PicMin"), QStringLiteral("_"));
    PicHelp = pictureButton(this, QStringLiteral("PicHelp"), QStringLiteral("?"));
    connect(PicClose, &QPushButton::clicked, this, &FrmPilo_Main::closeClick);
    connect(PicMax, &QPushButton::clicked, this, &FrmPilo_Main::maximizeClick);
    connect(PicMin, &QPushButton::clicked, this, &FrmPilo_Main::minimizeClick);
    connect(PicHelp, &QPushButton::clicked, this, &FrmPilo_Main::helpClick);
    // A child widget that was not hidden explicitly would appear together with its window.
    for (QPushButton* b : {PicClose, PicMax, PicMin, PicHelp})
        b->hide();
    ChkTOP = new QCheckBox(this);
    ChkTOP->setObjectName(QStringLiteral("ChkTOP"));
    ChkTOP->hide();

    // The address bar, the web toolbar and the web pane's waiting picture.
    txtUrl = new QLineEdit(QStringLiteral("http://"), this);
    txtUrl->setObjectName(QStringLiteral("txtUrl"));
    PicQuery = new QPushButton(common::lang::GBShow(globals().language, QStringLiteral("打开网址")), this);
    PicQuery->setObjectName(QStringLiteral("PicQuery"));
    PicQuery->setFocusPolicy(Qt::NoFocus);
    PicQuery->setStyleSheet(QStringLiteral("QPushButton{border:1px outset rgb(214,211,206);background:rgb(240,233,233)}"
                                           "QPushButton:hover{color:rgb(190,0,0)}"
                                           "QPushButton:pressed{background:white;color:black;border-style:inset}"));
    connect(txtUrl, &QLineEdit::returnPressed, this, &FrmPilo_Main::addressBarOpen);
    connect(PicQuery, &QPushButton::clicked, this, &FrmPilo_Main::addressBarOpen);
    WBStop = pictureButton(this, QStringLiteral("WBStop"), QStringLiteral("■"));
    WBRefresh = pictureButton(this, QStringLiteral("WBRefresh"), QStringLiteral("↻"));
    WBStop->setToolTip(QStringLiteral("停止"));
    WBRefresh->setToolTip(QStringLiteral("刷新"));
    connect(WBStop, &QPushButton::clicked, this, &FrmPilo_Main::stopClick);
    connect(WBRefresh, &QPushButton::clicked, this, &FrmPilo_Main::refreshClick);
    PicWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    PicWaiting->setBackColor(Qt::white);
    PicWaiting->hide();
    // The timer stops itself in its handler, so each start gives one hiding. The other timers of
    // this window work in the same way.
    TmrWaiting = new platform::Timer(this);
    connect(TmrWaiting, &platform::Timer::timeout, this, [this] {
        TmrWaiting->stop();
        PicWaiting->hide();
    });
    TmrProgress = new platform::Timer(this);
    connect(TmrProgress, &platform::Timer::timeout, this, [this] {
        TmrProgress->stop();
        // The box goes on showing the online figure once there is one.
        PicPBBar->hide();
        PicPB->setVisible(!m_onlineFigure.isEmpty());
    });
    // Puts the lamp back to idle (picture 1) after NetBusyShow has lit it.
    tmrWinsckSet = new platform::Timer(this);
    connect(tmrWinsckSet, &platform::Timer::timeout, this, [this] {
        tmrWinsckSet->stop();
        paintBusy(1);
    });

    // The status bar.
    PicSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    PicSB->setBackColor(kWindowColour);
    PicSB->setAutoRedraw(true);
    PicOnline = new platform::PictureBox(PicSB, QStringLiteral("PicOnline"));
    PicOnline->setBackColor(kWindowColour);
    PicOnline->setAutoRedraw(true);
    PicSBMsg = new platform::PictureBox(PicSB, QStringLiteral("PicSBMsg"));
    PicSBMsg->setBackColor(kWindowColour);
    PicSBMsg->setAutoRedraw(true);
    PicPB = new platform::PictureBox(PicSB, QStringLiteral("PicPB"));
    PicPB->setBackColor(kWindowColour);
    PicPB->setAutoRedraw(true);
    // Lies inside PicPB, so its position counts from that box, and hiding the box hides the bar as
    // well.
    PicPBBar = new platform::PictureBox(PicPB, QStringLiteral("PicPBBar"));
    PicPBBar->setBackColor(QColor(132, 130, 132));
    PicPBBar->setAutoRedraw(true);
    PicPBBar->setFontSize(8);
    PicPB->hide();

    const char* tips[] = {"提示", "声音", "音乐"};
    // The array counts from 0 and statusButtonClick from 1: button 1 is the messages, 2 the sound,
    // 3 the music.
    for (int i = 0; i < 3; ++i) {
        PicCmd[i] = pictureButton(PicSB, QStringLiteral("PicCmd%1").arg(i + 1), QString());
        PicCmd[i]->setToolTip(QString::fromUtf8(tips[i]));
        PicCmd[i]->setStyleSheet(QStringLiteral("QPushButton{background:rgb(214,211,206);border:none}"));
        connect(PicCmd[i], &QPushButton::clicked, this, [this, i] { statusButtonClick(i + 1); });
    }
    PicCmd[0]->setText(QStringLiteral("✉"));
    PicCmd[2]->setText(QStringLiteral("♫"));
    // Without an audio output the assistant is muted, and the sound and music buttons are off.
    soundMuted() = !HasWaveDevice();
    // The tag tells the state of the mute, not of the sound: "on" means muted. statusButtonClick
    // writes the tag and the text by the same rule, so the two places must change together.
    PicCmd[1]->setProperty("tag", soundMuted() ? QStringLiteral("on") : QStringLiteral("off"));
    PicCmd[1]->setEnabled(!soundMuted());
    PicCmd[2]->setEnabled(!soundMuted());
    PicCmd[1]->setText(soundMuted() ? QStringLiteral("×") : QStringLiteral("♪"));

    MnuMore = new QMenu(QStringLiteral("更多服务"), this);
    // An item's number is its place in kMoreServices plus one, and the separator uses up a number.
    // Thus "快速隐藏本系统" is 9 and the closing item 10, and moreServices has no case 8. Inserting a
    // caption shifts the cases after it.
    for (int i = 0; i < 10; ++i) {
        const QString caption = QString::fromUtf8(kMoreServices[i]);
        if (caption.isEmpty()) {
            MnuMore->addSeparator();
            continue;
        }
        connect(MnuMore->addAction(caption), &QAction::triggered, this, [this, i] { moreServices(i + 1); });
    }

    // The web panes' right-click menu: the shared edit items, then the "更多服务" menu.
    mnuedit = mainPaneEditMenu(this);
    // One menu serves all the web panes of the tabs. The pane it was opened on is noted in
    // m_menuPane just before it pops up, and the command goes to that pane.
    connect(mnuedit, &WebEditMenu::command, this, [this](int n) {
        if (m_menuPane)
            mainPaneMenuCommand(m_menuPane, n, this);
    });

    // The member list's menu; its hidden and disabled commands are kept for their places.
    mnuxw = new QMenu(this);
    mnuxw->addAction(QStringLiteral("清空本页内容"))->setVisible(false);
    mnuxw_close = mnuxw->addAction(QStringLiteral("关闭在线访谈服务"));
    mnuxw_close->setEnabled(false);
    connect(mnuxw_close, &QAction::triggered, this, &FrmPilo_Main::mnuxwClose);
    mnuxw->addSeparator();
    connect(mnuxw->addAction(QStringLiteral("在线会员分析 ...")), &QAction::triggered, this, [] {
        if (features())
            features()->ManListShow();
    });
    mnuxw_pub = mnuxw->addAction(QStringLiteral("进入核心会员交流区\tF2"));
    mnuxw_pub->setVisible(false);
    mnuxw->addSeparator();
    mnuxw->addAction(QStringLiteral("在线值班\tF9"))->setVisible(false);
    mnuxw_lived = mnuxw->addAction(QStringLiteral("设置为不活动"));
    connect(mnuxw_lived, &QAction::triggered, this, [] {
        if (features())
            features()->SetMyLiveState();
    });
    connect(mnuxw->addAction(QStringLiteral("在线求助SOS\tCtrl+H")), &QAction::triggered, this, [] {
        if (features())
            features()->AskForHelpSend();
    });
    mnuxw->addSeparator()->setVisible(false);
    mnuxw->addAction(QStringLiteral("查看我的好友列表"))->setVisible(false);

    // The conversation pane's edit menu: the shared items; its page is written here, so it has no
    // address to fetch again.
    mnuchat = new WebEditMenu(this);
    connect(mnuchat, &WebEditMenu::command, this, [this](int n) { runEditCommand(WBChat, n, this); });

    // Gives the chat panes half a second before the first connection. buildChat starts it only
    // when the panes were built, and onQueryUnload stops it so that no connection is asked for
    // while the window leaves.
    TmrToConnect = new platform::Timer(500, this);
    connect(TmrToConnect, &platform::Timer::timeout, this, [this] {
        TmrToConnect->stop();
        if (m_link)
            m_link->ConnectRequest();
    });

    setKeyPreview(true);
    connect(this, &platform::Form::keyDown, this, [this](int* key, int shift) { keyAction(*key, shift); });
    // 660 is the lower of the two lines layoutPanes draws under the title strip, so only a press
    // above them drags the window, and only when it is neither maximized nor minimized. The height
    // is kept for the double-click handler, which is given no position.
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        m_pressY = y;
        if (button == 1 && y < 660 && windowState() == Qt::WindowNoState)
            platform::ObjectDragMove(this);
        else if (button == 2)
            MnuMore->popup(QCursor::pos());
    });
    connect(this, &platform::Surface::doubleClicked, this, [this] {
        if (m_pressY < 400)
            maximizeClick();
    });
    connect(this, &platform::Form::queryUnload, this, &FrmPilo_Main::onQueryUnload);
    // The object is gone after an unload that was not cancelled. Code that may have caused one
    // must not touch members afterwards without a check.
    setDeleteOnUnload(true);
}

// Defined here because deleting the object held by m_features needs the complete ChatFeatures
// type, which this file includes.
FrmPilo_Main::~FrmPilo_Main() = default;

bool FrmPilo_Main::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the strip's left arrow takes it back to its start.
    if (watched == PicSubPre && event->type() == QEvent::MouseButtonDblClick) {
        // The event ends here. The first press of the pair has already scrolled one step by the
        // clicked signal; the second one only resets the strip.
        resetSubs();
        return true;
    }
    return platform::Form::eventFilter(watched, event);
}

// Called once by start(), after the layout and before the first tab is chosen. The order matters:
// the link gets its member and its views first, then the panes are built on the link, then the
// features on both.
void FrmPilo_Main::buildChat()
{
    m_link = new ChatLink(this);
    ChatMe& me = m_link->me();
    // The member's identity is filled in before the connection timer can start. An online time
    // that is not a number counts as 0 minutes, as toInt gives 0 for it.
    me.name = meInfo().memberName;
    me.isVip = meInfo().memberClass > 0;
    me.earlierOnlineMinutes = meInfo().onlineMinutes.toInt();
    ChatLinkViews& v = m_link->views();
    // These callbacks reach into the window's controls, so they must not run once the window is
    // going; onQueryUnload replaces both sets with empty ones before it closes the link.
    v.sound = [](const QString& name) { ASound(name); };
    v.statusLine = [this](const QString& text) { SBMsgShow(text); };
    v.onlineTime = [this](const QString& text) {
        PicOnline->Cls();
        PicOnline->setCurrentX(0);
        PicOnline->setCurrentY(0);
        PicOnline->Print(text);
    };
    v.hideMain = [] { HideForms(); };
    v.busy = [this] { NetBusyShow(); };
    // What the member table tells the status bar: arrivals and departures, the online figure.
    UrTableViews& t = m_link->tableViews();
    t.statusLine = [this](const QString& text) { SBMsgShow(text); };
    t.onlineFigure = [this](int, const QString& caption) { onlineFigureShow(caption); };
    t.sound = [](const QString& name) { ASound(name); };
    v.unloadMain = [this] { Unload(platform::UnloadMode::Code); };
    m_panes = new ChatPanes(*m_link, WBUrList, WBChat, WBto, this);
    connect(WBUrList, &platform::WebPane::contextMenu, this, [this] { UrListContextMenu(); });
    // The items are reset for the member first and the unusable ones disabled after that, so the
    // disabling has the last word each time the menu opens.
    connect(WBChat, &platform::WebPane::contextMenu, this, [this](const platform::ContextMenuEvent& event) {
        mnuchat->resetForMember(meInfo().vip);
        mnuchat->enableItems(2, 4, false); // nothing to paste into, cut or delete
        mnuchat->item(9)->setEnabled(false);
        mnuchat->popupAt(WBChat, event.position);
    });
    // True only while the chosen item of the current tab is the chat one. The position counts from
    // 1, and 0 stands for no choice, so it is tested before it serves as an index.
    m_panes->chatTabCurrent = [this] {
        const int k = selectedSub(m_currentTab);
        return k > 0 && k <= m_subRows.size() && m_table[m_subRows[k - 1]].type == QLatin1String("xw");
    };
    m_panes->selectChatTab = [this] { ButtonClick(1, 1); };
    // The first connection follows the member list's page.
    if (m_panes->build())
        TmrToConnect->start();
    // Takes the link and the panes by reference, so it can be made only when both exist. Its
    // callbacks are set before the room starts.
    m_features = std::make_unique<ChatFeatures>(*m_link, *m_panes);
    m_features->windowVisible = [this] { return isVisible(); };
    m_features->room().pagePath = [this] { return mainPageAddress(); };
    m_features->paintMsgButton = [this](bool highlighted, const QString& tooltip) { paintMessageButton(highlighted, tooltip); };
    m_features->room().start();
    m_features->room().PubXWTodayTopicGet();
    m_link->startChatWebTimer();
}

// Goes from the chosen position to the pane in three steps: m_selected gives the position in the
// strip, m_subRows the row of m_table, and that row's browserNumber the pane. With position 2 and
// rows 4, 5, 6 the pane is that of row 5. The result is empty when nothing is chosen or the item
// has no pane, as with the chat.
QString FrmPilo_Main::mainPageAddress() const
{
    const int k = m_selected.value(m_currentTab);
    if (k < 1 || k > m_subRows.size())
        return QString();
    const platform::WebPane* pane = m_browsers.value(m_table[m_subRows[k - 1]].browserNumber);
    return pane ? pane->url().toString() : QString();
}

// The panes of items visited earlier stay alive and go on sending events. This test keeps them
// from changing the toolbar, the progress bar and the waiting picture of the page on view.
bool FrmPilo_Main::isSelectedPane(const platform::WebPane* pane) const
{
    const int k = m_selected.value(m_currentTab);
    return k >= 1 && k <= m_subRows.size() && m_browsers.value(m_table[m_subRows[k - 1]].browserNumber) == pane;
}

// Called once for each pane, when clickSub creates it and before its first page is asked for, so
// that the first navigation already passes these handlers.
void FrmPilo_Main::bindPane(platform::WebPane* pane)
{
    pane->setKeyRules(mainPaneKeyRules());
    pane->setInputRules(mainPaneInputRules());
    // Selection is off on the protected pages from the moment one is asked for.
    connect(pane, &platform::WebPane::beforeNavigate, this, [this, pane](const QUrl& url, bool mainFrame, bool*) {
        // Frames inside a page do not change the rule for the page or the state of the buttons.
        if (!mainFrame)
            return;
        pane->setSelectionAllowed(mainPaneSelectionAllowed(url.toString()));
        // isSelectedPane makes the same range test as selectedRow, so the row cannot be null here.
        // A loaded value of 0 gives the toolbar its loading state: stop on, refresh off.
        if (isSelectedPane(pane)) {
            selectedRow()->loaded = 0;
            updateToolbar();
        }
    });
    // The address reached may differ from the one asked for, as after a redirect, so the selection
    // rule is applied again to the final address.
    connect(pane, &platform::WebPane::navigateComplete, this, [pane](const QUrl& url) {
        pane->setSelectionAllowed(mainPaneSelectionAllowed(url.toString()));
    });
    connect(pane, &platform::WebPane::linkClicked, this, [this, pane](const QString& html) {
        bool inPlace = false;
        // Closing the window deletes this object while the handler is still running. The route and
        // the in-place mark are therefore kept in locals, and members are written only after self
        // is found alive.
        const QPointer<FrmPilo_Main> self(this);
        const LinkRoute route = mainPaneLinkClicked(pane, html, &inPlace);
        if (!self) // the link closed the window
            return;
        m_lastRoute = route;
        if (inPlace)
            showWaiting();
        ++m_paneClicks;
    });
    connect(pane, &platform::WebPane::contextMenu, this, [this, pane](const platform::ContextMenuEvent& event) {
        if (!mnuedit || !mainPaneContextMenu(pane, event, mnuedit, MnuMore))
            return;
        m_menuPane = pane;
        mnuedit->popupAt(pane, event.position);
    });
    connect(pane, &platform::WebPane::progressChanged, this, [this, pane](int percent) { paneProgress(pane, percent); });
    connect(pane, &platform::WebPane::documentComplete, this, [this, pane](const QUrl& url, bool) {
        // Qt does not support exceptions that leave a slot, so the error is caught and recorded
        // here.
        try {
            if (mainPaneDocumentComplete(pane, url) && isSelectedPane(pane)) {
                TmrWaiting->start(100);
                // A blank page does not pass this test, so its row stays at loaded 0 and
                // updateToolbar turns both buttons off for it.
                if (pane->url().toString().startsWith(QLatin1String("http://"))) {
                    selectedRow()->loaded = 1;
                    updateToolbar();
                }
            }
        } catch (const common::Error& e) {
            ErrRecord(QStringLiteral("FrmPilo_Main_WB_NavigateComplete2"), e.number, e.description, url.toString());
        }
    });
}

// The pending hide is stopped first; otherwise the timer of the page before could uncover the new
// page too early. The picture is raised because clickSub has just raised the pane.
void FrmPilo_Main::showWaiting()
{
    TmrWaiting->stop();
    PicWaiting->setGeometry(m_paneArea->geometry());
    PicWaiting->show();
    PicWaiting->raise();
}

bool FrmPilo_Main::waitingShown() const { return PicWaiting->isVisible(); }

// Percentages outside 0 to 100 are dropped, as are those of panes in the background. At 100 the
// full bar stays for 800 ms, while the waiting picture goes after 100 ms.
void FrmPilo_Main::paneProgress(platform::WebPane* pane, int percent)
{
    if (!isSelectedPane(pane) || percent < 0 || percent > 100)
        return;
    ProgressShow(percent);
    NetBusyShow();
    if (percent == 100) {
        TmrProgress->start(800);
        TmrWaiting->start(100);
    }
}

// The row of the item on view, or null when nothing is chosen. The pointer leads into m_table, so
// it must not be kept beyond a GetTS, which replaces the table.
TsItem* FrmPilo_Main::selectedRow()
{
    const int k = m_selected.value(m_currentTab);
    return k >= 1 && k <= m_subRows.size() ? &m_table[m_subRows[k - 1]] : nullptr;
}

// Sets both buttons from the chosen item's loaded value. While a page loads, stop has picture 0
// and is enabled and refresh has picture 2 and is disabled; once it is loaded, the two change
// places.
void FrmPilo_Main::updateToolbar()
{
    const auto face = [](QPushButton* b, int picture, bool enabled) {
        b->setProperty("picture", picture);
        b->setEnabled(enabled);
    };
    TsItem* row = selectedRow();
    if (!row)
        return;
    // The chat has no page to load, so its row counts as loaded. It has no pane either, so a click
    // on the buttons ends in stopClick or refreshClick without effect.
    if (row->type == QLatin1String("xw")) {
        row->loaded = 1;
        row->backEnabled = 0;
        row->forwardEnabled = 0;
        face(WBStop, 2, true);
        face(WBRefresh, 2, true);
        return;
    }
    const platform::WebPane* pane = m_browsers.value(row->browserNumber);
    const bool loaded = row->loaded != 0;
    // A blank page never has anything to stop, whatever its loaded value says.
    if (pane && pane->url().toString() == QLatin1String("about:blank"))
        face(WBStop, 2, false);
    else
        face(WBStop, loaded ? 2 : 0, !loaded);
    face(WBRefresh, loaded ? 0 : 2, loaded);
}

void FrmPilo_Main::stopClick()
{
    if (TsItem* row = selectedRow(); row && m_browsers.value(row->browserNumber))
        m_browsers.value(row->browserNumber)->stop();
}

void FrmPilo_Main::refreshClick()
{
    TsItem* row = selectedRow();
    platform::WebPane* pane = row ? m_browsers.value(row->browserNumber) : nullptr;
    if (!pane)
        return;
    // The address comes from the table and not from the pane, so a refresh returns to the item's
    // own page even if the member has followed links since. An address that begins with "/" is
    // completed with the base address.
    QString address = row->url;
    if (address.startsWith(QLatin1Char('/')))
        address = globals().BaseURL + address;
    showWaiting();
    globals().lastWebToUrl.clear();
    WebTo(address, QString(), pane);
}

void FrmPilo_Main::addressBarOpen()
{
    const QString address = txtUrl->text().trimmed();
    if (address.isEmpty() || address == QLatin1String("http://") || !IsForeignUrl(address))
        OpenIEWindow(QStringLiteral("about:blank"));
    else
        OpenIEWindow(address);
}

void FrmPilo_Main::paintMessageButton(bool highlighted, const QString& tooltip)
{
    PicCmd[0]->setStyleSheet(highlighted ? QStringLiteral("QPushButton{background:rgb(255,204,0);border:none}")
                                         : QStringLiteral("QPushButton{background:rgb(214,211,206);border:none}"));
    PicCmd[0]->setProperty("highlighted", highlighted);
    PicCmd[0]->setToolTip(tooltip);
}

// The menu is brought up to date each time it opens, since the member's activity may have changed
// since the last time. The closing command is enabled for the system and developer accounts only.
void FrmPilo_Main::UrListContextMenu()
{
    if (!m_link)
        return;
    const UrTable& t = m_link->table();
    const QString me = m_link->me().name;
    const bool inactive = t.at(t.UrIndexByName(me)).Inactive;
    mnuxw_lived->setText(inactive ? QStringLiteral("解除锁定恢复活动状态") : QStringLiteral("设置为锁定状态"));
    // An account that is not set is an empty text. Without the isEmpty tests a member whose name
    // is empty would count as that account.
    const bool system = !chatSystemAccount().isEmpty() && me == chatSystemAccount();
    mnuxw_close->setEnabled(system || (!developerAccount().isEmpty() && me == developerAccount()));
    mnuxw_pub->setVisible(system);
    mnuxw->popup(QCursor::pos());
}

void FrmPilo_Main::mnuxwClose()
{
    if (!m_link)
        return;
    m_link->setExitFlag(true);
    FrmTipShow(QStringLiteral("<img src=") + htmlEscaped(globals().BaseURL) +
                   QStringLiteral("/i/ext/chm.gif height=16 width=16> <font style=font-size:10.5pt>是否确定要关闭在线访谈？</font>\r\n"
                                  "关闭在线访谈将使你无法当前在线朋友进行文字和语音的交流，也无法再收取任何最新的消息提示！"),
               true, true, 15, {}, {}, {}, -1, true);
    // The answer is read from tipInfo() after the question window returns. The service is closed
    // only when the member agreed and is marked vip.
    if (tipInfo().Cancelled || !meInfo().vip)
        return;
    m_link->ChatServiceClose();
    // Counted after the closing, so that ChatIsConnected already tells the new state.
    m_link->table().NowLivedCount(m_link->ChatIsConnected());
    ASound(QStringLiteral("exit"));
}

// Places everything in twips from the window's inner size, which is taken as at least 7500 by 3000
// so that no part gets a negative size. It does nothing before start() has the tab table, or while
// the window is minimized.
void FrmPilo_Main::layoutPanes()
{
    if (!m_layoutReady || isMinimized())
        return;
    const double w = std::max(ScaleWidth(), 7500.0);
    const double h = std::max(ScaleHeight(), 3000.0);
    const double chatHeight = h - kStatusBarHeight;
    platform::moveControl(PicCAbg, -30, -30, w + 60, chatHeight);
    // Inside the chat area, under the tabs: the member list left, conversations and input right.
    const double top = 1230, listWidth = 2600;
    // For a window 9000 high the chat height is 8625 and inner 7275; the input box gets a quarter,
    // 1818.75, and the conversation 5396.25 after the gap of 60. At the least height of 3000 the
    // lower limits apply: inner is 2000, the input 1065 and the conversation 875.
    const double inner = std::max(chatHeight - top - 120, 2000.0);
    const double inputHeight = std::max(inner / 4, 1065.0);
    platform::moveControl(WBUrList, 150, top, listWidth, inner);
    platform::moveControl(WBChat, 150 + listWidth + 90, top, w - listWidth - 420, inner - inputHeight - 60);
    platform::moveControl(WBto, 150 + listWidth + 90, top + inner - inputHeight, w - listWidth - 420, inputHeight);
    platform::moveControl(m_paneArea, 120, 1200, w - 480, h - 1440);
    // Panes out of sight are resized too, so that each fits when its item is chosen again.
    for (platform::WebPane* b : std::as_const(m_browsers))
        b->setGeometry(m_paneArea->geometry());
    PicWaiting->setGeometry(m_paneArea->geometry());
    // The web toolbar and the address bar stand at the right end of the sub-command row.
    platform::moveControl(WBStop, toolbarLeft(w), 830, 270, 270);
    platform::moveControl(WBRefresh, toolbarLeft(w) + 300, 830, 270, 270);
    // The box ends at w - 1440, just where the button begins.
    platform::moveControl(txtUrl, w - kAddressBarWidth - 240, 800, kAddressBarWidth - 1200, 330);
    platform::moveControl(PicQuery, w - 1200 - 240, 800, 1140, 330);
    platform::moveControl(PicClose, w - 520, 240, 240, 240);
    platform::moveControl(PicMax, w - 770, 240, 240, 240);
    platform::moveControl(PicMin, w - 1000, 240, 240, 240);
    platform::moveControl(PicHelp, w - 1250, 240, 240, 240);
    platform::moveControl(ChkTOP, w - 1110 - 240, 180, 240, 240);
    layoutTabs();
    layoutStrip();

    // The status bar under the chat area.
    PicSB->Move(-10, chatHeight - 30, w + 20, kStatusBarHeight);
    PicSB->raise();
    // Numbered from the right edge: the message button is outermost, then sound, then music, whose
    // left edge is 900 from the end. The progress box, 2400 wide from 3300, ends exactly there.
    for (int i = 0; i < 3; ++i)
        platform::moveControl(PicCmd[i], PicSB->ScaleWidth() - 300 * (i + 1), 60, 240, 240);
    PicCmd[2]->show();
    PicOnline->Move(390, 80, 1400, 240);
    PicPB->Move(PicSB->ScaleWidth() - 3300, 30, 2400, 320);
    const double msgLeft = 390 + 1400 + 120;
    PicSBMsg->Move(msgLeft, 30, std::max(PicPB->Left() - 120 - msgLeft, 0.0), 320);
    // Clearing the bar wipes the frame and the lamp, so both are drawn again, and the online
    // figure is repainted in its moved box. m_busyPicture remembers which lamp was showing.
    PicSB->Cls();
    DrawSBFrame(*PicSB, true);
    paintOnlineFigure();
    paintBusy(m_busyPicture);
    // The title strip's two lines across the window.
    Cls();
    Line(0, 650, w, 650, Qt::black);
    Line(0, 660, w, 660, Qt::white);
}

void FrmPilo_Main::layoutTabs()
{
    // The tabs from the first shown one, left to right; those that do not fit, and those
    // before the first shown one, stand above the window.
    const double right = std::max(ScaleWidth(), 7500.0) - 1500;
    double left = 1560;
    // The number of the last tab placed so far, 0 while there is none.
    int last = 0;
    for (int n = 1; n <= m_tabs.size(); ++n) {
        QPushButton* b = m_tabs[n - 1];
        const double w = platform::controlWidth(b);
        // The middle test keeps the shown tabs in one run. If tab 6 does not fit after tab 5, last
        // stays 5, and tab 7 is put away too even if it is narrow enough, because 5 is less than
        // 6.
        if (n < m_firstTab || (last > 0 && last < n - 1) || left + w > right) {
            platform::moveControl(b, platform::controlLeft(b), -1000);
            continue;
        }
        platform::moveControl(b, left, 150);
        b->raise();
        left += w + 70;
        last = n;
    }
    // The arrows appear only when some tab is put away. They stand one above the other behind the
    // last shown tab: 150 plus the height of 210 gives the 360 of the lower one.
    const bool allShown = m_firstTab <= 1 && last == m_tabs.size();
    PicPre->setVisible(!allShown);
    PicNext->setVisible(!allShown);
    PicPre->setEnabled(m_firstTab > 1);
    PicNext->setEnabled(last < m_tabs.size());
    platform::moveControl(PicPre, left - 40, 150, 240, 210);
    platform::moveControl(PicNext, left - 40, 360, 240, 210);
    PicPre->raise();
    PicNext->raise();
}

// The first shown tab never falls below 1. Going forward relies on the enabled state of PicNext,
// which layoutTabs sets only while tabs remain to the right.
void FrmPilo_Main::scrollTabs(int direction)
{
    if (direction < 0 && m_firstTab > 1)
        --m_firstTab;
    else if (direction > 0 && PicNext->isEnabled())
        ++m_firstTab;
    layoutTabs();
}

// Measured from the buttons each time and in their order, so the strip's calculations match the
// buttons of the current tab.
QList<double> FrmPilo_Main::subWidths() const
{
    QList<double> widths;
    for (QPushButton* b : m_subs)
        widths << platform::controlWidth(b);
    return widths;
}

// Each tab has its own strip state, so its scroll position is still there when the member comes
// back to it. Only the current tab's state is brought up to date here.
void FrmPilo_Main::layoutStrip()
{
    if (m_currentTab < 1)
        return;
    TabStripState& s = m_stripStates[m_currentTab];
    // For a width of 12000 toolbarLeft gives 6900, so the strip has 6000 available. The frame
    // starts at 270 and ends at 6270, which is 630 before the toolbar.
    const double w = std::max(ScaleWidth(), 7500.0);
    // The strip ends 630 twips before the web toolbar.
    s.available = toolbarLeft(w) - 630 - 270;
    const QList<double> widths = subWidths();
    s.total = 0;
    for (double x : widths)
        s.total += x;
    s.width = s.total;
    // The view tells whether buttons are hidden on the left (scrolled) or on the right (more); the
    // two arrows and the mark follow from that.
    const StripView view = stripView(widths, s);
    platform::moveControl(m_stripFrame, 270, 770, s.available, 400);
    // The strip itself is moved by its offset, and the frame cuts off what sticks out. The lower
    // limit of 15 twips keeps a tab without sub-commands from giving a width of 0.
    platform::moveControl(m_strip, s.left, 0, std::max(s.total, 15.0), 400);
    platform::moveControl(PicSubPre, 120, 860, 150, 240);
    platform::moveControl(PicSubNext, 270 + s.available + 90, 860, 150, 240);
    platform::moveControl(ImgMoreSub, s.available - 100 - 150, 90, 150, 240);
    PicSubPre->setEnabled(view.scrolled);
    PicSubNext->setEnabled(view.more);
    ImgMoreSub->setVisible(view.more);
    for (QWidget* c : {m_stripFrame, static_cast<QWidget*>(PicSubPre), static_cast<QWidget*>(PicSubNext)})
        c->raise();
}

void FrmPilo_Main::scrollSubs(int direction)
{
    if (m_currentTab < 1)
        return;
    // The layout runs again only when the scroll step changed the state.
    if (scrollStrip(m_stripStates[m_currentTab], subWidths(), direction))
        layoutStrip();
}

void FrmPilo_Main::resetSubs()
{
    if (m_currentTab < 1)
        return;
    resetStrip(m_stripStates[m_currentTab]);
    layoutStrip();
}

// Loads the tab page in a loader window of its own, reads the tabs from the live document with the
// script above and builds the table for this member. Any failure gives false, and start() then
// unloads the window.
bool FrmPilo_Main::GetTS()
{
    try {
        auto* loader = new FrmFuncWB;
        QString html;
        const bool loaded = loader->loadPage(globals().BaseURL + QStringLiteral("/group/private/xw/ts2011.asp"), QString(), &html);
        const QString json = loaded ? loader->WB->evaluate(QLatin1String(kReadTs)).toString() : QString();
        // The tabs have been copied into json by now, so the loader is no longer needed, whether
        // or not the page was loaded.
        loader->Unload();
        bool ok = false;
        const QList<TsPageTab> tabs = tsTabsFromJson(json.toUtf8(), &ok);
        // m_table is assigned only after a good reading; a failed one leaves it as it was.
        if (!ok)
            return false;
        TsMember member;
        member.vipMonths = meInfo().vipMonths;
        member.developer = !developerAccount().isEmpty() && meInfo().memberName == developerAccount();
        member.name = meInfo().memberName;
        member.index = QString::number(meInfo().index);
        member.chatWebUrl = globals().ChatWebURL;
        member.legacyHost = legacyHostAddress();
        m_table = buildTsTable(tabs, member);
        return true;
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("Frmlogin_GetTS"), e.number, e.description);
        return false;
    }
}

// False when the window cannot be used. After a failed GetTS the window has also been unloaded, so
// the caller must not go on using it.
bool FrmPilo_Main::start()
{
    try {
        // Kept as text and read back in onQueryUnload to work out how many minutes the window was
        // open.
        m_startTime = common::token::formatTime(platform::clock().now());
        const QSize screen = platform::screenSizePixels();
        const double width = MaxFormWidth();
        // Move takes twips and the move below it pixels, at 15 twips to the pixel: a screen 1080
        // high gives 1080 x 15 - 1000 = 15200 twips. The centring needs the width that this call
        // sets.
        Move(0, 300, width, screen.height() * 15.0 - 1000);
        move((screen.width() - this->width()) / 2, 20);
        if (!GetTS()) {
            hide();
            Unload();
            return false;
        }
        // Lets layoutPanes work from here on. It is set only now because the layout of tabs and
        // strip rests on the table just read.
        m_layoutReady = true;
        SBMsgShow(QString());
        for (int n = 1; n <= tabCount(m_table); ++n) {
            auto* b = new QPushButton(m_table[tabRow(m_table, n)].title, this);
            b->setObjectName(QStringLiteral("PicTop%1").arg(n));
            b->setProperty("tag", tabRow(m_table, n));
            b->setStyleSheet(tabFace(n, kTemplateTabColour));
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, [this, n] { clickTab(n); });
            // The text's width in twips plus a margin, with 180 more for the first six tabs. A
            // hint of 60 pixels gives 900 + 360 + 180 = 1440 for tab 1 and 1260 for tab 7.
            const double w = b->sizeHint().width() * 15.0 + 360 + (n <= 6 ? 180 : 0);
            platform::moveControl(b, 0, 150, w, 420);
            m_tabs << b;
            m_stripStates[n] = TabStripState();
        }
        // The tabs must exist before the layout and the chat before the first click, since that
        // click may show the chat area and put the focus in its input pane.
        layoutPanes();
        buildChat();
        ButtonClick(1, 1);
        // A hosted assistant starts unseen and is shown by ShowChat when the host asks for it.
        if (globals().standAlone)
            Show(false);
        else
            setFormTag(this, QStringLiteral("hidden"));
        return true;
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_Form_Load"), e.number, e.description);
        return false;
    }
}

// Hands the wanted sub-command to clickTab through m_selected. It is only a proposal: an item the
// member chose earlier in that tab comes first.
void FrmPilo_Main::ButtonClick(int top, int sub)
{
    m_selected[top] = sub;
    clickTab(top);
}

// Replaces the strip's buttons with those of the new tab and then chooses one of them by clickSub.
// A tab that is already current or does not exist is ignored.
void FrmPilo_Main::clickTab(int tab)
{
    try {
        if (tab == m_currentTab || tab < 1 || tab > m_tabs.size())
            return;
        if (m_currentTab > 0)
            m_tabs[m_currentTab - 1]->setEnabled(true);
        // The selected tab takes no mouse: its disabled face is the selected one.
        m_tabs[tab - 1]->setEnabled(false);
        // The old buttons go before m_subRows changes, so that m_subs and m_subRows describe the
        // same tab when clickSub uses one position for both.
        qDeleteAll(m_subs);
        m_subs.clear();
        const int wanted = m_selected.value(tab);
        m_currentTab = tab;
        // The wanted position has been read above. With 0 here nothing counts as chosen while the
        // buttons are rebuilt, and clickSub finds no previous item to release.
        m_selected[tab] = 0;
        m_subRows = subCommandRows(m_table, tab);
        int clicked = 0;
        double left = 0;
        for (int k = 1; k <= m_subRows.size(); ++k) {
            const TsItem& row = m_table[m_subRows[k - 1]];
            auto* b = new QPushButton(QStringLiteral("%1.%2").arg(k).arg(row.title), m_strip);
            b->setObjectName(QStringLiteral("PicSubCmd%1").arg(k));
            // The complete address travels with the button, and clickSub reads it back from there.
            b->setProperty("tag", subCommandAddress(row.url, globals().BaseURL));
            b->setStyleSheet(subCommandFace());
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, [this, k] { clickSub(k); });
            const double w = b->sizeHint().width() * 15.0;
            platform::moveControl(b, left, 0, w, 400);
            b->show();
            left += w;
            m_subs << b;
            // The item last chosen in this tab; if several rows carried the mark, the first would
            // win.
            if (row.lastChosen && !clicked)
                clicked = k;
        }
        layoutStrip();
        // A tab without an earlier choice takes the wanted item if it exists and otherwise the
        // first. In a tab with no items clickSub(1) ends at its range test.
        if (!clicked) {
            PicCAbg->hide();
            clicked = wanted > 0 && wanted <= m_subs.size() ? wanted : 1;
        }
        clickSub(clicked);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_PicTop_Click"), e.number, e.description, tab);
    }
}

// Three kinds of item part here: those that open a window of their own, the chat, and web pages
// shown in a pane.
void FrmPilo_Main::clickSub(int k)
{
    try {
        if (k < 1 || k > m_subRows.size())
            return;
        const int row = m_subRows[k - 1];
        TsItem& item = m_table[row];
        // Leaves before the selection changes, so the item on view stays chosen and this button
        // can be clicked again.
        if (opensWindow(item.type)) {
            openKind(item.type);
            return;
        }
        // The old item is released before the new one is marked. When the same item is clicked
        // again the order leaves it marked.
        const int previous = m_selected.value(m_currentTab);
        if (previous > 0 && previous <= m_subRows.size()) {
            m_table[m_subRows[previous - 1]].lastChosen = 0;
            m_subs[previous - 1]->setEnabled(true);
        }
        item.lastChosen = 1;
        m_subs[k - 1]->setEnabled(false);
        m_selected[m_currentTab] = k;
        // The chat area spans the window from the top and overlaps the start of the status bar.
        // Tabs, strip, arrows and status bar are therefore raised after it, or they would be
        // covered.
        if (item.type == QLatin1String("xw")) {
            PicCAbg->show();
            PicCAbg->raise();
            for (QPushButton* b : std::as_const(m_tabs))
                b->raise();
            m_stripFrame->raise();
            PicSubPre->raise();
            PicSubNext->raise();
            PicSB->raise();
            WBto->setFocus();
            updateToolbar();
            return;
        }
        PicCAbg->hide();
        const QString address = m_subs[k - 1]->property("tag").toString();
        // A pane is made the first time its item is chosen and its number kept in the table.
        // Coming back finds the pane with its page, and 0 means there is none yet.
        if (item.browserNumber == 0) {
            item.browserNumber = ++m_highestBrowser;
            auto* pane = new platform::WebPane(this);
            pane->setObjectName(QStringLiteral("WB%1").arg(item.browserNumber));
            pane->setGeometry(m_paneArea->geometry());
            m_browsers.insert(item.browserNumber, pane);
            bindPane(pane);
        }
        platform::WebPane* pane = m_browsers.value(item.browserNumber);
        pane->setGeometry(m_paneArea->geometry());
        pane->show();
        pane->raise();
        // A page that is already in the pane is not loaded again, so what the member did on it is
        // kept.
        if (!samePage(pane->url().toString(), address)) {
            showWaiting();
            globals().lastWebToUrl.clear();
            WebTo(address, QString(), pane);
        } else {
            // The picture may still stand there for the item left behind. That pane's events no
            // longer count, so nothing else would take the picture away.
            PicWaiting->hide();
        }
        updateToolbar();
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_PicSubCmd_click"), e.number, e.description);
    }
}

void FrmPilo_Main::ShowChat(bool show)
{
    m_chatShown = show;
    if (show) {
        // In a hosted assistant onQueryUnload turns this closing into a hiding that also closes
        // the web windows, so the chat comes back without them.
        if (isVisible())
            Unload(platform::UnloadMode::UserClose);
        clickTab(1);
    } else if (!globals().standAlone) {
        clickTab(2);
    }
    Show(false);
}

// The text is printed twice, white first and grey 10 twips up and to the left, which makes it look
// engraved. The grey copy must come second to lie on top.
void FrmPilo_Main::SBMsgShow(const QString& text)
{
    m_statusMessage = common::lang::GBShow(globals().language, text);
    PicSBMsg->Cls();
    PicSBMsg->setForeColor(Qt::white);
    PicSBMsg->setCurrentX(90);
    PicSBMsg->setCurrentY(90);
    PicSBMsg->Print(m_statusMessage);
    PicSBMsg->setForeColor(QColor(132, 130, 132));
    PicSBMsg->setCurrentX(80);
    PicSBMsg->setCurrentY(80);
    PicSBMsg->Print(m_statusMessage);
}

// The bar and its text are limited separately: 120 shows a full bar and "100%". A bar for 0 still
// gets a width of 1, so the box is never moved to an empty size.
void FrmPilo_Main::ProgressShow(int percent)
{
    m_progressWidth = progressBarWidth(std::min(percent, 100));
    PicPB->show();
    PicPBBar->show();
    PicPBBar->Move(60, 30, std::max(m_progressWidth, 1.0), std::max(PicPB->ScaleHeight() - 60, 15.0));
    PicPBBar->Cls();
    PicPBBar->setForeColor(QColor(214, 211, 206));
    PicPBBar->setCurrentX(300);
    PicPBBar->setCurrentY(80);
    PicPBBar->Print(QStringLiteral("%1%").arg(std::clamp(percent, 0, 100)));
}

// The text is kept because each new layout repaints the box. An empty figure does not hide the box
// here; a progress display may be using it, and TmrProgress settles that when it ends.
void FrmPilo_Main::onlineFigureShow(const QString& caption)
{
    m_onlineFigure = common::lang::GBShow(globals().language, caption);
    paintOnlineFigure();
    if (!m_onlineFigure.isEmpty()) {
        PicPB->show();
        PicPB->raise();
    }
}

void FrmPilo_Main::paintOnlineFigure()
{
    const double w = PicPB->ScaleWidth();
    const double h = PicPB->ScaleHeight();
    const QColor grey(132, 130, 132);
    PicPB->setBackColor(PicSB->backColor());
    PicPB->Cls();
    PicPB->setForeColor(Qt::white);
    PicPB->setCurrentX(370);
    PicPB->setCurrentY(90);
    PicPB->Print(m_onlineFigure);
    PicPB->setForeColor(grey);
    PicPB->setCurrentX(360);
    PicPB->setCurrentY(80);
    PicPB->Print(m_onlineFigure);
    PicPB->Line(w - 30, 10, w - 30, h - 20, grey);
    PicPB->Line(w - 20, 10, w - 20, h - 20, Qt::white);
    PicPB->Line(20, 10, 20, h - 20, grey);
    PicPB->Line(30, 10, 30, h - 20, Qt::white);
    // The people picture: a head and shoulders.
    PicPB->Circle(240, 130, 60, grey);
    PicPB->Circle(240, 330, 120, grey, 0.5);
}

void FrmPilo_Main::NetBusyShow()
{
    paintBusy(0);
    tmrWinsckSet->start(100);
}

// The picture is remembered so that layoutPanes can draw the same lamp again after clearing the
// bar. The border is drawn after the filling, which would cover it.
void FrmPilo_Main::paintBusy(int picture)
{
    m_busyPicture = picture;
    // Busy: a lit lamp; idle: an unlit one.
    PicSB->Line(60, 60, 60 + 365, 60 + 365, picture == 0 ? QColor(0, 170, 0) : QColor(214, 211, 206), platform::LineKind::FilledBox);
    PicSB->Line(60, 60, 60 + 365, 60 + 365, QColor(132, 130, 132), platform::LineKind::Box);
}

void FrmPilo_Main::statusButtonClick(int button)
{
    switch (button) {
    case 1:
        if (m_features)
            m_features->messageButtonClick();
        break;
    case 2:
        soundMuted() = !soundMuted();
        PicCmd[1]->setProperty("tag", soundMuted() ? QStringLiteral("on") : QStringLiteral("off"));
        PicCmd[1]->setText(soundMuted() ? QStringLiteral("×") : QStringLiteral("♪"));
        break;
    case 3:
        ASound(QStringLiteral("CLICK"));
        MusicBoxOpen(QString());
        break;
    default:
        break;
    }
}

void FrmPilo_Main::moreServices(int item)
{
    const QString base = globals().BaseURL;
    switch (item) {
    case 1:
        openKind(QStringLiteral("exe_book"));
        break;
    case 2:
        openKind(QStringLiteral("exe_body"));
        break;
    case 3:
        Pilo_UrlToGo(base + QStringLiteral("/group/private/vip/cards.asp"), QStringLiteral("购买互助VIP会员月卡"), {}, false);
        break;
    case 4:
        MusicBoxOpen(QString());
        break;
    case 5:
        Pilo_UrlToGo(base + QStringLiteral("/2005/event/something.asp"), QStringLiteral("Korvane百宝箱"), {}, false);
        break;
    case 6:
        Pilo_UrlToGo(base + QStringLiteral("/2005/online/xw_loglist.asp"), QStringLiteral("Korvane访谈记录"), {}, false);
        break;
    case 7:
        Pilo_UrlToGo(base + QStringLiteral("/2005/share/index.asp"), QStringLiteral("会员图片库"), {}, false);
        break;
    case 9:
        FrmPilo_Hide::open();
        break;
    case 10:
        // Without exitRequest this is a real unload even in a hosted assistant, unlike the close
        // picture, which only hides it.
        Unload(platform::UnloadMode::Code);
        break;
    default:
        break;
    }
}

void FrmPilo_Main::closeClick()
{
    // The mark tells onQueryUnload that the member asked to close. In a hosted assistant the
    // window is then hidden and not unloaded, although the mode is Code.
    exitRequest = true;
    Unload(platform::UnloadMode::Code);
}

void FrmPilo_Main::maximizeClick() { setWindowState(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized); }

void FrmPilo_Main::minimizeClick() { setWindowState(Qt::WindowMinimized); }

void FrmPilo_Main::helpClick()
{
    Pilo_UrlToGo(globals().BaseURL + QStringLiteral("/2005/online/index.asp"), QStringLiteral("PiloKorvane助手"), {}, false);
}

// Bit 2 of shift is the Ctrl key. Ctrl+H is dealt with first and leaves; the function keys below
// are taken whatever shift holds. F7 opens the music only for a member class above 0, the test
// buildChat also uses for isVip.
void FrmPilo_Main::keyAction(int keyCode, int shift)
{
    if (keyCode == 72 && (shift & 2)) { // Ctrl+H
        if (m_features)
            m_features->AskForHelpSend();
        return;
    }
    switch (keyCode) {
    case 112: // F1
        Pilo_UrlToGo(globals().BaseURL + QStringLiteral("/2004/group/sos.asp"), QStringLiteral("紧急救援SOS"), {}, false);
        break;
    case 118: // F7
        if (meInfo().memberClass > 0)
            MusicBoxOpen(QString());
        break;
    case 119: // F8
        FrmPilo_Hide::open();
        break;
    default:
        break;
    }
}

// Two ways part here. A hosted assistant that the member closes is only hidden and the unload
// cancelled; otherwise the chat is taken down and the exit reported. An error on the second way is
// recorded and does not stop the unload, because cancel is not set there.
void FrmPilo_Main::onQueryUnload(bool* cancel, int mode)
{
    try {
        PiloGlobals& g = globals();
        if (!g.standAlone && (mode == int(platform::UnloadMode::UserClose) || exitRequest)) {
            *cancel = true;
            // The mark counts for one request only, so a later unload from code goes through.
            exitRequest = false;
            // Closing a web window may open another (a farewell page): repeat until none is left.
            for (int pass = 0; pass < 10; ++pass) {
                // The limit of ten rounds ends the loop even if each closed window keeps opening
                // another.
                bool any = false;
                for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
                    if (qobject_cast<FrmPilo_WB*>(f)) {
                        f->Unload();
                        any = true;
                    }
                if (!any)
                    break;
            }
            HideForms();
            g.state = QStringLiteral("HIDE.");
            return;
        }
        // The sources of new work stop first: a connection timer or room still running could use
        // the link while it is being closed.
        TmrToConnect->stop();
        if (m_features)
            m_features->room().stop();
        HideForms();
        hide();
        if (m_link) {
            // The panes go with the window: what the link says while it leaves need not reach
            // them (a page that no longer answers would hold every update for its time-out).
            m_link->views() = ChatLinkViews();
            m_link->tableViews() = UrTableViews();
            m_link->setExitFlag(true);
            m_link->ChatServiceClose();
        }
        // The typed-text scratch file goes only when the member's name is a plain file name.
        const QString name = meInfo().memberName;
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String(".."))
            QFile::remove(platform::programFolder() + QLatin1Char('/') + name + QStringLiteral(".keypress.txt"));
        QString answer;
        // True for one login in ten: a counter of 21 shows the farewell page, 22 does not. An
        // empty counter never does.
        if (g.standAlone && meInfo().loginCounter.endsWith(QLatin1Char('1'))) {
            // Whole minutes, so 125 seconds count as 2. If the start time cannot be read, the
            // present time stands in and the result is 0.
            const qint64 minutes = common::token::parseTime(m_startTime).value_or(platform::clock().now()).secsTo(platform::clock().now()) / 60;
            Pilo_UrlToGo(g.BaseURL + QStringLiteral("/group/private/xw/xw_exit.asp?ver=4.") + revision() + QStringLiteral("&id=") +
                             common::url::URLEnCode(name) + QStringLiteral("&m=") + QString::number(minutes),
                         QStringLiteral("等候与您再次相逢"), {}, false);
        } else {
            // Without the farewell page the exit is reported by a plain request whose answer is
            // not used.
            InetFunc(g.BaseURL + QStringLiteral("/group/private/xw/xw_exit.asp?id=") + common::url::URLEnCode(name), answer);
            if (g.standAlone)
                g.state = QStringLiteral("END.");
        }
        // The chat web is told in both cases, after the main site.
        InetFunc(g.ChatWebURL + QStringLiteral("/2008/pubxw/exit.asp"), answer);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("Form_QueryUnload"), e.number, e.description);
    }
}

// Replaces the main window. g_main is set before Load and start because callbacks during the start
// reach the window through it, and start comes last because it may unload the window again.
void loadMainWindow()
{
    // Unloaded with mode Code, so that a hosted assistant's old window really goes and is not
    // merely hidden.
    if (g_main)
        g_main->Unload(platform::UnloadMode::Code);
    g_main = new FrmPilo_Main;
    g_main->Load();
    g_main->start();
}

// Carries out a command of the host. Those that need the main window or its chat do nothing when
// it is not there; the others open their own windows without it.
void runHostCommand(HostCommand command, const QString& text)
{
    FrmPilo_Main* main = FrmPilo_Main::instance();
    switch (command) {
    case HostCommand::SecondLine:
        loadSecondLineLoader();
        break;
    case HostCommand::Chat:
        if (main)
            main->ShowChat(true);
        break;
    case HostCommand::Book:
        openKind(QStringLiteral("exe_book"));
        break;
    case HostCommand::Music:
        MusicBoxOpen(QString());
        break;
    case HostCommand::Body:
        openKind(QStringLiteral("exe_body"));
        break;
    case HostCommand::Msg0:
        if (features())
            features()->hostMsg0();
        break;
    case HostCommand::Msg1:
        FrmMsgShow(msgs().MsgShown);
        break;
    case HostCommand::Paper:
        ReShowForms();
        Pilo_UrlToGo(globals().BaseURL + QStringLiteral("/2007/paper/paper.asp"), QStringLiteral("我要提问"), {}, false);
        break;
    case HostCommand::Active1:
    case HostCommand::Active0:
        // Both commands share this branch, and the comparison gives setLive true for Active1 and
        // false for Active0.
        if (main && main->chatLink())
            main->chatLink()->setLive(command == HostCommand::Active1);
        break;
    case HostCommand::MemberInfo:
        if (features())
            features()->InfoShow(text, false);
        break;
    case HostCommand::None:
        break;
    }
}

} // namespace pilo
