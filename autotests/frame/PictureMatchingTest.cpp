// The picture part matching window against the stand-in service: its pack is built, served,
// fetched, inflated and cut; each box shows exactly its piece while the mouse is over it; the
// answer is the piece, not the letter; the countdown grows over the run; a list the window
// cannot hold and a start step that keeps failing end the run.
#include "PictureWindowFixture.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest021.h"
#include "tests/engine/TestRunState.h"

using namespace qemtest;

namespace {

// Picture i as the member sees it: every piece place in a colour of its own, the rest in a
// background of the picture's own.
tools::Raster shownPicture(int i)
{
    tools::Raster r(477, 482, tools::Raster::fromHsv(i * 40, 60, 230));
    r.drawEllipse(QRect(120, 20, 240, 200), tools::Raster::fromHsv(i * 40 + 180, 200, 160), 0);
    for (int place = 0; place < FrmTest021::kBoxes; ++place) {
        const QPointF at = FrmTest021::placePosition(place) / 15;
        // Two halves of different colours, so that a piece turned over would not match.
        r.drawRect(QRect(int(at.x()), int(at.y()), 54, 75), tools::Raster::fromHsv(place * 45 + i * 7, 220, 220), 0);
        r.drawRect(QRect(int(at.x()) + 54, int(at.y()), 54, 75), tools::Raster::fromHsv(place * 45 + 20, 90, 120), 0);
    }
    return r;
}

class PictureMatching : public PictureWindowTest {
protected:
    // Serves the pack of n pictures; the item texts that name their ends.
    QStringList servePack(int n)
    {
        QList<tools::PackPicture> pictures;
        for (int i = 1; i <= n; ++i)
            pictures.append({shownPicture(i), true, 0});
        const tools::BuiltPicturePack pack = PictureWindowTest::servePack(21, pictures);
        QStringList rests;
        for (int i = 1; i <= n; ++i)
            rests << QStringLiteral("Picture %1").arg(i);
        return tools::itemTextsWithEnds(pack.ends, rests);
    }
    FrmTest021* openFetched(const QStringList& items, int limit = 3) { return PictureWindowTest::openFetched<FrmTest021>(21, items, limit); }

    static bool allBlack(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) != 0)
                    return false;
        return true;
    }
};

} // namespace

TEST_F(PictureMatching, EachBoxShowsExactlyItsPieceOnlyWhileTheMouseIsOverIt)
{
    FrmTest021* w = openFetched(servePack(3));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    ASSERT_EQ(w->Img().size(), 4);
    EXPECT_EQ(rs().ItemTexts.at(2), QStringLiteral("Picture 2"));
    advanceClock(clock(), 30);
    ASSERT_TRUE(w->isItemLive());
    ASSERT_TRUE(w->PicTarget()->isVisible());

    // The target is the upper part of the picture, the right way round.
    const tools::Raster shown = shownPicture(1);
    const QImage target = w->PicBG()->image();
    for (const QPoint p : {QPoint(50, 10), QPoint(240, 120), QPoint(400, 200)})
        EXPECT_EQ(target.pixel(p.x() + 700 / 15, p.y()) & 0xffffff, shown.pixel(p.x() + 700 / 15, p.y())) << p.x() << "," << p.y();

    for (int b = 0; b < FrmTest021::kBoxes; ++b)
        EXPECT_TRUE(allBlack(w->PicAim(b)->image())) << b; // nothing shows before the mouse comes

    for (const int b : {2, 6}) {
        SCOPED_TRACE(b);
        moveOver(w->PicAim(b));
        EXPECT_EQ(w->hoveredBox(), b);
        EXPECT_FALSE(w->Lbl(b)->isVisible());
        const QImage piece = w->PicAim(b)->image();
        const QPointF at = FrmTest021::placePosition(b) / 15;
        int wrong = 0;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                wrong += (piece.pixel(x, y) & 0xffffff) != shown.pixel(int(at.x()) + x, int(at.y()) + y);
        EXPECT_EQ(wrong, 0);
        for (int other = 0; other < FrmTest021::kBoxes; ++other)
            if (other != b)
                EXPECT_TRUE(allBlack(w->PicAim(other)->image())) << other;
    }
    // Onto the target: the piece goes, the letter comes back.
    moveOver(w->PicBG());
    EXPECT_EQ(w->hoveredBox(), -1);
    EXPECT_TRUE(allBlack(w->PicAim(6)->image()));
    EXPECT_TRUE(w->Lbl(6)->isVisible());
    moveOver(w->PicAim(4));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest021-item")).isEmpty());
}

