#pragma once

#include "tests/cognitive/JumpingBall.h"
#include "tests/frame/TestWindow.h"

namespace platform {
class Timer;
}

namespace qemtest {

// The jumping-ball count window (test 157): a red ball jumps round a ring of places on a black
// field, now and then two places at once; the member counts the double jumps and clicks the
// count on nine buttons. Every item is made for the member's current estimate (from item 6 on),
// which heads the answers with the run log behind them.
class FrmTest157 : public TestWindow {
    Q_OBJECT
public:
    FrmTest157();

    const BallItem& item() const { return m_item; }
    double difficulty() const { return m_difficulty; }
    double target() const { return m_target; }
    int doubles() const { return m_jumps.doubles; }
    bool answering() const;
    QString feedback() const { return m_feedback; }
    platform::Timer* TmrGo() const { return m_tmrGo; }
    // The place (1 to N) the ball stands on, 0 for none.
    int ballPlace() const { return m_ballPlace; }

protected:
    int secondsPerItem() const override { return 20; }
    void loadWindow() override;
    bool hasStartScreen() const override { return true; }
    QString statusReadyText() const override { return QStringLiteral("Ready to start."); }
    QString statusItemText(int position) const override
    {
        return QStringLiteral("- %1 / %2 -").arg(position).arg(stepCount());
    }
    QString practiceCaption() const override { return QStringLiteral("我要练习(&M)"); }
    bool confirmsStart() const override { return false; }
    int startGapMs() const override { return 300; }
    int answerGapMs() const override { return 300; }
    QString usageHtml() const override;
    QString practiceItem() const override { return QStringLiteral("practice"); }
    QString stepText(int position) const override;
    bool itemsInEngineOrder() const override { return false; }
    BudgetRule budgetRule() const override;
    void layoutStartScreen() override;
    QPointF statusItemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int timeoutCode() const override { return 99; }
    int timeoutLimit() const override { return 3; }
    bool handleTimeout() override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void showFeedback(int answerCode, qint64 ms) override;
    void clearItem() override;
    bool selKeyRoom() const override { return false; }
    bool takesKeyAnswers() const override { return false; }
    RunEnd runEnd() const override { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    void onPracticeStart() override;
    void onRunStart() override;

private:
    void ButtonsShow(bool visible);
    void TestIni();
    void placeDraw(int place, const QColor& fill, const QColor& outline);
    void TmrShowColorTick();
    void TmrGoTick();
    void printMessage(const QString& text);

    platform::Timer* m_tmrShowColor = nullptr;
    platform::Timer* m_tmrGo = nullptr;
    BallItem m_item;
    BallJumps m_jumps;
    double m_difficulty = 0;
    double m_target = 0;
    int m_blink = 0;
    int m_ballPlace = 0;
    QString m_responses;
    QVector<double> m_a{0.0}, m_b{0.0}, m_c{0.0};
    bool m_estimated = false;
    double m_theta = 0, m_information = 0, m_se = 0;
    QString m_feedback;
};

} // namespace qemtest
