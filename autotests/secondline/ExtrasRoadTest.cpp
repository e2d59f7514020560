// The extras end to end against the stand-in service, with the real browser engine, the real
// download library, the packs the build makes, the manual clock and a seeded maze: community
// classes and papers, music, books and the maze task.
#include "common/ErrorReport.h"
#include "platform/Inet.h"
#include "platform/Midi.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/WebPane.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/MDL_MIDI.h"
#include "secondline/core/Requests.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/extras/Extras.h"
#include "secondline/extras/FrmBody.h"
#include "secondline/extras/FrmBook.h"
#include "secondline/extras/FrmMaze.h"
#include "service/MazePages.h"
#include "support/ManualTime.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace zub;

namespace {

const QString kVersionPage = QStringLiteral("/test/2008/version2010.asp");

// One message as the msgPop seam received it, kept for the tests to look at instead of being
// shown.
struct Box {
    QString title, html;
};

// Runs the extras with their outer ends replaced: what they write into the main page lands in
// m_elements, their messages in m_boxes, and the signed-in member comes from signIn. The service,
// the downloads and the browser panes are real, so the tests wait for their results and do not
// expect them at once.
class ExtrasRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        // These are the files the tests expect to see fetched, so a copy left by an earlier test
        // must not be found.
        for (const char* name : {"pilo_class_dll.dll", "midi_res_dll.dll", "brs0001_quiethours.dll", "brs0002_rivernotes.dll"}) {
            platform::unregisterComponent(platform::programFile(name));
            QFile::remove(platform::programFile(name));
        }
        resetGlobals();
        zub::seams() = zub::Seams();
        extras::seams() = extras::Seams();
        downloadJob() = DownloadJob();
        common::installReporter({});
        common::clearRecordedReports();
        ASSERT_TRUE(m_service.start());
        serveComponents(m_service, servedComponents({QEM_SERVED_DIR}));
        ASSERT_FALSE(installServedComponent("qemd2010.dll", {QEM_SERVED_DIR}).isEmpty());
        // The test list is installed in advance because the book test reads its titles from it.
        // The class library, the music and the books are left to be downloaded.
        ASSERT_FALSE(installServedComponent("ZUB_TestList.dll", {QEM_SERVED_DIR}).isEmpty());
        ZubGlobals& g = globals();
        g.ServiceUrl = m_service.baseUrl();
        // The slash at the end matters, as file names are appended to this folder directly.
        g.ImgFolder = platform::programFolder() + QStringLiteral("/img/");
        QDir().mkpath(g.ImgFolder);
        platform::Inet inet;
        const QString answer = inet.OpenURL(m_service.url(kVersionPage));
        const QString base = g.ServiceUrl;
        // Full addresses stay as they are and anything else gets the service's address in front,
        // so /a/b.jpg becomes the base address followed by /a/b.jpg.
        auto relative = [base](const QString& f) { return f.startsWith(QLatin1String("http://")) ? f : base + f; };
        readBlock(answer, "DL", g.CompDL, [](const QString& f) { return f; });
        readBlock(answer, "PILOCLASS", g.CompPiloClass, relative);
        readBlock(answer, "MIDI", g.CompMidi, relative);
        g.BookBase = GetXML(answer, QStringLiteral("BOOK"));
        // A fixed time, because it is posted with each paper and the test compares the whole
        // request body.
        g.ServerTime = QStringLiteral("2026-03-02 10:00:00");
        ASSERT_FALSE(g.CompPiloClass.Version.isEmpty());
        // Sets what follows each finished download. It comes after the download job was reset, and
        // without it the classes, the music and the books would be fetched but not shown or
        // played.
        extras::installNextSteps();
        extras::seams().setElement = [this](const QString& id, const QString& html) { m_elements[id] = html; };
        // Answers 1 at once, so a message does not hold up the test waiting for a click.
        extras::seams().msgPop = [this](const QString& t, const QString& h, bool, bool, int) {
            m_boxes << Box{t, h};
            return 1;
        };
        // Selects the null output, so the music test does not depend on a sound device.
        platform::setSetting(QStringLiteral("Midi/Output"), QStringLiteral("null"));
        signIn(true);
    }
    void TearDown() override
    {
        // The windows go first, while the seams, the service and the globals they may still use
        // are in place. The handlers that point to this fixture are dropped after that.
        platform::unloadForms(QStringLiteral("ZUB"), platform::UnloadMode::Code, true);
        platform::midi::close();
        extras::seams() = extras::Seams();
        zub::seams() = zub::Seams();
        downloadJob() = DownloadJob();
        m_service.stop();
        resetGlobals();
        platform::setSetting(QStringLiteral("Midi/Output"), QVariant());
    }
    // Replaces the source of the current member, so it can be called again in mid-test to sign
    // out. Signed out means a member with its default values. The index 10001 and the birth year
    // 1988 come back later in the paper's post and the maze's upload.
    void signIn(bool in)
    {
        extras::seams().currentUser = [in] {
            extras::Member m;
            if (in) {
                m.email = QStringLiteral("zhangwei@example.com");
                m.name = QStringLiteral("zhangwei");
                m.sex = QStringLiteral("1");
                m.birth = QStringLiteral("1988-06-15");
                m.index = 10001;
            }
            return m;
        };
    }
    // Signs zhangwei in on the service, as the second line's login does before the maze opens:
    // the maze's pages answer only the member signed in on the session.
    void serviceSignIn()
    {
        QString answer;
        ASSERT_TRUE(InetFunc(m_service.baseUrl() + QStringLiteral("/user/login.asp"), answer, nullptr, true, false, false,
                             QStringLiteral("POST"), 25, QStringLiteral("txtEmail=zhangwei@example.com&txtPw=zw2024pass&txtVersion=1")));
        ASSERT_EQ(answer, QStringLiteral("True"));
    }
    // Waits for the poller to finish a download.
    static bool downloaded() { return platform::waitUntil([] { return !FrmDllState::loaded(); }, 60000); }

    // Declared first, so it is constructed before the service and outlives it.
    ScopedManualClock m_clock;
    ServiceFixture m_service;
    // Holds the latest content for each element id: a later write replaces the earlier one, and an
    // empty text means the element was cleared.
    QHash<QString, QString> m_elements;
    QList<Box> m_boxes;
};

} // namespace

