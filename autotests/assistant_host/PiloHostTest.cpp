// The program pilo: the launcher's start-up handing over to the assistant library, in this
// process against the stand-in service with the manual clock, and once as a process of its own.
#include "assistant/host/PiloHost.h"
#include "common/Inflate.h"
#include "launcher/ErrReport.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The assistant library and its three helpers by their installed names. The service offers them
// under names ending in .jpg, which is what downloadsOf() returns.
const QStringList kPiloFiles = {"KODeCompress2010.dll", "QEML2010.dll", "qemd2010.dll", "DLL_PILO2010.dll"};

// Keeps the four files out of all that the served folder holds. A missing one shows up as a
// shorter list, which the fixture's SetUp checks.
QList<ServedComponent> piloComponents()
{
    QList<ServedComponent> all = servedComponents({QStringLiteral(QEM_SERVED_DIR)});
    all.removeIf([](const ServedComponent& c) { return !kPiloFiles.contains(c.fileName); });
    return all;
}

// Reads the fetched files from the service's log. The prefix is 12 characters long, so mid(12)
// leaves the bare name; a file fetched twice appears twice.
QStringList downloadsOf(ServiceFixture& service)
{
    QStringList paths;
    for (const service::LogEntry& e : service.requestLog())
        if (e.path.startsWith(QLatin1String("/qem/dll/dl/"), Qt::CaseInsensitive))
            paths << e.path.mid(12);
    return paths;
}

class PiloHost : public ::testing::Test {
protected:
    // The old settings file goes first, because the program folder and the base addresses are then
    // written into a new one. The launcher is reset before the host is installed, and the second
    // start in the test below keeps the same order.
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_folder.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
        launcher::resetLauncher();
        launcher::installLauncherReporter();
        pilo::host::install();
        ASSERT_TRUE(m_service.start());
        m_components = piloComponents();
        ASSERT_EQ(m_components.size(), 4);
        platform::setSetting(launcher::defaults::baseAddressKey(1), m_service.url(QStringLiteral("/b1/")));
        for (int i = 2; i <= launcher::defaults::kBaseAddressCount; ++i)
            platform::setSetting(launcher::defaults::baseAddressKey(i), QString());
    }
    // The launcher lets go of the assistant while the service is still running; the service stops
    // after that.
    void TearDown() override
    {
        launcher::resetLauncher();
        m_service.stop();
        QFile::remove(platform::settingsFile());
    }

    // Returns true as soon as the assistant exists or the launcher has ended, so true alone is no
    // success: the caller must still look at hasEnded().
    bool startAndWait()
    {
        launcher::Main(QString());
        return platform::waitUntil([] { return !launcher::state().clientObject.isNull() || launcher::hasEnded(); }, 600000);
    }
    // Asks the library afresh at each call, which lets waitUntil() poll it for a change.
    QString assistantState() { return launcher::state().clientObject.get(QStringLiteral("AG")).toString(); }

    // Members are destroyed from the bottom up, so the service and the folder are gone before the
    // manual clock is released.
    ScopedManualClock m_clock;
    QTemporaryDir m_folder;
    ServiceFixture m_service;
    QList<ServedComponent> m_components;
    ScriptedBoxes m_boxes;
};

