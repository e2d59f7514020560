// The blank share estimation window: its rules of right and wrong and of the brick lists, and
// runs against the stand-in service with its one picture: the answers are right/wrong digits,
// the log lines name the index and the difficulty, the ability block comes from the bank, the
// short item shows its four bricks, and the fourth time-out abandons the run.
#include "PictureWindowFixture.h"

#include "platform/Controls.h"

#include "common/ErrorReport.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest054.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"

using namespace qemtest;

TEST(BlankShareRules, AnAnswerIsRightWithinOneTenthOfTheKeyAndATimeOutNever)
{
    const struct {
        int key;
        QList<int> right;
    } cases[] = {{3, {2, 3, 4}}, {0, {0, 1}}, {9, {8, 9}}};
    for (const auto& c : cases)
        for (int index = 0; index <= 9; ++index)
            EXPECT_EQ(blankShareRight(index, c.key, false), c.right.contains(index)) << c.key << "/" << index;
    EXPECT_FALSE(blankShareRight(9, 9, true));
    EXPECT_FALSE(blankShareRight(3, 3, true));
}

TEST(BlankShareRules, BrickListsAreCutAtEachKindLetterAndPlacedByTheirTables)
{
    const QVector<BlankBrick> bricks = blankBricks(blankShareBank().lists.at(23));
    ASSERT_EQ(bricks.size(), 4);
    EXPECT_EQ(blankBrickPlace(bricks.at(0)), QPointF(2115, 555));  // b4.2
    EXPECT_EQ(blankBrickPlace(bricks.at(3)), QPointF(6885, 3915)); // b12.11, the last token too
    EXPECT_EQ(blankBrickPlace(blankBricks(QStringLiteral("a11.14")).at(0)), QPointF(6000, 4855));
    for (const char* bad : {"a15.2", "b4.17", "c1.1", "a3", "a3.x"})
        EXPECT_THROW(blankBricks(QString::fromLatin1(bad)), common::Error) << bad;
    // Every list of the bank reads, within the sizes the test uses.
    const BlankShareBank& bank = blankShareBank();
    ASSERT_EQ(bank.keys.size(), FrmTest054::kBankItems);
    ASSERT_EQ(bank.b.size(), FrmTest054::kBankItems + 1);
    EXPECT_DOUBLE_EQ(bank.b.at(23), 2.58);
    for (int i = 1; i <= FrmTest054::kBankItems; ++i) {
        const qsizetype n = blankBricks(bank.lists.at(i)).size();
        EXPECT_TRUE(n >= 4 && n <= 334) << i;
    }
}

namespace {

class BlankShare : public PictureWindowTest {
protected:
    FrmTest054* open(int items, int limit = 9)
    {
        tools::Raster picture(563, 416, tools::Raster::fromHsv(30, 80, 230));
        picture.drawEllipse(QRect(100, 60, 360, 300), tools::Raster::fromHsv(200, 200, 180), 0);
        servePack(54, {{picture, false, 0}});
        QStringList texts;
        for (int i = 1; i <= items; ++i)
            texts << QStringLiteral("Estimate %1").arg(i);
        return openFetched<FrmTest054>(54, texts, limit);
    }
};

} // namespace

