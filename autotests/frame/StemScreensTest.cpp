// The screen family of the HTML-stem questionnaires on the frame: the grouped-statement window
// (tests 209 and 259) and the three-part questionnaire (212), their grouping and recording rules
// without a window, and their runs from the engine's introduction page on the manual clock with
// a seeded random source and the real browser engine.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "support/ReviewScreen.h"
#include "support/ServiceFixture.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/FrmTest209.h"
#include "tests/selfreport/FrmTest212.h"

#include <QPointer>
#include <QSet>

using namespace qemtest;

namespace {

// Screens of `lines` statements each, the first carrying the stem.
QStringList groupItems(int screen, int lines, const QString& stem = {})
{
    QStringList items;
    for (int k = 0; k < lines; ++k)
        items << (k == 0 ? QStringLiteral("s%1o%2#").arg(screen).arg(k) + (stem.isEmpty() ? QStringLiteral("Stem %1").arg(screen) : stem)
                         : QStringLiteral("s%1o%2#").arg(screen).arg(k));
    return items;
}

// Test 259's 29 screens: three statements under "S" first, then two, one, six, and two each.
QStringList items259()
{
    QStringList items{QStringLiteral("A1#S"), QStringLiteral("A2#"), QStringLiteral("A3#")};
    items << groupItems(2, 2) << groupItems(3, 1) << groupItems(4, 6);
    for (int s = 5; s <= 29; ++s)
        items << groupItems(s, 2);
    return items;
}

// Test 212's 201 items: 33 pairs, 45 statements (the first of 20 characters, the second of 36),
// 90 phrases ending in "~".
QStringList items212()
{
    QStringList items;
    for (int i = 1; i <= 33; ++i)
        items << QStringLiteral("A%1#Pair %1").arg(i) << QStringLiteral("B%1#").arg(i);
    items << QString(20, QLatin1Char('x')) << QString(36, QLatin1Char('y'));
    for (int i = 3; i <= 45; ++i)
        items << QStringLiteral("Statement %1").arg(i);
    for (int i = 1; i <= 90; ++i)
        items << QStringLiteral("Phrase %1~").arg(i);
    return items;
}

// Format codes: part one "00"; part two "01" with "03" at item 73 and "00" at item 74; part three "00".
QString codes212()
{
    QString codes;
    for (int item = 1; item <= 201; ++item)
        codes += item == 73 ? QStringLiteral("03") : item > 66 && item <= 111 && item != 74 ? QStringLiteral("01") : QStringLiteral("00");
    return codes;
}

class StemScreens : public SeededWindowTest {
protected:
    StemScreens() { m_random = SeededRandom(20261217); }

    // Opens the test and runs the five-second countdown to the first screen.
    template <class Window>
    Window* startRun(qint32 testIndex, const QStringList& items, const QString& codes = {}, const QString& webBase = {})
    {
        auto* w = openWindow<Window>(testIndex, items, 1, webBase, codes);
        advanceClock(clock(), 10);
        advanceClock(clock(), 5 * 1000);
        advanceClock(clock(), 100);
        return w;
    }
    // Lets the screen on display run out (eleven ticks).
    void timeOut(platform::Timer* tmrItem) { waitItemTime(11 * tmrItem->interval()); }
    QString answerAt(int item) { return answers().mid(2 * (item - 1), 2); }
    QString timeAt(int item) { return times().split(QLatin1Char('.')).value(item - 1); }

};

} // namespace

