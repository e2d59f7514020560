// The embedded figure memory test (tests 135 and its family): the grid's symmetries taken in
// turn per target, the target phase before each figure, the red overlay after an answer, its
// own budget and time-out rules; on the frame's start screen, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/cognitive/FrmTest135.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

TEST(EmbeddedFigureRules, SymmetriesGoInTurnPerTargetAndSegmentsLandOnTheGrid)
{
    GridSymmetry grid;
    const QString item = QStringLiteral("23,25,57,59@12,23,36");
    // The first showing unchanged, the second a quarter turn counter-clockwise (the top row
    // becomes the left column, read upwards), ..., the ninth unchanged again.
    const QString expected[9] = {item,
                                 QStringLiteral("41,45,59,53@74,41,12"),
                                 GridSymmetry::apply(item, 3),
                                 GridSymmetry::apply(item, 4),
                                 GridSymmetry::apply(item, 5),
                                 GridSymmetry::apply(item, 6),
                                 GridSymmetry::apply(item, 7),
                                 GridSymmetry::apply(item, 8),
                                 item};
    for (int showing = 0; showing < 9; ++showing) {
        EXPECT_EQ(grid.turn(item.section(QLatin1Char('@'), 0, 0), true), expected[showing].section(QLatin1Char('@'), 0, 0)) << showing;
        EXPECT_EQ(grid.turn(item, false), expected[showing]) << showing; // the figure goes alike
    }
    EXPECT_EQ(grid.symmetryOf(2), 1);
    EXPECT_EQ(grid.symmetryOf(1), 1); // another target keeps its own counter
    EXPECT_EQ(GridSymmetry::apply(QStringLiteral("1379"), 3), QStringLiteral("9731"));
    EXPECT_EQ(GridSymmetry::apply(QStringLiteral("13"), 4), QStringLiteral("39"));  // clockwise: top-left to top-right
    EXPECT_EQ(GridSymmetry::apply(QStringLiteral("13"), 5), QStringLiteral("31"));  // mirrored left to right
    EXPECT_EQ(GridSymmetry::apply(QStringLiteral("26"), 6), QStringLiteral("48"));  // main diagonal
    // An unknown target has no symmetry: unchanged, and reported as such.
    bool known = true;
    EXPECT_EQ(grid.turn(QStringLiteral("11,22@33"), true, &known), QStringLiteral("11,22@33"));
    EXPECT_FALSE(known);
    for (const QString& target : {QStringLiteral("36,45,58,68"), QStringLiteral("23,25,57,59"), QStringLiteral("15,45,58,89"),
                                  QStringLiteral("12,24,48,58"), QStringLiteral("23,25,45,57")})
        EXPECT_GT(GridSymmetry::targetNumber(target), 0);

    // Figure size: 100, 2600, 5100; target size: half, in the middle. A segment's middle
    // characters are not read.
    EXPECT_EQ(gridSegments(QStringLiteral("36,176"), 1),
              (QVector<QLineF>{QLineF(5100, 100, 5100, 2600), QLineF(100, 100, 5100, 2600)}));
    EXPECT_EQ(gridSegments(QStringLiteral("15"), 2), (QVector<QLineF>{QLineF(1300, 1300, 2550, 2550)}));
    EXPECT_EQ(gridSegments(QStringLiteral("79"), 2), (QVector<QLineF>{QLineF(1300, 3800, 3800, 3800)}));
    EXPECT_THROW(gridSegments(QStringLiteral("1x"), 1), common::Error);
}

namespace {

const QString kTarget = QStringLiteral("23,25,57,59");

class EmbeddedFigure : public SeededWindowTest {
protected:
    FrmTest135* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << kTarget + QStringLiteral("@12,23,25,36,69,5%1").arg(i % 9 + 1);
        auto* w = openWindow<FrmTest135>(135, list, 3);
        advanceClock(clock(), 10);
        return w;
    }

    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    void startRun(FrmTest135* w)
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
        press(w->CmdStart());
        advanceClock(clock(), 400);
    }

    // The item on screen after its 3.5-s target.
    void toFigure(FrmTest135* w)
    {
        ASSERT_TRUE(w->showsTarget());
        advanceClock(clock(), FrmTest135::kTargetMs);
        ASSERT_TRUE(w->isItemLive());
    }

    // After an answer: the overlay second, the 600-ms gap, the next target.
    void nextItem() { advanceClock(clock(), 1600); }
};

} // namespace

