// The launcher on an empty program folder against the stand-in service, and again once
// everything is current.
#include "LauncherFixture.h"

#include "common/CallerToken.h"
#include "platform/Component.h"
#include "platform/Signature.h"



using namespace launcher;

TEST_F(LauncherTest, FirstStartFetchesVerifiesRegistersAndHandsOver)
{
    serve();
    startAndWaitForHandOver();
    ASSERT_FALSE(hasEnded());

    // The download library straight from the download base, the rest through it, each once.
    EXPECT_EQ(downloads(), (QStringList{"qemd2010.jpg", "KODeCompress2010.jpg", "QEML2010.jpg", "QEMM2010.jpg"}));
    const QHash<QString, QString> progIds = {{"qemd2010.dll", "DLL_DOWNLOAD.DLL_DL"},
                                             {"KODeCompress2010.dll", "KODECOMPRESS.Obj"},
                                             {"QEML2010.dll", "QEML.DLL_LANGCLS"},
                                             {"QEMM2010.dll", "QEMM.QEMMCLS"}};
    for (const ServedComponent& c : m_components) {
        const QString path = programFile(c.fileName);
        SCOPED_TRACE(c.fileName.toStdString());
        EXPECT_TRUE(platform::verifyFileSignature(path));
        EXPECT_EQ(platform::fileVersionText(path), c.fileVersion);
        EXPECT_EQ(QFileInfo(path).size(), c.inflatedBytes);
        EXPECT_EQ(QFileInfo(platform::registeredPath(progIds.value(c.fileName))).canonicalFilePath(),
                  QFileInfo(path).canonicalFilePath());
    }
    EXPECT_TRUE(QDir(m_folder.path()).entryList({"*.part", "*.jpg", "*.tmp"}, QDir::Files).isEmpty());

    // The hand-over, in order, with a token the main client accepts.
    const auto writes = clientWrites();
    QStringList names;
    for (const auto& w : writes)
        names << w.first;
    EXPECT_EQ(names, (QStringList{"AL", "BL", "CL", "DL", "EL", "FL", "GL", "HL", "jl", "il", "token"}));
    const auto pair = [&](const QString& file) {
        const ServedComponent& c = component(file);
        return c.answerVersion + '#' + QString::number(c.wrappedBytes);
    };
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
    EXPECT_EQ(field(writes, "AL"), "http://" + host + "/qem/dll/dl/");
    EXPECT_EQ(field(writes, "BL"), pair("qemd2010.dll"));
    EXPECT_EQ(field(writes, "CL"), pair("QEMM2010.dll"));
    EXPECT_EQ(field(writes, "DL"), host + ',' + host + ",ABCDEF00003");
    EXPECT_EQ(field(writes, "EL"), pair("KODeCompress2010.dll"));
    EXPECT_EQ(field(writes, "FL"), pair("QEML2010.dll"));
    EXPECT_EQ(field(writes, "GL"), "0");
    EXPECT_EQ(field(writes, "HL"), "1.25");
    EXPECT_EQ(field(writes, "jl"), "0");
    EXPECT_EQ(field(writes, "token"), "valid");
    ASSERT_TRUE(mainWindow());
    EXPECT_EQ(mainWindow()->progressValue(), 100);
    EXPECT_EQ(mainWindow()->progressText(), "Ready.");
    // The version query named the launcher's revision, and nothing was reported.
    ASSERT_EQ(requestCount("/qem/pri/qem_ver2010.asp"), 1);
    EXPECT_EQ(m_service.requestsTo("/qem/pri/qem_ver2010.asp").first().query, "v=25");
    EXPECT_TRUE(errorReports().isEmpty());

    // Hidden after half a second, the launcher waits for the main client's "END." ...
    platform::pumpFor(20000);
    EXPECT_FALSE(hasEnded());
    EXPECT_FALSE(mainWindow() && mainWindow()->isVisible());
    // ... and then ends.
    letClientEnd();
    EXPECT_TRUE(waitFor([] { return hasEnded(); }, 10000));
    EXPECT_EQ(exitCode(), 0);

    // A second start with everything current fetches nothing and hands over again.
    resetLauncher();
    installLauncherReporter();
    QFile::remove(programFile("standin-client.log"));
    QFile::remove(programFile("standin-client.end"));
    m_service.clearLog();
    startAndWaitForHandOver();
    EXPECT_FALSE(hasEnded());
    EXPECT_TRUE(downloads().isEmpty());
    EXPECT_EQ(field(clientWrites(), "token"), "valid");
}

TEST_F(LauncherTest, ProgressFollowsTheStepsBands)
{
    // 40 + 0.1p, 50 + 0.15p and 65 + 0.25p, halves to even.
    EXPECT_EQ(stepProgress("MC.", 50), 45);
    EXPECT_EQ(stepProgress("LANG.", 50), 58);
    EXPECT_EQ(stepProgress("QEM.", 50), 78);
    EXPECT_EQ(stepProgress("QEM.", 100), 90);
    EXPECT_EQ(stepProgressText("LANG."), "Initializing B ...");

    // What the launcher showed while the files came: the main client's file comes slowly, so
    // that the poller sees its download move through the step's band.
    serve();
    const QByteArray client = fileBytes(component("QEMM2010.dll").folder + "/QEMM2010.jpg");
    ASSERT_FALSE(client.isEmpty());
    m_service.addSlowPage(QStringLiteral("/qem/dll/dl/QEMM2010.jpg"), client, 12, 60);
    TimeFlies flies([] { return true; }, 100);
    startAndWaitForHandOver();
    const QStringList seen = state().progressShown;
    const QStringList fixed = {"5 Initializing ...", "10 Initializing ...", "30 Initializing ...", "40 Initializing A ...",
                               "65 Initializing C ...", "95 Initializtion Finished  ...", "100 Ready."};
    qsizetype at = -1;
    for (const QString& expected : fixed) {
        const qsizetype found = seen.indexOf(expected, at + 1);
        EXPECT_GT(found, at) << expected.toStdString() << "\n" << seen.join('\n').toStdString();
        at = std::max(at, found);
    }
    int last = 65;
    int inBand = 0;
    for (const QString& shown : seen) {
        if (shown.section(' ', 1) != "Initializing C ...")
            continue;
        const int value = shown.section(' ', 0, 0).toInt();
        EXPECT_GE(value, last) << seen.join('\n').toStdString();
        EXPECT_LE(value, 90);
        inBand += value > 65 && value < 90;
        last = value;
    }
    EXPECT_GE(inBand, 2) << seen.join('\n').toStdString();
}

TEST_F(LauncherTest, TheEndOfEachDownloadIsActedOnAtOnce)
{
    // On the manual clock: when each fetch ended, and when the unpacking that follows began.
    serve();
    QHash<QString, qint64> fetched;
    QStringList gaps;
    setStageObserver([&](Stage stage, const QString& file, bool begin) {
        const qint64 now = m_clock->monotonicMs();
        if (stage == Stage::Fetch && !begin)
            fetched.insert(file, now);
        else if (stage == Stage::Unpack && begin && fetched.contains(file))
            gaps << QStringLiteral("%1 %2").arg(file).arg(now - fetched.take(file));
    });
    startAndWaitForHandOver();
    setStageObserver({});
    // The poller's rhythm shows the progress; it no longer delays the work by a tick.
    EXPECT_EQ(gaps.join(", ").toStdString(), "qemd2010.dll 0, KODeCompress2010.dll 0, QEML2010.dll 0, QEMM2010.dll 0");
}
