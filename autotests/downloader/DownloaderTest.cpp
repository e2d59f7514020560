// The download library (DLL_DOWNLOAD.DLL_DL) created from its installed file, downloading from
// the stand-in service.
#include "common/CallerToken.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>


using platform::ObjectRef;

namespace {

// The fixed seed gives the same bytes in every run, so a failure can be repeated; random content
// also makes a lost or misplaced piece show up in a comparison.
QByteArray randomBytes(int n, quint32 seed = 11)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& b : bytes)
        b = char(rng.bounded(256));
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}


} // namespace

// A program folder with the download library installed, and the service on a loopback port.
class DownloadLibrary : public ::testing::Test {
protected:
    // The order matters: old settings go first, the program folder is set before the library is
    // installed into it, and the object is created last, once the installed file is there.
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_folder.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
        // Stays false both when the library is not among the served ones and when installing it
        // returns nothing, so one check covers both.
        bool installed = false;
        for (const ServedComponent& c : servedComponents({QStringLiteral(QEM_SERVED_DIR)}))
            if (c.fileName == QLatin1String("qemd2010.dll"))
                installed = !installComponent(c).isEmpty();
        ASSERT_TRUE(installed);
        ASSERT_TRUE(m_service.start());
        m_payload = randomBytes(150000);
        m_service.addDownload(QStringLiteral("payload.jpg"), m_payload);
        m_target = m_folder.path() + QStringLiteral("/payload.dll");
        m_obj = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"));
        ASSERT_TRUE(m_obj) << m_obj.lastErrorDescription().toStdString();
    }
    // Releases the object and lets pending events run while the service still stands, and removes
    // the settings last so that the next case starts without them.
    void TearDown() override
    {
        m_obj.release();
        platform::pumpFor(0);
        QFile::remove(platform::settingsFile());
    }

    // Writes the job's members in the callers' order; the last write runs the job.
    QString run(const QString& address, qint32 expectedLength, bool show = false, const QString& token = {})
    {
        // The same caption and target go into the job's members and into the token; were they to
        // differ, the job would not start, as TokensAreChecked shows for the target.
        const QString caption = QStringLiteral("Updating ...");
        m_obj.set("AL", QString());
        m_obj.set("BL", QString());
        m_obj.set("CL", m_target);
        m_obj.set("DL", address);
        m_obj.set("EL", expectedLength);
        m_obj.set("FL", QStringLiteral("1.0.1"));
        m_obj.set("GL", show);
        m_obj.set("HL", false);
        m_obj.set("LL", QStringLiteral("qem downloading"));
        m_obj.set("ML", caption);
        m_obj.set("nl", QStringLiteral("127.0.0.1"));
        // This write returns when the job is over, so the AG read after it gives the final state:
        // END., ERROR. or ABORT., or still an empty string when a new object refuses the token.
        // Only a null token is replaced by a fresh one; an empty but non-null string is passed on
        // as it is.
        EXPECT_TRUE(m_obj.set("OL", token.isNull() ? common::token::buildDownloadToken(caption, m_target) : token));
        return m_obj.get("AG").toString();
    }
    QString payloadUrl() const { return m_service.url(QStringLiteral("/qem/dll/dl/payload.jpg")); }
    // Transfers of an address; the network layer may send a cut request once more by itself,
    // under the same request id.
    int tries(const QString& path = QStringLiteral("/qem/dll/dl/payload.jpg"))
    {
        QSet<QString> ids;
        // A set drops repeats: log entries with the ids A, A and B count as two tries.
        for (const service::LogEntry& e : m_service.requestsTo(path))
            ids.insert(e.header(QLatin1String(service::Server::RequestIdHeader)));
        return int(ids.size());
    }
    QStringList leftovers() const
    {
        // Whatever remains once the three expected names are taken out is something a job wrote
        // and did not remove.
        QStringList files = QDir(m_folder.path()).entryList(QDir::Files);
        files.removeAll(QStringLiteral("qemd2010.dll"));
        files.removeAll(QStringLiteral("components.ini"));
        files.removeAll(QStringLiteral("payload.dll"));
        return files;
    }

    QTemporaryDir m_folder;
    ServiceFixture m_service;
    QByteArray m_payload;
    QString m_target;
    ObjectRef m_obj;
};

