// The jumping-ball count: items drawn for a target ability within their limits, the ball's
// jumps with at most eight double jumps, and the window on the manual clock with seeded draws:
// counts answered, items aimed at the estimate from the sixth on, time-outs scored wrong and
// the fourth abandoning the run.
#include "WindowFixture.h"

#include "common/Scrambler.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "support/ReviewScreen.h"

#include <QRegularExpression>
#include "tests/cognitive/FrmTest157.h"
#include "tests/engine/TestRunState.h"

using namespace qemtest;

namespace {

// Each test draws from a generator freshly seeded with 157, so its items repeat from run to run.
// TearDown takes the source out again before m_random dies with the fixture, so no pointer to it
// stays installed.
class JumpingBallItems : public ::testing::Test {
protected:
    void SetUp() override { installRandomSource(&m_random); }
    void TearDown() override { installRandomSource(nullptr); }
    SeededRandom m_random{157};
};

class JumpingBall : public SeededWindowTest {
protected:
    FrmTest157* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << QStringLiteral("ball %1").arg(i);
        auto* w = openWindow<FrmTest157>(157, list, 3);
        advanceClock(clock(), 10);
        return w;
    }
    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Runs the clock until the ball has stopped and the answer buttons wait.
    bool untilAnswering(FrmTest157* w)
    {
        // The bound of 400 steps of 500 ms gives the ball 200 s of manual clock; one that never
        // stops then returns false instead of hanging the test.
        for (int i = 0; i < 400 && !w->answering(); ++i)
            advanceClock(clock(), 500);
        return w->answering();
    }
};

} // namespace

TEST_F(JumpingBallItems, ItemsKeepTheirLimitsForEveryTarget)
{
    // The last four rows make 24 x 6 = 144 jumps, and places x laps x pace gives 19872, 20016,
    // 59904 and 60048, so they pin the edges near 20000 and 60000. The products 48000 and 28800
    // lie between those edges, yet 96 and 192 jumps are still refused.
    const struct {
        int places, pace, laps;
        bool valid;
    } limits[] = {
        {12, 400, 8, false}, {12, 500, 8, false}, {64, 100, 3, false}, {64, 150, 3, false}, // 96 and 192 jumps
        {24, 138, 6, false}, {24, 139, 6, true},  {24, 416, 6, true},  {24, 417, 6, false},
    };
    for (const auto& l : limits)
        EXPECT_EQ(jumpingBallItemValid(l.places, l.pace, l.laps), l.valid) << l.places << "x" << l.laps << " at " << l.pace;
    for (const double theta : {-3.0, 0.0, 3.5}) {
        for (int i = 0; i < 100; ++i) {
            // 99 matches none of the targets nor 0, so a call that left the difficulty unset would
            // fail the check below.
            double difficulty = 99;
            const BallItem item = jumpingBallItemFor(theta, difficulty);
            ASSERT_TRUE(jumpingBallItemValid(item.places, item.pace, item.laps)) << theta;
            EXPECT_TRUE(QList<int>({12, 18, 24, 32, 40, 48, 56, 64}).contains(item.places));
            EXPECT_TRUE(difficulty == theta || difficulty == 0);
        }
    }
}

TEST_F(JumpingBallItems, TheBallMakesAtMostEightDoubleJumpsAndWrapsRoundTheRing)
{
    bool fromLastButOne = false, fromLast = false;
    for (int run = 0; run < 400; ++run) {
        const int places = run % 2 ? 12 : 18;
        BallJumps j = BallJumps::start(places, 9);
        int doubles = 0, jumps = 0;
        while (j.jumpsLeft > 0) {
            const auto [from, to] = j.jump();
            // Also ends the loop if jumpsLeft never runs out: at most 108 jumps for 12 places and
            // 162 for 18.
            ASSERT_LE(++jumps, places * 9);
            // Places count from 1, so the remainder is taken before adding 1: on 12 places a
            // single jump goes from 11 to 12 and from 12 to 1.
            if (to == from % places + 1)
                continue;
            // Anything else must be the same step taken twice: on 12 places, 11 leads to 1 and 12
            // leads to 2.
            ASSERT_EQ(to, (from % places + 1) % places + 1) << from << " -> " << to;
            ++doubles;
            fromLastButOne = fromLastButOne || (from == places - 1 && to == 1);
            fromLast = fromLast || (from == places && to == 2);
        }
        EXPECT_EQ(doubles, j.doubles);
        EXPECT_LE(j.doubles, 8);
    }
    // Without these two checks the test could pass with no double jump ever having crossed the end
    // of the ring.
    EXPECT_TRUE(fromLastButOne);
    EXPECT_TRUE(fromLast);
}

