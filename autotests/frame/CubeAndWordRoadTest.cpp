// The cube view, visual memory and emotion word placement tests on the member's real road: each
// test is opened from its catalogue row, run in the build's test library on the manual clock,
// and its answers, with the scrambled run log behind them, reach the service's store.
#include "support/ScriptedTips.h"
#include "support/TestRoad.h"

#include "platform/Form.h"

#include <QTest>

namespace {

class CubeAndWordRoad : public TestRoadTest {};

} // namespace

TEST_F(CubeAndWordRoad, TheCubeViewRunsItsPracticeAndItemsToTheStoredResult)
{
    platform::Form* w = startTest(237);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest237"));
    ScriptedTips tips;
    // Five boxes are expected in this order. The fourth right answer has no result box of its own,
    // as the formal start takes its place.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("练习题（1-4）"));
    for (int i = 1; i <= 3; ++i)
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("恭喜您，您答对了"));
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("正式开始测验 1-20"));
    advance(10);
    advance(5000); // 5 to 1
    advance(100);  // the intro, then the first practice item
    for (int i = 1; i <= 4; ++i) {
        advance(1500);
        // Tile 0 carries the right view wherever it stands on the screen, so the test need not
        // know the drawn places.
        click(w, QStringLiteral("PicAskShow(0)"));
        advance(400);
    }
    // The formal items: the right view, a wrong one, the right one ...
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        advance(2000);
        if (k == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test237-item")).isEmpty());
        // Odd items take the right view and even ones a wrong tile, giving ten answers of 00 and
        // ten of 04.
        click(w, QStringLiteral("PicAskShow(%1)").arg(k % 2 ? 0 : 4));
        if (k < 20)
            advance(400);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QString answers = library(QStringLiteral("CG")).toString();
    const QStringList parts = answers.split(QLatin1Char('#'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_FALSE(parts[1].isEmpty()) << "the scrambled run log";
    int right = 0;
    // The answers are read in pairs from even offsets, because a plain search for 00 would also
    // match across neighbouring answers.
    for (int i = 0; i + 1 < parts[0].size(); i += 2)
        right += parts[0].mid(i, 2) == QLatin1String("00") ? 1 : 0;
    EXPECT_EQ(right, 10);
    // A plain count is exact here: each answer starts with 0, so 04 cannot begin in the middle of
    // one.
    EXPECT_EQ(parts[0].count(QStringLiteral("04")), 10);
    const std::optional<service::ResultRow> stored = storedResult(237);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers.split(QLatin1Char(',')).size(), 20);
}

TEST_F(CubeAndWordRoad, TheWordPlacementRunsItsSevenScreensToTheStoredResult)
{
    platform::Form* w = startTest(238);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest238"));
    advance(10);
    advance(5000);
    advance(100);
    auto* plane = w->findChild<QWidget*>(QStringLiteral("PicShow"));
    ASSERT_NE(plane, nullptr);
    for (int screen = 1; screen <= 7; ++screen) {
        SCOPED_TRACE(screen);
        // Word i dragged by the mouse to column i, at a height of its own.
        for (int i = 1; i <= 9; ++i) {
            auto* tile = w->findChild<QWidget*>(QStringLiteral("PicItem(%1)").arg(i));
            ASSERT_NE(tile, nullptr);
            // Positions are in twips, 15 to a pixel. The 75 matches the grip 5 pixels inside the
            // tile, so word 1 is gripped at x 167 and its left edge lands at 162, which is 2430
            // twips.
            const QPoint target((2430 + 800 * (i - 1) + 75) / 15, (700 + 300 * i + 75) / 15);
            // Mouse events take the tile's own coordinates. The tile moves while it is dragged, so
            // the target is converted again for the move and for the release.
            auto local = [&](const QPoint& p) { return tile->mapFromGlobal(plane->mapToGlobal(p)); };
            QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(tile, local(target));
            QTest::mouseRelease(tile, Qt::LeftButton, {}, local(target));
        }
        if (screen == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test238-item")).isEmpty());
        // The 27 seconds are shared among the nine words, which gives the 3000 stored for each of
        // the 63 words.
        advance(27000);
        click(w, QStringLiteral("PicSel(0)"));
        if (screen < 7)
            advance(400);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    // Word i went to column i, so the first screen's answers are 01 to 09. Only the start is
    // compared, because more follows.
    EXPECT_TRUE(library(QStringLiteral("CG")).toString().startsWith(QStringLiteral("010203040506070809")));
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("3000.").repeated(63));
    const std::optional<service::ResultRow> stored = storedResult(238);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    // Repeating the list leaves no comma where two screens meet, so each 91 at a seam is turned
    // into 9,1.
    EXPECT_EQ(stored->answers, QStringLiteral("1,2,3,4,5,6,7,8,9").repeated(7).replace(QStringLiteral("91"), QStringLiteral("9,1")));
}

TEST_F(CubeAndWordRoad, TheVisualMemoryRunsItsThirtyEightItemsToTheStoredResult)
{
    platform::Form* w = startTest(227);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest227"));
    ScriptedTips tips;
    // Each part opens with its own box, and these answers must be queued before the clock reaches
    // the first one.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第一部分测验"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第二部分测验"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("最后部分测验"));
    advance(10);
    advance(5000);
    advance(100); // the first part's page, then the first grid
    EXPECT_NE(libraryState(), QStringLiteral("ERROR.")) << "the sample items make their grids";
    for (int i = 1; i <= 38; ++i) {
        SCOPED_TRACE(i);
        if (i == 30)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test227-item")).isEmpty());
        // Study time grows with the part: 10 seconds for items 1 to 13, 12 for 14 to 25 and 15 for
        // the rest.
        advance(i <= 13 ? 10000 : (i <= 25 ? 12000 : 15000)); // study
        advance(1000);
        click(w, QStringLiteral("PicSel(0)")); // the sum, which runs its 10 s
        // With the second already spent before the click, this completes the sum's 10 seconds; the
        // click does not shorten it.
        advance(9000);
        advance(2500);
        click(w, QStringLiteral("PicSel(3)")); // the prediction
        advance(1000);
        click(w, QStringLiteral("PicSel(0)")); // the recall
        advance(2500);
        click(w, QStringLiteral("PicSel(2)")); // the confidence
        // Items 13, 25 and 38 close the three parts, and only there does a fifth question follow
        // the confidence.
        if (i == 13 || i == 25 || i == 38) {
            advance(2500);
            click(w, QStringLiteral("PicSel(4)")); // the block estimate
        }
        if (i < 38)
            advance(1500);
    }
    advance(1500);
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QStringList parts = library(QStringLiteral("CG")).toString().split(QLatin1Char('#'));
    ASSERT_EQ(parts.size(), 2);
    // Four or five clicks are made on each item, but the part before the # keeps a single
    // two-character answer for it.
    EXPECT_EQ(parts[0].size(), 2 * 38);
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("1000.").repeated(38));
    const std::optional<service::ResultRow> stored = storedResult(227);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers.split(QLatin1Char(',')).size(), 38);
}