TEST(StemScreenRules, GroupingRecordingAndTicks)
{
    // A1#S, A2#, A3# make one screen with three lines; a lone item makes a screen of one.
    QVector<QString> texts{QString(), "A1#S", "A2#", "A3#", "B1#T", "C1#U", "C2#"};
    const QVector<StemScreen> screens = groupScreens(texts, 1, 6);
    ASSERT_EQ(screens.size(), 3);
    EXPECT_EQ(screens[0].text, QStringLiteral("S#A1#A2#A3"));
    EXPECT_EQ(screens[0].lines, 3);
    EXPECT_EQ(screens[1].text, QStringLiteral("T#B1"));
    EXPECT_EQ(screens[1].lines, 1);
    EXPECT_EQ(screens[2].first, 5);
    EXPECT_EQ(screenStem(screens[0].text), QStringLiteral("S"));
    EXPECT_EQ(screenOptions(screens[0].text), (QStringList{"A1", "A2", "A3"}));
    EXPECT_THROW(screenOptions(QStringLiteral("S#1#2#3#4#5#6#7")), common::Error);
    // A scan stops at its range: the group is cut there.
    EXPECT_EQ(groupScreens(texts, 1, 2).at(0).text, QStringLiteral("S#A1#A2"));

    EXPECT_EQ(grouped::screenCodes(3, 1), (QVector<int>{0, 1, 0}));
    EXPECT_EQ(grouped::screenCodes(3, 9), (QVector<int>{9, 9, 9}));
    EXPECT_EQ(grouped::screenCodes(1, 0), (QVector<int>{1}));
    EXPECT_EQ(shareOfTime(1000, 3), 333);
    EXPECT_EQ(shareOfTime(1001, 2), 500); // halves go to the even neighbour
    EXPECT_EQ(shareOfTime(1003, 2), 502);
    EXPECT_EQ(groupedTickMs(36), 5200);
    EXPECT_EQ(threePartTickMs(36), 3000);
    EXPECT_EQ(threePartTickMs(20), 2236);

    // Orders: every screen exactly once; parts keep to their own range.
    SeededRandom random(3);
    installRandomSource(&random);
    QVector<int> order = drawScreenOrder(211);
    std::sort(order.begin(), order.end());
    for (int j = 0; j < 211; ++j)
        EXPECT_EQ(order[j], j + 1);
    const QVector<int> parts = drawPartOrder({21, 39, 39});
    ASSERT_EQ(parts.size(), 100);
    QSet<int> seen;
    for (int p = 1; p <= 99; ++p) {
        const int low = p <= 21 ? 1 : p <= 60 ? 22 : 61;
        const int high = p <= 21 ? 21 : p <= 60 ? 60 : 99;
        EXPECT_TRUE(parts[p] >= low && parts[p] <= high) << p << " " << parts[p];
        seen.insert(parts[p]);
    }
    EXPECT_EQ(seen.size(), 99);
    installRandomSource(nullptr);
}

TEST(StemScreenRules, ThreePartRecodingOptionsAndInstructions)
{
    using namespace threepart;
    // Screen 5 is the pair of items 9 and 10: A writes 0 and 1, B 1 and 0, a time-out 9 and 9,
    // each with half the time.
    auto records = [](int answer) {
        QVector<int> out;
        for (const ItemRecord& r : screenRecords(5, answer, 1001))
            out << r.item << r.code << r.ms;
        return out;
    };
    EXPECT_EQ(records(0), (QVector<int>{9, 0, 500, 10, 1, 500}));
    EXPECT_EQ(records(1), (QVector<int>{9, 1, 500, 10, 0, 500}));
    EXPECT_EQ(records(9), (QVector<int>{9, 9, 500, 10, 9, 500}));
    const QVector<ItemRecord> rating = screenRecords(40, 2, 4321);
    ASSERT_EQ(rating.size(), 1);
    EXPECT_EQ(rating[0].item, 73);
    EXPECT_EQ(rating[0].ms, 4321);

    // The codes after the first 66 characters: screen g reads the pair at 2g - 1; 0 counts as 1.
    const QString rest = codes212().mid(66);
    EXPECT_EQ(screenCode(rest, 40), 3);
    EXPECT_EQ(screenCode(rest, 41), 1);
    EXPECT_EQ(screenCode(rest, 39), 1);
    EXPECT_EQ(shownScreenText(QStringLiteral("Calm"), 40, 1), QStringLiteral("Calm#很不符合#有点符合#比较符合"));
    EXPECT_EQ(shownScreenText(QStringLiteral("Calm"), 40, 3), QStringLiteral("Calm#很少如此#有时如此#常常如此"));
    EXPECT_EQ(shownScreenText(QStringLiteral("Calm"), 40, 7), QStringLiteral("Calm"));
    EXPECT_EQ(shownScreenText(QStringLiteral("Warm~"), 79, 2), QStringLiteral("Warm#很不符合#有点符合#比较符合"));
    EXPECT_EQ(shownScreenText(QStringLiteral("A#Q#B"), 33, 3), QStringLiteral("A#Q#B"));
    for (int step : {1, 34, 79})
        EXPECT_TRUE(instructionPage(step).endsWith(QStringLiteral("开始测试 ...</p>"))) << step;
    EXPECT_TRUE(instructionPage(34).contains(QStringLiteral("第二部分测验")));
    for (int step : {2, 33, 78, 80, 168})
        EXPECT_TRUE(instructionPage(step).isEmpty()) << step;
}

