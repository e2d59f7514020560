// The speeded series on the manual clock with seeded draws, through its windows: items made
// from their codes, scored right or wrong (a time-out as wrong, with its measured time), the
// feedback after each, nothing kept of a practice item but its stem, and the end with the
// ability block, the answers and the scrambled log whose lines the test reads back.
#include "WindowFixture.h"

#include "common/Scrambler.h"
#include "platform/Controls.h"
#include "platform/Timer.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/speeded/FrmTest239.h"
#include "tests/speeded/FrmTest240.h"
#include "tests/speeded/FrmTest241.h"
#include "tests/speeded/FrmTest242.h"
#include "tests/speeded/FrmTest243.h"
#include "tests/speeded/FrmTest244.h"

using namespace qemtest;

namespace {

// Each test opens one window on the manual clock with a short list of item codes, starts the run,
// answers at exact item times and compares what comes out. The start has to be confirmed before
// the first item appears, and after each answer the window waits for the next button, except in
// the choice reaction, which goes on by itself. The stem is drawn at run time, so a test reads it
// from the live window and builds the expected log line before moving on. At the end the result
// string is split into its open front and its scrambled log, and both are compared with those
// expectations.
class SpeededSeries : public SeededWindowTest {
protected:
    // The window may come back null, so callers assert the pointer before they use it. The 10 ms
    // let the start tick lay out the start screen, so its buttons can be pressed as soon as this
    // returns.
    template <class Window>
    Window* open(qint32 index, const QStringList& items)
    {
        auto* w = openWindow<Window>(index, items, 3);
        advanceClock(clock(), 10); // the start screen
        return w;
    }

    // The click moves no time on the manual clock, so whatever follows a press after a delay needs
    // its own advanceClock. To answer an item at a given time the tests use clickAt or
    // waitItemTime instead.
    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    // The scripted answer has to be in place before the press, because the press brings up the
    // confirm box. The 500 ms afterwards are the gap before the first item, so on return that item
    // has just begun and the times given to clickAt count from there.
    void startRun(TestWindow* w)
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
        press(w->CmdStart());
        advanceClock(clock(), 500);
    }

    // The answers of CG before "#" and the run log's KY field unscrambled.
    std::pair<QString, QString> cut()
    {
        const QString cg = answers();
        // The cut is at the first "#", so the ability block and the answers before it must not
        // contain that character themselves.
        const qsizetype hash = cg.indexOf(QLatin1Char('#'));
        const QString log = common::DeCyptSimple(cg.mid(hash + 1));
        const qsizetype ky = log.indexOf(QStringLiteral("<KY>"));
        // The 4 is the length of "<KY>". With the opening tag at 10 and the closing one at 30, the
        // text starts at 14 and is 30 - 10 - 4 = 16 characters long.
        return {cg.left(hash), log.mid(ky + 4, log.indexOf(QStringLiteral("</KY>")) - ky - 4)};
    }

    // The ability block the series writes for these results.
    static QString thetaFor(const QString& responses, double c)
    {
        // The expected block comes from the same GetTheta and ThetaBlock the library offers, so a
        // comparison pins the responses and parameters a window passes, not the estimate itself.
        // The two constant vectors are one longer than the responses. The value of c belongs to
        // the window: 0.25 for 239, 240 and 241, 0.15 for 242, and 0.05 for 243 and 244.
        const int n = int(responses.size());
        double theta = 0, information = 0, se = 0;
        GetTheta(responses, QVector<double>(n + 1, 1.0), seriesDifficulties(n), QVector<double>(n + 1, c), theta, information, se);
        return ThetaBlock(theta, information, se);
    }
};

} // namespace

