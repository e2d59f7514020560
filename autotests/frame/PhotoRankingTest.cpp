// The photo ranking window against the stand-in service: the flags of a finished set, select,
// rank, take back and finish as the member does them, the rank codes and the set's time
// shared by its photos, the instruction box before each set, and the log sent once at the end
// and once when the window is closed during sets 2 to 5.
#include "PictureWindowFixture.h"

#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"
#include "tests/cognitive/FrmTest175.h"
#include "tests/engine/TestRunState.h"

using namespace qemtest;

TEST(PhotoRankingRules, APhotoFlagsOneWithinTwoRanksOfWhereItsKeyBelongs)
{
    // The photo with key 10 (or key 1) in each slot, the other keys falling from slot to slot.
    for (int slot = 1; slot <= 10; ++slot) {
        QVector<qint64> highest, lowest;
        qint64 next = 9;
        qint64 nextUp = 10;
        for (int r = 1; r <= 10; ++r) {
            highest << (r == slot ? 10 : next--);
            lowest << (r == slot ? 1 : nextUp--);
        }
        EXPECT_EQ(rankingFlags(highest).at(slot - 1), slot <= 3 ? 1 : 0) << slot;
        EXPECT_EQ(rankingFlags(lowest).at(slot - 1), slot >= 8 ? 1 : 0) << slot;
    }
    EXPECT_EQ(rankCode(1, 1), QStringLiteral("10.01"));
    EXPECT_EQ(rankCode(3, 7), QStringLiteral("30.07"));
    EXPECT_EQ(rankCode(6, 10), QStringLiteral("60.10"));
}

namespace {

// A photo with a white band at its left edge, so that the turned-over showing is seen.
tools::Raster photo(int i)
{
    tools::Raster r(90, 60, tools::Raster::fromHsv(i * 6, 150, 180));
    r.drawRect(QRect(0, 0, 20, 60), 0xffffff, 0xffffff);
    return r;
}

class PhotoRanking : public PictureWindowTest {
protected:
    FrmTest175* open(int items = FrmTest175::kPhotos)
    {
        QList<tools::PackPicture> pictures;
        QStringList texts;
        for (int i = 1; i <= items; ++i) {
            pictures.append({photo(i), true, 0});
            texts << QStringLiteral("%1#0#0#0#0#0").arg(i);
        }
        const tools::BuiltPicturePack pack = servePack(175, pictures);
        return openFetched<FrmTest175>(175, tools::itemTextsWithEnds(pack.ends, texts), 3);
    }
    // Ranks the set on screen: thumbnail i to slot order[i - 1], then waits ms and finishes.
    void rankSet(FrmTest175* w, const QList<int>& order, qint64 ms)
    {
        for (int i = 1; i <= 10; ++i) {
            w->PicSelClick(i);
            w->CmdSelClick(order.at(i - 1));
        }
        advanceClock(clock(), ms);
        ASSERT_TRUE(w->finishShown());
        w->CmdNextClick();
    }
    static QList<int> straight() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }
};

} // namespace

