// Picture packs: served by the stand-in service, fetched through the installed download
// library while the poller window watches, inflated and cut into a picture window's pictures;
// a damaged or missing pack ends the run; the poller's bar; a pack that does not fit its items.
#include "EngineFixture.h"

#include "common/Inflate.h"
#include "common/MemberTable.h"
#include "platform/PictureBox.h"
#include "probe/FrmTestPictureProbe.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "tests/engine/FrmDllState_Other.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/PicturePack.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

using namespace qemtest;

namespace {

// Picture i: its own size and a pattern of its own.
QImage testPicture(int i)
{
    // Sizes grow with i, so picture 1 is 13 x 8 and picture 2 is 16 x 10. Pieces that were swapped
    // or cut in the wrong place cannot pass for each other.
    QImage img(10 + 3 * i, 6 + 2 * i, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 20 + i * 50) % 256, (y * 30) % 256, (i * 90 + x * y) % 256));
    return img;
}

// Encodes in memory. PNG loses nothing, so a picture cut from the pack can be compared with its
// source pixel by pixel.
QByteArray pngOf(const QImage& img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A pack of n pictures and the item texts that name where each ends.
struct Pack {
    // The PNG files back to back, with no separator or index between them.
    QByteArray bytes;
    // Each text is the end offset of its picture in bytes, a $ and the item's own words.
    QStringList items;
    QList<QImage> pictures;
};

// Pictures and items count from 1, the lists from 0. If the first two PNGs took 90 and 110 bytes,
// the items would begin with 90$ and 200$.
Pack makePack(int n)
{
    Pack p;
    for (int i = 1; i <= n; ++i) {
        p.pictures.append(testPicture(i));
        p.bytes += pngOf(p.pictures.last());
        // The size is read after the picture was appended, which makes it the end of this piece
        // and the start of the next.
        p.items.append(QString::number(p.bytes.size()) + QStringLiteral("$Picture item %1").arg(i));
    }
    return p;
}

// Lists the working files of the cutting in the program folder. The tests expect none to remain,
// after success and after failure.
QStringList temporaryPictures() { return QDir(platform::programFolder()).entryList({QStringLiteral("qem*.tmp")}, QDir::Files); }

// The download library's members with a state the test sets.
class ScriptedJob : public common::MemberTable {
public:
    // The getter reads the field at each request, so a state set by the test is seen at the
    // poller's next tick.
    ScriptedJob() { addGetter(QStringLiteral("AG"), [this] { return QVariant(state); }); }
    // What the poller gets to see: a percentage as text, or a word such as UNLOAD. or ERROR.
    QString state;
};

// Offers two ways to a picture window: startPictureRun goes through the page, the service and the
// poller, while loadPictureWindow only loads the window, so that single steps can be called by
// hand.
class PicturePacks : public EngineTest {
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
    }

    // Makes the class for test 60 with the pack's items (not started).
    void makePictureClass(const Pack& pack, const QString& webBase)
    {
        makeClass(60, int(pack.items.size()));
        // The separator also follows the last item, not only stands between items.
        m_cls.set(QStringLiteral("jl"), pack.items.join(QStringLiteral("@#$@")) + QStringLiteral("@#$@"));
        m_cls.set(QStringLiteral("CL"), webBase);
    }

    // Starts a run of test 60 against the service; returns once the pack job has ended.
    FrmTestPictureProbe* startPictureRun(const Pack& pack, ServiceFixture& service)
    {
        // The service must be running already, because its address is written into the class
        // before the start.
        makePictureClass(pack, service.baseUrl());
        start();
        auto* w = pressStart<FrmTestPictureProbe>();
        advanceClock(clock(), 10); // the start tick fetches the pack
        // The fetch and the notice of its end are separate ticks. Without this second step the
        // job's result would not have been acted on yet.
        advanceClock(clock(), 200); // the poller sees the end of the job
        return w;
    }

    // A picture window loaded for test 60 without a run (the class written, not started).
    FrmTestPictureProbe* loadPictureWindow(const Pack& pack)
    {
        makePictureClass(pack, QString());
        auto* w = new FrmTestPictureProbe();
        // Set before Load, so that the window is already the current one while it loads.
        rs().CurrentTestForm = w;
        w->Load();
        return w;
    }

    bool installDownloadLibrary()
    {
        // An empty result means that nothing was installed; it is turned round so that callers can
        // assert success.
        return !installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty();
    }

};

} // namespace