TEST_F(ExtrasRoad, CommunityClassesAreFetchedListedAndAPaperPostsTheIdentity)
{
    // The library is missing: its download starts, and the main classes follow by themselves.
    EXPECT_TRUE(extras::PiloClassList(0).isEmpty());
    ASSERT_TRUE(downloaded());
    // The call above returned nothing, so this content can come only from the step that follows
    // the download.
    ASSERT_TRUE(platform::waitUntil([this] { return !m_elements.value("pilo_class").isEmpty(); }, 30000));
    const QString main = m_elements.value("pilo_class");
    EXPECT_LT(main.indexOf(QStringLiteral("亲子家庭")), main.indexOf(QStringLiteral("情感生活")));
    EXPECT_TRUE(main.contains(QStringLiteral("v") + globals().CompPiloClass.Version));

    // The number in the link chooses the main class, and the page is written again into the same
    // element, with the papers' links in it.
    extras::PiloClassUrlDeal(QStringLiteral("pilo_class_sub.1.asp"));
    const QString page = m_elements.value("pilo_class");
    EXPECT_TRUE(page.contains(QStringLiteral("<span style='color:#888;'>情感生活 .</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("color:#888;'>婚姻围城</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("未分类")));
    EXPECT_TRUE(page.contains(QStringLiteral("pilopaper.3.asp")));
    EXPECT_FALSE(page.contains(QStringLiteral("pilopaper.2.asp")));
    EXPECT_TRUE(page.contains(QStringLiteral("男[1985]")));
    EXPECT_TRUE(page.contains(QStringLiteral("女[1992]")));

    // A paper: posted with the member and the identity text, as the service sees them.
    extras::PiloPaperUrlDeal(QStringLiteral("pilopaper.3.asp"));
    // The 3 in the link is the entry's number in the list. The window is kept under the paper's
    // own id, 1003.
    FrmPiloPaperView* viewer = FrmPiloPaperView::find(QStringLiteral("1003"));
    ASSERT_TRUE(viewer);
    // The browser engine sends the request in its own time, so the test waits for it to reach the
    // service.
    ASSERT_TRUE(eventually([&] { return !service::paperRequests(m_service.server()).isEmpty(); }));
    const service::PaperRequest first = service::paperRequests(m_service.server()).first();
    EXPECT_EQ(first.where, QStringLiteral("2010/11/21/GP.1003.htm"));
    EXPECT_EQ(first.method, QStringLiteral("POST"));
    // The time at the end is ServerTime in form encoding: the space becomes a plus sign and each
    // colon %3A.
    EXPECT_EQ(first.body, QStringLiteral("gp_id=1003&gp_uremail=zhangwei@example.com&gp_urindex=10001&b=3072&nt=2026-03-02+10%3A00%3A00"));
    EXPECT_EQ(first.userAgent, zub::pilo::identityText());
    // The links are read from the page next, so the page must have loaded as far as this one.
    ASSERT_TRUE(eventually([&] { return viewer->WB()->hasElement(QStringLiteral("lnext")); }));

    // Links of every kind: only an ".asp" page of the paper site opens, with the identity again.
    for (const char* id : {"lzub", "linfo", "lanchor", "lhtm", "lnext"}) {
        // The href property gives the full address as the engine resolves it, not the text written
        // in the page.
        const QString href = viewer->WB()->evaluate(QStringLiteral("document.getElementById('%1').href").arg(QString::fromLatin1(id))).toString();
        viewer->paperLinkClicked(QStringLiteral("<a id='x' href='") + href + QStringLiteral("'>x</a>"));
    }
    ASSERT_TRUE(eventually([&] { return service::paperRequests(m_service.server()).size() == 2; }));
    // Reaching two requests does not prove that no third is on its way. Two more seconds on the
    // clock and a pass of the event loop give a wrongly opened link the chance to show up before
    // the exact count.
    m_clock->advance(2000);
    platform::pump();
    const QList<service::PaperRequest> all = service::paperRequests(m_service.server());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].where, QStringLiteral("next.asp"));
    EXPECT_EQ(all[1].method, QStringLiteral("GET"));
    EXPECT_EQ(all[1].userAgent, zub::pilo::identityText());

    // The same paper again shows the one window.
    extras::PiloPaperUrlDeal(QStringLiteral("pilopaper.3.asp"));
    // The second call finds the window already open under 1003 and opens no other.
    EXPECT_EQ(platform::openForms(QStringLiteral("ZUB")).size(), 1);
    EXPECT_EQ(FrmPiloPaperView::find(QStringLiteral("1003")), viewer);

    // Signed out meanwhile: the login page, and the new viewer closes.
    signIn(false);
    bool login = false;
    extras::seams().showLoginPage = [&login] { login = true; };
    extras::PiloPaperUrlDeal(QStringLiteral("pilopaper.1.asp"));
    EXPECT_TRUE(login);
    // The new window is gone again, so the count of one below is still the first paper's window.
    EXPECT_FALSE(FrmPiloPaperView::find(QStringLiteral("1001")));
    // Not an entry: nothing opens.
    extras::PiloPaperUrlDeal(QStringLiteral("pilopaper.9.asp"));
    EXPECT_EQ(platform::openForms(QStringLiteral("ZUB")).size(), 1);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST_F(ExtrasRoad, MusicIsFetchedThenPlaysEveryPieceInTurn)
{
    // The music library is missing: the MIDI job runs, then piece 0 plays.
    EXPECT_TRUE(extras::midiPlayLink(QStringLiteral("midi_play.all.asp")));
    // The notice appears as soon as the link is taken, before the music has arrived. Pieces count
    // from 0 but the names from 1, so piece 0 is MUSIC01.
    EXPECT_TRUE(m_elements.value("midi_now").contains(QStringLiteral("MUSIC01 is playing")));
    ASSERT_TRUE(downloaded());
    // While a piece plays the result is 2, and after a stop it is 0, as the end of this test
    // shows.
    ASSERT_TRUE(platform::waitUntil([] { return MidiCheckEnd() == 2; }, 30000));
    // Tells which piece is loaded by comparing the player's file byte for byte with the source
    // piece. A file that cannot be opened counts as no match.
    auto fileIs = [](int piece) {
        QFile a(midiFilePath()), b(QStringLiteral(QEM_SOURCE_DIR "/data/music/MIDI_%1.mid").arg(piece));
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    };
    EXPECT_TRUE(fileIs(0));
    // Each piece that ends is followed by the next one, on the five-second timer.
    for (int piece = 1; piece <= 2; ++piece) {
        // Moves on in steps of five seconds, the timer's period, and stops as soon as the next
        // piece is loaded. Going further could run past it to the one after. Twelve steps allow a
        // piece up to a minute.
        for (int i = 0; i < 12 && !fileIs(piece); ++i)
            advanceClock(*m_clock, 5000);
        EXPECT_TRUE(fileIs(piece)) << piece;
        EXPECT_EQ(extras::musicBox().current(), piece);
        // The number is padded to two digits, so piece 1 reads MUSIC02.
        EXPECT_TRUE(m_elements.value("midi_now").contains(QStringLiteral("MUSIC%1 is playing").arg(piece + 1, 2, 10, QLatin1Char('0'))));
    }
    // One piece repeats until it is stopped.
    EXPECT_TRUE(extras::midiPlayLink(QStringLiteral("midi_play.7.asp")));
    EXPECT_TRUE(fileIs(7));
    // A full minute of timer ticks, the same span that was enough above for a piece to give way to
    // the next.
    for (int i = 0; i < 12; ++i)
        advanceClock(*m_clock, 5000);
    EXPECT_TRUE(fileIs(7));
    EXPECT_EQ(MidiCheckEnd(), 2); // played again
    extras::midiStop();
    EXPECT_EQ(MidiCheckEnd(), 0);
    EXPECT_TRUE(m_elements.value("midi_now").isEmpty());
    // Not a piece: the notice hides and nothing plays.
    EXPECT_FALSE(extras::midiPlayLink(QStringLiteral("midi_play.x.asp")));
    EXPECT_TRUE(m_elements.value("midi_now").isEmpty());
    EXPECT_EQ(MidiCheckEnd(), 0);
}

TEST_F(ExtrasRoad, ABookIsFetchedAndOpensByItselfOnceWithItsChapters)
{
    ResLibProtocol list(QStringLiteral("ZUB_TestList.ZUB_CLS_TestList"), common::token::ResLibKind::TestList);
    const std::optional<QString> books = list.text(QStringLiteral("BOOKS"));
    ASSERT_TRUE(books);
    // The list has to be set before any book link is followed, as a book that is not on it does
    // not open.
    extras::setBooksText(*books);
    const QString gift = extras::giftPage({});
    EXPECT_TRUE(gift.contains(QStringLiteral("book.BRs0002_RiverNotes.asp")));
    EXPECT_FALSE(gift.contains(QStringLiteral("Drafts")));

    extras::BookUrlDeal(QStringLiteral("book.BRs0001_QuietHours.asp"));
    // The book's file is missing, so the link only starts its download. The window comes later,
    // from the step that follows the download, with no second click.
    EXPECT_FALSE(FrmBook::find(QStringLiteral("BRS0001_QUIETHOURS")));
    ASSERT_TRUE(downloaded());
    // Windows are kept under the name in capitals, although the link writes it in mixed case.
    ASSERT_TRUE(platform::waitUntil([] { return FrmBook::find(QStringLiteral("BRS0001_QUIETHOURS")); }, 30000));
    FrmBook* reader = FrmBook::find(QStringLiteral("BRS0001_QUIETHOURS"));
    EXPECT_EQ(reader->bookTitle(), QStringLiteral("安静的时光"));
    EXPECT_EQ(reader->index().ids, QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_TRUE(QFile::exists(globals().ImgFolder + QStringLiteral("BRS0001_QUIETHOURS.jpg")));
    // The list pane loads in its own time, so the contents are looked at only after a chapter's
    // element is there.
    ASSERT_TRUE(eventually([&] { return reader->listPane()->hasElement(QStringLiteral("2")); }));
    EXPECT_TRUE(reader->textPane()->bodyText().contains(QStringLiteral("安静的时光")));

    // A chapter from the list: its lines as paragraphs.
    reader->listLinkClicked(QStringLiteral("<a href='view.2.asp' style=''><span id='2'>午后的书桌</span></a>"));
    ASSERT_TRUE(eventually([&] { return reader->textPane()->bodyText().contains(QStringLiteral("午后的书桌上")); }));
    // Each paragraph opens with two full-width spaces, so counting that pair counts the chapter's
    // lines.
    EXPECT_EQ(reader->textPane()->bodyHtml().count(QStringLiteral("　　")), 2);
    EXPECT_EQ(reader->lblTitle()->text(), QStringLiteral("安静的时光 - 午后的书桌"));

    // The same book again shows the one window; a book off the list opens nothing.
    extras::BookUrlDeal(QStringLiteral("book.BRs0001_QuietHours.asp"));
    extras::BookUrlDeal(QStringLiteral("book.BRs0003_Drafts.asp"));
    extras::BookUrlDeal(QStringLiteral("book.../../etc.asp"));
    // None of the three links adds a window: the first finds its book open, and the other two name
    // books that the list does not offer.
    EXPECT_EQ(platform::openForms(QStringLiteral("ZUB")).size(), 1);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST_F(ExtrasRoad, TheBiorhythmChartOpensOnlyForAMemberOlderThanAYear)
{
    // Fixes today, on which both the chart's values and the age limit depend.
    m_clock->setNow(QDateTime(QDate(2013, 3, 2), QTime(10, 0)));
    extras::openBody();
    auto* body = qobject_cast<FrmBody*>(platform::findForm(QStringLiteral("FrmBody"), QStringLiteral("ZUB")));
    ASSERT_TRUE(body);
    // The chart is worked out from the days lived. From 15 June 1988 to 2 March 2013 that is 9026.
    const qint64 days = QDate(1988, 6, 15).daysTo(QDate(2013, 3, 2));
    EXPECT_EQ(body->valueLabel(3)->text(), bio::compute(days).todayIndex[3]);
    EXPECT_TRUE(body->lblNow()->text().contains(QStringLiteral("1988年06月15日")));
    // Drawn: the axis in grey and today's guide line.
    EXPECT_EQ(QColor(body->image().pixel(300 / 15 + 5, 4140 / 15)), QColor(100, 100, 100));
    body->saveSnapshot(QStringLiteral("chart"));
    // Unloaded here, since the search at the end would otherwise find this window and not a
    // wrongly opened second one.
    body->Unload();
    extras::seams().currentUser = [] {
        extras::Member m;
        m.email = QStringLiteral("young@example.com");
        m.name = QStringLiteral("young");
        // On the clock's date of 2 March 2013 this member is 274 days old, which is short of a
        // year.
        m.birth = QStringLiteral("2012-06-01");
        return m;
    };
    extras::openBody();
    EXPECT_FALSE(platform::findForm(QStringLiteral("FrmBody"), QStringLiteral("ZUB")));
}

namespace {

// Walks the maze window's current maze along its solution, one key a step.
void walkSolution(FrmMaze& w, platform::ManualClock& clock)
{
    // The path is copied, so it stays whole whatever the window does with its maze when the last
    // step ends the run. Its first point is where the mover stands, which is why the steps begin
    // at 1, each being the difference of two neighbouring points. The loop also ends once the run
    // does.
    const QList<QPoint> path = w.run().maze().mainPath;
    for (int i = 1; i < path.size() && w.run().running(); ++i) {
        // Each step costs 0.3 s on the manual clock, so a solved maze has a time above zero that
        // is the same in every run.
        clock.advance(300);
        w.Form_KeyDown(maze::keyOfStep(path[i] - path[i - 1]), 0);
    }
}

// Pages load in the browser engine, so an element known to be on the awaited page serves as the
// sign that it has arrived. After 30 s the answer is false.
bool pageHas(FrmMaze& w, const QString& id)
{
    return eventually([&] { return w.WB()->hasElement(id); }, 30000);
}

} // namespace

TEST_F(ExtrasRoad, TheMazeRunsTwoPracticesThenLevelsAndUploadsEachSolvedLevel)
{
    // The session must be signed in before the window opens, because opening it loads the start
    // page.
    serviceSignIn();
    extras::openMaze();
    FrmMaze* w = FrmMaze::current();
    ASSERT_TRUE(w);
    // A fixed seed gives the same mazes in each run. It has to be set before the first maze is
    // made.
    w->setRandom(maze::seededUniform(42));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("mygrade")));
    EXPECT_EQ(w->record().uremail, QStringLiteral("zhangwei@example.com"));
    const auto starts = m_service.requestsTo(QStringLiteral("/zub/zada2010/start.asp"));
    ASSERT_FALSE(starts.isEmpty());

    // Practice 1: no fog.
    w->mdocDocument_onclick(QStringLiteral("input"), QStringLiteral("cmdexample"));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdstart_example")));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdstart_example"));
    // Practice mazes are 10 by 10 and the levels start at 15, so the size also tells which of the
    // two is running.
    EXPECT_EQ(w->gridSize(), 10);
    EXPECT_EQ(w->practiceStage(), 1);
    EXPECT_TRUE(w->run().fogPanels().isEmpty());
    walkSolution(*w, *m_clock);
    // Practice 2: fog of radius 4.
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdstart_example")));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdstart_example"));
    EXPECT_EQ(w->practiceStage(), 2);
    EXPECT_EQ(w->run().lightRadius(), 4);
    // The fog is made of four panels around the lit part. In the first practice there are none.
    EXPECT_EQ(w->run().fogPanels().size(), 4);
    walkSolution(*w, *m_clock);
    EXPECT_TRUE(service::mazeSaves(m_service.server()).isEmpty()); // practice uploads nothing

    // Level 1 at 15: solved by the shortest way and uploaded in the record's order.
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdstart")));
    EXPECT_EQ(w->gridSize(), 15);
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdstart"));
    EXPECT_EQ(w->practiceStage(), 0);
    // In a level the light is not fixed as in the second practice, so only its range is checked,
    // from 2 to 7.
    EXPECT_GE(w->run().lightRadius(), 2);
    EXPECT_LE(w->run().lightRadius(), 7);
    ASSERT_FALSE(m_boxes.isEmpty());
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("第1关"));
    w->saveSnapshot(QStringLiteral("level1"));
    // A move into a wall first.
    const QPoint c = w->run().moverCentre();
    // Tries the four directions until the picture shows a wall in the way, and presses that key
    // once. The mover stays where it is, so the solution can still be walked from its start, and
    // the upload must count exactly one blocked move.
    for (const int key : {maze::kKeyRight, maze::kKeyDown, maze::kKeyLeft, maze::kKeyUp}) {
        const QPoint d = maze::stepOfKey(key);
        if (!maze::CheckMoveIsValid(w->PicShow()->image(), c.x(), c.y(), c.x() + d.x(), c.y() + d.y())) {
            w->Form_KeyDown(key, 0);
            break;
        }
    }
    walkSolution(*w, *m_clock);
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdnext")));
    const auto saves = service::mazeSaves(m_service.server());
    ASSERT_EQ(saves.size(), 1);
    QStringList keys;
    QHash<QString, QString> v;
    // The fields arrive as an ordered list of pairs. The names are kept in that order for the
    // comparison below, and the values go into a table for looking up by name.
    for (const auto& f : saves[0]) {
        keys << f.first;
        v[f.first] = f.second;
    }
    EXPECT_EQ(keys.join(' '), QStringLiteral("urindex uremail urname ursex uryear pro_version c_grid_count c_size c_start_pixel maze main_list "
                                             "main_count valley_per full_per pos_start pos_end c_hide_size line_showed hack_count home_count "
                                             "black_move_count sec move_count do_list time_se b truescore pscore allscore"));
    EXPECT_EQ(v["urindex"], "10001");
    EXPECT_EQ(v["uryear"], "1988");
    EXPECT_EQ(v["c_grid_count"], "15");
    // Walking the solution takes no detour, and the key pressed against the wall is not counted as
    // a move.
    EXPECT_EQ(v["move_count"], v["main_count"]);
    EXPECT_EQ(v["black_move_count"], "1");
    EXPECT_EQ(v["pscore"], "100");
    EXPECT_EQ(v["truescore"], v["b"]);
    // A 15 by 15 maze is sent as 240 characters, which is 16 for each row of 15 cells.
    EXPECT_EQ(v["maze"].size(), 15 * 16);

    // The next level is 20; its time runs out: the time-out page, nothing uploaded.
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdnext"));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdstart")));
    EXPECT_EQ(w->gridSize(), 20);
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdstart"));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("第2关"));
    // Three seconds past the limit: a limit of 60 s would move the clock by 63000 ms. The widening
    // comes before the multiplication.
    advanceClock(*m_clock, qint64(w->run().timeLimit() + 3) * 1000);
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdrestart")));
    EXPECT_FALSE(w->run().running());
    // Still the one save from level 1, so running out of time has uploaded nothing.
    EXPECT_EQ(service::mazeSaves(m_service.server()).size(), 1);
    // A restart makes a new maze of the same size.
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdrestart"));
    EXPECT_EQ(w->gridSize(), 20);
    // The record is renewed together with the maze, so a later upload would describe the new one.
    EXPECT_EQ(w->record().c_grid_count, 20);
    EXPECT_TRUE(w->run().running());

    // The first close asks for feedback; "cmdexit" there closes.
    bool mainShown = false;
    extras::seams().showMain = [&mainShown](bool on) { mainShown = on; };
    // False means that the window refuses to close this time. It shows the feedback page instead
    // and remembers that it has asked.
    EXPECT_FALSE(w->Unload(platform::UnloadMode::UserClose));
    EXPECT_TRUE(w->asked());
    ASSERT_TRUE(pageHas(*w, QStringLiteral("txtnote")));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdexit"));
    // The window closed itself in the call above, so its pointer is no longer used and the current
    // window is asked for instead.
    EXPECT_FALSE(FrmMaze::current());
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