// The three codes give one item for each outcome: right, wrong and timed out.
TEST_F(SpeededSeries, ChainsAreScoredTimedAndLoggedAndThePracticeOnlyEntersTheHistory)
{
    auto* w = open<FrmTest240>(240, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 3 * 30);

    // Practice: a chain of two, answered right; shown, never stored or logged.
    press(w->CmdExample());
    ASSERT_TRUE(w->isItemLive());
    // Kept now because the next item replaces the chain; it is needed below for the history and to
    // see that item 2 does not repeat the practice stem.
    const QString practice = w->chain().text;
    EXPECT_EQ(w->chain().operands.size(), 2);
    // The answer buttons are indexed by the digit they stand for, so the chain's value is itself
    // the index of the right button.
    clickAt(w->PicSel(w->chain().value), 1200);
    EXPECT_EQ(w->feedback(), QStringLiteral("True. 您答对了！ Response Time 反应时间 1.2秒(s)"));
    EXPECT_TRUE(w->txtInfo().isEmpty());
    // Index 0 belongs to no item, so mid(1) leaves the three items. 99 is what an item holds while
    // it has no answer.
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));
    EXPECT_EQ(rs().BudgetSeconds, 3 * 30);
    // The "#" on both sides makes this a match of the whole stem; without them a short stem would
    // also be found inside a longer one.
    EXPECT_TRUE(w->history().contains(QLatin1Char('#') + practice + QLatin1Char('#')));

    startRun(w);
    QStringList lines;
    // Item 1: b = 1 gives one digit, answered right after 2531 ms.
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->chain().operands.size(), 1);
    EXPECT_EQ(w->displayedText(), QString::number(w->chain().value) + QStringLiteral(" = ?"));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test240-item")).isEmpty());
    // A log line holds the item number, its code, the number of tries, the stem as displayed,
    // right or wrong, and the time. For a chain worth 7 drawn at the first try it reads "$1,1,1,7
    // = ?,1,2531".
    lines << QStringLiteral("$1,1,%1,%2,1,2531").arg(w->chain().tries).arg(w->displayedText());
    clickAt(w->PicSel(w->chain().value), 2531);
    EXPECT_EQ(w->feedback(), QStringLiteral("True. 您答对了！ Response Time 反应时间 2.531秒(s)"));
    EXPECT_EQ(rs().ItemAnswers[1], 1);
    EXPECT_EQ(rs().ItemTimes[1], 2531);
    EXPECT_EQ(rs().BudgetSeconds, 90 - 3); // the ticks 1, 2 and 3 s after the start fell in the item

    // Item 2: a wrong digit.
    press(w->CmdNext());
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_NE(w->chain().text, practice);
    lines << QStringLiteral("$2,3,%1,%2,0,4000").arg(w->chain().tries).arg(w->displayedText());
    // Adding 1 modulo 10 gives a digit that is certainly wrong and still has a button: 4 becomes
    // 5, and 9 becomes 0.
    clickAt(w->PicSel((w->chain().value + 1) % 10), 4000);
    EXPECT_EQ(w->feedback(), QStringLiteral("False. 您答错了！"));
    EXPECT_EQ(rs().ItemAnswers[2], 0);

    // Item 3 times out on the eleventh tick of b x 500 ms: wrong, with its measured time.
    press(w->CmdNext());
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->isItemLive());
    lines << QStringLiteral("$3,2,%1,%2,0,11000").arg(w->chain().tries).arg(w->displayedText());
    // The code is 2, so a tick takes 2 x 500 = 1000 ms and the eleventh falls at 11000. Stopping 1
    // ms short and then adding it pins the limit from both sides.
    advanceClock(clock(), 10999);
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_EQ(w->feedback(), QStringLiteral("Time out. 超过时间了 ..."));
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Finished."));
    // The answer buttons go at the end.
    for (int i = 0; i < w->selCount(); ++i)
        EXPECT_FALSE(w->PicSel(i)->isVisible()) << i;

    const auto [front, log] = cut();
    // Each answer is written as two digits, a 0 and the score, so the responses 1, 0, 0 become
    // "010000".
    EXPECT_EQ(front, thetaFor(QStringLiteral("100"), 0.25) + QStringLiteral("010000"));
    EXPECT_EQ(times(), QStringLiteral("2531.4000.11000."));
    EXPECT_EQ(log, lines.join(QString()));
}