TEST_F(PicturePacks, AServedPackIsFetchedInflatedAndCutIntoTheWindowsPictures)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(installDownloadLibrary());
    const Pack pack = makePack(3);
    // The pack is served in its wrapped form as qem60_res.jpg and ends up unwrapped as qem60.jpg.
    // Despite the extension, the contents are PNG pieces.
    service.addDownload(QStringLiteral("qem60_res.jpg"), common::wrapForDownload(pack.bytes));

    FrmTestPictureProbe* w = startPictureRun(pack, service);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pictureWindowsStarted(), 1);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/qem/dll/dl/qem60_res.jpg")).size(), 1);
    EXPECT_EQ(rs().JobWord, QStringLiteral("PIC."));
    EXPECT_EQ(rs().JobFile, folder() + QStringLiteral("/qem60.jpg"));
    // When the job has ended, both the download object and the window that watched it must be
    // gone.
    EXPECT_TRUE(rs().Downloader.isNull());
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmDllState_Other"), QString::fromLatin1(kOwner)), nullptr);

    // The file was inflated in place and cut by the end offsets.
    QFile inflated(rs().JobFile);
    ASSERT_TRUE(inflated.open(QIODevice::ReadOnly));
    EXPECT_EQ(inflated.readAll(), pack.bytes);
    // Three pictures give four entries: index 0 is not used, so that a picture has the number of
    // its item.
    ASSERT_EQ(w->Img().size(), 4);
    for (int i = 1; i <= 3; ++i) {
        // A decoded PNG may use another pixel format than the source, so it is brought to the same
        // one before comparing.
        EXPECT_EQ(w->Img().at(i).convertToFormat(QImage::Format_RGB32), pack.pictures.at(i - 1)) << i;
        // Cutting also strips the offset and the $ from the item texts.
        EXPECT_EQ(rs().ItemTexts.at(i), QStringLiteral("Picture item %1").arg(i));
    }
    EXPECT_TRUE(temporaryPictures().isEmpty());
    EXPECT_FALSE(w->PicPB()->isVisible());
    EXPECT_EQ(w->PicSpeed()->Width(), w->PicPB()->Width());

    // The items run with their pictures.
    advanceClock(clock(), 1000);
    ASSERT_TRUE(w->isItemLive());
    // Items run in the order of ItemOrder, so the item on show is looked up and not taken to be
    // number 1.
    const int item = rs().ItemOrder[rs().CurrentItem];
    EXPECT_EQ(w->shownText(), QStringLiteral("Picture item %1").arg(item));
    // The top left pixel is enough to tell the pictures apart: by the pattern it is (50, 0, 90)
    // for item 1, (100, 0, 180) for item 2 and (150, 0, 14) for item 3.
    EXPECT_EQ(w->PicShow()->Point(600, 600), QColor(pack.pictures.at(item - 1).pixel(0, 0)));
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")).isEmpty());
}

TEST_F(PicturePacks, ADamagedOrMissingPackEndsTheRunWithAbortAndCutsNothing)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    const Pack pack = makePack(2);
    QByteArray damaged = common::wrapForDownload(pack.bytes);
    // Changes every seventh byte, starting behind the head. The head stays intact, so it is the
    // inflating that fails.
    for (int i = common::kPictureHeadBytes + 2; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5A);

    // The order matters: the first case needs a folder without the library, and the library
    // installed for the second is still there for the third.
    const struct {
        const char* name;
        bool library;
        bool served;
        const char* report; // the report it leaves
    } cases[] = {
        {"no download library in the program folder", false, false, "func=DLL_FileDownload&errnum=429&"},
        {"no pack on the service", true, false, nullptr},
        {"a stream that does not inflate", true, true, "func=DLL_FileDeCompress&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests counted below must be those of this case alone.
        service.clearLog();
        if (c.library) {
            ASSERT_TRUE(installDownloadLibrary());
        }
        if (c.served)
            service.addDownload(QStringLiteral("qem60_res.jpg"), damaged);
        FrmTestPictureProbe* w = startPictureRun(pack, service);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_TRUE(rs().Downloader.isNull());
        EXPECT_TRUE(w->Img().isEmpty()); // never cut
        // The offset is still in front of the text, another sign that the cutting was never begun.
        EXPECT_EQ(rs().ItemTexts.at(1), pack.items.at(0));
        // Twice the time after which an item is live in a good run.
        advanceClock(clock(), 2000);
        EXPECT_FALSE(w->isItemLive()); // no item ever starts
        const QList<service::LogEntry> reports = service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
        if (c.report) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports.at(0).query.startsWith(QString::fromLatin1(c.report))) << reports.at(0).query.toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty());
            // A pack the service does not have is not reported; it is asked for three times before
            // the run is given up.
            EXPECT_EQ(service.requestsTo(QStringLiteral("/qem/dll/dl/qem60_res.jpg")).size(), 3); // three tries
        }
        EXPECT_EQ(platform::findForm(QStringLiteral("FrmDllState_Other"), QString::fromLatin1(kOwner)), nullptr);
        // Has to exist while the class is released below. The release ends this case's run, so
        // that the next one starts with a new class.
        ScriptedTips quiet; // the abandoned run closes without a question
        m_cls.release();
    }
}