TEST_F(PiloHost, InstallsTheAssistantWritesItsValuesAnswersItsStatesAndClosesIt)
{
    serveComponents(m_service, m_components);
    ASSERT_TRUE(startAndWait());
    ASSERT_FALSE(launcher::hasEnded());

    QStringList fetched = downloadsOf(m_service);
    QStringList expected = {"DLL_PILO2010.jpg", "KODeCompress2010.jpg", "QEML2010.jpg", "qemd2010.jpg"};
    // Sorted on both sides, since the order of the downloads is not part of the check. A file
    // fetched twice would still fail it.
    fetched.sort();
    expected.sort();
    EXPECT_EQ(fetched, expected);
    for (const QString& name : kPiloFiles)
        EXPECT_FALSE(platform::registeredPath(platform::readComponentRecord(m_folder.filePath(name))
                                                  .value_or(platform::ComponentRecord{})
                                                  .classes.value(0))
                         .isEmpty())
            << name.toStdString();

    // The six values in order, each kept as written; the assistant host is the pair's.
    QStringList members;
    // Compares what was read back after each write with what was written, and collects the names
    // to check the order of the writes.
    for (const pilo::host::Write& w : pilo::host::writes()) {
        members << w.member;
        EXPECT_EQ(w.readBack, w.written) << w.member.toStdString();
    }
    EXPECT_EQ(members, QStringList({"AL", "BL", "CL", "DL", "EL", "FL"}));
    // value() gives a default entry when the list is too short, so a missing write fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(pilo::host::writes().value(3).written.size(), 25);
    EXPECT_EQ(pilo::host::writes().value(5).written, m_service.baseUrl());
    // The token passed the library's check.
    EXPECT_EQ(assistantState(), "chat.");

    // "SUB." is answered with "chat." at the next poll, 3 seconds on.
    ASSERT_TRUE(launcher::state().clientObject.set(QStringLiteral("PL"), QStringLiteral("SUB.")));
    // Stops 100 ms short of the 3-second poll. pump() lets anything already due run, and the state
    // must still be "SUB.".
    m_clock->advance(2900);
    platform::pump();
    EXPECT_EQ(assistantState(), "SUB.");
    // Brings the time to 3100 ms, past the poll.
    m_clock->advance(200);
    ASSERT_TRUE(platform::waitUntil([&] { return assistantState() == QLatin1String("chat."); }, 1000));

    // Closing reads CG first; the program then ends.
    EXPECT_TRUE(pilo::host::terminate());
    // The end comes through the event loop after terminate() has returned, so it has to be waited
    // for.
    EXPECT_TRUE(platform::waitUntil([] { return launcher::hasEnded(); }, 5000));
    EXPECT_TRUE(launcher::state().clientObject.isNull());

    // A second start finds everything current and downloads nothing.
    m_service.clearLog();
    // The program folder and the registrations stay from the first run; resetting the launcher
    // clears the ended state, and the host is installed again after it.
    launcher::resetLauncher();
    pilo::host::install();
    ASSERT_TRUE(startAndWait());
    EXPECT_TRUE(downloadsOf(m_service).isEmpty()) << downloadsOf(m_service).join(' ').toStdString();
    EXPECT_EQ(assistantState(), "chat.");
}

// The helpers are served unchanged and the assistant file with one altered byte, so that the start
// must fail at this file alone.
TEST_F(PiloHost, AnAssistantFileFailingItsSignatureIsNeverRegisteredOrCreated)
{
    QList<ServedComponent> helpers = m_components;
    helpers.removeIf([](const ServedComponent& c) { return c.fileName == QLatin1String("DLL_PILO2010.dll"); });
    serveComponents(m_service, helpers);
    const auto real = std::find_if(m_components.begin(), m_components.end(),
                                   [](const ServedComponent& c) { return c.fileName == QLatin1String("DLL_PILO2010.dll"); });
    ASSERT_NE(real, m_components.end());
    QFile wrapped(QDir(real->folder).filePath(real->servedName));
    ASSERT_TRUE(wrapped.open(QIODevice::ReadOnly));
    QByteArray file;
    // Takes the served file apart: the picture head is skipped and the rest inflated, with a limit
    // of 512 MiB.
    ASSERT_EQ(common::inflateZlib(wrapped.readAll().mid(common::kPictureHeadBytes), &file, qint64(512) << 20),
              common::InflateResult::Ok);
    // XOR with a value other than zero is certain to change the byte, and the length stays the
    // same.
    file[file.size() / 2] = char(file[file.size() / 2] ^ 0x5a);
    // Wrapped again after the change, so the download unpacks without error and the damage lies in
    // the file itself. Name, versions and size are given as for the real file, which leaves the
    // signature as the thing that fails.
    const QByteArray tampered = common::wrapForDownload(file);
    m_service.addDownload(real->servedName, tampered, real->fileName, real->answerVersion, real->fileVersion, file.size());

    // Has to be set up before Main(), which may show the box during the start.
    m_boxes.answer(platform::mb::Ok, QStringLiteral("Fail to inialize!"));
    launcher::Main(QString());
    ASSERT_TRUE(platform::waitUntil([] { return launcher::hasEnded(); }, 600000));
    EXPECT_TRUE(launcher::state().clientObject.isNull());
    EXPECT_TRUE(platform::registeredPath(QStringLiteral("PILOHELPER.PILOCLS")).isEmpty());
    EXPECT_TRUE(pilo::host::writes().isEmpty());
    // Shows that the file was really fetched; without this, a download that never happened would
    // pass the checks above. More than one try is allowed.
    EXPECT_GE(downloadsOf(m_service).count(real->servedName), 1);
}

