// The season dial window against the stand-in service: the key-list score, the turned-over
// picture, the dial dead until the first item, the raw upload beside the scored answers, and
// the upload when the window is closed part-way.
#include "PictureWindowFixture.h"

#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/cognitive/FrmTest139.h"
#include "tests/engine/TestRunState.h"

#include <QTest>

using namespace qemtest;

TEST(SeasonDialRules, APositionScoresOnlyWhenItIsAWholeEntryOfTheKeyList)
{
    const QString keys = QStringLiteral("4#5#6");
    for (int answer : {4, 5, 6})
        EXPECT_EQ(seasonScore(answer, keys), 1) << answer;
    for (int answer : {14, 15, 16, 1, 100})
        EXPECT_EQ(seasonScore(answer, keys), 0) << answer;
    EXPECT_EQ(seasonScore(16, QStringLiteral("16")), 1);
}

namespace {

// A picture with a white block at its left edge, so the turned-over showing is seen.
tools::Raster seasonPicture(int i)
{
    tools::Raster r(514, 343, tools::Raster::fromHsv(100 + i * 30, 120, 200));
    r.drawRect(QRect(0, 0, 60, 343), 0xffffff, 0xffffff);
    return r;
}

class SeasonDial : public PictureWindowTest {
protected:
    FrmTest139* open(int items)
    {
        QList<tools::PackPicture> pictures;
        QStringList keys;
        for (int i = 1; i <= items; ++i) {
            pictures.append({seasonPicture(i), true, 0});
            keys << QStringLiteral("4#5#6");
        }
        const tools::BuiltPicturePack pack = servePack(139, pictures);
        return openFetched<FrmTest139>(139, tools::itemTextsWithEnds(pack.ends, keys), 3);
    }
    QString field(int item) { return QStringLiteral("%1@%2@1a").arg(rs().ItemAnswers[item]).arg(rs().ItemTimes[item]); }
};

} // namespace

TEST_F(SeasonDial, TheUploadCarriesThePositionsAndTheAnswersTheScores)
{
    FrmTest139* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    advanceClock(clock(), 400);
    ASSERT_TRUE(w->isItemLive());
    // The picture stands the right way round: its white block on the left.
    const QImage target = w->PicTarget()->image();
    EXPECT_EQ(target.pixel(10, 100) & 0xffffff, 0xffffffu);
    EXPECT_NE(target.pixel(500, 100) & 0xffffff, 0xffffffu);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest139-item")).isEmpty());

    QTest::mouseClick(w->OPT(4), Qt::LeftButton); // position 5
    const int first = rs().ItemOrder[1];
    EXPECT_EQ(rs().ItemAnswers[first], 5);
    advanceClock(clock(), 600);
    clickAt(w->OPT(14), 800); // position 15
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->isItemLive());
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 3000);
    ASSERT_EQ(state(), QStringLiteral("END."));
    ASSERT_EQ(uploads().size(), 1);
    QMap<int, QString> raw;
    raw[rs().ItemOrder[1]] = QStringLiteral("5@%1@1a").arg(rs().ItemTimes[rs().ItemOrder[1]]);
    raw[rs().ItemOrder[2]] = QStringLiteral("15@800@1a");
    raw[rs().ItemOrder[3]] = QStringLiteral("100@33000@1a");
    EXPECT_EQ(uploads().at(0), QStringLiteral("member01(77) 139 3 ") + raw[1] + raw[2] + raw[3]);
    QString expected(6, QLatin1Char('0'));
    expected[2 * (first - 1) + 1] = QLatin1Char('1');
    EXPECT_EQ(answers(), expected);
}

TEST_F(SeasonDial, TheDialIgnoresClicksBeforeThePackHasArrived)
{
    FrmTest139* w = openWindow<FrmTest139>(139, {QStringLiteral("10$4"), QStringLiteral("20$5")}, 3, m_service.baseUrl());
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10); // "Get Ready ...": no pack is served
    QTest::mouseClick(w->OPT(2), Qt::LeftButton);
    w->OPTClick(2);
    EXPECT_EQ(rs().CurrentItem, 1);
    EXPECT_EQ(rs().ItemAnswers[1], 99);
    EXPECT_EQ(rs().ItemAnswers[2], 99);
}

TEST_F(SeasonDial, ClosingBetweenTheFirstAndTheLastItemSendsTheLogOnce)
{
    const struct {
        const char* name;
        int answered; // items answered before the close
        int uploads;
    } cases[] = {{"at item 1", 0, 0}, {"at item 2", 1, 1}, {"at the last item", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen->codes.clear();
        FrmTest139* w = open(3);
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 400);
        for (int k = 0; k < c.answered; ++k) {
            clickAt(w->OPT(k), 500);
            advanceClock(clock(), 600);
        }
        ScriptedTips tips;
        // Closing with most items untouched asks nothing.
        if (c.answered > 0)
            tips.answer(platform::TipBoxAnswer::Confirm);
        w->Unload(platform::UnloadMode::UserClose);
        platform::pump();
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_EQ(uploads().size(), c.uploads);
        if (c.uploads)
            EXPECT_TRUE(uploads().at(0).startsWith(QStringLiteral("member01(77) 139 3 "))) << uploads().at(0).toStdString();
        m_cls.release();
    }
}
