#pragma once

#include "platform/Form.h"

#include <QImage>
#include <QList>
#include <QString>

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace zub {

// The windows of the library are listed under this owner.
inline constexpr const char* kOwner = "ZUB";

// The loading strip's frame n (1..8), which the busy displays of the library's windows turn.
QImage loadingStripFrame(int n);

// The second line's main window: a frameless window whose panes show the pages the library
// writes (the catalogue's list pane and the main pane with its navigation bar), a progress bar
// and a status line at the bottom. Every click in its pages reaches one dispatcher that turns
// element ids and pseudo-links into program actions. Closing it sends the exit request, removes
// the page folder and ends the library.
class FrmMain : public platform::Form {
    Q_OBJECT
public:
    FrmMain();
    ~FrmMain() override;

    // The loaded main window, or null.
    static FrmMain* current();

    platform::WebPane* WB() const { return m_wb; }
    platform::WebPane* WBList() const { return m_wbList; }
    platform::WebPane* WBMyList() const { return m_wbMyList; }

    // --- The dispatcher ---
    // A click in the main pane: an INPUT by its id, name and value, or a link by its outer HTML.
    // True lets the click's default happen.
    bool mdocDocument_onclick(const QString& tag, const QString& id = {}, const QString& name = {}, const QString& value = {},
                              const QString& outerHtml = {});
    // A link click in the list pane.
    void mdocDocument_List_onclick(const QString& outerHtml);
    // Opens the browser window on an address, the main window hidden (or only made invisible).
    void openBrowserWindow(const QString& address);

    // --- Pages and the navigation bar ---
    void WBPageSet(int id);
    void WBNavigateBarSet(int id);
    void UserCmd_Say();
    void AskMoreShow();

    // --- Progress bar and status line ---
    void PBs(int percent);
    void Loading(bool on);
    void TmrPB_Timer();
    void TmrLoading_Timer();
    void TmrUpdate_Timer();
    void WB_ProgressChange(qint64 progress, qint64 maximum);
    int progressPercent() const { return m_percent; }
    bool progressShown() const;
    QString progressCaptionText() const { return m_caption; }
    QString statusLine() const { return m_status; }
    bool loadingShown() const;
    platform::Timer* TmrUpdate() const { return m_tmrUpdate; }
    platform::Timer* TmrPB() const { return m_tmrPB; }
    platform::Timer* TmrMidi() const { return m_tmrMidi; }
    // The tops the slide-in passed, in twips.
    const QList<double>& slideTops() const { return m_slideTops; }
    // The progress percentages set during the window's life.
    const QList<int>& progressHistory() const { return m_history; }

    // --- The catalogue ---
    void GetTestList();
    // Where the last catalogue load spent its time, in real milliseconds: reading the library,
    // writing the page folder's files, writing the panes.
    struct LoadTimes {
        double libraryMs = 0;
        double filesMs = 0;
        double panesMs = 0;
    };
    LoadTimes lastLoadTimes() const { return m_times; }

    // --- Caption buttons ---
    void CmdMin_Click();
    void CmdMax_Click();
    void CmdCLose_Click();

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inputClick(const QString& id, const QString& name, const QString& value);
    void linkClick(const QString& outerHtml);
    void repeatTest(const QString& name);
    // A member's page of the service in the browser window, else the login message.
    void memberPage(const QString& path);
    void tabClick(const QString& outerHtml);
    void FormLoading();
    void FormResizedSet();
    void paintFrame();
    void drawStatus();

    platform::WebPane* m_wb = nullptr;
    platform::WebPane* m_wbList = nullptr;
    platform::WebPane* m_wbMyList = nullptr;
    platform::PictureBox* m_picMoveBG = nullptr;
    platform::PictureBox* m_picListBG = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_pb = nullptr;
    platform::PictureBox* m_picLoading = nullptr;
    platform::PictureBox* m_picInfo = nullptr;
    platform::PictureBox* m_picClock = nullptr;
    platform::PictureBox* m_cmdMin = nullptr;
    platform::PictureBox* m_cmdMax = nullptr;
    platform::PictureBox* m_cmdClose = nullptr;
    platform::PictureBox* m_logo = nullptr;
    class KeptDuringStep;
    // The window was closed while one of its steps waited.
    bool closedMeanwhile() const;
    platform::Timer* m_tmrUpdate = nullptr;
    platform::Timer* m_tmrPB = nullptr;
    platform::Timer* m_tmrLoading = nullptr;
    platform::Timer* m_tmrMidi = nullptr;
    int m_percent = 0;
    int m_frame = 1;
    QString m_caption;
    QString m_status;
    QList<double> m_slideTops;
    QList<int> m_history;
    bool m_closing = false;
    LoadTimes m_times;
};

} // namespace zub