TEST_F(PhotoRanking, SelectRankTakeBackAndFinishAsTheMemberDoesThem)
{
    ScriptedBoxes boxes;
    for (int set = 0; set < 6; ++set)
        boxes.answer(platform::mb::Ok);
    FrmTest175* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    advanceClock(clock(), 400);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().at(0).text.contains(QStringLiteral("温暖到寒冷")));
    EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("指导语"));
    EXPECT_EQ(rs().CurrentItem, 10);

    // Nothing ranks without a selection; the finish waits for all ten.
    w->CmdSelClick(1);
    EXPECT_FALSE(w->rankButton(1)->isHidden() == true);
    w->PicSelClick(1);
    const int first = w->thumbnailItem(1);
    EXPECT_EQ(w->selectedPhoto(), first);
    // The preview stands the right way round: the white band on the left.
    EXPECT_EQ(w->PicTarget()->image().pixel(20, 100) & 0xffffff, 0xffffffu);
    EXPECT_NE(w->PicTarget()->image().pixel(w->PicTarget()->width() - 20, 100) & 0xffffff, 0xffffffu);
    w->PicSelClick(1); // the same again: nothing
    EXPECT_EQ(w->selectedPhoto(), first);
    w->PicImgDblClick(4); // an empty slot: nothing
    EXPECT_EQ(w->selectedPhoto(), first);
    w->CmdSelClick(3);
    EXPECT_TRUE(w->rankButton(3)->isHidden());
    EXPECT_FALSE(w->thumbnail(1)->isEnabled());
    for (int i = 2; i <= 10; ++i) {
        w->PicSelClick(i);
        w->CmdSelClick(i == 3 ? 1 : i);
    }
    EXPECT_TRUE(w->finishShown());
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest175-set")).isEmpty());
    // Taking a rank back hides the finish and selects that photo at once.
    w->PicImgDblClick(3);
    EXPECT_FALSE(w->finishShown());
    EXPECT_EQ(w->selectedPhoto(), first);
    EXPECT_TRUE(w->thumbnail(1)->isEnabled());
    w->CmdSelClick(3);
    waitItemTime(45678); // the set's stopwatch
    ASSERT_TRUE(w->finishShown());
    w->CmdNextClick();
    EXPECT_EQ(w->rankCodeOf(first), QStringLiteral("10.03"));
    EXPECT_EQ(w->rankCodeOf(w->thumbnailItem(10)), QStringLiteral("10.10"));
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(rs().ItemTimes[w->thumbnailItem(i)], 4568) << i; // 45678 / 10, whole ms

    // Sets 2 to 6, each ranked by key: the largest key first.
    for (int set = 2; set <= 6; ++set) {
        advanceClock(clock(), 400);
        ASSERT_EQ(boxes.boxes().size(), set);
        QList<int> byKey;
        for (int i = 1; i <= 10; ++i) {
            int larger = 0;
            for (int j = 1; j <= 10; ++j)
                larger += w->keyValue(w->thumbnailItem(j)) > w->keyValue(w->thumbnailItem(i)) ? 1 : 0;
            byKey << larger + 1;
        }
        rankSet(w, byKey, 1000);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(rs().ItemAnswers[w->thumbnailItem(1)], 1);
    EXPECT_EQ(w->rankCodeOf(w->thumbnailItem(1)).left(3), QStringLiteral("60."));
    ASSERT_EQ(uploads().size(), 1);
    EXPECT_TRUE(uploads().at(0).startsWith(QStringLiteral("member01(77) 175 60 ")));
    EXPECT_EQ(uploads().at(0).count(QStringLiteral("@1a")), 60);
    EXPECT_TRUE(uploads().at(0).contains(w->rankCodeOf(1) + QStringLiteral("@100@1a")));
    // Flags only: never a slot in the answers.
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(rs().ItemAnswers[i] == 0 || rs().ItemAnswers[i] == 1) << i;
}

TEST_F(PhotoRanking, ClosingSendsTheLogOnlyDuringSetsTwoToFive)
{
    const struct {
        const char* name;
        int setsDone;
        bool asks; // the quit question comes once enough photos have times
        int uploads;
    } cases[] = {{"during set 1", 0, false, 0}, {"during set 2", 1, false, 1}, {"during set 6", 5, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen->codes.clear();
        ScriptedBoxes boxes;
        for (int set = 0; set <= c.setsDone; ++set)
            boxes.answer(platform::mb::Ok);
        FrmTest175* w = open();
        ASSERT_NE(w, nullptr);
        for (int set = 1; set <= c.setsDone; ++set) {
            advanceClock(clock(), 400);
            rankSet(w, straight(), 500);
        }
        advanceClock(clock(), 400);
        ScriptedTips tips;
        if (c.asks)
            tips.answer(platform::TipBoxAnswer::Confirm);
        w->Unload(platform::UnloadMode::UserClose);
        platform::pump();
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_EQ(uploads().size(), c.uploads);
        m_cls.release();
    }
}

TEST_F(PhotoRanking, ARunOfOtherThanSixtyPhotosNeverStarts)
{
    FrmTest175* w = openWindow<FrmTest175>(175, {QStringLiteral("10$1#0#0#0#0#0")}, 3, m_service.baseUrl());
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10);
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
    EXPECT_TRUE(m_service.requestsTo(QStringLiteral("/qem/dll/dl/qem175_res.jpg")).isEmpty());
}