TEST_F(SpeededSeries, AllRightGivesTheTopAbilityAndAllWrongTheBottom)
{
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        auto* w = open<FrmTest240>(240, {QStringLiteral("2"), QStringLiteral("2")});
        ASSERT_NE(w, nullptr);
        startRun(w);
        for (int i = 1; i <= 2; ++i) {
            if (i > 1) {
                press(w->CmdNext());
                advanceClock(clock(), 600);
            }
            ASSERT_TRUE(w->isItemLive());
            clickAt(w->PicSel(right ? w->chain().value : (w->chain().value + 3) % 10), 1500);
        }
        ASSERT_EQ(state(), QStringLiteral("END."));
        // Answers that are all right or all wrong have no finite best estimate, so the ability
        // stops at a bound. These literal values, 3.5 and -3.5, do not depend on thetaFor.
        EXPECT_TRUE(answers().startsWith(right ? QStringLiteral("<N>1</N><1>3.5</1>,") : QStringLiteral("<N>1</N><1>-3.5</1>,")))
            << answers().toStdString();
        EXPECT_TRUE(answers().contains(right ? QStringLiteral("$0101#") : QStringLiteral("$0000#")));
        // Both passes open the same window under the same owner, so the first has to be gone
        // before the second starts. Deferred deletes are normally carried out by an event loop;
        // none runs between the passes, so they are sent here by hand.
        m_cls.release();
        platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// For 240 and 243 the first code is one that other tests run, so a single bad code further down
// the list is enough to stop the whole load.
TEST_F(SpeededSeries, ACodeNoItemCanBeMadeFromStopsTheLoad)
{
    const struct {
        qint32 index;
        QStringList items;
    } cases[] = {
        {240, {QStringLiteral("2"), QStringLiteral("x")}},
        {239, {QStringLiteral("22"), QStringLiteral("5")}},
        {243, {QStringLiteral("210"), QStringLiteral("1015")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        makeClass(c.index, int(c.items.size()));
        // The separator follows each code, the last one included: "2" and "x" become "2@#$@x@#$@".
        // The list has to be set before start(), which works from it.
        m_cls.set(QStringLiteral("jl"), c.items.join(QStringLiteral("@#$@")) + QStringLiteral("@#$@"));
        start();
        pressStart<TestWindow>();
        advanceClock(clock(), 10);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_EQ(rs().LastErrorNumber, 5);
        m_cls.release();
        platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SpeededSeries, DigitSpanAsksSumsUntilThreeAreRightThenTheMarkedDigit)
{
    auto* w = open<FrmTest239>(239, {QStringLiteral("31"), QStringLiteral("11")});
    ASSERT_NE(w, nullptr);
    startRun(w);
    // The presentation: the empty boxes, then one digit each 600 ms; the sums follow.
    ASSERT_EQ(w->phase(), FrmTest239::Phase::Presentation);
    ASSERT_EQ(w->digits().size(), 3);
    EXPECT_TRUE(w->isItemLive());
    // The code 31 shows three digits, so the presentation has four steps of 600 ms: the empty
    // boxes and the digits. After 1800 ms the last step is still on screen, and at 2400 ms the
    // sums begin.
    advanceClock(clock(), 3 * 600);
    EXPECT_EQ(w->phase(), FrmTest239::Phase::Presentation);
    EXPECT_TRUE(w->PicAsk()->isVisible());
    advanceClock(clock(), 600);
    ASSERT_EQ(w->phase(), FrmTest239::Phase::Sums);
    EXPECT_EQ(w->sum().operands.size(), 1);

    // A wrong sum and a timed-out one bring new sums, each counted; three right ones end them.
    clickAt(w->PicSel((w->sum().value + 1) % 10), 500);
    EXPECT_EQ(w->sumsShown(), 2);
    // A sum with this code lasts eleven ticks of 300 ms, 3300 in all. With the wrong answer at 500
    // that puts the clock at 3800.
    advanceClock(clock(), 11 * 300);
    EXPECT_EQ(w->sumsShown(), 3);
    EXPECT_EQ(w->phase(), FrmTest239::Phase::Sums);
    for (int right = 1; right <= 3; ++right) {
        ASSERT_EQ(w->phase(), FrmTest239::Phase::Sums);
        // The times count from the start of the sums, not from each sum, so they must rise and lie
        // past 3800: 4700, 5400 and 6100. The last one is the 6100 in the log line, and the 5
        // before it counts the wrong and the timed-out sum too.
        clickAt(w->PicSel(w->sum().value), 4000 + 700 * right);
    }
    ASSERT_EQ(w->phase(), FrmTest239::Phase::Recall);
    EXPECT_EQ(w->sumsShown(), 5);
    EXPECT_TRUE(w->feedback().isEmpty()); // sums get no feedback
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test239-recall")).isEmpty());
    // The asked position counts from 1 and the string from 0. With the digits "407" and position 2
    // the answer is 0, which is also the index of its button.
    const int digit = w->digits().at(w->askPosition() - 1).digitValue();
    const QString first = QStringLiteral("$1,31,%1,%2,5,6100,1,8000").arg(w->digits()).arg(w->askPosition());
    clickAt(w->PicSel(digit), 8000);
    EXPECT_EQ(w->feedback(), QStringLiteral("True. 您答对了！Response Time 反应时间：8秒(s)"));
    // Written at once, not only at the end.
    EXPECT_EQ(rs().ItemAnswers[1], 1);
    EXPECT_EQ(rs().ItemTimes[1], 8000);

    // N = 1 asks position 1; a recall left alone stores 0 at the eleventh second.
    press(w->CmdNext());
    // The 300 ms gap is followed by two steps of 600 ms, the empty box and the single digit.
    advanceClock(clock(), 300 + 2 * 600);
    ASSERT_EQ(w->phase(), FrmTest239::Phase::Sums);
    EXPECT_EQ(w->askPosition(), 1);
    EXPECT_EQ(w->mask(), QStringLiteral("?"));
    for (int right = 1; right <= 3; ++right)
        clickAt(w->PicSel(w->sum().value), 1000 * right);
    ASSERT_EQ(w->phase(), FrmTest239::Phase::Recall);
    const qint64 recallStart = TimeSpan();
    advanceClock(clock(), 11000 - (TimeSpan() - recallStart) + 600);
    EXPECT_EQ(w->feedback(), QStringLiteral("False. 超过时间了！"));
    ASSERT_EQ(state(), QStringLiteral("END."));
    const auto [front, log] = cut();
    EXPECT_EQ(front, thetaFor(QStringLiteral("10"), 0.25) + QStringLiteral("0100"));
    // The expected text stops at the comma before the recall time, so the measured time of the
    // timed-out recall is left open here.
    EXPECT_TRUE(log.startsWith(first + QStringLiteral("$2,11,%1,1,3,3000,0,").arg(w->digits()))) << log.toStdString();
}

TEST_F(SpeededSeries, AnEquationEndsOnlyWhenRightWithTheGivenDigitsAndScoresByItsTime)
{
    auto* w = open<FrmTest243>(243, {QStringLiteral("210"), QStringLiteral("310"), QStringLiteral("310")});
    ASSERT_NE(w, nullptr);
    startRun(w);
    ASSERT_TRUE(w->isItemLive());
    ASSERT_EQ(w->slotCount(), 3);
    const QVector<int> ops = w->equation().operands;
    EXPECT_GE(w->equation().value, 5);
    EXPECT_LE(w->equation().value, 9);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test243-item")).isEmpty());

    // A complete wrong equation: no message, the cursor back at the first box.
    const int wrongDigit = ops[0] == 1 ? 2 : 1;
    QTest::keyClick(w, char('0' + wrongDigit));
    QTest::keyClick(w, '-'); // "-" enters nothing
    EXPECT_EQ(w->currentSlot(), 2);
    QTest::keyClick(w, '_'); // "_" is the minus sign
    QTest::keyClick(w, char('0' + wrongDigit));
    // The third entry fills the last box and triggers the check. A wrong result keeps the entries
    // for correction and moves just the cursor.
    EXPECT_TRUE(w->isItemLive());
    EXPECT_EQ(w->currentSlot(), 1);
    EXPECT_EQ(w->entries(), (QStringList{QString::number(wrongDigit), QStringLiteral("-"), QString::number(wrongDigit)}));
    // Delete empties the slot and stays; a digit on a sign slot does nothing.
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_TRUE(w->entries().at(0).isEmpty());
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, '5');
    EXPECT_EQ(w->entries().at(1), QStringLiteral("-"));
    // The sign and the last digit first, then the first box, by the buttons.
    waitItemTime(26000);
    const bool minus = ops[1] < 0;
    // An operand carries its own sign. The digits 1 to 9 are on buttons 0 to 8, plus on 9 and
    // minus on 10, so for 7-2 the operands are 7 and -2 and the presses are 10, 1 and, after the
    // check, 6.
    press(w->PicSel(minus ? 10 : 9));
    press(w->PicSel(std::abs(ops[1]) - 1));
    EXPECT_TRUE(w->isItemLive()) << "the first box is still empty";
    EXPECT_EQ(w->currentSlot(), 1); // past the last box: back to the first
    // At the first box the left key has nowhere to go. If it wrapped round to the last box, the
    // next digit would land there and the item would stay open.
    QTest::keyClick(w, Qt::Key_Left);
    press(w->PicSel(ops[0] - 1));
    ASSERT_FALSE(w->isItemLive());
    EXPECT_EQ(w->feedback(), QStringLiteral("Good. 还不错！ Response Time 反应时间 26秒(s)"));
    EXPECT_EQ(rs().ItemAnswers[1], 1);

    // Three digits: right at 39 s scores 1, at 39.1 s 0.
    for (const int ms : {39000, 39100}) {
        press(w->CmdNext());
        advanceClock(clock(), 600);
        ASSERT_TRUE(w->isItemLive());
        // The wait comes before the typing because key presses take no time on the manual clock,
        // so the last key, which ends the item, falls at exactly ms.
        waitItemTime(ms);
        const QVector<int> o = w->equation().operands;
        for (int j = 0; j < o.size(); ++j) {
            if (j > 0)
                QTest::keyClick(w, o[j] < 0 ? '_' : '+');
            QTest::keyClick(w, char('0' + std::abs(o[j])));
        }
        ASSERT_FALSE(w->isItemLive());
    }
    EXPECT_EQ(w->feedback(), QStringLiteral("Some Slowly. 还需努力！ Response Time 反应时间 39.1秒(s)"));
    ASSERT_EQ(state(), QStringLiteral("END."));
    const auto [front, log] = cut();
    EXPECT_EQ(front, thetaFor(QStringLiteral("110"), 0.05) + QStringLiteral("010100"));
    EXPECT_EQ(times(), QStringLiteral("26000.39000.39100."));
    const QString sign = minus ? QStringLiteral("-") : QStringLiteral("+");
    // Entries that changed a box: three wrong ones, then the sign and the digits where they differ.
    const int changed = 3 + (minus ? 0 : 1) + (std::abs(ops[1]) != wrongDigit ? 1 : 0) + 1;
    EXPECT_TRUE(log.startsWith(QStringLiteral("$1,210,"))) << log.toStdString();
    // Matching on into "$2,310," shows that the first record ends at its time with nothing after
    // it.
    EXPECT_TRUE(log.contains(QStringLiteral(",%1%2%3=?,+%1%2%3,%4,1,26000$2,310,").arg(ops[0]).arg(sign).arg(std::abs(ops[1])).arg(changed)))
        << log.toStdString();
}

TEST(ChoiceReaction, AnItemScoresWhenMoreThanHalfOfItsCountedTrialsWereRight)
{
    // A trial with time 0 is one that does not count. The answered ones get 400, 410, 420 ms and
    // so on, and the first of them are the right ones.
    const auto result = [](int right, int answered, int uncounted) {
        QVector<int> r;
        QVector<qint64> t;
        for (int i = 0; i < answered; ++i) {
            r << (i < right ? 1 : 0);
            t << 400 + 10 * i;
        }
        for (int i = 0; i < uncounted; ++i) {
            r << 0;
            t << 0;
        }
        return FrmTest244::itemResult(r, t);
    };
    EXPECT_EQ(result(5, 10, 0).first, 0); // 0.5 rounds to even
    EXPECT_EQ(result(6, 10, 0).first, 1);
    // Three right of four counted is 0.75, which rounds to 1; with the six others counted it would
    // be 0.3 and score 0.
    EXPECT_EQ(result(3, 4, 6).first, 1); // time-outs and withheld no-go trials do not count
    EXPECT_EQ(result(0, 0, 10), (std::pair<int, qint64>{0, 0}));
    EXPECT_EQ(result(2, 2, 0).second, 405);
}

TEST_F(SpeededSeries, TheChoiceReactionRunsItsFivePartsByItselfAndNeverScoresAPressOnANoGoLetter)
{
    QStringList items;
    // The two codes alternate in groups of three: items 1 to 3 get "1A1", 4 to 6 "1L1", 7 to 9
    // "1A1" again.
    for (int i = 1; i <= 18; ++i)
        items << ((i - 1) / 3 % 2 == 0 ? QStringLiteral("1A1") : QStringLiteral("1L1"));
    auto* w = open<FrmTest244>(244, items);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 1800);
    const QVector<int> trialItems = w->trialItems();

    // This object has to live through the whole run, since the boxes of parts two to five come up
    // between trials. With the start box and that of part one they make the six counted at the
    // end.
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
    // Part 1's box runs out its 300 s: the budget stands meanwhile.
    tips.answer(platform::TipBoxAnswer::TimeOut, QStringLiteral("第一部分"));
    for (const QString& part : {QStringLiteral("第二部分"), QStringLiteral("第三部分"), QStringLiteral("第四部分"), QStringLiteral("第五部分")})
        tips.answer(platform::TipBoxAnswer::Confirm, part);
    press(w->CmdStart());
    advanceClock(clock(), 500);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(rs().BudgetSeconds, 1800);

    // Both are indexed by trial number, so index 0 is unused. A trial that does not count keeps
    // time 0, which is how itemResult leaves it out when the scores are worked out below.
    QVector<int> right(181, 0);
    QVector<qint64> trialMs(181, 0);
    QStringList lines;
    int noGo = 0, pressedNoGo = 0;
    for (int t = 1; t <= FrmTest244::kTrials; ++t) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(w->isItemLive());
        ASSERT_EQ(rs().CurrentItem, t);
        // The score belongs to the item, not to the trial, so the log line of a trial names the
        // item it was drawn from.
        const int item = trialItems[t];
        if (t == 1) {
            // A key during the ready box: invalid, time 0, the letter never shown.
            advanceClock(clock(), 500);
            QTest::keyClick(w, Qt::Key_A);
            EXPECT_EQ(w->feedback(), QStringLiteral("您本次应答无效！注意：请在看到字母后再按键，不要抢答 ..."));
            lines << QStringLiteral("$%1,%2,A,,0,0").arg(item).arg(items[item - 1]);
            // An invalid, wrong or missed trial is followed by 1500 ms before the next one, a
            // right one by 900. Each branch has to use up its own gap exactly, because the next
            // pass measures the foreperiod from there.
            advanceClock(clock(), 1500);
            continue;
        }
        advanceClock(clock(), 1000); // the foreperiod
        const QString letter = w->shownLetter();
        if (w->noGo()) {
            ++noGo;
            if (pressedNoGo == 0) {
                // Pressing the letter shown on a no-go trial is wrong, and counted with its time.
                ++pressedNoGo;
                waitItemTime(350);
                QTest::keyClick(w, letter == QLatin1String("A") ? Qt::Key_A : Qt::Key_L);
                EXPECT_EQ(w->feedback(), QStringLiteral("错误按键 ..."));
                trialMs[t] = 350;
                lines << QStringLiteral("$%1,%2,%3,%3,0,350").arg(item).arg(items[item - 1]).arg(letter);
                advanceClock(clock(), 1500);
                continue;
            }
            // Left alone: no message, key "9", uncounted.
            advanceClock(clock(), 11 * 399);
            EXPECT_TRUE(w->feedback().isEmpty());
            lines << QStringLiteral("$%1,%2,%3,9,0,0").arg(item).arg(items[item - 1]).arg(letter);
            advanceClock(clock(), 1500);
            continue;
        }
        if (t == 2) {
            waitItemTime(420);
            QTest::keyClick(w, Qt::Key_B); // another key: wrong, logged as "0"
            EXPECT_EQ(w->feedback(), QStringLiteral("错误按键 ..."));
            trialMs[t] = 420;
            lines << QStringLiteral("$%1,%2,%3,0,0,420").arg(item).arg(items[item - 1]).arg(letter);
            advanceClock(clock(), 1500);
            continue;
        }
        if (t == 3) {
            // A go trial runs out after eleven ticks of 400 ms. It is logged as "T" with time 0,
            // so unlike the wrong key of trial 2 it does not pull the item's score down.
            advanceClock(clock(), 11 * 400); // a go trial left alone
            EXPECT_EQ(w->feedback(), QStringLiteral("反应超时，请您及时按键 ..."));
            lines << QStringLiteral("$%1,%2,%3,T,0,0").arg(item).arg(items[item - 1]).arg(letter);
            advanceClock(clock(), 1500);
            continue;
        }
        // Each trial gets its own time, 304 for trial 4 and 480 for trial 180, so a time booked to
        // the wrong trial or item would show in the log or in the item times.
        const int ms = 300 + t;
        if (t == 4)
            EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test244-letter")).isEmpty());
        waitItemTime(ms);
        QTest::keyClick(w, letter == QLatin1String("A") ? Qt::Key_A : Qt::Key_L);
        EXPECT_EQ(w->feedback(), QStringLiteral("%1 毫秒(s)").arg(ms));
        right[t] = 1;
        trialMs[t] = ms;
        lines << QStringLiteral("$%1,%2,%3,%3,1,%4").arg(item).arg(items[item - 1]).arg(letter).arg(ms);
        // After the last trial the run ends, so there is no next item to wait for.
        if (t < FrmTest244::kTrials) {
            advanceClock(clock(), 899);
            EXPECT_FALSE(w->isItemLive());
            advanceClock(clock(), 1);
        }
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(tips.boxes().size(), 6);
    // About a third of the last sixty trials are no-go trials.
    EXPECT_GE(noGo, 10);
    EXPECT_LE(noGo, 32);

    QString responses, expectedAnswers, expectedTimes;
    for (int item = 1; item <= 18; ++item) {
        QVector<int> r;
        QVector<qint64> t;
        for (int trial = 1; trial <= 180; ++trial)
            if (trialItems[trial] == item) {
                r << right[trial];
                t << trialMs[trial];
            }
        // The expected scores come from the window's own itemResult, which has its own test above;
        // what is checked here is which trials and times reach it.
        const auto [answer, time] = FrmTest244::itemResult(r, t);
        responses += QString::number(answer);
        expectedAnswers += QStringLiteral("0") + QString::number(answer);
        expectedTimes += QString::number(time) + QLatin1Char('.');
    }
    const auto [front, log] = cut();
    EXPECT_EQ(front, thetaFor(responses, 0.05) + expectedAnswers);
    EXPECT_EQ(times(), expectedTimes);
    // The lines stand in the order of the trials, not of the items, since each is written as its
    // trial ends.
    EXPECT_EQ(log, lines.join(QString()));
}

TEST_F(SpeededSeries, NumbersAreClickedInOrderAWrongOneLocksForASecondAndTheTimeDecides)
{
    auto* w = open<FrmTest241>(241, {QStringLiteral("330"), QStringLiteral("110")});
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->CmdStart()->Top(), w->PicShow()->Top() + w->PicShow()->Height() + 520, 15); // one pixel
    startRun(w); // the first view's 3 s pass inside: the scattered view stands
    ASSERT_TRUE(w->isItemLive());
    ASSERT_EQ(w->blocks(), 9);
    // As many different cells as blocks means that no two numbers share a place.
    EXPECT_EQ(QSet<int>(w->layout().cells.begin(), w->layout().cells.end()).size(), 9);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test241-item")).isEmpty());

    // A later number: a cross, and the blocks locked for a second.
    clickAt(w->ImgSel(2), 1000);
    EXPECT_EQ(w->wrongClicks(), 1);
    EXPECT_TRUE(w->TmrError()->isEnabled());
    // The lock set at 1000 holds until 2000. This click at 1900 is on the right number and still
    // changes nothing.
    clickAt(w->ImgSel(1), 1900);
    EXPECT_EQ(w->nextExpected(), 1) << "a click while locked";
    advanceClock(clock(), 2000 - TimeSpan());
    EXPECT_FALSE(w->TmrError()->isEnabled());
    for (int n = 1; n <= 8; ++n)
        clickAt(w->ImgSel(n), 2000 + 100 * n);
    EXPECT_FALSE(w->ImgSel(1)->isEnabled()) << "a number clicked right is not clicked again";
    // At 2.5 s a block the limit for nine is 22500 ms, so this is the last millisecond that scores
    // 1.
    clickAt(w->ImgSel(9), 22499);
    EXPECT_EQ(w->feedback(), QStringLiteral("Your Response Time 您的反应时间：22.499秒(s)"));
    EXPECT_EQ(rs().ItemAnswers[1], 1);
    // A copy, because the next item draws its own layout and the log is compared after the end.
    const ConnectionLayout first = w->layout();

    // No time-out: the countdown runs out and the item waits; 2.5 s for one block scores 0.
    press(w->CmdNext());
    advanceClock(clock(), 600 + 3000);
    ASSERT_TRUE(w->isItemLive());
    advanceClock(clock(), 11 * 1000 + 500);
    EXPECT_TRUE(w->isItemLive());
    clickAt(w->ImgSel(1), 12000);
    ASSERT_EQ(state(), QStringLiteral("END."));
    const auto [front, log] = cut();
    EXPECT_EQ(front, thetaFor(QStringLiteral("10"), 0.25) + QStringLiteral("0100"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("$1,330,%1,%2,%3,1,22499$2,110,")
                                   .arg(first.upright)
                                   .arg(first.turnedUp)
                                   .arg(first.turnedDown)))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral(",0,12000")));
}

