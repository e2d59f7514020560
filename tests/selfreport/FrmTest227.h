#pragma once

#include "tests/frame/TestWindow.h"

#include <QImage>
#include <QStringList>
#include <QVector>

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// The rules of the memory items, callable without the window.
namespace memory {
constexpr int kItems = 38;
// One item as the run uses it.
struct MemoryItem {
    QString sum;          // the arithmetic expression
    bool sumRight = false; // "Y": the expression is correct
    int target = 0;       // 1-based grid position of the character to recall
    QString options;      // the six recall choices, shuffled, each followed by "#"
    QString grid;         // the grid as shown: 9 or 16 cells, a full-width blank for an empty one
};
// The distinct characters of the text in random order.
QString CharsShuffle(const QString& text);
// The grid of an item's grid text: its characters without blanks, shuffled, filled to 3 x 3 by
// their number (6: the middle column empty; 7: the top and bottom middle cells; 8: the centre),
// with its first character moved to the target position.
QString memoryGrid(const QString& gridText, int target);
// Parses an item text "expression#Y#target#six characters#grid" into the item; raises
// common::Error for a text that does not have the five fields, six recall characters, a grid
// of 9 or 16 cells, and a target on a filled cell.
MemoryItem memoryItem(const QString& text);
// The study time of an item: 10 s for items 1-13, 12 s for 14-25, 15 s from 26 on.
int studyMs(int item);
// Whether a block estimate follows when the next item is `next` (after items 13, 25 and 38).
bool blockEstimateBefore(int next);
// The sixteen background tiles (27 x 27 pixels each) side by side.
const QImage& backgroundTiles();
} // namespace memory

// The visual memory and metacognition window (test 227): each item shows characters in a grid
// to memorise, then asks to judge an arithmetic sum, to predict the recall, to recall the
// character at a marked place and to rate the confidence in it; after each block the member
// estimates how many of the block were right. The recall gives the answer (1 right, 0 wrong, 9
// none); every phase's answer and time go into the run log.
class FrmTest227 : public TestWindow {
    Q_OBJECT
public:
    FrmTest227();

    enum class Phase { None, Study, Sum, Predict, Recall, Confidence, Block };

    platform::PictureBox* PicSels() const { return m_picSels; }
    Phase phase() const { return m_phase; }
    // The buttons appear after the 2-s wait of the judgement phases.
    bool optionsShown() const;
    int sumItem() const { return m_sumItem; }
    const memory::MemoryItem& item(int i) const { return m_items.at(i); }
    // The ten log fields of item i.
    QStringList logFields(int i) const;
    // An answer to the running phase (a click or a key on button `index`).
    void PhaseSelDone(int index);
    // The run log: each item's ten fields joined by ",", each item closed by "$".
    QString logText() const override;

protected:
    int secondsPerItem() const override { return 87; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    bool runsTest(qint32 testIndex) const override { return testIndex == 227; }
    int startCountdownSeconds() const override { return 5; }
    CountdownLook countdownLook() const override;
    void paintStartBackground() override;
    bool prepareRun() override;
    int firstGapMs() const override { return 100; }
    BudgetRule budgetRule() const override;
    bool itemsInEngineOrder() const override { return false; }
    bool drawItem(const QString& text) override;
    bool itemTimesOut() const override { return false; }
    void finishRun() override;
    RunEnd runEnd() const override { return RunEnd::LogOnly; }
    QString finishedText() const override { return QStringLiteral("Item: Ending ..."); }
    QPointF itemNumberPlace() const override;
    void beforeItemShow() override;
    void onRunPastEnd() override { finishRun(); }
    void selClicked(int index) override { PhaseSelDone(index); }
    void onKeyDown(int& keyCode, int shift) override;
    void onKeyUp(int& keyCode, int shift) override;
    void onUnload() override;

private:
    enum Field { SumOK, SumMs, PredictSel, PredictMs, RecallOK, RecallMs, ConfSel, ConfMs, BlockSel, BlockMs, FieldCount };

    void ItemIniCreate();
    void Test_Instruction(int item);
    void GridDraw(double left, double top, double cell, const QColor& colour, const QString& text, bool withTiles);
    void SumShow();
    void PredictAsk();
    void RecallShow();
    void ConfidenceAsk();
    void BlockEstimateAsk();
    void PhaseClockStart(int intervalMs);
    void OptionsShow(const QString& list);
    void OptionsAfterWait(const QString& list);
    void questionPrint(const QStringList& lines, double x, const QVector<double>& ys);
    void phaseEnd(Phase phase);
    void recallWrite(int i);
    void stopPhases();
    void buttonsOff();

    platform::PictureBox* m_picSels = nullptr;
    platform::Timer* m_phaseTimer = nullptr;
    platform::Timer* m_wait = nullptr;
    QString m_waitList;
    Phase m_phase = Phase::None;
    double m_gridBottom = 0;
    QVector<memory::MemoryItem> m_items; // 1-based
    QVector<QString> m_sumLeft;          // the expressions not yet shown, 1-based
    int m_sumItem = 0;
    QVector<QStringList> m_fields; // 1-based, FieldCount texts each
};

} // namespace qemtest
