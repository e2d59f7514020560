#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace qemtest {

// --- The window's rules, callable without it ---

// The tests the window runs ("#" & index & "#" in its list).
bool TestIndexCHK(qint32 testIndex);
// Items in the engine's order, answers at the item's own index, the option index unshifted.
bool RandOrderCHK(qint32 testIndex);
// The boxes keep the item's option order (no shuffle).
bool keepsOptionOrder(qint32 testIndex);
// The fixed captions of test 258's first four boxes.
QString fixedCaption258(int box);
// The countdown's tick for an item text of `length` characters: round(sqrt(L) / 3 x 2000) ms.
int htmlStemTickMs(int length);
// Deals options 0..lastOption to boxes 0..lastOption at random (GetRndNum), each box one
// option; the option each box shows (index = box).
QVector<int> RandSelOrder(int lastOption);

// The HTML-stem multiple-choice window (tests 165-167, 186, 188, 194, 195, 198, 204, 258): the
// stem in the item pane, up to five answer boxes below it answered by click or by the letters
// A to E, its own five-second start countdown and 12-s-per-item budget, a countdown by the
// item's length. An answer is the option's place in the item text, whatever box showed it.
class FrmTest167 : public TestWindow {
    Q_OBJECT
public:
    FrmTest167();

    static constexpr int kBoxes = 5;
    // The option box i shows (-1: none).
    int boxTag(int box) const { return box >= 0 && box < m_tags.size() ? m_tags.at(box) : -1; }

protected:
    bool runsTest(qint32 testIndex) const override { return TestIndexCHK(testIndex); }
    int secondsPerItem() const override { return 12; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    int startCountdownSeconds() const override { return 5; }
    CountdownLook countdownLook() const override;
    void paintStartBackground() override;
    int firstGapMs() const override { return 100; }
    BudgetRule budgetRule() const override;
    bool itemsInEngineOrder() const override;
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override;
    int answerCode(int box) const override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;

private:
    QVector<int> m_tags = QVector<int>(kBoxes, -1);
};

} // namespace qemtest
