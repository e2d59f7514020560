// The HTML-stem multiple-choice window (FrmTest167 and the tests it runs) on the frame, started
// from the engine's introduction page on the manual clock with a seeded random source: its
// stems and boxes, shuffled and fixed captions, answer values per test, countdown by length,
// key answers and its own budget.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/FrmTest167.h"
#include "tests/selfreport/HtmlStem.h"

using namespace qemtest;

namespace {

class HtmlStemChoice : public SeededWindowTest {
protected:

    // Opens the test with the items and runs the five-second countdown to the first item.
    FrmTest167* startRun(qint32 testIndex, const QStringList& items, int timeoutLimit = 3)
    {
        auto* w = openWindow<FrmTest167>(testIndex, items, timeoutLimit);
        m_countdownEnd = clock().monotonicMs() + 10 + 5 * 1000;
        advanceClock(clock(), 10);       // the first tick shows 5
        advanceClock(clock(), 5 * 1000); // 4, 3, 2, 1, then the countdown ends
        advanceClock(clock(), 100);      // the first gap
        EXPECT_TRUE(w && w->isItemLive());
        return w;
    }

    // The box that shows option `option` of the item on screen.
    static int boxOf(FrmTest167* w, int option)
    {
        for (int j = 0; j < FrmTest167::kBoxes; ++j)
            if (w->boxTag(j) == option)
                return j;
        return -1;
    }

    qint64 m_countdownEnd = 0; // when the start countdown ended and the budget began
};

} // namespace

TEST(HtmlStemRules, StemsOptionsTicksAndTests)
{
    const HtmlStemItem item = htmlStemItem(QStringLiteral("Q.#A#B#C"), 5);
    EXPECT_EQ(item.stem, QStringLiteral("Q")); // the last character of the stem part never shows
    EXPECT_EQ(item.options, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(htmlStemItem(QStringLiteral("Q.#A#"), 5).options, (QStringList{"A", ""}));
    EXPECT_THROW(htmlStemItem(QStringLiteral("no options"), 5), common::Error);
    EXPECT_THROW(htmlStemItem(QStringLiteral("Q.#1#2#3#4#5#6"), 5), common::Error);
    EXPECT_EQ(htmlStemItem(QStringLiteral("Q.#1#2#3#4#5#6"), 6).options.size(), 6); // the screen family's six

    EXPECT_EQ(htmlStemTickMs(36), 4000);
    EXPECT_EQ(htmlStemTickMs(8), 1886);
    for (qint32 index : {165, 166, 167, 186, 188, 194, 195, 198, 204, 258})
        EXPECT_TRUE(TestIndexCHK(index)) << index;
    for (qint32 index : {16, 168, 1650, 25})
        EXPECT_FALSE(TestIndexCHK(index)) << index;

    // Every box up to the last option gets exactly one option.
    SeededRandom random(7);
    installRandomSource(&random);
    for (int last = 0; last < 5; ++last) {
        QVector<int> shown = RandSelOrder(last);
        QVector<int> options = shown.mid(0, last + 1);
        std::sort(options.begin(), options.end());
        for (int j = 0; j <= last; ++j)
            EXPECT_EQ(options[j], j) << last;
        for (int j = last + 1; j < 5; ++j)
            EXPECT_EQ(shown[j], -1);
    }
    installRandomSource(nullptr);
}

TEST_F(HtmlStemChoice, ShowsTheStemAndOneBoxPerOptionAndTimesOutByTheTextLength)
{
    // 36 characters: the countdown ticks every 4000 ms and the item times out at 44 s.
    const QString item36 = QStringLiteral("Q.#A#B#C") + QString(28, QLatin1Char('x'));
    ASSERT_EQ(item36.size(), 36);
    FrmTest167* w = startRun(165, {QStringLiteral("Q.#A#B#C"), item36});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 24);
    EXPECT_TRUE(w->WBItem()->bodyText().contains(QStringLiteral("Q")));
    EXPECT_FALSE(w->WBItem()->bodyText().contains(QStringLiteral("Q.")));
    QStringList captions;
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(w->PicSel(j)->isVisible()) << j;
        captions << w->lblSel(j)->caption();
    }
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(w->PicSel(3)->isVisible());
    EXPECT_FALSE(w->PicSel(4)->isVisible());
    clickAt(w->PicSel(boxOf(w, 1)), 1500);
    advanceClock(clock(), 600);

    EXPECT_EQ(w->TmrItem()->interval(), 4000);
    waitItemTime(44000 - 1);
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0200")); // test 165: a time-out stands as "00"
    EXPECT_EQ(times(), QStringLiteral("1500.44000."));
}