TEST_F(StemScreens, Test259RecordsEachScreensChoiceForEveryItemAndAnswersByKey)
{
    FrmTest209* w = startRun<FrmTest209>(259, items259());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1 / 29 -"));
    EXPECT_EQ(rs().BudgetSeconds, 348);
    EXPECT_TRUE(w->WBItem()->bodyText().contains(QStringLiteral("S")));
    EXPECT_TRUE(w->itemHtml().contains(QChar(0xE5E5))); // the stem's mark, drawn as nothing
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(w->lblSel(j)->caption(), QStringLiteral("A%1").arg(j + 1));
    EXPECT_FALSE(w->PicSel(3)->isVisible());
    EXPECT_EQ(w->TmrItem()->interval(), groupedTickMs(10));

    clickAt(w->PicSel(1), 1000); // screen 1: the second of three
    advanceClock(clock(), 600);
    timeOut(w->TmrItem()); // screen 2: two lines time out
    const int screen2Time = 11 * groupedTickMs(int(QStringLiteral("Stem 2#s2o0#s2o1").size()));
    advanceClock(clock(), 600);
    waitItemTime(700);
    QTest::keyClick(w, Qt::Key_1, Qt::KeypadModifier); // screen 3: one line, keypad 1 as A
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->PicSel(5)->isVisible()); // screen 4: six boxes, all on the panel
    EXPECT_LE(w->PicSel(5)->Top() + w->PicSel(5)->Height(), w->PicSels()->Height());
    waitItemTime(900);
    QTest::keyClick(w, Qt::Key_F); // the sixth box
    advanceClock(clock(), 600);
    waitItemTime(400);
    QTest::keyClick(w, Qt::Key_E); // screen 5 has two boxes: E does nothing
    EXPECT_TRUE(w->isItemLive());
    QTest::keyClick(w, Qt::Key_6, Qt::KeypadModifier);
    EXPECT_TRUE(w->isItemLive());
    QTest::keyClick(w, Qt::Key_B); // no key hold after the keys before
    EXPECT_FALSE(w->isItemLive());

    const TestRunState& s = rs();
    const QVector<int> expected{0, 1, 0, 9, 9, 1, 0, 0, 0, 0, 0, 1, 0, 1};
    for (int item = 1; item <= expected.size(); ++item)
        EXPECT_EQ(s.ItemAnswers[item], expected[item - 1]) << item;
    EXPECT_EQ(s.ItemTimes[1], 333);
    EXPECT_EQ(s.ItemTimes[3], 333);
    EXPECT_EQ(s.ItemTimes[4], shareOfTime(screen2Time, 2));
    EXPECT_EQ(s.ItemTimes[6], 700);
    EXPECT_EQ(s.ItemTimes[7], 150);
    EXPECT_EQ(s.ItemAnswers[15], 99); // screen 6 not yet shown

    // Ten screens answered: the eleventh shows at most 19 screens' share of the budget (66 %).
    for (int step = 6; step <= 10; ++step) {
        advanceClock(clock(), 600);
        clickAt(w->PicSel(0), 500);
    }
    advanceClock(clock(), 600);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 11 / 29 -"));
    advanceClock(clock(), 10000);
    EXPECT_TRUE(w->lblTimeLeft()->caption().endsWith(QStringLiteral(" 66%"))) << w->lblTimeLeft()->caption().toStdString();
}

