#pragma once

#include "tests/cognitive/VisualMemoryItems.h"
#include "tests/frame/TestWindow.h"

namespace platform {
class Label;
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// The adaptive visual memory window (test 55): a figure of coloured squares and circles on a
// 3 x 3 grid is studied, vanishes, and after a delay a "?" asks which of four kinds stood in one
// cell. Every item is made for the member's current estimate; the run ends with the ability
// block and the run log, the estimate leaving six items out.
class FrmTest055 : public TestWindow {
    Q_OBJECT
public:
    FrmTest055();

    platform::PictureBox* PicAim(int i) const { return m_picAim.value(i); }
    platform::PictureBox* selBox(int i) const { return m_selBox.value(i); }
    platform::Timer* Tmrkey() const { return m_tmrKey; }
    platform::Timer* TmrAsk() const { return m_tmrAsk; }
    double target() const { return m_target; }
    double itemTarget() const { return m_itemTarget; }
    int streak() const { return m_streak; }
    const VisualMemoryFeatures& features() const { return m_features; }
    QString itemText() const { return m_itemText; }
    // The box (0 to 3) whose kind stood in the probe cell.
    int rightBox() const;
    bool asking() const;
    QString feedback() const { return m_feedback; }
    void SelBoxClick(int index);

protected:
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_Form_load"); }
    bool hasStartScreen() const override { return true; }
    QString statusReadyText() const override { return QStringLiteral("Ready."); }
    QString statusItemText(int position) const override
    {
        return QStringLiteral("- %1 / %2 -").arg(position).arg(stepCount());
    }
    QString practiceCaption() const override { return QStringLiteral("我要练习(&M)"); }
    // The status row stands over the picture.
    double statusCentreX() const override;
    bool keepsCloseAfterEnd() const override { return true; }
    bool confirmsStart() const override { return false; }
    int startGapMs() const override { return 400; }
    int answerGapMs() const override { return 1500; }
    QString usageHtml() const override;
    QString practiceItem() const override { return QStringLiteral("practice"); }
    QString stepText(int position) const override;
    bool itemsInEngineOrder() const override { return false; }
    BudgetRule budgetRule() const override;
    void layoutStartScreen() override;
    bool drawItem(const QString& text) override;
    int timeoutCode() const override { return 99; }
    int timeoutLimit() const override { return 5; }
    bool handleTimeout() override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void showFeedback(int answerCode, qint64 ms) override;
    void clearItem() override;
    bool takesKeyAnswers() const override { return false; }
    RunEnd runEnd() const override { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    void onPracticeStart() override;
    void onRunStart() override;

private:
    void ItemShow055(const QString& text);
    void TmrkeyTick();
    void TmrAskTick();
    void SelBoxDraw(bool enabled);
    QString tagOf(int position) const;

    QVector<platform::PictureBox*> m_picAim; // 0 the template, 1 to 9 the cells
    QVector<platform::PictureBox*> m_selBox;
    platform::Label* m_lblMath = nullptr;
    platform::Timer* m_tmrKey = nullptr;
    platform::Timer* m_tmrAsk = nullptr;
    QString m_used;
    VisualMemoryFeatures m_features;
    VisualMemoryItem m_item;
    QString m_itemText;
    QString m_cellTags[10];
    double m_target = 0;
    double m_itemTarget = 0;
    int m_streak = 0;
    QString m_responses;
    QVector<double> m_a{0.0}, m_b{0.0}, m_c{0.0};
    bool m_estimated = false;
    double m_theta = 0, m_information = 0, m_se = 0;
    QString m_feedback;
};

} // namespace qemtest
