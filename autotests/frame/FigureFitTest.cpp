// The figure fit window (test 31): two block figures that fill the 16 x 10 rectangle unless
// one column has a cell more or fewer; Y, N and time-outs recorded under the item's own index;
// on the frame's road, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest031.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

namespace {

int cells(const FigurePair::Grid& grid)
{
    int n = 0;
    for (const auto& row : grid)
        for (bool filled : row)
            n += filled ? 1 : 0;
    return n;
}

// The cells where the first figure and the second, turned back by a half turn, both fill or
// both leave empty: none when they fit.
int misfits(const FigurePair& pair)
{
    int n = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c)
            n += pair.first[r][c] == pair.second[9 - r][15 - c] ? 1 : 0;
    return n;
}

const QString kHeights = QStringLiteral("1234567890987654");

} // namespace

TEST(FigureFitRules, FiguresFitExactlyUnlessTheChangedColumnGainsOrLosesACell)
{
    auto never = [] {
        ADD_FAILURE() << "a draw that was not needed";
        return true;
    };
    const FigurePair fit = figurePair(kHeights + QStringLiteral("$0"), never);
    EXPECT_EQ(misfits(fit), 0);
    EXPECT_EQ(cells(fit.first) + cells(fit.second), 160);
    EXPECT_TRUE(fit.first[9][0] && !fit.first[8][0]); // height 1: the bottom cell only
    // Heights 9, 1 and 0 decide without a draw: a cell more, fewer, fewer (the full column's top).
    const std::pair<int, int> fixed[] = {{9, +1}, {1, -1}, {10, -1}};
    for (const auto& [column, change] : fixed) {
        const FigurePair pair = figurePair(kHeights + QStringLiteral("$%1").arg(column), never);
        EXPECT_EQ(cells(pair.second), 160 - cells(pair.first) + change) << column;
        EXPECT_EQ(misfits(pair), 1) << column;
    }
    EXPECT_FALSE(figurePair(kHeights + QStringLiteral("$10"), never).second[0][6]); // column 17 - 10, row 1
    // Other heights follow the draw.
    for (const bool empties : {true, false}) {
        const FigurePair pair = figurePair(kHeights + QStringLiteral("$5"), [&] { return empties; });
        EXPECT_EQ(cells(pair.second), 160 - cells(pair.first) + (empties ? -1 : 1)) << empties;
        EXPECT_EQ(misfits(pair), 1);
    }
    // Missing heights count as 8.
    const FigurePair short2 = figurePair(QStringLiteral("35$0"), never);
    EXPECT_EQ(cells(short2.first), 3 + 5 + 14 * 8);
    EXPECT_EQ(misfits(short2), 0);
    EXPECT_THROW(figurePair(kHeights, never), common::Error);
    EXPECT_THROW(figurePair(QStringLiteral("12a4$0"), never), common::Error);
}

class FigureFitWindow : public SeededWindowTest {};

TEST_F(FigureFitWindow, RecordsYNAndTimeOutsUnderTheItemsOwnIndex)
{
    const QStringList items{kHeights + QStringLiteral("$0"), kHeights + QStringLiteral("$9"), QStringLiteral("88$3"),
                            QStringLiteral("55555$2")};
    auto* w = openWindow<FrmTest031>(31, items, 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10);
    advanceClock(clock(), 400);
    ASSERT_TRUE(w->isItemLive());
    const QString shown = rs().ItemTexts.at(rs().ItemOrder.at(1));
    EXPECT_EQ(w->figures().changedColumn, shown.section(QLatin1Char('$'), 1).toInt());
    EXPECT_TRUE(w->PicAim(0)->isVisible() && w->PicAim(1)->isVisible());
    EXPECT_NE(w->PicAim(0)->Left(), w->PicAim(1)->Left());
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test031-screen")).isEmpty());
    clickAt(w->CmdSel(1), 3000); // Y
    advanceClock(clock(), 400);
    clickAt(w->CmdSel(0), 5000); // N
    advanceClock(clock(), 400);
    advanceClock(clock(), 88000 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    advanceClock(clock(), 400);
    clickAt(w->CmdSel(1), 1000);
    EXPECT_EQ(state(), QStringLiteral("END."));
    QVector<qint32> expected(5, 99);
    expected[rs().ItemOrder.at(1)] = 0;
    expected[rs().ItemOrder.at(2)] = 1;
    expected[rs().ItemOrder.at(3)] = 9;
    expected[rs().ItemOrder.at(4)] = 0;
    EXPECT_EQ(rs().ItemAnswers.mid(1), expected.mid(1));
    EXPECT_EQ(rs().ItemTimes.at(rs().ItemOrder.at(3)), 88000);
}
