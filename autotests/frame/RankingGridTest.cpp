// The suitability ranking grid window (test 206) on the frame: its groups, the grid's rule of
// one level per row and per column, the next button's check, the codes and times per row, the
// countdown and the end, run from the engine's introduction page on the manual clock.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/FrmTest206.h"

#include <QPushButton>

using namespace qemtest;

namespace {

// 20 groups; group 1's stem has 20 characters, group 2's 120.
QStringList items206()
{
    QStringList items;
    for (int g = 1; g <= 20; ++g) {
        const QString stem = g == 1 ? QString(20, QChar(0x95EE)) : g == 2 ? QString(120, QChar(0x95EE)) : QStringLiteral("Question %1").arg(g);
        items << QStringLiteral("g%1a#").arg(g) + stem << QStringLiteral("g%1b#").arg(g) << QStringLiteral("g%1c#").arg(g)
              << QStringLiteral("g%1d#").arg(g);
    }
    return items;
}

// The grid box of a row (1..4) and a level (0..3).
int boxAt(int row, int level) { return 4 * (row - 1) + level + 1; }

class RankingGrid : public SeededWindowTest {
protected:
    RankingGrid() { m_random = SeededRandom(206); }
    FrmTest206* startRun(const QStringList& items)
    {
        auto* w = openWindow<FrmTest206>(206, items, 1);
        advanceClock(clock(), 10);
        advanceClock(clock(), 1000);
        return w;
    }
    void choose(FrmTest206* w, int row, int level)
    {
        QTest::mouseClick(w->gridBox(boxAt(row, level)), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Rows at A, C, B, D, then the next button after `ms`.
    void answerGroup(FrmTest206* w, int ms)
    {
        choose(w, 1, 0);
        choose(w, 2, 2);
        choose(w, 3, 1);
        choose(w, 4, 3);
        waitItemTime(ms);
        w->CmdNext()->click();
    }
    // The group on screen (its stored number).
    int groupOnScreen(FrmTest206* w) { return w->groupAt(rs().CurrentItem); }

};

} // namespace

TEST(RankingGridRules, GroupsGridRuleCodesAndSizes)
{
    QVector<QString> texts(81);
    for (int g = 1; g <= 20; ++g) {
        texts[4 * g - 3] = QStringLiteral("a%1#Stem %1").arg(g);
        texts[4 * g - 2] = QStringLiteral("b%1#").arg(g);
        texts[4 * g - 1] = QStringLiteral("c%1#").arg(g);
        texts[4 * g] = QStringLiteral("d%1#").arg(g);
    }
    const QStringList groups = rankgrid::groupTexts(texts, 80);
    ASSERT_EQ(groups.size(), 20);
    // Row 1 shows the group's fourth item, row 4 its first.
    EXPECT_EQ(groups[0], QStringLiteral("Stem 1#d1#c1#b1#a1"));
    EXPECT_EQ(groups[19], QStringLiteral("Stem 20#d20#c20#b20#a20"));
    EXPECT_THROW(rankgrid::groupTexts(texts.mid(0, 80), 79), common::Error);

    EXPECT_EQ(rankgrid::levelOf(1), 0);
    EXPECT_EQ(rankgrid::levelOf(8), 3);
    EXPECT_EQ(rankgrid::rowOf(8), 2);
    EXPECT_EQ(rankgrid::rowOf(13), 4);

    // A level chosen in a second row leaves the first; two in one row keep the last.
    QVector<bool> chosen(17, false);
    rankgrid::choose(chosen, boxAt(1, 0));
    rankgrid::choose(chosen, boxAt(2, 0));
    EXPECT_FALSE(chosen[boxAt(1, 0)]);
    EXPECT_EQ(rankgrid::collectLevels(chosen), (QVector<int>{99, 0, 99, 99}));
    EXPECT_EQ(rankgrid::firstOpenRow(rankgrid::collectLevels(chosen)), 1);
    rankgrid::choose(chosen, boxAt(3, 1));
    rankgrid::choose(chosen, boxAt(3, 2));
    EXPECT_EQ(rankgrid::collectLevels(chosen), (QVector<int>{99, 0, 2, 99}));
    for (int row = 1; row <= 4; ++row)
        rankgrid::choose(chosen, boxAt(row, (QVector<int>{0, 2, 1, 3}[row - 1])));
    EXPECT_EQ(rankgrid::collectLevels(chosen), (QVector<int>{0, 2, 1, 3}));
    EXPECT_EQ(rankgrid::firstOpenRow(rankgrid::collectLevels(chosen)), 0);
    EXPECT_EQ(rankgrid::groupCodes({0, 99, 1, 99}), (QVector<int>{0, 9, 1, 9}));

    EXPECT_EQ(rankgrid::stemPaneHeight(21), 1280);
    EXPECT_EQ(rankgrid::stemPaneHeight(121), 3435);
    EXPECT_EQ(rankgrid::tickMs(60), 11877);
}

TEST_F(RankingGrid, TheNextButtonTakesOnlyAFullGridAndWritesEachRowsLevel)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("您尚未完成第1小题！"));
    FrmTest206* w = startRun(items206());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 1200);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1/20 -"));
    const int g1 = groupOnScreen(w);
    EXPECT_EQ(w->TmrItem()->interval(), rankgrid::tickMs(int(w->groupText(g1).size())));
    if (g1 == 1)
        EXPECT_NEAR(w->PicShow()->Height(), 1280, 15); // to the pixel
    if (g1 == 2)
        EXPECT_EQ(w->PicShow()->Height(), 3435);
    QTest::keyClick(w, Qt::Key_A); // keys do nothing
    choose(w, 1, 0);
    choose(w, 2, 0); // takes level A from row 1
    EXPECT_FALSE(w->isChosen(boxAt(1, 0)));
    EXPECT_TRUE(w->isChosen(boxAt(2, 0)));
    w->CmdNext()->click();
    EXPECT_TRUE(w->isItemLive()); // refused; nothing recorded
    EXPECT_EQ(rs().ItemAnswers[4 * (g1 - 1) + 2], 99);
    choose(w, 2, 1);
    choose(w, 2, 2); // the last of one row stands
    EXPECT_FALSE(w->isChosen(boxAt(2, 1)));
    answerGroup(w, 2001);
    ASSERT_FALSE(w->isItemLive());
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(rs().ItemAnswers[4 * (g1 - 1) + r], (QVector<int>{0, 2, 1, 3}[r - 1])) << r;
        EXPECT_EQ(rs().ItemTimes[4 * (g1 - 1) + r], 500) << r; // a quarter, halves to even
    }

    // A group left alone writes 9 four times; the second such group abandons.
    advanceClock(clock(), 600);
    const int g2 = groupOnScreen(w);
    waitItemTime(11 * w->TmrItem()->interval());
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(rs().ItemAnswers[4 * (g2 - 1) + r], 9) << r;
    advanceClock(clock(), 600);
    QPointer<FrmTest206> alive(w);
    waitItemTime(11 * w->TmrItem()->interval());
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(RankingGrid, TheLastGroupFinishesWithItsOwnCaptionAndEndsEvenAfterATimeOut)
{
    FrmTest206* w = startRun(items206());
    ASSERT_NE(w, nullptr);
    for (int step = 1; step <= 20; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(w->isItemLive());
        if (step == 20) {
            EXPECT_EQ(w->CmdNext()->text(), QStringLiteral("完成测试!"));
            waitItemTime(11 * w->TmrItem()->interval()); // the second time-out, at the last group
            break;
        }
        EXPECT_EQ(w->CmdNext()->text(), QStringLiteral("下一题 >>>"));
        if (step == 7)
            waitItemTime(11 * w->TmrItem()->interval());
        else
            answerGroup(w, 1000);
        advanceClock(clock(), 600);
    }
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers().size(), 160);
    EXPECT_EQ(answers().count(QStringLiteral("09")), 8);
    // "THE END" on the grid panel.
    EXPECT_EQ(w->PicSels()->Point(4000, 1000), QColor(240, 240, 240));
}