TEST_F(StemScreens, TheFourthTimeOutAbandonsButTheLastScreenAlwaysEnds)
{
    // Three screens time out before the last, which times out too: the run still ends.
    {
        FrmTest209* w = startRun<FrmTest209>(259, items259());
        ASSERT_NE(w, nullptr);
        for (int step = 1; step <= 29; ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(w->isItemLive());
            if (step >= 26)
                timeOut(w->TmrItem());
            else
                clickAt(w->PicSel(0), 300);
            if (step < 29)
                advanceClock(clock(), 600);
        }
        EXPECT_EQ(state(), QStringLiteral("END."));
        EXPECT_TRUE(answers().endsWith(QStringLiteral("0909")));
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("Finished."));
    }
    // The fourth timed-out screen abandons.
    FrmTest209* w = startRun<FrmTest209>(259, items259());
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest209> alive(w);
    for (int step = 1; step <= 3; ++step) {
        timeOut(w->TmrItem());
        advanceClock(clock(), 600);
        ASSERT_TRUE(w->isItemLive()) << step;
    }
    timeOut(w->TmrItem());
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(StemScreens, Test209ShowsEveryScreenOnceInARandomOrderAndWritesInStoredOrder)
{
    QStringList items;
    for (int s = 1; s <= 211; ++s)
        items << groupItems(s, 2, s == 7 ? QString(26, QLatin1Char('q')) : QString()); // screen 7: 36 characters
    FrmTest209* w = startRun<FrmTest209>(209, items);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1 / 211 -"));
    EXPECT_EQ(rs().BudgetSeconds, 2532);
    QVector<int> shown;
    QString expected(2 * 422, QLatin1Char('0'));
    for (int step = 1; step <= 211; ++step) {
        ASSERT_TRUE(w->isItemLive()) << step;
        const int screen = w->screenAt(step);
        shown << screen;
        if (screen == 7)
            EXPECT_EQ(w->TmrItem()->interval(), 5200);
        // The second statement of odd screens, the first of even ones.
        const int box = screen % 2;
        expected.replace(2 * (2 * screen - 2 + box), 2, QStringLiteral("01"));
        clickAt(w->PicSel(box), 200);
        if (step < 211)
            advanceClock(clock(), 600);
    }
    EXPECT_EQ(state(), QStringLiteral("END."));
    QVector<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    for (int j = 0; j < 211; ++j)
        ASSERT_EQ(sorted[j], j + 1);
    EXPECT_NE(shown.mid(0, 20), sorted.mid(0, 20)); // not the stored order
    EXPECT_EQ(answers(), expected);
}

TEST_F(StemScreens, Test212RunsItsThreePartsWithTheirBoxesAndRecodesPerItem)
{
    ScriptedTips tips;
    qint32 budgetAtTip = -1;
    qint64 tipOpened = 0;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第一部分测验"));
    tips.answerWith(
        [&](const platform::TipBoxRecord& box) {
            budgetAtTip = rs().BudgetSeconds;
            tipOpened = clock().monotonicMs();
            EXPECT_EQ(box.timeOut, 300);
            return platform::TipBoxAnswer::TimeOut;
        },
        QStringLiteral("第二部分测验"));
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("最后部分测验"));
    FrmTest212* w = startRun<FrmTest212>(212, items212(), codes212());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 2016);
    for (int step = 1; step <= 168; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(w->isItemLive());
        const int screen = w->screenAt(step);
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- %1 / 168 -").arg(step));
        if (step == 34) {
            // The part-two box closed itself after 300 s; the budget stood still meanwhile.
            EXPECT_GE(clock().monotonicMs() - tipOpened, 300 * 1000);
            EXPECT_EQ(rs().BudgetSeconds, budgetAtTip);
            EXPECT_TRUE(w->TmrLeft()->isEnabled());
        }
        if (screen == 34)
            EXPECT_EQ(w->TmrItem()->interval(), 2236); // a stem of 20 characters
        if (screen == 35)
            EXPECT_EQ(w->TmrItem()->interval(), 3000); // 36 characters
        if (screen == 40) {
            EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test212-screen")).isEmpty());
            EXPECT_EQ(w->lblSel(0)->caption(), QStringLiteral("很少如此"));
            EXPECT_EQ(w->lblSel(2)->caption(), QStringLiteral("常常如此"));
        }
        if (screen == 41 || screen == 100)
            EXPECT_EQ(w->lblSel(1)->caption(), QStringLiteral("有点符合"));
        if (screen == 100) {
            EXPECT_TRUE(w->WBItem()->bodyText().contains(QStringLiteral("Phrase 22")));
            EXPECT_FALSE(w->WBItem()->bodyText().contains(QStringLiteral("~")));
        }
        if (screen <= 33) {
            EXPECT_FALSE(w->PicSel(2)->isVisible());
            if (screen == 6)
                clickAt(w->PicSel(1), 1001);
            else if (screen == 7)
                timeOut(w->TmrItem());
            else
                clickAt(w->PicSel(0), 1001);
        } else if (step == 168) {
            timeOut(w->TmrItem()); // the last screen keeps its own countdown
        } else if (screen == 40) {
            waitItemTime(800);
            QTest::keyClick(w, Qt::Key_C);
        } else {
            clickAt(w->PicSel(1), 700);
        }
        if (step < 168)
            advanceClock(clock(), 600);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers().size(), 402);
    EXPECT_EQ(answerAt(9) + answerAt(10), QStringLiteral("0001"));
    EXPECT_EQ(answerAt(11) + answerAt(12), QStringLiteral("0100"));
    EXPECT_EQ(answerAt(13) + answerAt(14), QStringLiteral("0909"));
    EXPECT_EQ(timeAt(9), QStringLiteral("500"));
    EXPECT_EQ(timeAt(12), QStringLiteral("500"));
    EXPECT_EQ(answerAt(73), QStringLiteral("02"));
    EXPECT_EQ(timeAt(73), QStringLiteral("800"));
    const int lastItem = w->screenAt(168) + 33;
    EXPECT_EQ(answerAt(lastItem), QStringLiteral("09"));
    EXPECT_EQ(answers().count(QStringLiteral("99")), 0);
}