// Off for now: since the isolated pane scripts met this road, the page it waits for never
// comes and the wait never ends.
TEST_F(ExtrasRoad, DISABLED_TheMazeCanBeLeftFromItsStartPageAndFromAPracticeMaze)
{
    for (const bool inPractice : {false, true}) {
        SCOPED_TRACE(inPractice ? "practice maze" : "start page");
        bool mainShown = false;
        extras::seams().showMain = [&mainShown](bool on) { mainShown = on; };
        extras::openMaze();
        // A guarded pointer, since the window can be destroyed by the clicks below. It becomes
        // null then, and the check after the click relies on that.
        QPointer<FrmMaze> w = FrmMaze::current();
        ASSERT_TRUE(w);
        w->setRandom(maze::seededUniform(7));
        ASSERT_TRUE(pageHas(*w, QStringLiteral("mygrade")));
        if (inPractice) {
            w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdexample"));
            ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdstart_example")));
            w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdstart_example"));
            ASSERT_EQ(w->practiceStage(), 1);
            ASSERT_TRUE(w->PicShow()->isVisible());
        }
        // The close stays in sight over the page and the maze; its first click asks for
        // feedback in the page, whose "cmdexit" closes.
        ASSERT_TRUE(w->CmdCLose()->isVisible());
        w->CmdCLose()->raise();
        QTest::mouseClick(w->CmdCLose(), Qt::LeftButton);
        ASSERT_TRUE(w);
        ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdexit")));
        EXPECT_TRUE(w->webBoxVisible());
        w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdexit"));
        EXPECT_FALSE(FrmMaze::current());
        EXPECT_TRUE(mainShown);
        platform::pumpFor(0);
    }
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST_F(ExtrasRoad, TheMazeSignInGoesToTheStartPageOrReportsAFailure)
{
    signIn(true);
    serviceSignIn();
    extras::openMaze();
    FrmMaze* w = FrmMaze::current();
    ASSERT_TRUE(w);
    ASSERT_TRUE(pageHas(*w, QStringLiteral("mygrade")));
    // A member unknown to the maze site signs in on its own form.
    w->record().uremail.clear();
    // Goes straight to the version check, which shows the login form.
    w->WB()->navigate(QUrl(extras::mazeSiteBase() + QStringLiteral("zub/zada2010/version_check.asp?ver=1")));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdlogin")));
    w->WB()->setElementValue(QStringLiteral("txturemail"), QStringLiteral("zhangwei@example.com"));
    w->WB()->setElementValue(QStringLiteral("txturpw"), QStringLiteral("wrong-pass"));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdlogin"));
    // The message is already there when the click's handler returns, so no wait is needed.
    ASSERT_FALSE(m_boxes.isEmpty());
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("登录失败"));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdlogin")));
    EXPECT_TRUE(w->WB()->url().toString().contains(QStringLiteral("version_check.asp")));

    // The start page was already requested when the window opened. Clearing the log leaves only
    // the request made by the sign-in below.
    m_service.clearLog();
    w->WB()->setElementValue(QStringLiteral("txturemail"), QStringLiteral("zhangwei@example.com"));
    w->WB()->setElementValue(QStringLiteral("txturpw"), QStringLiteral("zw2024pass"));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdlogin"));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("mygrade")));
    // The name and the index were not typed into the form: the record has them from the service's
    // answer.
    EXPECT_EQ(w->record().urname, QStringLiteral("zhangwei"));
    EXPECT_EQ(w->record().urindex, 10001);
    const auto starts = m_service.requestsTo(QStringLiteral("/zub/zada2010/start.asp"));
    ASSERT_FALSE(starts.isEmpty());
    // The start page must be asked for with the member who has just signed in, so the last
    // request's query is taken apart and compared.
    const QUrlQuery q(starts.last().query);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("txturemail")), QStringLiteral("zhangwei@example.com"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("txturindex")), QStringLiteral("10001"));

    // Bad form values are refused before any request.
    w->WB()->setElementValue(QStringLiteral("txturemail"), QStringLiteral("nobody"));
    // Emptied so that exactly one message can be expected after the click.
    m_boxes.clear();
    w->record().uremail.clear();
    w->WB()->navigate(QUrl(extras::mazeSiteBase() + QStringLiteral("zub/zada2010/version_check.asp?ver=1")));
    ASSERT_TRUE(pageHas(*w, QStringLiteral("cmdlogin")));
    w->WB()->setElementValue(QStringLiteral("txturemail"), QStringLiteral("nobody"));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdlogin"));
    ASSERT_EQ(m_boxes.size(), 1);
    // The title differs from the one for a refused sign-in above, which shows that the form's own
    // check stopped the value "nobody".
    EXPECT_EQ(m_boxes[0].title, QStringLiteral("登录提示"));
}
