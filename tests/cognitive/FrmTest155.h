#pragma once

#include "tests/cognitive/Anticipation.h"
#include "tests/frame/TestWindow.h"

#include <QPointF>

namespace platform {
class CommandButton;
class ImageArea;
class Timer;
} // namespace platform

namespace qemtest {

// The time-movement anticipation window (tests 155 and 161): a ball runs across the field,
// bouncing between two walls, and vanishes; the member presses "确 定" when the hidden ball
// should meet the second red line, then clicks where it meets it. The error scores 4 to 0;
// items are made for the graded estimate, which heads the answers with the run log behind them.
class FrmTest155 : public TestWindow {
    Q_OBJECT
public:
    FrmTest155();

    static constexpr double kWidth = 12000;
    static constexpr double kHeight = 6489;
    static constexpr double kWall = 3000;

    // Restarts the field for an item with these values (a test may give its own).
    void StartIni(int speed, int rise, double wall, double slope);
    void CmdStopClick();
    // The member's click on the field at (x, y) in twips.
    void PicShowClick(double x, double y);
    platform::CommandButton* CmdStop() const { return m_cmdStop; }
    platform::Timer* TmrMove() const { return m_tmrMove; }
    const AnticipationItem& item() const { return m_item; }
    double middle() const { return m_y0; }
    QPointF ballPlace() const { return {m_x, m_y0 + m_offset}; }
    bool vanished() const { return m_vanished; }
    double line1() const { return m_line1; }
    double line2() const { return m_line2; }
    bool meetingRecorded() const { return m_bRecorded; }
    QPointF pointA() const { return m_a; }
    QPointF pointB() const { return m_b; }
    QPointF pointC() const { return m_c; }
    int missedItems() const { return m_missed; }
    int lastScore() const { return m_score; }
    QString scoreText() const { return m_scoreText; }
    QStringList uploadFields() const { return m_fields; }
    // The ball's place over the item: one entry per move tick (time on the monotonic clock).
    struct TrackPoint {
        qint64 ms;
        QPointF place;
    };

protected:
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    bool hasStartScreen() const override { return true; }
    QString statusReadyText() const override { return QStringLiteral("Ready to start."); }
    QString statusItemText(int position) const override
    {
        return QStringLiteral("- %1 / %2 -").arg(position).arg(stepCount());
    }
    QString practiceCaptionAfterUsage() const override { return QStringLiteral("练习题(&M)"); }
    bool confirmsStart() const override { return false; }
    int startGapMs() const override { return 10; }
    int answerGapMs() const override { return 10; }
    QString usageHtml() const override;
    QString practiceItem() const override { return QStringLiteral("practice"); }
    QString stepText(int position) const override;
    bool itemsInEngineOrder() const override { return false; }
    qint32 initialBudget() const override;
    BudgetRule budgetRule() const override;
    void layoutStartScreen() override;
    QPointF statusItemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    bool handleTimeout() override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void showFeedback(int answerCode, qint64 ms) override;
    void clearItem() override {}
    bool takesKeyAnswers() const override { return false; }
    RunEnd runEnd() const override { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    void onPracticeStart() override;
    void onRunStart() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;

private:
    void BallMove();
    void TmrMoveTick();
    void BallDraw(double x, double y, double radius, const QColor& color, bool filled, bool dotted = false);
    void ResultShow();
    int GetItemScoreValue();
    void itemOver();
    void tip(const QString& html);
    void abandon();

    platform::CommandButton* m_cmdStop = nullptr;
    platform::ImageArea* m_imgMask = nullptr;
    platform::Timer* m_tmrMove = nullptr;
    AnticipationItem m_item;
    double m_y0 = kHeight / 2;
    double m_x = 0, m_offset = 0, m_accumulated = 0, m_slope = 0;
    int m_ticks = 0;
    int m_visibleTicks = 0;
    bool m_vanished = false, m_pressed = false, m_answered = false, m_bRecorded = false, m_resultShown = false;
    double m_line1 = 0, m_line2 = 0;
    QPointF m_a, m_b, m_c;
    QVector<TrackPoint> m_track;
    int m_missed = 0;
    int m_clickTimeouts = 0;
    int m_shownItem = 0;
    int m_score = 0;
    QString m_scoreText;
    QStringList m_fields;
    QString m_responses;
    QVector<double> m_aParams{0.0};
    QStringList m_thresholds{QString()};
    double m_nextTarget = 0;
    double m_theta = 0, m_information = 0, m_se = 0;
};

} // namespace qemtest
