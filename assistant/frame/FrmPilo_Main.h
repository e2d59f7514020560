#pragma once

#include "assistant/core/PILOCLS.h"
#include "assistant/core/TsTable.h"
#include "assistant/core/WebLinkRouter.h"
#include "assistant/frame/MainStatus.h"
#include "platform/Form.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QUrl;
class QPushButton;
class QWidget;

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace pilo {

class ChatFeatures;
class WebEditMenu;
class ChatLink;
class ChatPanes;

// The assistant's main window: the tabs and sub-commands of the service's navigation table, a
// browser per web sub-command kept for the window's life, the chat area with its link, the
// status bar, the "更多服务" menu, and the closing that hides a hosted assistant or logs a
// stand-alone one out.
class FrmPilo_Main : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_Main();
    ~FrmPilo_Main() override;

    // The start: the navigation table, the tabs, tab 1; false (and unloaded) when the table
    // did not come.
    bool start();
    // Frmlogin_GetTS: reads the navigation table of the service.
    bool GetTS();

    void clickTab(int tab);
    void clickSub(int k);
    void ButtonClick(int top, int sub);
    void ShowChat(bool show);

    // The tab row's arrows: +1 shows the next hidden tab on the right, -1 the one on the left.
    void scrollTabs(int direction);
    // The sub-command strip's arrows (+1 right, -1 left) and the left arrow's double click.
    void scrollSubs(int direction);
    void resetSubs();

    // The status bar: one line of text, the progress bar (0 to 100).
    void SBMsgShow(const QString& text);
    void ProgressShow(int percent);
    QString statusMessage() const { return m_statusMessage; }
    double progressWidth() const { return m_progressWidth; }
    // The member table's figure ("N人在线 / 平均X岁"; empty while the chat is not connected),
    // painted into the progress box of the status bar.
    void onlineFigureShow(const QString& caption);
    QString onlineFigure() const { return m_onlineFigure; }
    // NetBusyShow: the busy picture at (60, 60) of the status bar, the idle one 100 ms later.
    void NetBusyShow();
    int busyPicture() const { return m_busyPicture; } // 0 busy, 1 idle

    // The "更多服务" menu's items, 1 to 10 as it lists them (8 is the separator).
    void moreServices(int item);
    // The caption pictures: close (exit request), maximise, minimise, help.
    void closeClick();
    void maximizeClick();
    void minimizeClick();
    void helpClick();
    // The window's keys: F1 the rescue page, F7 the music (paying members), F8 the hide strip,
    // Ctrl+H the help request (`shift` holds 2 while Ctrl is down).
    void keyAction(int keyCode, int shift = 0);
    // The address bar: Enter in its box or its button opens the tabbed browser on the typed
    // address, on the blank page for "http://" alone or one of the service's own addresses.
    void addressBarOpen();
    // The web toolbar: stop loading the selected page; post its own address into it again.
    void stopClick();
    void refreshClick();
    // The web pane's waiting picture: shown from a post until the page's progress completed.
    bool waitingShown() const;
    // The last link the web pane's router was asked about, and how many it was asked about.
    const LinkRoute& lastPaneRoute() const { return m_lastRoute; }
    int paneClicks() const { return m_paneClicks; }
    // The member list's menu: captions and visibility set for the user, then shown.
    void UrListContextMenu();
    // Its "关闭在线访谈服务": asked, then the chat left (paying members only).
    void mnuxwClose();
    // The status buttons 1 (messages), 2 (sound) and 3 (music).
    void statusButtonClick(int button);

    const QList<TsItem>& table() const { return m_table; }
    int currentTab() const { return m_currentTab; }
    int selectedSub(int tab) const { return m_selected.value(tab); }
    QList<QPushButton*> tabButtons() const { return m_tabs; }
    QList<QPushButton*> subButtons() const { return m_subs; }
    const TabStripState& stripState(int tab) const { return m_stripStates[tab]; }
    // The browser of a row, or null.
    platform::WebPane* browserOf(int row) const { return m_browsers.value(m_table.value(row).browserNumber); }
    int browserCount() const { return int(m_browsers.size()); }
    ChatLink* chatLink() const { return m_link; }
    ChatPanes* chatPanes() const { return m_panes; }
    ChatFeatures* chatFeatures() const { return m_features.get(); }
    // The address of the page the main web pane shows (empty while the chat area is shown).
    QString mainPageAddress() const;
    // Paints the status bar's message button: highlighted (blinking phase) and its tip.
    void paintMessageButton(bool highlighted, const QString& tooltip);

    QWidget* PicCAbg = nullptr;           // the chat area
    platform::WebPane* WBUrList = nullptr; // the member list
    platform::WebPane* WBChat = nullptr;   // the conversations
    platform::WebPane* WBto = nullptr;     // the input box
    QPushButton* PicCmd[3] = {};           // status buttons: messages, sound, music
    QPushButton* PicPre = nullptr;         // tab arrows
    QPushButton* PicNext = nullptr;
    QPushButton* PicSubPre = nullptr;      // sub-command strip arrows
    QPushButton* PicSubNext = nullptr;
    QWidget* ImgMoreSub = nullptr;
    QPushButton* PicClose = nullptr;       // caption pictures, hidden
    QPushButton* PicMax = nullptr;
    QPushButton* PicMin = nullptr;
    QPushButton* PicHelp = nullptr;
    QCheckBox* ChkTOP = nullptr;
    QPushButton* WBStop = nullptr;         // the web toolbar; its "picture" property: 0 normal, 2 off
    QPushButton* WBRefresh = nullptr;
    QLineEdit* txtUrl = nullptr;           // the address bar
    QPushButton* PicQuery = nullptr;       // its "打开网址" button
    platform::PictureBox* PicWaiting = nullptr; // covers the web pane while a page loads
    QMenu* MnuMore = nullptr;
    WebEditMenu* mnuedit = nullptr;        // the web panes' right-click menu ("更多服务" under it)
    QMenu* mnuxw = nullptr;                // the member list's menu
    QAction* mnuxw_lived = nullptr;        // its live-state command
    QAction* mnuxw_close = nullptr;        // its command that leaves the chat
    QAction* mnuxw_pub = nullptr;          // its core members' room (the system account)
    WebEditMenu* mnuchat = nullptr;        // the conversation pane's edit menu
    platform::PictureBox* PicSB = nullptr;    // the status bar
    platform::PictureBox* PicSBMsg = nullptr; // its message box
    platform::PictureBox* PicPB = nullptr;    // its progress box
    platform::PictureBox* PicPBBar = nullptr; // the bar inside
    platform::PictureBox* PicOnline = nullptr; // the online time
    bool exitRequest = false;

    static FrmPilo_Main* instance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<platform::WebPane> m_menuPane; // the pane the edit menu was opened on
    void onQueryUnload(bool* cancel, int mode);
    void layoutPanes();
    void layoutTabs();
    void layoutStrip();
    void buildChat();
    // Hooks a new page browser's events to the pane's rules and its router.
    void bindPane(platform::WebPane* pane);
    bool isSelectedPane(const platform::WebPane* pane) const;
    void showWaiting();
    void paneProgress(platform::WebPane* pane, int percent);
    void paintOnlineFigure();
    void paintBusy(int picture);
    // The selected row of the current tab, or null.
    TsItem* selectedRow();
    void updateToolbar();
    QList<double> subWidths() const;

    QList<TsItem> m_table;
    int m_currentTab = 0;
    QMap<int, int> m_selected;
    mutable QMap<int, TabStripState> m_stripStates;
    QList<QPushButton*> m_tabs;
    QList<QPushButton*> m_subs;
    QList<int> m_subRows;
    int m_firstTab = 1;
    QWidget* m_stripFrame = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_paneArea = nullptr;
    QMap<int, platform::WebPane*> m_browsers;
    int m_highestBrowser = 0;
    QString m_startTime;
    bool m_chatShown = false;
    bool m_layoutReady = false;
    double m_pressY = 0;
    QString m_statusMessage;
    double m_progressWidth = 0;
    QString m_onlineFigure;
    int m_busyPicture = 1;
    platform::Timer* tmrWinsckSet = nullptr; // the busy picture back to idle
    ChatLink* m_link = nullptr;
    ChatPanes* m_panes = nullptr;
    // Goes before the link and panes it refers to (members end before the window's children).
    std::unique_ptr<ChatFeatures> m_features;
    platform::Timer* TmrToConnect = nullptr;
    platform::Timer* TmrWaiting = nullptr;  // hides the waiting picture 100 ms after a page came
    platform::Timer* TmrProgress = nullptr; // clears the progress bar 800 ms after a page came
    LinkRoute m_lastRoute;
    int m_paneClicks = 0;
};

// Loads the main window after a login.
void loadMainWindow();

// What the host's QL command does in the library's windows.
void runHostCommand(HostCommand command, const QString& text);

} // namespace pilo