TEST_F(HtmlStemChoice, AnswersAreTheOptionsPlaceWhateverBoxShowedIt)
{
    const QStringList items{QStringLiteral("One.#a#b#c#d"), QStringLiteral("Two.#a#b#c#d"), QStringLiteral("Three.#a#b#c#d")};
    // Test 165: shuffled boxes, items in stored order, option index + 1.
    {
        FrmTest167* w = startRun(165, items);
        ASSERT_NE(w, nullptr);
        for (int k = 0; k < 3; ++k) {
            const int box = boxOf(w, 2);
            ASSERT_GE(box, 0);
            EXPECT_EQ(w->lblSel(box)->caption(), QStringLiteral("c"));
            clickAt(w->PicSel(box), 1000 + k);
            advanceClock(clock(), 600);
        }
        EXPECT_EQ(answers(), QStringLiteral("030303"));
    }
    // Test 188: the same option writes 2, under the item's own index, items in the engine's
    // order; a time-out writes 99.
    FrmTest167* w = startRun(188, items);
    ASSERT_NE(w, nullptr);
    QVector<int> shownOrder;
    for (int k = 1; k <= 3; ++k) {
        shownOrder << rs().ItemOrder[k];
        if (k == 2) {
            waitItemTime(htmlStemTickMs(12) * 11);
        } else {
            clickAt(w->PicSel(boxOf(w, 2)), 700 * k);
        }
        advanceClock(clock(), 600);
    }
    EXPECT_EQ(shownOrder.last(), 3); // the last stored item is shown last
    QString expected;
    for (int item = 1; item <= 3; ++item)
        expected += item == shownOrder[1] ? QStringLiteral("99") : QStringLiteral("02");
    EXPECT_EQ(answers(), expected);
}

TEST_F(HtmlStemChoice, Test258PutsItsFixedCaptionsOverTheFirstFourOptions)
{
    FrmTest167* w = startRun(258, {QStringLiteral("Hobbies.#a#b#c#d#my own"), QStringLiteral("Work.#a#b#c")});
    ASSERT_NE(w, nullptr);
    const int first = rs().ItemOrder[1];
    const int shownOptions = first == 1 ? 5 : 3;
    for (int j = 0; j < shownOptions; ++j) {
        EXPECT_EQ(w->boxTag(j), j); // in the item's order
        EXPECT_EQ(w->lblSel(j)->caption(), j < 4 ? fixedCaption258(j) : QStringLiteral("my own"));
    }
    EXPECT_EQ(w->PicSel(3)->isVisible(), shownOptions == 5);
}

TEST_F(HtmlStemChoice, LettersAToEAnswerOnceEveryOneAndAHalfSeconds)
{
    FrmTest167* w = startRun(186, {QStringLiteral("One.#a#b#c#d#e"), QStringLiteral("Two.#a#b#c#d#e"), QStringLiteral("Three.#a#b#c#d#e")});
    ASSERT_NE(w, nullptr);
    rs().LastKeyUpTime = -10;
    waitItemTime(800);
    QTest::keyClick(w, Qt::Key_F); // no sixth box
    QTest::keyClick(w, Qt::Key_G);
    EXPECT_TRUE(w->isItemLive());
    QTest::keyClick(w, Qt::Key_E, Qt::ShiftModifier); // upper case
    EXPECT_FALSE(w->isItemLive());
    advanceClock(clock(), 600);
    waitItemTime(500); // within 1.5 s of the last key answer
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_TRUE(w->isItemLive());
    waitItemTime(1000);
    QTest::keyClick(w, Qt::Key_B);
    EXPECT_FALSE(w->isItemLive());
    advanceClock(clock(), 600);
    waitItemTime(2000);
    QTest::keyClick(w, Qt::Key_C);
    ASSERT_EQ(state(), QStringLiteral("END."));
    QString expected(6, QLatin1Char('0'));
    const int answered[] = {4, 1, 2};
    for (int k = 1; k <= 3; ++k)
        expected.replace(2 * (rs().ItemOrder[k] - 1), 2, QStringLiteral("0%1").arg(answered[k - 1]));
    EXPECT_EQ(answers(), expected);
}

