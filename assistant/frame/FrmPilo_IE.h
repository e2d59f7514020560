#pragma once

#include "assistant/frame/WebChrome.h"
#include "platform/Form.h"

#include <QList>
#include <QRectF>

class QAction;
class QPushButton;

namespace platform {
class PictureBox;
class Timer;
class WebPane;
struct ContextMenuEvent;
} // namespace platform

namespace pilo {

class WebEditMenu;

// The small tabbed browser for pages outside the service: one browser per tab, a row of tab
// headers that fits the window, and the start page on the first tab. The service's own
// addresses are refused here (they open in the one-page web window).
class FrmPilo_IE : public platform::Form {
    Q_OBJECT
public:
    struct Tab {
        QString address;
        QString title;
        bool canGoBack = false;
        bool canGoForward = false;
        bool complete = false;
        platform::WebPane* WB = nullptr;
        QPushButton* header = nullptr; // its tooltip is the tab's address
    };

    FrmPilo_IE();
    // The one window, loaded on first use.
    static FrmPilo_IE* instance();

    // Opens an address in a tab and shows the window: an own address (other than
    // "about:blank") opens nothing; an address already open in a visible tab activates it.
    void LoadWeb(const QString& address);
    void activate(int n);
    // Closes the active tab: the previously active one takes over when recorded, else the next
    // visible one to the right, else to the left; the last tab closes the window.
    void closeActiveTab();
    void layoutTabs();

    int tabCount() const { return int(tabs.size()) - 1; }
    int currentTab = 0;
    int activeTab = 0;
    int previousTab = 0;
    QList<Tab> tabs; // element 0 is the template and never a tab
    // The toolbar's stop button: only while a page of the current tab loads, never on the blank page.
    bool stopEnabled() const;
    QList<int> visibleTabs() const;
    QList<int> tabsInRow() const;

    QPushButton* WBClose = nullptr;     // the close cross on the active tab's header
    QPushButton* PicPre = nullptr;      // steps to the previous tab
    QPushButton* PicNext = nullptr;     // steps to the next tab
    // The arrows: the next (or previous) visible tab in the row, else the next visible one,
    // which then takes a place in the row. Nothing from the last tab onwards, or back from tab 1.
    void stepTab(bool forward);
    WebToolbar* toolbar = nullptr;      // WBPre, WBNext, WBStop, WBRefresh, WBSave and txtUrl
    WebProgressStrip* strip = nullptr;  // PicSB with lblSB and the progress box
    platform::PictureBox* PicWaiting = nullptr;
    platform::Timer* TmrPB = nullptr;
    bool loading = false;               // a page of the window is below 100 %
    // The right-click menu: the window's own items around the shared edit items 1 to 11.
    WebEditMenu* mnuedit = nullptr;
    QAction* mnuedit_imgsave = nullptr;
    QAction* mnuedit_eee = nullptr;
    QAction* mnuedit_iesave = nullptr;
    QAction* mnuedit_ddd = nullptr;
    QAction* mnuedit_win_new = nullptr;
    QAction* mnuedit_win_now = nullptr;
    QAction* mnuedit_ie_fav_add = nullptr;
    QAction* mnuedit_tabclose = nullptr;
    QAction* mnuedit_close = nullptr;

    // Sets the menu up for a right click in the current tab; false when no menu shows.
    bool prepareMenu(const platform::ContextMenuEvent& event);
    // The menu's commands.
    void savePicture();
    void saveClipping();
    void openLinkInNewTab();
    void openLinkHere();
    void addToFavorites();
    void menuCommand(int n);
    void toolbarCommand(WebToolbar::Button button);
    // Enter in the address box: a foreign address opens in the current tab; an own one nothing.
    void openTypedAddress(const QString& address);
    // Back, forward, stop, refresh and save as the current tab allows.
    void paintToolbar();
    void progress(int percent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;

private:
    void completed(int n, const QUrl& url);
    void writeStartPage(platform::WebPane* pane);
    platform::WebPane* currentPane() const;
    // Where every tab's browser and the waiting panel lie.
    QRectF browserRect() const;
    void placeCloseCross();
    // The header's caption: its full title ("初始页" for the blank page) cut to the header.
    void fitHeaderCaption(int n);
};

// Opens the tabbed browser on the address.
void OpenIEWindow(const QString& address);

} // namespace pilo