// The same on the manual clock, as the programs' own tests run.
class DownloadJob : public DownloadLibrary {
protected:
    void SetUp() override
    {
        DownloadLibrary::SetUp();
    }
    void TearDown() override
    {
        DownloadLibrary::TearDown();
    }
    // Fixture members exist before SetUp and outlast TearDown, so the library is created, used and
    // released on the manual clock.
    ScopedManualClock m_clock;
    ScriptedBoxes m_boxes;
};

TEST_F(DownloadJob, ACompleteAnswerReplacesTheTarget)
{
    EXPECT_EQ(m_obj.get("AG").toString(), "") << "no job yet";
    writeFile(m_target, "old");
    EXPECT_EQ(run(payloadUrl(), m_payload.size()), "END.");
    EXPECT_EQ(readFile(m_target), m_payload);
    EXPECT_EQ(tries(), 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();

    // A second job on the same instance runs with the settings as they stand.
    m_service.clearLog();
    EXPECT_EQ(run(payloadUrl(), m_payload.size()), "END.");
    EXPECT_EQ(tries(), 1);
}

TEST_F(DownloadJob, AnswersCutShortNeverReplaceTheTarget)
{
    writeFile(m_target, "old");
    // Each answer stops after 20000 of the 150000 bytes; -1 keeps this up for every request, so
    // the job uses up its three tries.
    m_service.cutNext(QStringLiteral("/qem/dll/dl/payload.jpg"), 20000, -1);
    EXPECT_EQ(run(payloadUrl(), m_payload.size()), "ERROR.");
    EXPECT_EQ(tries(), 3);
    EXPECT_EQ(readFile(m_target), "old");
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();

    // One cut, then the whole file.
    m_service.clearSwitches();
    m_service.clearLog();
    m_service.cutNext(QStringLiteral("/qem/dll/dl/payload.jpg"), 20000, 1);
    EXPECT_EQ(run(payloadUrl(), m_payload.size()), "END.");
    EXPECT_EQ(tries(), 2);
    EXPECT_EQ(readFile(m_target), m_payload);
}

TEST_F(DownloadJob, AServiceThatNeverAnswersEndsInErrorAfterThreeTries)
{
    writeFile(m_target, "old");
    m_service.hang(QStringLiteral("/qem/dll/dl/payload.jpg"), -1, 2000);
    // Time-outs run on the manual clock, which is moved on while the service holds a request, so
    // three waits of 15 seconds pass without the test sitting them out.
    TimeFlies flies([this] { return m_service.heldCount() > 0; }, 5000);
    const qint64 start = m_clock->monotonicMs();
    EXPECT_EQ(run(payloadUrl(), m_payload.size()), "ERROR.");
    EXPECT_GE(m_clock->monotonicMs() - start, 45000) << "three tries of 15 seconds each";
    EXPECT_EQ(tries(), 3);
    EXPECT_EQ(readFile(m_target), "old");
    m_service.clearSwitches();
}

TEST_F(DownloadJob, AnErrorPageIsNoFile)
{
    EXPECT_EQ(run(m_service.url("/qem/dll/dl/missing.jpg"), 5000), "ERROR.");
    EXPECT_EQ(tries("/qem/dll/dl/missing.jpg"), 3);
    EXPECT_FALSE(QFile::exists(m_target));
}

TEST_F(DownloadJob, TokensAreChecked)
{
    const QString caption = QStringLiteral("Updating ...");
    // Another target path, and a time two minutes ahead: nothing starts, the state stays "".
    EXPECT_EQ(run(payloadUrl(), 0, false, common::token::buildDownloadToken(caption, m_target + "x")), "");
    const QDateTime now = m_clock->now();
    // The token carries the time of its making, taken from this clock, so the clock is set ahead,
    // the token built and the clock put back: 120 seconds ahead is refused, while 3600 seconds old
    // is accepted below.
    m_clock->setNow(now.addSecs(120));
    const QString ahead = common::token::buildDownloadToken(caption, m_target);
    m_clock->setNow(now);
    EXPECT_EQ(run(payloadUrl(), 0, false, ahead), "");
    // The log was not cleared in between, so 0 covers both refused runs.
    EXPECT_EQ(tries(), 0);
    // One made an hour ago passes.
    m_clock->setNow(now.addSecs(-3600));
    const QString old = common::token::buildDownloadToken(caption, m_target);
    m_clock->setNow(now);
    // With an expected length of 0 the 150000 bytes pass: 0 sets no length to compare with.
    EXPECT_EQ(run(payloadUrl(), 0, false, old), "END.");
    EXPECT_EQ(tries(), 1);
}

TEST_F(DownloadJob, TheCancelButtonAsksAndZLCancelsWithoutAsking)
{
    writeFile(m_target, "old");
    m_service.addSlowPage(QStringLiteral("/slow/payload.jpg"), m_payload, 30, 30);
    // The person presses the cancel button and then says No: the download goes on.
    m_boxes.answer(platform::mb::No, QStringLiteral("是否要中断正在进行的下载服务？"));
    // The caller's poller: reads the state every 100 ms; once the data flows the button is
    // pressed, and at the next tick the caller cancels.
    QStringList seen;
    bool pressed = false;
    // run() blocks until the job ends, but the download pumps events, so this timer fires inside
    // it.
    platform::Timer poller(100, nullptr);
    QObject::connect(&poller, &platform::Timer::timeout, [&] {
        const QString state = m_obj.get("AG").toString();
        seen << state;
        // An empty state and 0 both convert to 0, so nothing is pressed before the first whole
        // percent.
        if (state.toInt() <= 0)
            return;
        if (!pressed) {
            pressed = true;
            platform::Form* w = platform::findForm(QStringLiteral("FrmInetB"), QStringLiteral("DLL_DOWNLOAD"));
            ASSERT_TRUE(w);
            w->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
            // Leaving here puts the cancel off to the next tick, so seen holds one more state from
            // after the No.
            return;
        }
        m_obj.set("ZL", 1);
    });
    poller.start();
    TimeFlies flies([] { return true; }, 100);
    EXPECT_EQ(run(m_service.url("/slow/payload.jpg"), m_payload.size()), "ABORT.");
    poller.stop();
    // One box in all: the button asked, the ZL write did not.
    EXPECT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().value(0).title, QStringLiteral("提示"));
    // Finds the first positive number and steps one further. For 0, 3, 7 the first is 3 at index
    // 1, so afterNo is 2 and the state after the No is 7; ABORT. there would convert to 0 and
    // fail.
    const int afterNo = seen.indexOf(seen.filter(QRegularExpression("^[1-9][0-9]*$")).value(0)) + 1;
    ASSERT_GT(afterNo, 0);
    EXPECT_GT(seen.value(afterNo).toInt(), 0) << "the download went on after the No: " << seen.join(' ').toStdString();
    EXPECT_EQ(readFile(m_target), "old");
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmInetB"), QStringLiteral("DLL_DOWNLOAD")), nullptr);

    ObjectRef idle = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"));
    EXPECT_EQ(idle.get("AG").toString(), "");
    // Cancelling works without a job too, and an empty value does it as well as the 1 above.
    idle.set("ZL", QString());
    EXPECT_EQ(idle.get("AG").toString(), "ABORT.");
}

