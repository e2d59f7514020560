#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

class QPushButton;

namespace qemtest {

// The ranking grid's rules, callable without its window.
namespace rankgrid {
inline constexpr int kGroups = 20;
inline constexpr int kRows = 4;
// The group texts of items 1..4 x kGroups: "stem#fourth#third#second#first" (row 1 shows the
// group's fourth item); raises common::Error for fewer items than the groups need.
QStringList groupTexts(const QVector<QString>& texts, int itemCount);
// The column (level) and row (1..4) of grid box i (1..16).
int levelOf(int box);
int rowOf(int box);
// The grid's one-level-per-row-and-per-column rule: choosing `box` takes its level from any
// other row and clears the rest of its own row. `chosen` holds the chosen flag of boxes 1..16
// (index 0 unused).
void choose(QVector<bool>& chosen, int box);
// The level each row holds (99 for none).
QVector<int> collectLevels(const QVector<bool>& chosen);
// The first row without a level (1..4), 0 when every row has one.
int firstOpenRow(const QVector<int>& levels);
// The codes the group writes to its items 4(g - 1) + r: the row's level, 9 for none.
QVector<int> groupCodes(const QVector<int>& levels);
// The stem pane's height for a stem of `length` characters: 640 per started row of 18, at most
// 3435.
int stemPaneHeight(int length);
// The countdown's tick for a group text of `length` characters: round(sqrt(L) / 3 x 4600).
int tickMs(int length);
} // namespace rankgrid

// The suitability ranking grid window (test 206): 20 groups, each a question with four
// sub-items that get four different suitability levels on a grid of four rows of four boxes;
// the next button takes the group when every row has its level.
class FrmTest206 : public TestWindow {
    Q_OBJECT
public:
    FrmTest206();

    platform::PictureBox* PicSels() const { return m_picSels; }
    platform::PictureBox* gridBox(int i) const { return m_boxes.value(i); }
    QPushButton* CmdNext() const { return m_cmdNext; }
    bool isChosen(int box) const;
    // The group (1..20) shown at a step, and a group's text.
    int groupAt(int step) const { return step >= 1 && step <= m_order.size() ? m_order.at(step - 1) : 0; }
    QString groupText(int group) const { return m_groups.value(group - 1); }
    // The mouse over grid box i.
    void hoverBox(int box);
    // The next button (also what its click calls).
    void CmdNextClick();

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 206; }
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    void paintStartBackground() override;
    bool prepareRun() override;
    int budgetTimerMs() const override { return 10000; }
    bool itemsInEngineOrder() const override { return false; }
    int stepCount() const override { return rankgrid::kGroups; }
    QString stepText(int position) const override;
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override { return rankgrid::tickMs(int(text.size())); }
    int timeoutLimit() const override { return 1; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void drawBox(int box, int look);
    void gridDraw(int look);
    void crossDraw(int box, int look, bool hover);
    void boxClicked(int box);

    platform::PictureBox* m_picSels = nullptr;
    QVector<platform::PictureBox*> m_boxes; // 1..16
    QVector<platform::Label*> m_labels;      // 1..16
    QPushButton* m_cmdNext = nullptr;
    QStringList m_groups;
    QVector<int> m_order;
    QVector<int> m_levels = QVector<int>(rankgrid::kRows, 99);
    int m_hovered = -1;
    double m_bandLine = 0;
};

} // namespace qemtest
