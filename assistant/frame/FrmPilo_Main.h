#pragma once

#include "assistant/core/TsTable.h"
#include "platform/Form.h"

#include <QMap>
#include <functional>

class QPushButton;
class QWidget;

namespace platform {
class WebPane;
}

namespace pilo {

// The assistant's main window: the tabs and sub-commands of the service's navigation table, a
// browser per web sub-command kept for the window's life, the chat area, and the closing that
// hides a hosted assistant or logs a stand-alone one out.
class FrmPilo_Main : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_Main();

    // The start: the navigation table, the tabs, tab 1; false (and unloaded) when the table
    // did not come.
    bool start();
    // Frmlogin_GetTS: reads the navigation table of the service.
    bool GetTS();

    void clickTab(int tab);
    void clickSub(int k);
    void ButtonClick(int top, int sub);
    void ShowChat(bool show);

    const QList<TsItem>& table() const { return m_table; }
    int currentTab() const { return m_currentTab; }
    int selectedSub(int tab) const { return m_selected.value(tab); }
    QList<QPushButton*> tabButtons() const { return m_tabs; }
    QList<QPushButton*> subButtons() const { return m_subs; }
    // The browser of a row, or null.
    platform::WebPane* browserOf(int row) const { return m_browsers.value(m_table.value(row).browserNumber); }
    int browserCount() const { return int(m_browsers.size()); }
    QWidget* PicCAbg = nullptr; // the chat area
    QPushButton* PicCmd[3] = {};  // status buttons: messages, sound, music
    bool exitRequest = false;

    static FrmPilo_Main* instance();

private:
    void onQueryUnload(bool* cancel, int mode);
    void layoutPanes();

    QList<TsItem> m_table;
    int m_currentTab = 0;
    QMap<int, int> m_selected;
    QList<QPushButton*> m_tabs;
    QList<QPushButton*> m_subs;
    QList<int> m_subRows;
    QWidget* m_strip = nullptr;
    QWidget* m_paneArea = nullptr;
    QMap<int, platform::WebPane*> m_browsers;
    int m_highestBrowser = 0;
    QString m_startTime;
    bool m_chatShown = false;
};

// What the sub-commands of the other kinds open; until those windows exist each does nothing.
struct MainSeams {
    std::function<void(const QString& kind)> openKind; // "exe_wb", "exe_body", ... "exe_zub"
};
MainSeams& mainSeams();

// Loads the main window after a login.
void loadMainWindow();

} // namespace pilo
