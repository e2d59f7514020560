#pragma once

#include "platform/Form.h"

#include <QList>

class QPushButton;

namespace platform {
class WebPane;
}

namespace pilo {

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;

private:
    void completed(int n, const QUrl& url);
    void writeStartPage(platform::WebPane* pane);
};

// Opens the tabbed browser on the address.
void OpenIEWindow(const QString& address);

} // namespace pilo