TEST_F(DownloadJob, AnAnswerWithoutLengthIsMeasuredAgainstEightMillionBytes)
{
    m_service.addSlowPage(QStringLiteral("/nolength/payload.jpg"), m_payload, 10, 20, false);
    QStringList percents;
    platform::Timer poller(100, nullptr);
    QObject::connect(&poller, &platform::Timer::timeout, [&] { percents << m_obj.get("AG").toString(); });
    poller.start();
    TimeFlies flies([] { return true; }, 100);
    EXPECT_EQ(run(m_service.url("/nolength/payload.jpg"), m_payload.size()), "END.");
    poller.stop();
    EXPECT_EQ(readFile(m_target), m_payload);
    // All 150000 bytes are 1.875 percent of eight million, so no reading may pass 2 even when the
    // file is nearly complete; the jump to END. comes at the finish.
    for (const QString& p : percents)
        EXPECT_TRUE(p.toInt() <= 2 || p == "END.") << p.toStdString();

    // Fewer bytes than the caller expects, with no length to tell it was all: not the file.
    QFile::remove(m_target);
    EXPECT_EQ(run(m_service.url("/nolength/payload.jpg"), m_payload.size() + 1), "ERROR.");
    EXPECT_FALSE(QFile::exists(m_target));
}

// In real time: the progress window while a large file comes, and a picture of it.
TEST_F(DownloadLibrary, TheProgressWindowShowsProgressTimesAndSpeed)
{
    const QByteArray large = randomBytes(1200000, 3);
    m_service.addSlowPage(QStringLiteral("/slow/large.jpg"), large, 40, 45);
    QImage picture;
    QString elapsed, left, speed, amount;
    int barWidth = 0, frameWidth = 0;
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        platform::Form* w = platform::findForm(QStringLiteral("FrmInetB"), QStringLiteral("DLL_DOWNLOAD"));
        // Waits for the window and for 60 percent, and takes one picture only; a tick that finds
        // the elapsed time still empty returns without a picture, so the next one tries again.
        if (!w || !picture.isNull() || m_obj.get("AG").toInt() < 60)
            return;
        elapsed = w->findChild<QLabel*>("LblTime")->text();
        if (elapsed.isEmpty())
            return;
        left = w->findChild<QLabel*>("LblLeftTime")->text();
        speed = w->findChild<QLabel*>("lblSpeed")->text();
        amount = w->findChild<QLabel*>("lblByte")->text();
        barWidth = w->findChild<QWidget*>("PB")->width();
        frameWidth = w->findChild<QWidget*>("PicPB")->width();
        picture = platform::takeWindowPicture(w).image;
    });
    watcher.start();
    EXPECT_EQ(run(m_service.url("/slow/large.jpg"), large.size(), true), "END.");
    watcher.stop();
    EXPECT_EQ(readFile(m_target), large);

    ASSERT_FALSE(picture.isNull()) << "the window was never seen at 60 % with its clock running";
    // A folder named in the environment keeps the picture; otherwise it goes with the temporary
    // folder.
    QString folder = qEnvironmentVariable("QEM_SNAPSHOT_DIR");
    if (folder.isEmpty())
        folder = m_folder.path();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/FrmInetB-progress.png");
    EXPECT_TRUE(picture.save(file));
    RecordProperty("picture", file.toStdString());

    const QRegularExpression mmss(QStringLiteral("^\\d\\d:\\d\\d$"));
    EXPECT_TRUE(mmss.match(elapsed).hasMatch()) << elapsed.toStdString();
    EXPECT_NE(elapsed, "00:00");
    EXPECT_TRUE(mmss.match(left).hasMatch()) << left.toStdString();
    EXPECT_GT(speed.toDouble(), 0) << speed.toStdString();
    // At 60 percent 720000 of the 1200000 bytes are in, about 703 units of 1024 bytes, which
    // leaves room above 600.
    EXPECT_GT(amount.toInt(), 600) << amount.toStdString();
    EXPECT_GT(barWidth, frameWidth / 2);
    EXPECT_LT(barWidth, frameWidth);
    // The blue bar at the frame's start (the frame stands 390, 765 twips into the window), above
    // the tip text that is printed across the middle of the frame.
    const QPoint inBar(26 + 8, 51 + 4);
    // At 15 twips a pixel, that is 96 dpi, the frame starts at 26, 51, and the probe at 34, 55
    // lies 8 and 4 pixels inside it.
    EXPECT_EQ(picture.pixelColor(inBar), QColor(85, 136, 230)) << inBar.x() << "," << inBar.y();
}
