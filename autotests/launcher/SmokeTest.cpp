// The program qem as a process of its own against the service program, in real time.
#include "LauncherFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

// Unlike the LauncherTest cases, this one has no manual clock and no access to the launcher's
// state. The launcher is steered through its settings file and environment, and judged by its exit
// code, the files it leaves and the service's request log.
TEST(LauncherProgram, InstallsHandsOverAndEndsAgainstTheServiceProgram)
{
    ServiceFixture service(ServiceFixture::Mode::Process);
    // All served components are offered, not only the launcher's four; the count of fetches at the
    // end shows that it takes just those.
    serveComponents(service, servedComponents(servedFolders()));
    ASSERT_TRUE(service.start());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.path() + "/program";
    const QString pictures = home.path() + "/pictures";
    {
        // The inner block ends the life of s, which writes the settings to disk before the program
        // starts and reads them.
        QSettings s(home.path() + "/config/qem/qem.ini", QSettings::IniFormat);
        s.setValue("ProgramFolder", program);
        s.setValue("Launcher/BaseAddress1", service.url("/b1/"));
        // Blank addresses are passed over, which leaves only /b1/.
        for (int i = 2; i <= 9; ++i)
            s.setValue(QStringLiteral("Launcher/BaseAddress%1").arg(i), QString());
        s.setValue("StandInClient/EndAfterMs", 0);
    }
    QProcess qem;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEM_SNAPSHOT_DIR", pictures);
    qem.setProcessEnvironment(env);
    qem.setProcessChannelMode(QProcess::MergedChannels);
    qem.start(QStringLiteral(QEM_LAUNCHER_PROGRAM));
    ASSERT_TRUE(qem.waitForStarted(10000));
    ASSERT_TRUE(qem.waitForFinished(120000)) << qem.readAll().toStdString();
    EXPECT_EQ(qem.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qem.exitCode(), 0) << qem.readAll().toStdString();

    for (const char* name : {"qemd2010.dll", "KODeCompress2010.dll", "QEML2010.dll", "QEMM2010.dll"})
        EXPECT_TRUE(QFile::exists(program + '/' + name)) << name;
    EXPECT_TRUE(QString::fromUtf8(fileBytes(program + "/standin-client.log")).contains("token\tvalid"));
    int fetched = 0;
    for (const service::LogEntry& e : service.requestLog())
        fetched += e.path.startsWith("/qem/dll/dl/");
    // Four fetches for four files: none was fetched a second time after a failed check.
    EXPECT_EQ(fetched, 4);
    // Without a display, a picture of the launcher window as it showed each stage.
    const QStringList saved = QDir(pictures).entryList({"*FrmMain*.png"}, QDir::Files);
    EXPECT_GE(saved.size(), 3) << saved.join(' ').toStdString();
}
