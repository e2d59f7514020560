#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace qemtest {

// The done-or-not window's rules, callable without it.
namespace doneornot {
// The item text with the two first-step choices appended.
QString withChoices(const QString& task);
// The height of the task pane for a shown text of `length` characters: the top of the line
// after its last in the character grid (`rowPitch` apart), at most 3435.
int paneHeight(int length, int rowPitch);
// The log digit of an item: the first-step choice, "9" when the item ended before it.
QString logDigit(int firstChoice);
// The countdown's tick: round(sqrt(L) / 3 x 4000), L the length of the text with its choices.
int tickMs(int length);
} // namespace doneornot

// The done-or-not and confidence window (test 201): each task is painted on the character
// grid; the member first says whether they have done it, then how sure they are of doing it
// well. The confidence is the answer; the first step goes into the run log sent at the end.
class FrmTest201 : public TestWindow {
    Q_OBJECT
public:
    FrmTest201();

    platform::PictureBox* PicEva(int i) const { return m_eva[i]; }
    platform::PictureBox* PicAsk2() const { return m_ask; }
    int firstChoice() const { return m_firstChoice; }
    void evaClicked(int index);

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 201; }
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    void paintStartBackground() override;
    int budgetTimerMs() const override { return 10000; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    QString runLogCode() const override;
    bool takesKeyAnswers() const override { return false; }
    void selClicked(int index) override;

private:
    void evaHover(int i);

    platform::PictureBox* m_eva[5] = {};
    platform::Label* m_evaLabels[5] = {};
    platform::PictureBox* m_ask = nullptr;
    QVector<QString> m_log;
    double m_answerTop = 0;
    int m_firstChoice = -1;
    int m_evaHovered = -1;
    int m_tickMs = 0;
};

} // namespace qemtest