// Calls the poller's tick by hand with a scripted job in place of the download library, so neither
// the service nor the clock takes part.
TEST_F(PicturePacks, ThePollerMovesTheBarAndEndsTheRunOnAFailedJob)
{
    const Pack pack = makePack(2);
    FrmTestPictureProbe* w = loadPictureWindow(pack);
    ASSERT_NE(w, nullptr);
    w->PicPB()->show();
    FrmDllState_Other* poller = pollerWindow();
    EXPECT_FALSE(poller->isVisible());
    auto job = std::make_unique<ScriptedJob>();
    // The run state takes ownership of the job. This plain pointer is good only until the poller
    // drops the job on ERROR.
    ScriptedJob* scripted = job.get();
    rs().Downloader = platform::ObjectRef::fromObject(std::move(job), QStringLiteral("DLL_DOWNLOAD.DLL_DL"));
    rs().JobWord = QStringLiteral("PIC.");
    const double full = w->PicPB()->Width();

    // The percentage is not used as the plain share of the width: 55 puts the bar at exactly half.
    scripted->state = QStringLiteral("55");
    poller->TmrStateTick();
    EXPECT_DOUBLE_EQ(w->PicSpeed()->Width(), full / 2);
    scripted->state = QStringLiteral("UNLOAD.");
    // A word that is no percentage leaves the bar where it was.
    poller->TmrStateTick();
    EXPECT_DOUBLE_EQ(w->PicSpeed()->Width(), full / 2);
    rs().JobWord = QStringLiteral("LIST."); // another job's percentage moves nothing
    scripted->state = QStringLiteral("88");
    poller->TmrStateTick();
    EXPECT_DOUBLE_EQ(w->PicSpeed()->Width(), full / 2);
    EXPECT_EQ(rs().StateText, QStringLiteral("DOING."));

    rs().JobWord = QStringLiteral("PIC.");
    // A failed job ends the run, is counted and is released together with its object; the scripted
    // pointer must not be used after this tick.
    scripted->state = QStringLiteral("ERROR.");
    poller->TmrStateTick();
    EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
    EXPECT_EQ(rs().DownloadErrors, 1);
    EXPECT_TRUE(rs().Downloader.isNull());
    EXPECT_FALSE(poller->isLoaded());
    EXPECT_TRUE(w->Img().isEmpty());
}

TEST_F(PicturePacks, APackThatDoesNotFitItsItemsIsNotCut)
{
    const Pack pack = makePack(2);
    const QString file = folder() + QStringLiteral("/qem60.jpg");
    // Truncates, so that nothing of a longer pack from an earlier case is left behind the new
    // bytes.
    auto write = [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QString end1 = pack.items.at(0).section(QLatin1Char('$'), 0, 0);
    const QString end2 = pack.items.at(1).section(QLatin1Char('$'), 0, 0);
    // The first four cases pair a good pack with bad texts. The third repeats the first end, which
    // leaves no bytes for picture 2; the fourth goes one byte too far. The last keeps length and
    // offsets right and fills the second piece with x, so only reading it as a picture can fail.
    const struct {
        const char* name;
        QString first;
        QString second;
        QByteArray bytes;
    } cases[] = {
        {"no end offset", QStringLiteral("Picture item 1"), pack.items.at(1), pack.bytes},
        {"an offset that is no number", QStringLiteral("1a$Picture item 1"), pack.items.at(1), pack.bytes},
        {"offsets that go back", pack.items.at(0), end1 + QStringLiteral("$Picture item 2"), pack.bytes},
        {"an offset past the end of the pack", pack.items.at(0), QString::number(pack.bytes.size() + 1) + QStringLiteral("$x"), pack.bytes},
        {"a piece that is no picture", pack.items.at(0), pack.items.at(1), pack.bytes.left(end1.toInt()) + QByteArray(end2.toInt() - end1.toInt(), 'x')},
    };
    FrmTestPictureProbe* w = loadPictureWindow(pack);
    ASSERT_NE(w, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts are set anew for each case, because all cases share one window and one run
        // state.
        rs().ItemTexts[1] = c.first;
        rs().ItemTexts[2] = c.second;
        write(c.bytes);
        bool raised = false;
        try {
            cutPicturePack(w, file);
        } catch (const common::Error&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        // Pieces ahead of the bad one may already have been written out, so a failure has to clean
        // up as well.
        EXPECT_TRUE(temporaryPictures().isEmpty());
    }

    // The window's GetPic reports it and ends the run: items without pictures cannot run.
    rs().ItemTexts[1] = QStringLiteral("Picture item 1");
    QString name = file;
    // cutPicturePack throws to its caller, whereas GetPic turns the failure into an ended run and
    // a recorded error number.
    w->GetPic(name);
    EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
    EXPECT_EQ(rs().LastErrorNumber, common::err::InvalidCall);
    advanceClock(clock(), 2000);
    EXPECT_FALSE(w->isItemLive());
}
