#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>
#include <QVector>

namespace platform {
class CommandButton;
}

namespace qemtest {

// --- The window's rules, callable without it ---

// One blank brick of an item: its lattice ("a" or "b"), column and row.
struct BlankBrick {
    QChar kind;
    int column = 0;
    int row = 0;
};
// The bricks of a list such as "b4.2b4.3b7.4b12.11": a token runs from its kind letter to the
// next kind letter or the end. Raises common::Error for a token that is not kind, column, "."
// and row within its lattice.
QVector<BlankBrick> blankBricks(const QString& list);
// Where a brick lies in the picture (left, top in twips).
QPointF blankBrickPlace(const BlankBrick& brick);
// Right (true) when the answer lies within one tenth of the key; a time-out is never right.
bool blankShareRight(int index, int key, bool timedOut);

// The window's bank of 74 items: the right tenth, the difficulty and the blank bricks.
struct BlankShareBank {
    QString keys;                 // one digit per item
    QVector<double> b;            // 1-based difficulties
    QStringList lists;            // 1-based brick lists (element 0 empty)
};
const BlankShareBank& blankShareBank();

// The blank share estimation window (test 54): one picture stays in the display for the whole
// run; each item lays black bricks over cells of two interleaved lattices and the member picks
// the tenth of the area that is blank from ten buttons. Items run in bank order; the answer is
// 1 when it lies within one tenth of the key and 0 otherwise (a time-out is logged as index 9
// and is wrong); the fourth time-out abandons the run, and the run ends with the ability block
// (a = 1, c = 0.05, the bank's b) and the scrambled log.
class FrmTest054 : public TestWindow {
    Q_OBJECT
public:
    FrmTest054();

    static constexpr int kBankItems = 74;
    static constexpr int kButtons = 10;
    // The bricks on show.
    int bricksShown() const;
    QVector<platform::PictureBox*> bricks() const { return m_bricks; }
    // The response text so far ("1"/"0" per answered item).
    QString responses() const { return m_responses; }

    void GetPic(QString& fileName) override;
    // The answer buttons "0-9%" to "90-100%".
    platform::CommandButton* CmdSel(int index) const { return index >= 0 && index < kButtons ? m_cmdSel[index] : nullptr; }
    void CmdSelClick(int index);

protected:
    int secondsPerItem() const override { return 20; }
    void loadWindow() override;
    // The window is white all over: no ruled background.
    bool plainBackground() const override { return true; }
    double showTop() const override { return 3000; }
    bool prepareRun() override;
    bool startsWithPicturePack() override;
    int firstGapMs() const override { return 500; }
    int budgetTimerMs() const override { return 2000; }
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    QString stepText(int position) const override;
    QString itemNumberText(int position) const override
    {
        return QStringLiteral("- %1 / %2 -").arg(position).arg(stepCount());
    }
    int tickIntervalMs(const QString&) const override { return 3000; }
    int timeoutCode() const override { return kTimedOut; }
    int timeoutLimit() const override { return 3; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 10; }
    RunEnd runEnd() const override { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    bool takesKeyAnswers() const override { return false; }

private:
    static constexpr int kTimedOut = 100;
    void BlanksClear();

    QVector<platform::PictureBox*> m_bricks;
    QString m_responses;
    platform::Label* m_tip = nullptr;
    platform::CommandButton* m_cmdSel[kButtons] = {};
};

} // namespace qemtest