TEST_F(HtmlStemChoice, FortyItemsHaveFourHundredEightySecondsAndEndElevenSecondsPastHalfAMinute)
{
    QStringList items;
    for (int i = 1; i <= 40; ++i)
        items << QStringLiteral("Item %1.#a#b").arg(i);
    FrmTest167* w = startRun(167, items, 40);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest167> alive(w);
    EXPECT_EQ(rs().BudgetSeconds, 480);
    EXPECT_EQ(w->lblTimeLeft()->caption(), QStringLiteral("总剩余时间 100%"));
    ScriptedTips tips;
    // Every item times out; the budget runs on through gaps and items alike.
    advanceClock(clock(), 510 * 1000 - (clock().monotonicMs() - m_countdownEnd));
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_EQ(rs().BudgetSeconds, -30);
    advanceClock(clock(), 1000);
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(HtmlStemChoice, AKeyInTheGapAnswersNothingAndHoldsNoKeyOff)
{
    FrmTest167* w = startRun(186, {QStringLiteral("One.#a#b"), QStringLiteral("Two.#a#b"), QStringLiteral("Three.#a#b")});
    ASSERT_NE(w, nullptr);
    rs().LastKeyUpTime = -10;
    clickAt(w->PicSel(0), 900);
    advanceClock(clock(), 300);
    ASSERT_FALSE(w->isItemLive()); // the gap
    QTest::keyClick(w, Qt::Key_B);
    advanceClock(clock(), 300);
    ASSERT_TRUE(w->isItemLive());
    waitItemTime(200); // well within 1.5 s of the dropped key
    QTest::keyClick(w, Qt::Key_B);
    EXPECT_FALSE(w->isItemLive()) << "a key in the gap held the next key off";
    EXPECT_EQ(rs().ItemAnswers[rs().ItemOrder[2]], 1);
    EXPECT_EQ(rs().ItemTimes[rs().ItemOrder[2]], 200);
}

TEST_F(HtmlStemChoice, EveryKeyTheKeyRuleAcceptsIsStoredAlsoWhereOneItemFollowsAnother)
{
    QStringList items;
    for (int i = 1; i <= 5; ++i)
        items << QStringLiteral("Item %1.#a#b#c#d#e").arg(i);
    FrmTest167* w = startRun(186, items);
    ASSERT_NE(w, nullptr);
    rs().LastKeyUpTime = -10;
    clickAt(w->PicSel(3), 900); // item 1 by a click
    // Five letters: A the moment item 2 appears, B the moment item 3 appears (0.6 s after A),
    // C a second into item 3, D 0.1 s into item 4 and E 1.55 s after C.
    const struct {
        int key;
        int gapBefore; // the answer gap run first (0: the same item)
        int itemMs;    // how long the item has been on the screen
    } keys[] = {{Qt::Key_A, 600, 0}, {Qt::Key_B, 600, 0}, {Qt::Key_C, 0, 1000}, {Qt::Key_D, 600, 100}, {Qt::Key_E, 0, 950}};
    int accepted = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(QString(QChar(k.key)).toStdString());
        if (k.gapBefore > 0)
            advanceClock(clock(), k.gapBefore);
        ASSERT_TRUE(w->isItemLive());
        waitItemTime(k.itemMs);
        const int position = rs().CurrentItem;
        const int item = rs().ItemOrder[position];
        // The key rule's own verdict on this key at this moment.
        int option = 99;
        const bool takes = KeySelCheck(k.key, option);
        QTest::keyClick(w, Qt::Key(k.key));
        if (takes) {
            ++accepted;
            EXPECT_FALSE(w->isItemLive()) << "an accepted key did not answer";
            EXPECT_EQ(rs().ItemAnswers[item], option) << "an accepted key was not stored";
            EXPECT_EQ(rs().ItemTimes[item], k.itemMs);
        } else {
            EXPECT_TRUE(w->isItemLive());
            EXPECT_EQ(rs().CurrentItem, position);
        }
    }
    EXPECT_EQ(accepted, 3); // A, C and E; B and D came within 1.5 s of a key answer
    EXPECT_EQ(rs().ItemAnswers[rs().ItemOrder[1]], 3);
}
