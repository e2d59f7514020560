// The second line's version query, self-update and component downloads against the stand-in
// service, with the real download library and the manual clock.
#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Routines.h"
#include "secondline/core/VersionQuery.h"
#include "secondline/core/ZUB_DLL.h"
#include "platform/Inet.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace zub;

namespace {

const QString kVersionPage = QStringLiteral("/test/2008/version2010.asp");
const QString kListProgId = QStringLiteral("ZUB_TestList.ZUB_CLS_TestList");

// The key file holds hex text, so the bytes are trimmed first and a final line break does not
// count towards the key's length. A file that cannot be opened gives an empty array, which the
// caller must check before signing with it.
QByteArray signingSecretKey()
{
    QFile f(QStringLiteral(QEM_SIGNING_KEY_DIR) + QStringLiteral("/signing.key"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::signing::fromHex(f.readAll().trimmed(), platform::signing::kSecretKeyBytes);
}

// Truncate keeps the tail of a longer old file from surviving behind shorter new bytes. A write
// that takes fewer bytes than were given counts as a failure, like a file that does not open.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Each test gets its own service and starts from reset globals, seams and download job, since all
// of these live outside the fixture and would carry over from one test to the next. SetUp prepares
// the addresses, serveAll fills the service, and readAnswer loads the component records that
// TestDLL_CHK then works on.
class SecondLineDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        // Each test starts without the files another one fetched.
        for (const char* name : {"zub_testlist.dll", "zub_setup.exe", "zub.exe"}) {
            // Both the registration and the file go, because the tests look at each separately:
            // registeredPath for the one, the program folder for the other.
            platform::unregisterComponent(platform::programFile(name));
            QFile::remove(platform::programFile(name));
        }
        resetGlobals();
        seams() = Seams();
        downloadJob() = DownloadJob();
        common::installReporter({});
        common::clearRecordedReports();
        // The service must run before its address is read below. A fatal failure here skips the
        // test's body, while TearDown still runs.
        ASSERT_TRUE(m_service.start());
        ZubGlobals& g = globals();
        g.ServiceUrl = m_service.baseUrl();
        g.ServiceHost = m_service.baseUrl().mid(7);
        // These two handlers hold the fixture's own pointer, so TearDown replaces the seams before
        // the fixture is destroyed.
        seams().setProgress = [this](int p) { m_progress << p; };
        seams().enableMainWindow = [this](bool on) { m_enabled << on; };
    }
    void TearDown() override
    {
        seams() = Seams();
        downloadJob() = DownloadJob();
        m_service.stop();
        resetGlobals();
    }
    // Leaves out the file named in the argument, whatever its letter case, so that a test can
    // serve its own copy of it. With no argument the whole list is served.
    void serveAll(const QString& except = {})
    {
        QList<ServedComponent> list;
        for (const ServedComponent& c : servedComponents({QEM_SERVED_DIR}))
            if (c.fileName.compare(except, Qt::CaseInsensitive) != 0)
                list << c;
        serveComponents(m_service, list);
    }
    // The answer the library reads its records from, as VL reads it.
    void readAnswer()
    {
        platform::Inet inet;
        m_answer = inet.OpenURL(m_service.url(kVersionPage));
        const QString base = globals().ServiceUrl;
        // The DL block's address is taken as it stands, while the LIST block's is a path that
        // needs the service's address in front. ServiceUrl must therefore be set before this is
        // called.
        readBlock(m_answer, "DL", globals().CompDL, [](const QString& f) { return f; });
        readBlock(m_answer, "LIST", globals().CompList, [base](const QString& f) { return base + f; });
    }

    // Declared first, so the manual clock is in place before the service is constructed and goes
    // away after it.
    ScopedManualClock m_clock;
    ServiceFixture m_service;
    QString m_answer;
    QList<int> m_progress;
    QList<bool> m_enabled;
};

} // namespace