TEST_F(PictureMatching, TheBoxRecordsItsPieceWhateverLetterItShowsAndATimeOutRecordsTen)
{
    FrmTest021* w = openFetched(servePack(3), 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 30);
    ASSERT_TRUE(w->isItemLive());
    // The first countdown tick: 15 s and a third of 5 s; the letters follow the places.
    EXPECT_EQ(w->TmrItem()->interval(), 16667);
    int placeOfThree = -1;
    for (int place = 0; place < FrmTest021::kBoxes; ++place) {
        const int box = w->boxAtPlace(place);
        ASSERT_GE(box, 0);
        EXPECT_EQ(w->Lbl(box)->text(), QString(FrmTest021::placeLetter(place)));
        EXPECT_NEAR(w->PicAim(box)->Left(), FrmTest021::placePosition(place).x(), 15); // within a pixel
        if (box == 3)
            placeOfThree = place;
    }
    ASSERT_GE(placeOfThree, 0);
    clickAt(w->PicAim(3), 2300);
    EXPECT_FALSE(w->PicTarget()->isVisible());
    EXPECT_EQ(rs().ItemAnswers.at(1), 4);
    EXPECT_EQ(rs().ItemTimes.at(1), 2300);

    // The second item runs out: ten cells of 18.3 s, then the time-out code.
    advanceClock(clock(), 500);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->TmrItem()->interval(), 18333);
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 18333);
    EXPECT_EQ(rs().ItemAnswers.at(2), 10);

    // The last item: 20-s ticks; the box at place A answers with its own piece.
    advanceClock(clock(), 500);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->TmrItem()->interval(), 20000);
    const int atA = w->boxAtPlace(3);
    clickAt(w->PicAim(atA), 900);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0410%1").arg(atA + 1, 2, 10, QLatin1Char('0')));
    EXPECT_FALSE(w->PicBG()->isVisible());
}

TEST_F(PictureMatching, AMissingPackEndsAbortAndAListTooLongEndsError)
{
    {
        SCOPED_TRACE("no pack on the service");
        QDir().mkpath(m_service.dataDir() + QStringLiteral("/packs")); // a packs folder without this pack
        EXPECT_TRUE(!installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
        FrmTest021* w = openWindow<FrmTest021>(21, {QStringLiteral("10$a")}, 3, m_service.baseUrl());
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        advanceClock(clock(), 200);
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_FALSE(w->PicTarget()->isVisible());
        ScriptedTips quiet;
        m_cls.release();
    }
    {
        SCOPED_TRACE("37 items");
        m_service.clearLog();
        QStringList items;
        for (int i = 1; i <= 37; ++i)
            items << QStringLiteral("%1$x").arg(i * 10);
        FrmTest021* w = openWindow<FrmTest021>(21, items, 3, m_service.baseUrl());
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        advanceClock(clock(), 2000);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_TRUE(m_service.requestsTo(QStringLiteral("/qem/dll/dl/qem21_res.jpg")).isEmpty());
        const QList<service::LogEntry> reports = m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.at(0).query.contains(QStringLiteral("func=DLL_FrmTest021_TmrStart&"))) << reports.at(0).query.toStdString();
    }
}

namespace {

// A window whose start step fails every time it runs.
class FailingStart : public FrmTest021 {
public:
    int tries = 0;

protected:
    bool prepareRun() override
    {
        ++tries;
        common::raise(common::err::Custom, QStringLiteral("the step fails"));
        return false;
    }
};

} // namespace

TEST_F(PictureMatching, AStartStepThatKeepsFailingIsTriedThreeTimesThenTheRunEndsError)
{
    makeClass(21, 2);
    rs().StartCountdown = 6;
    auto* w = new FailingStart();
    rs().CurrentTestForm = w;
    w->Load();
    w->TmrStart()->start(10);
    for (int i = 0; i < 10; ++i)
        advanceClock(clock(), 1000);
    EXPECT_EQ(w->tries, 3);
    EXPECT_FALSE(w->TmrStart()->isEnabled());
    EXPECT_EQ(rs().StateText, QStringLiteral("ERROR."));
}