TEST_F(EmbeddedFigure, PracticeMovesTheTargetsTurnAndTheRunRecordsBoxesKeysAndTimeOuts)
{
    FrmTest135* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->PicPause()->isVisible());
    EXPECT_FALSE(w->CmdNext()->isVisible());

    // The practice: its target unchanged, then its figure; a time-out there does not count.
    press(w->CmdExample());
    EXPECT_FALSE(w->CmdStart()->isVisible());
    EXPECT_EQ(w->drawnText(), kTarget);
    toFigure(w);
    advanceClock(clock(), 16500);
    EXPECT_FALSE(w->isItemLive());
    EXPECT_EQ(rs().TimeoutCount, 0);
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));
    EXPECT_TRUE(w->CmdStart()->isVisible());

    // The first formal item with the same target is on its second showing: a quarter turn.
    const qint32 budget = rs().BudgetSeconds;
    EXPECT_EQ(budget, 3 * 15);
    startRun(w);
    EXPECT_FALSE(w->CmdStart()->isVisible());
    EXPECT_EQ(w->drawnText(), GridSymmetry::apply(kTarget, 2));
    toFigure(w);
    EXPECT_EQ(w->drawnText(), GridSymmetry::apply(rs().ItemTexts.at(rs().ItemOrder.at(1)), 2));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test135-screen")).isEmpty());
    clickAt(w->PicSel(1), 2000); // "包含"
    // The target stays red over the figure for a second: point 4 to point 1 after the turn.
    EXPECT_EQ(w->PicView()->Point(100, 1300), QColor(Qt::red));
    advanceClock(clock(), 1000);
    EXPECT_EQ(w->PicView()->Point(100, 1300), QColor(Qt::white));
    advanceClock(clock(), 600);
    toFigure(w);
    // A key answers; another key within 1.5 s does nothing.
    waitItemTime(1200);
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_FALSE(w->isItemLive());
    nextItem();
    toFigure(w);
    advanceClock(clock(), 16500 - TimeSpan());
    EXPECT_EQ(state(), QStringLiteral("END."));
    // 3.9 s of targets and gaps, 2 s, a second of overlay, ... the budget counted them all.
    EXPECT_LT(rs().BudgetSeconds, budget - 2 - 1 - 16);
    QVector<qint32> expected(4, 99);
    expected[rs().ItemOrder.at(1)] = 1;
    expected[rs().ItemOrder.at(2)] = 0;
    expected[rs().ItemOrder.at(3)] = 99;
    EXPECT_EQ(rs().ItemAnswers.mid(1), expected.mid(1));
    EXPECT_EQ(rs().ItemTimes.at(rs().ItemOrder.at(3)), 16500);
    EXPECT_FALSE(w->PicShow()->isVisible());
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Finished."));
    // Closing after the end asks nothing.
    ScriptedTips tips;
    QPointer<FrmTest135> alive(w);
    w->Unload(platform::UnloadMode::UserClose);
    platform::pump();
    EXPECT_TRUE(tips.boxes().isEmpty());
    EXPECT_EQ(state(), QStringLiteral("END."));
}

TEST_F(EmbeddedFigure, TheFifthFormalTimeOutAbandonsTheRunButTheLastItemEndsIt)
{
    // Five items: the fifth time-out falls on the last item, which ends the run as usual.
    for (const int items : {5, 6}) {
        SCOPED_TRACE(items);
        FrmTest135* w = open(items);
        ASSERT_NE(w, nullptr);
        QPointer<FrmTest135> alive(w);
        startRun(w);
        rs().BudgetSeconds = 1000; // five full time-outs outlast 15 s of budget per item
        for (int i = 0; i < 4; ++i) {
            toFigure(w);
            advanceClock(clock(), 16500 - TimeSpan());
            nextItem();
        }
        EXPECT_EQ(rs().TimeoutCount, 4);
        toFigure(w);
        ScriptedTips tips; // no question is asked
        advanceClock(clock(), 16500 - TimeSpan());
        platform::pump();
        if (items == 5) {
            EXPECT_EQ(state(), QStringLiteral("END."));
            EXPECT_EQ(answers(), QStringLiteral("99").repeated(5));
            EXPECT_EQ(times(), QStringLiteral("16500.").repeated(5));
            m_cls.release();
        } else {
            EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
            EXPECT_EQ(state(), QStringLiteral("ABORT."));
        }
    }
}

TEST_F(EmbeddedFigure, TheBudgetUnloadsTheWindowFifteenSecondsBelowZero)
{
    FrmTest135* w = open(2);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest135> alive(w);
    startRun(w);
    rs().BudgetSeconds = -13; // counted during the target too
    advanceClock(clock(), 2000);
    EXPECT_EQ(rs().BudgetSeconds, -15);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    ScriptedTips tips;
    advanceClock(clock(), 1000);
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}