TEST_F(SpeededSeries, TheKeyIsStudiedUntilItsTimeRunsOutThenTheSumInFiguresIsAnswered)
{
    auto* w = open<FrmTest242>(242, {QStringLiteral("232"), QStringLiteral("122")});
    ASSERT_NE(w, nullptr);
    // A practice key's sum enters the history the formal run avoids.
    press(w->CmdExample());
    ASSERT_EQ(w->phase(), FrmTest242::Phase::Study);
    // Read during the study because the formal run replaces the key.
    const QString practiceSum = w->key().sum.text;
    advanceClock(clock(), 11 * 600);
    ASSERT_EQ(w->phase(), FrmTest242::Phase::Sum);
    clickAt(w->PicSel(w->key().sum.value), 900);
    EXPECT_TRUE(w->history().contains(QLatin1Char('#') + practiceSum + QLatin1Char('#')));
    EXPECT_TRUE(w->txtInfo().isEmpty());

    startRun(w);
    ASSERT_EQ(w->phase(), FrmTest242::Phase::Study);
    EXPECT_EQ(w->key().figures.size(), 3);
    EXPECT_FALSE(w->PicSel(0)->isVisible()) << "no answer during the study";
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test242-key")).isEmpty());
    // The study lasts eleven ticks: 11 x 1800 = 19800 ms for the code 232, but 11 x 600 = 6600 for
    // 122.
    advanceClock(clock(), 11 * 1800 - 1);
    EXPECT_EQ(w->phase(), FrmTest242::Phase::Study);
    advanceClock(clock(), 1);
    ASSERT_EQ(w->phase(), FrmTest242::Phase::Sum);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test242-sum")).isEmpty());
    const QString first = QStringLiteral("$1,232,%1 = ?,%2,1,3100").arg(w->key().sum.text).arg(w->key().figureList);
    clickAt(w->PicSel(w->key().sum.value), 3100); // the time runs from the sum
    EXPECT_EQ(w->feedback(), QStringLiteral("True. 您答对了！ Response Time 反应时间：3.1秒(s)"));

    press(w->CmdNext());
    advanceClock(clock(), 300 + 11 * 600);
    ASSERT_EQ(w->phase(), FrmTest242::Phase::Sum);
    EXPECT_NE(w->key().sum.text, practiceSum);
    // The sum for 122 has eleven ticks of 1200 ms. The 13200 appears in the times below, so a
    // timed-out sum keeps its measured time although it scores 0.
    advanceClock(clock(), 11 * 1200); // the sum times out
    EXPECT_EQ(w->feedback(), QStringLiteral("False. 超过时间了！"));
    ASSERT_EQ(state(), QStringLiteral("END."));
    const auto [front, log] = cut();
    EXPECT_EQ(front, thetaFor(QStringLiteral("10"), 0.15) + QStringLiteral("0100"));
    EXPECT_EQ(times(), QStringLiteral("3100.13200."));
    EXPECT_TRUE(log.startsWith(first + QStringLiteral("$2,122,"))) << log.toStdString();
}
