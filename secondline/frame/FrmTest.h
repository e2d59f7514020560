#pragma once

#include "common/CStopWatch.h"
#include "platform/Form.h"
#include "secondline/core/TestRun.h"

#include <QList>
#include <QString>

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace zub {

// The test window: one page written into its pane leads the member through the pre-pages to
// the items of the current test, shown one at a time against the time limit; the answers are
// saved every ten items and on an early close, scored here and uploaded, and the report follows.
class FrmTest : public platform::Form {
    Q_OBJECT
public:
    FrmTest();
    ~FrmTest() override;

    // The open test window, or null.
    static FrmTest* current();

    platform::WebPane* WB() const { return m_wb; }
    platform::Timer* TmrSelEnabled() const { return m_tmrSelEnabled; }
    platform::Timer* TmrLeftShow() const { return m_tmrLeftShow; }
    platform::PictureBox* CmdClose() const { return m_cmdClose; }
    platform::PictureBox* CmdMax() const { return m_cmdMax; }
    platform::PictureBox* CmdMin() const { return m_cmdMin; }

    // The run's random source (seeded once per run from the clock unless a test sets it).
    void setRandom(testrun::Uniform rnd) { m_rnd = std::move(rnd); }
    const QList<int>& itemOrder() const { return m_order; }
    bool finished() const { return m_finished; }
    // The final upload is waiting for the service's answer (the window cannot be closed).
    bool uploading() const { return m_uploading; }
    int shownCount() const { return m_places.shown; }
    QString shownPlaces() const { return m_places.list; }
    int lastTaken() const { return m_lastTaken; }
    // The developer's log (the hidden box txtDebug).
    QString debugText() const { return m_debug; }
    int progressPercent() const { return m_percent; }

    // --- The page ---
    void WB_DocumentComplete(const QUrl& url);
    QString CreateTestFormHtml();
    // A click in the page: an INPUT by its id and value, or a link by its outer HTML.
    void mdocDocument_onclick(const QString& tag, const QString& id, const QString& value, const QString& outerHtml = {});

    // --- The items ---
    void WBTestShow();
    void ItemListSet();
    void ItemShow(int choice);
    QString ChoiceSet(int item);
    void FrmSelAbled();
    void TmrLeftShow_Timer();
    void GetBackOneItemCount();
    void DataSaveTemp();

    void DebugLog(const QString& text);
    void PBs(int percent);

    // --- Caption buttons ---
    void CmdMin_Click();
    void CmdMax_Click();
    void CmdClose_Click();

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The last branch of ItemShow: the analysing panel, the score, the upload and what follows.
    void finishRun();
    bool trappedStep(const QString& suffix, const QString& detail, const std::function<void()>& step);
    void paintFrame();
    QString testIdText() const;

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_cmdMin = nullptr;
    platform::PictureBox* m_cmdMax = nullptr;
    platform::PictureBox* m_cmdClose = nullptr;
    platform::PictureBox* m_logo = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_pb = nullptr;
    platform::Timer* m_tmrSelEnabled = nullptr;
    platform::Timer* m_tmrLeftShow = nullptr;
    platform::Timer* m_tmrPB = nullptr;
    common::CStopWatch m_itemWatch;
    common::CStopWatch m_testWatch;
    testrun::Uniform m_rnd;
    QList<int> m_order;
    int m_lastTaken = 0;
    bool m_finished = false;
    bool m_inItemShow = false;
    bool m_closing = false;
    bool m_uploading = false;
    testrun::ShownPlaces m_places;
    QString m_testStartTime;
    QString m_itemStartTime;
    QString m_debug;
    int m_percent = 0;
};

// Opens the test window on the current test (the action "FrmTestShow" runs it with the test id).
void FrmTestShow(qint32 testId);
// Installs the window's opening under the action "FrmTestShow".
void installTestWindow();

} // namespace zub