TEST_F(SecondLineDownloads, TheVersionQueryTakesTheFirstAnswerWithInfo)
{
    serveAll();
    // These two answers lack the INFO block. Their NTM of 1999 is a marker: if it turned up in
    // ServerTime, a refused answer would have been used.
    m_service.answerNext(kVersionPage, 2, QStringLiteral("<URL>http://nowhere</URL><NTM>1999-01-01 00:00:00</NTM>"));
    // The main window is off for the whole wait and on again after it.
    QStringList mainEnabled;
    seams().enableMainWindow = [&](bool on) { mainEnabled << (on ? QStringLiteral("on") : QStringLiteral("off")); };
    ASSERT_TRUE(GetVersion());
    // The handler above refers to a local list, so it is removed before that list goes out of
    // scope.
    seams().enableMainWindow = {};
    EXPECT_EQ(mainEnabled, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    // Two queued answers are refused and the third request reaches the served page: 2 + 1 = 3.
    EXPECT_EQ(m_service.requestsTo(kVersionPage).size(), 3);
    EXPECT_EQ(m_service.requestsTo(kVersionPage).first().body, QStringLiteral("ver=") + shortVersion());
    const ZubGlobals& g = globals();
    EXPECT_EQ(g.CompDL.RemoteAddress, m_service.url("/qem/dll/dl/qemd2010.jpg"));
    EXPECT_EQ(g.CompMc.RemoteAddress, m_service.url("/qem/dll/dl/KODeCompress2010.jpg"));
    EXPECT_EQ(g.CompExe.RemoteAddress, m_service.url("/download/ZUB_setup.exe"));
    EXPECT_NE(g.ServerTime, "1999-01-01 00:00:00");
    EXPECT_FALSE(g.ServerTime.isEmpty());

    // Three answers without INFO change nothing.
    resetGlobals();
    // The reset also cleared the service's address, which the next query needs.
    globals().ServiceUrl = m_service.baseUrl();
    // Three queued answers use up the three tries. A fourth request would have reached the served
    // page and succeeded, as the third did above.
    m_service.answerNext(kVersionPage, 3, QStringLiteral("<URL>http://nowhere</URL>"));
    EXPECT_FALSE(GetVersion());
    EXPECT_TRUE(globals().CompDL.RemoteAddress.isEmpty());
}

TEST_F(SecondLineDownloads, TheStandAloneProgramUpdatesOnlyWithASignedSetup)
{
    const QByteArray key = signingSecretKey();
    ASSERT_FALSE(key.isEmpty());
    serveAll();
    // The update is fetched through the download library, so that is put in place first.
    ASSERT_FALSE(installServedComponent("qemd2010.dll", {QEM_SERVED_DIR}).isEmpty());
    // An installed program older than the service's.
    const QByteArray program = "\001QEM-COMPONENT-RECORD-1\002file=ZUB.exe\nversion=1.0.0.0\nclasses=ZUB.Program\n\003";
    ASSERT_TRUE(writeFile(platform::programFile("zub.exe"), platform::signing::sign(program, key)));

    // The same road is taken twice, and the two setups differ only in the signature. The unsigned
    // one goes first, so no setup has run before its marker is looked for.
    for (const bool sign : {false, true}) {
        // The process id in the name keeps test runs that share a temporary folder from seeing
        // each other's marker.
        const QString marker = QDir::temp().filePath(QStringLiteral("zub-setup-ran-%1").arg(QCoreApplication::applicationPid()));
        QFile::remove(marker);
        const QByteArray script = "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\nexit 0\n";
        // The setup is a shell script that writes the marker, so the marker's existence tells
        // whether it was run.
        ASSERT_TRUE(writeFile(m_service.servedDir() + "/ZUB_setup.exe", sign ? platform::signing::sign(script, key) : script));
        globals().StandAloneMode = true;
        globals().StateText = QStringLiteral("TEST.");
        platform::MsgBoxScript boxes;
        boxes.answer(platform::mb::Yes, QStringLiteral("您是否需要升级到最新版本"));
        ASSERT_TRUE(GetVersion());
        EXPECT_EQ(globals().HostVersion, "1.0.0.0");
        EXPECT_EQ(downloadJob().DownloadKind, kJobExeUpdate);
        platform::waitUntil([] { return !FrmDllState::loaded(); }, 30000);
        // The file is there in both rounds: an unsigned setup is downloaded as well, but not
        // started.
        EXPECT_TRUE(QFile::exists(platform::programFile("zub_setup.exe")));
        QElapsedTimer real;
        real.start();
        // The setup is a process of its own that the manual clock does not drive, so this wait
        // counts real time, at most 5 s in steps of 20 ms.
        while (sign && !QFile::exists(marker) && real.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_EQ(QFile::exists(marker), sign);
        // The state text becomes "END." when the setup is started. Otherwise it keeps the value
        // set before the query.
        EXPECT_EQ(globals().StateText, sign ? "END." : "TEST.");
        EXPECT_EQ(boxes.failures(), QStringList());
        QFile::remove(marker);
    }
}

TEST_F(SecondLineDownloads, AMissingListIsFetchedVerifiedRegisteredAndReadNext)
{
    serveAll();
    ASSERT_FALSE(installServedComponent("qemd2010.dll", {QEM_SERVED_DIR}).isEmpty());
    readAnswer();
    ASSERT_FALSE(globals().CompList.LocalPath.isEmpty());
    int steps = 0;
    bool current = false;
    downloadJob().DownloadKind = kJobList;
    // Runs when the list job has ended and repeats the check, this time with the file in place. It
    // must be set before the first check, which starts the job.
    setNextStep(kJobList, [&] {
        ++steps;
        current = TestDLL_CHK(globals().CompList);
    });
    // False means that the file is not ready yet. The same call has started its download.
    EXPECT_FALSE(TestDLL_CHK(globals().CompList));
    ASSERT_TRUE(platform::waitUntil([&] { return steps > 0; }, 60000));
    EXPECT_TRUE(current);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(platform::registeredPath(kListProgId).isEmpty());
    EXPECT_TRUE(QFile::exists(platform::programFile("zub_testlist.dll")));
    for (int p : m_progress) {
        EXPECT_GE(p, 5);
        EXPECT_LE(p, 20);
    }
    ResLibProtocol lib(kListProgId, common::token::ResLibKind::TestList);
    const std::optional<QString> tl = lib.text("TL");
    ASSERT_TRUE(tl);
    EXPECT_TRUE(tl->startsWith("<l><i>140</i>"));
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST_F(SecondLineDownloads, ABadlySignedFileIsNeverRegistered)
{
    serveAll("ZUB_TestList.dll");
    ASSERT_FALSE(installServedComponent("qemd2010.dll", {QEM_SERVED_DIR}).isEmpty());
    QByteArray signedFile;
    for (const ServedComponent& c : servedComponents({QEM_SERVED_DIR})) {
        if (c.fileName != QLatin1String("ZUB_TestList.dll"))
            continue;
        QFile f(c.folder + "/" + c.fileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        signedFile = f.readAll();
        // XOR with a non-zero value is certain to change the byte. It is changed before the file
        // is wrapped, so unpacking gives back the altered bytes and it is left to the signature
        // check to refuse them.
        signedFile[100] = char(signedFile[100] ^ 0x5a);
        m_service.addDownload(c.servedName, common::wrapForDownload(signedFile), c.fileName, c.answerVersion, c.fileVersion);
    }
    ASSERT_FALSE(signedFile.isEmpty());
    readAnswer();
    int steps = 0;
    downloadJob().DownloadKind = kJobList;
    // Every refused download leads here, and the check asks again. The call below makes attempt 1,
    // the first step attempt 2 and the second step attempt 3, which downloads nothing and shows
    // the warning.
    setNextStep(kJobList, [&] {
        ++steps;
        TestDLL_CHK(globals().CompList);
    });
    platform::MsgBoxScript boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("抱歉，无法继续完成，请稍候再试！"));
    EXPECT_FALSE(TestDLL_CHK(globals().CompList));
    // The warning is the last thing to happen, so its answer being used up marks the end of the
    // whole sequence.
    ASSERT_TRUE(platform::waitUntil([&] { return boxes.pendingAnswers() == 0; }, 120000));
    // Two downloads, each refused; the third request shows only the warning.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(globals().CompList.Attempts, 3);
    EXPECT_EQ(m_service.requestsTo("/qem/dll/dl/ZUB_TestList.jpg").size(), 2);
    EXPECT_TRUE(platform::registeredPath(kListProgId).isEmpty());
    EXPECT_FALSE(QFile::exists(platform::programFile("zub_testlist.dll")));
    EXPECT_EQ(boxes.failures(), QStringList());
}

TEST_F(SecondLineDownloads, ADefinitionAtHandNeedsNoFile)
{
    CompRecord record;
    // The definition alone satisfies the check: the local file does not exist, and the empty
    // request log shows that the address is not tried.
    record.Definition = QStringLiteral("<def>...</def>");
    record.LocalPath = platform::programFile("kyx0001_none.dll");
    record.RemoteAddress = m_service.url("/qem/dll/dl/none.jpg");
    EXPECT_TRUE(TestDLL_CHK(record));
    EXPECT_TRUE(m_service.requestLog().isEmpty());
}

TEST_F(SecondLineDownloads, TheDirectFetchOfTheDownloadLibrary)
{
    serveAll();
    CompRecord record;
    // The address ends in .DLL, yet the request counted below is for the .jpg name: GetQEMDLFile
    // changes the ending before it asks.
    record.RemoteAddress = m_service.url("/qem/dll/dl/qemd2010.DLL");
    record.LocalPath = platform::programFile("qemd2010.dll");
    EXPECT_TRUE(GetQEMDLFile(record));
    ASSERT_EQ(m_service.requestsTo("/qem/dll/dl/qemd2010.jpg").size(), 1);
    QString version;
    qint32 length = 0;
    EXPECT_TRUE(GetInfo_DLL(record.LocalPath, version, length));

    // Under 1000 bytes: one more attempt, then the caller hears of it without a report.
    m_service.clearLog();
    m_service.answerNext("/qem/dll/dl/qemd2010.jpg", 2, QStringLiteral("short"));
    EXPECT_FALSE(GetQEMDLFile(record));
    EXPECT_EQ(m_service.requestsTo("/qem/dll/dl/qemd2010.jpg").size(), 2);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}