TEST_F(BlankShare, AnswersAreRightOrWrongDigitsAndTheRunEndsWithTheBanksAbilityBlock)
{
    FrmTest054* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_EQ(w->PicShow()->pictureSize(), QSize(563, 416));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/qem54.jpg")));
    advanceClock(clock(), 500);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->bricksShown(), int(blankBricks(blankShareBank().lists.at(1)).size()));
    EXPECT_FALSE(w->PicPause()->isVisible());
    // Ten command buttons of 795 x 435 in a row under the picture, "0-9%" to "90-100%".
    for (int i = 0; i < FrmTest054::kButtons; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(w->CmdSel(i), nullptr);
        EXPECT_EQ(w->CmdSel(i)->caption(), i == 0 ? QStringLiteral("0-9%") : QStringLiteral("%1-%2%").arg(10 * i).arg(10 * i + 10));
        EXPECT_NEAR(w->CmdSel(i)->Width(), 795, 15);
        EXPECT_NEAR(w->CmdSel(i)->Height(), 435, 15);
        EXPECT_TRUE(w->CmdSel(i)->isVisible() && w->CmdSel(i)->isEnabled());
    }
    // The picture lies on white: no rules beside it.
    const double right = w->PicShow()->Left() + w->PicShow()->Width();
    for (double y = w->PicShow()->Top(); y < w->PicShow()->Top() + w->PicShow()->Height(); y += 300)
        EXPECT_EQ(w->Point(right + 150, y), QColor(Qt::white)) << y;
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest054-item")).isEmpty());
    clickAt(w->CmdSel(0), 1500); // key 1: 0-9 % lies within a tenth
    EXPECT_EQ(w->bricksShown(), 0);
    advanceClock(clock(), 10);
    clickAt(w->CmdSel(5), 2500); // key 2: 50-60 % is wrong
    advanceClock(clock(), 10);
    ASSERT_TRUE(w->isItemLive());
    for (int tick = 0; tick < 11; ++tick) // the last item runs out after 33 s
        advanceClock(clock(), 3000);
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->responses(), QStringLiteral("100"));
    EXPECT_EQ(w->txtInfo(), QStringLiteral("$001#0#-2.46#1500\r\n$002#5#-2.82#2500\r\n$003#9#-2.82#33000\r\n"));

    const QVector<double> a(4, 1.0), c(4, 0.05);
    double theta = 0, information = 0, se = 0;
    ASSERT_TRUE(GetTheta(QStringLiteral("100"), a, blankShareBank().b.mid(0, 4), c, theta, information, se));
    const QString cg = answers();
    const QString block = cg.section(QLatin1Char('$'), 0, 0);
    EXPECT_EQ(block, QStringLiteral("<N>1</N><1>%1</1>,<N>1</N><1>%2</1>,<N>1</N><1>%3</1>")
                         .arg(numberText(theta), numberText(information), numberText(se)));
    EXPECT_EQ(cg.section(QLatin1Char('$'), 1).section(QLatin1Char('#'), 0, 0), QStringLiteral("010000"));
    EXPECT_FALSE(cg.section(QLatin1Char('#'), 1).isEmpty());
}

TEST_F(BlankShare, TheShortItemShowsItsFourBricksAtTheirPlaces)
{
    FrmTest054* w = open(23);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 500);
    for (int item = 1; item < 23; ++item) {
        ASSERT_TRUE(w->isItemLive()) << item;
        clickAt(w->CmdSel(1), 300);
        advanceClock(clock(), 10);
    }
    ASSERT_TRUE(w->isItemLive());
    ASSERT_EQ(w->bricksShown(), 4);
    QList<QPointF> places;
    for (const platform::PictureBox* brick : w->bricks())
        places << QPointF(brick->Left(), brick->Top());
    // Placed within a pixel of their table places.
    const QList<QPointF> expected{{2115, 555}, {2115, 935}, {3905, 1305}, {6885, 3915}};
    ASSERT_EQ(places.size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(places[k].x(), expected[k].x(), 15) << k;
        EXPECT_NEAR(places[k].y(), expected[k].y(), 15) << k;
    }
}

TEST_F(BlankShare, TheFourthTimeOutAbandonsTheRunAndALongListNeverStarts)
{
    FrmTest054* w = open(6, 1); // the limit of the run is the window's own
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 500);
    for (int item = 1; item <= 3; ++item) {
        for (int tick = 0; tick < 11; ++tick)
            advanceClock(clock(), 3000);
        EXPECT_EQ(state(), QStringLiteral("DOING.")) << item;
        advanceClock(clock(), 10);
    }
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 3000);
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    m_cls.release();

    QStringList texts;
    for (int i = 1; i <= 75; ++i)
        texts << QStringLiteral("x");
    openWindow<FrmTest054>(54, texts, 3, m_service.baseUrl());
    advanceClock(clock(), 10);
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
}