// Checks from outside what the fixture checks in process: the program's settings come from a
// prepared file, and its progress is read from its log output.
TEST(PiloProgram, InstallsTheAssistantAndEndsOnATerminationRequest)
{
    ServiceFixture service(ServiceFixture::Mode::Process);
    serveComponents(service, piloComponents());
    ASSERT_TRUE(service.start());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.path() + "/program";
    {
        // The path matches the XDG_CONFIG_HOME given to the program below. The block ends before
        // the start, because the QSettings destructor is what makes sure the file is written.
        QSettings s(home.path() + "/config/qem/qem.ini", QSettings::IniFormat);
        s.setValue("ProgramFolder", program);
        s.setValue("Launcher/BaseAddress1", service.url("/b1/"));
        for (int i = 2; i <= 9; ++i)
            s.setValue(QStringLiteral("Launcher/BaseAddress%1").arg(i), QString());
    }
    QProcess pilo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both folders lie in the temporary home, so the run neither reads nor changes the user's own
    // settings and data.
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Switches on the host's info messages; the test has no other view of the writes.
    env.insert("QT_LOGGING_RULES", "pilo.host.info=true");
    pilo.setProcessEnvironment(env);
    // Qt writes its log to the error channel by default; merged, it arrives through readAll()
    // together with the normal output.
    pilo.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    pilo.start(QStringLiteral(QEM_PILO_PROGRAM));
    ASSERT_TRUE(pilo.waitForStarted(10000));
    // Up and handed over once the last value is written.
    QDeadlineTimer deadline(120000);
    // Ends at the last write, at the deadline or when the program stops by itself. The short wait
    // below lets all three be looked at again, and the text is gathered because a line may arrive
    // in pieces.
    while (!output.contains("wrote FL") && !deadline.hasExpired() && pilo.state() == QProcess::Running) {
        pilo.waitForReadyRead(200);
        output += QString::fromUtf8(pilo.readAll());
    }
    ASSERT_TRUE(output.contains("wrote FL kept")) << output.toStdString();
    // On Unix this sends SIGTERM. A normal exit with code 0 shows that the program handled the
    // request and closed down by itself.
    pilo.terminate();
    ASSERT_TRUE(pilo.waitForFinished(30000));
    // Collects what was written while closing, including the line about the closed assistant.
    output += QString::fromUtf8(pilo.readAll());
    EXPECT_EQ(pilo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pilo.exitCode(), 0) << output.toStdString();

    // Each search begins at the previous hit, so the messages must come in this order. A missing
    // one gives -1 and fails, and std::max keeps the old position for the remaining searches.
    qsizetype at = 0;
    for (const char* m : {"wrote AL kept", "wrote BL kept", "wrote CL kept", "wrote DL kept", "wrote EL kept", "wrote FL kept",
                          "closed the assistant at"}) {
        const qsizetype next = output.indexOf(QLatin1String(m), at);
        EXPECT_GE(next, at) << m << "\n" << output.toStdString();
        at = std::max(at, next);
    }
    // Closing the assistant leaves the installed files in the program folder.
    for (const QString& name : kPiloFiles)
        EXPECT_TRUE(QFile::exists(program + '/' + name)) << name.toStdString();
}

} // namespace
