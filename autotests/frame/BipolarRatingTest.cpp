// The bipolar situation rating window (tests 168 and 172) on the frame: its pole order and
// answer codes, the pole highlight under the mouse, its countdown by the text's length and its
// budget, run from the engine's introduction page on the manual clock with a seeded source.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/FrmTest168.h"

using namespace qemtest;

namespace {

class BipolarRating : public SeededWindowTest {
protected:
    BipolarRating() { m_random = SeededRandom(168); }
    FrmTest168* startRun(qint32 testIndex, const QStringList& items)
    {
        auto* w = openWindow<FrmTest168>(testIndex, items, 30);
        advanceClock(clock(), 10);   // the one start tick
        advanceClock(clock(), 1000); // the first item a second later
        return w;
    }

};

} // namespace

TEST(BipolarRules, PolesCodesColoursAndTicks)
{
    const bipolar::Item item = bipolar::splitItem(QStringLiteral("A friend is late#wait calmly#leave#at once"));
    EXPECT_EQ(item.stem, QStringLiteral("A friend is late"));
    EXPECT_EQ(item.firstPole, QStringLiteral("wait calmly"));
    EXPECT_EQ(item.secondPole, QStringLiteral("leave#at once"));
    EXPECT_THROW(bipolar::splitItem(QStringLiteral("stem#one pole")), common::Error);

    const int plainCodes[] = {0, 1, 2, 3, 4};
    const int swappedCodes[] = {4, 3, 2, 1, 0};
    for (int box = 0; box < 5; ++box) {
        EXPECT_EQ(bipolar::boxCode(box, false), plainCodes[box]);
        EXPECT_EQ(bipolar::boxCode(box, true), swappedCodes[box]);
    }

    const QColor plain(Qt::white);
    const QColor outer(255, 220, 230), inner(219, 226, 230);
    const struct {
        int hovered;
        QColor left, right;
    } colours[] = {{0, outer, plain}, {1, inner, plain}, {2, plain, plain}, {3, plain, inner}, {4, plain, outer}, {-1, plain, plain}};
    for (const auto& c : colours) {
        const bipolar::PoleColors got = bipolar::poleColors(c.hovered, plain);
        EXPECT_EQ(got.left, c.left) << c.hovered;
        EXPECT_EQ(got.right, c.right) << c.hovered;
    }
    EXPECT_EQ(bipolar::tickMs(49), 5833);
}

TEST_F(BipolarRating, AnswersCountFromTheFirstPoleWhereverItStands)
{
    QStringList items;
    for (int i = 1; i <= 30; ++i)
        items << QStringLiteral("Situation %1#calm#upset").arg(i);
    items[29] = QStringLiteral("A forty-nine character situation text.#yes#no!!!!"); // the last item stays last
    ASSERT_EQ(items[29].size(), 49);
    FrmTest168* w = startRun(168, items);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 600 - 1); // 30 x 20 s, one second gone in the first gap
    int swapped = 0;
    QMap<int, int> expected; // item -> code
    for (int k = 1; k <= 30; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w->isItemLive());
        const int item = rs().ItemOrder[k];
        swapped += w->swapped() ? 1 : 0;
        if (k == 1) {
            // The pole boxes stand on either side of the row of boxes, the first pole beside box
            // 4 when swapped.
            platform::PictureBox* first = w->picTitle(1);
            EXPECT_EQ(first->Left() > w->markBox(4)->Left(), w->swapped());
            // Hovering lights the pole box on the hovered side; leaving clears both.
            platform::PictureBox* left = w->picTitle(w->swapped() ? 2 : 1);
            platform::PictureBox* right = w->picTitle(w->swapped() ? 1 : 2);
            w->hoverBox(0);
            EXPECT_EQ(left->backColor(), QColor(255, 220, 230));
            EXPECT_EQ(right->backColor(), w->PicShow()->backColor());
            w->hoverBox(1);
            EXPECT_EQ(left->backColor(), QColor(219, 226, 230));
            w->hoverBox(4);
            EXPECT_EQ(right->backColor(), QColor(255, 220, 230));
            EXPECT_EQ(left->backColor(), w->PicShow()->backColor());
            w->hoverBox(-1);
            EXPECT_EQ(left->backColor(), w->PicShow()->backColor());
            EXPECT_EQ(right->backColor(), w->PicShow()->backColor());
            QTest::keyClick(w, Qt::Key_A); // keys do nothing
            EXPECT_TRUE(w->isItemLive());
        }
        if (k == 30) {
            EXPECT_EQ(w->TmrItem()->interval(), 5833);
            waitItemTime(11 * 5833);
            expected[item] = 9;
            break;
        }
        const int box = k % 3 == 0 ? 0 : k % 3 == 1 ? 2 : 4; // leftmost, middle, rightmost
        expected[item] = bipolar::boxCode(box, w->swapped());
        EXPECT_EQ(expected[item], w->swapped() ? 4 - box : box);
        clickAt(w->markBox(box), 1000 + k);
        advanceClock(clock(), 600);
    }
    EXPECT_EQ(state(), QStringLiteral("END."));
    QString codes;
    for (int item = 1; item <= 30; ++item)
        codes += QStringLiteral("%1").arg(expected.value(item, -1), 2, 10, QLatin1Char('0'));
    EXPECT_EQ(answers(), codes);
    // Each pole order about half the time.
    EXPECT_GE(swapped, 8);
    EXPECT_LE(swapped, 22);
}

TEST_F(BipolarRating, TheStartShowsReadyToStartInTheStatusRowOverTheItems)
{
    QStringList items;
    for (int i = 1; i <= 4; ++i)
        items << QStringLiteral("Situation %1#calm#upset").arg(i);
    auto* w = openWindow<FrmTest168>(172, items, 30);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10); // the start tick; the first item comes a second later
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("Ready to start."));
    EXPECT_TRUE(w->PicItemNum()->isVisible());
    EXPECT_NEAR(w->PicItemNum()->Left(), w->PicShow()->Left() + 830, 15);
    EXPECT_NEAR(w->PicItemNum()->Top(), 800, 15);
    EXPECT_NEAR(w->PicTimeLeft()->Left(), w->PicItemNum()->Left() + w->PicItemNum()->Width() + 380, 15);
    EXPECT_TRUE(w->PicTM()->isVisible());
    EXPECT_FALSE(w->PicTimeCost()->isVisible());
}