TEST_F(StemScreens, AnAbandonedThreePartRunKeepsItsAnswersAtTheirItems)
{
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第一部分测验"));
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第二部分测验"));
    FrmTest212* w = startRun<FrmTest212>(212, items212(), codes212());
    ASSERT_NE(w, nullptr);
    QVector<int> partTwoShown;
    for (int step = 1; step <= 40; ++step) {
        if (step > 33)
            partTwoShown << w->screenAt(step) + 33;
        clickAt(w->PicSel(1), 900); // B in part one, the middle box in part two
        advanceClock(clock(), 600);
    }
    // Closing asks once; confirming saves the answers so far and abandons.
    tips.answer(platform::TipBoxAnswer::Confirm);
    w->Unload(platform::UnloadMode::UserClose);
    platform::pump();
    ASSERT_EQ(state(), QStringLiteral("ABORT."));
    for (int item = 1; item <= 66; ++item)
        EXPECT_EQ(answerAt(item), item % 2 ? QStringLiteral("01") : QStringLiteral("00")) << item;
    for (int item = 67; item <= 201; ++item) {
        const bool shown = partTwoShown.contains(item);
        EXPECT_EQ(answerAt(item), shown ? QStringLiteral("01") : QStringLiteral("99")) << item;
        EXPECT_EQ(timeAt(item), shown ? QStringLiteral("900") : QStringLiteral("0")) << item;
    }
}

TEST_F(StemScreens, ListsThatCannotMakeTheScreensEndTheRunInAnError)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    struct Case {
        qint32 test;
        QStringList items;
        QString codes;
    };
    QStringList short212 = items212();
    short212.removeLast();
    const Case cases[] = {{259, items259().mid(0, items259().size() - 2), {}}, // 28 groups
                          {259, items259() + groupItems(30, 2), {}},            // 30 groups
                          {212, short212, QString(400, QLatin1Char('0'))},
                          {212, items212(), QString(400, QLatin1Char('0'))}, // codes too short
                          {212, items212(), codes212().replace(2 * 89, 2, QStringLiteral("04"))},  // item 90: no set
                          {212, items212(), codes212().replace(2 * 110, 2, QStringLiteral("x1"))}}; // item 111: no number
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.size());
        StemScreenWindow* w = startRun<StemScreenWindow>(c.test, c.items, c.codes, service.baseUrl());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_FALSE(w->isItemLive());
        advanceClock(clock(), 60000);
        EXPECT_FALSE(w->isItemLive());
    }
    int named = 0;
    for (const service::LogEntry& e : service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")))
        named += e.query.contains(QStringLiteral("_ItemIniCreate&")) ? 1 : 0;
    EXPECT_EQ(named, 6);
}