TEST_F(JumpingBall, CountsAreScoredAndTheItemsFromTheSixthAimAtTheEstimate)
{
    FrmTest157* w = open(6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 6 * 20);
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Ready to start."));
    EXPECT_EQ(w->CmdExample()->caption(), QStringLiteral("我要练习(&M)"));
    // Practice: made for -3, recorded nowhere.
    press(w->CmdExample());
    EXPECT_EQ(w->target(), 0);
    EXPECT_TRUE(w->difficulty() == -3 || w->difficulty() == 0);
    ASSERT_TRUE(untilAnswering(w));
    // The picture is picked by the number of double jumps, so this click is the right answer
    // whatever was drawn.
    clickAt(w->PicSel(w->doubles()), 900);
    EXPECT_EQ(w->feedback(), QStringLiteral("祝贺你，答对了！"));
    EXPECT_TRUE(w->txtInfo().isEmpty());

    press(w->CmdStart());
    advanceClock(clock(), 300);
    QStringList answers;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        if (n > 1) {
            press(w->CmdNext());
            advanceClock(clock(), 300);
        }
        const double aimedAt = w->target();
        if (n <= 5)
            EXPECT_EQ(aimedAt, 0);
        ASSERT_TRUE(untilAnswering(w));
        EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("- %1 / 6 -").arg(n));
        if (n == 6) {
            // The general item check also accepts a difficulty of 0; here the sixth item must have
            // exactly the difficulty it was aimed at.
            EXPECT_EQ(w->difficulty(), aimedAt);
            EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test157-answer")).isEmpty());
        }
        if (n == 3) {
            // 11 x 1500 = 16500 ms, the time expected in the third item's log record below, next
            // to the code 99.
            advanceClock(clock(), 11 * 1500); // a time-out: wrong
            EXPECT_EQ(w->feedback(), QStringLiteral("正确答案是：%1").arg(w->doubles()));
            answers << QStringLiteral("00");
            continue;
        }
        clickAt(w->PicSel(w->doubles()), 2000 + n);
        answers << QStringLiteral("01");
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    const QString cg = m_cls.get(QStringLiteral("CG")).toString();
    // The answers stand between the first $ and the first #, two digits an item, here
    // 010100010101; the text after the # is the encoded log.
    const qsizetype dollar = cg.indexOf(QLatin1Char('$'));
    const qsizetype hash = cg.indexOf(QLatin1Char('#'));
    EXPECT_EQ(cg.mid(dollar + 1, hash - dollar - 1), answers.join(QString()));
    const QString log = common::DeCyptSimple(cg.mid(hash + 1));
    EXPECT_TRUE(log.contains(QStringLiteral("$003#0#0#"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("\\$003#0#0#\\d+#\\d+#\\d+#\\d+#\\d#\\d#99#16500#"))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("$006#1#"))) << log.toStdString();
}

TEST_F(JumpingBall, TheFourthTimeOutOfTheRunAbandonsIt)
{
    FrmTest157* w = open(6);
    ASSERT_NE(w, nullptr);
    // Turns null if the window is destroyed, so a run that ends too early fails the check in the
    // loop before w is used again.
    QPointer<FrmTest157> alive(w);
    press(w->CmdExample()); // a practice time-out does not count
    ASSERT_TRUE(untilAnswering(w));
    // If this time-out counted, the run would already be abandoned at the third item of the loop.
    advanceClock(clock(), 11 * 1500);
    press(w->CmdStart());
    advanceClock(clock(), 300);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        if (n > 1) {
            ASSERT_TRUE(alive);
            press(w->CmdNext());
            advanceClock(clock(), 300);
        }
        ASSERT_TRUE(untilAnswering(w));
        advanceClock(clock(), 11 * 1500);
        // The score is read only while the run goes on; after the fourth time-out the state is
        // checked instead.
        if (n < 4)
            EXPECT_EQ(rs().ItemAnswers[n], 0);
    }
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}
