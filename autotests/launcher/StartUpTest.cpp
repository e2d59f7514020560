// The launcher's start-up against the stand-in service: the server choice, the version answer,
// the screen check, the markers, a second instance and the uninstall switch.
#include "LauncherFixture.h"

#include "platform/MessageBox.h"
#include "platform/Signature.h"
#include "platform/SingleInstance.h"

using namespace launcher;
using platform::mb::No;
using platform::mb::Ok;
using platform::mb::Yes;

namespace {
const QString kPairPath = QStringLiteral("/group/private/xw/qemto2013.asp");
const QString kVersionPath = QStringLiteral("/qem/pri/qem_ver2010.asp");
} // namespace

TEST_F(LauncherTest, ServerChoiceGoesDownTheListPastRefusedBadAndSilentAddresses)
{
    installAll();
    serve();
    // Refused (a closed port), "a,b" (comma too early), a 500 page, never answering, then good.
    serviceSetting("PairAnswers/b2", "a,b");
    m_service.failNext("/b3" + kPairPath, 1);
    m_service.hang("/b4" + kPairPath, 1, 3000);
    useBaseAddresses({QStringLiteral("http://127.0.0.1:%1/b1/").arg(closedPort()), m_service.url("/b2/"),
                      m_service.url("/b3/"), m_service.url("/b4/"), m_service.url("/b5/"), m_service.url("/b6/")});
    // Waiting out the refused and the silent address's 15 seconds takes little real time.
    TimeFlies flies([] { return true; }, 1000);
    const qint64 started = m_clock->monotonicMs();
    startAndWaitForHandOver();
    ASSERT_FALSE(hasEnded());

    QStringList asked;
    for (const service::LogEntry& e : m_service.requestLog())
        if (e.path.endsWith(kPairPath))
            asked << e.path.section('/', 1, 1);
    EXPECT_EQ(asked, (QStringList{"b2", "b3", "b4", "b5"}));
    EXPECT_GE(m_clock->monotonicMs() - started, 30000) << "the refused and the silent address each took their 15 s";
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
    EXPECT_EQ(state().mainHostAddress, "http://" + host);
    EXPECT_EQ(state().downloadBase, "http://" + host + "/qem/dll/dl/");
    EXPECT_EQ(field(clientWrites(), "DL"), host + ',' + host + ",ABCDEF00003");
}

TEST_F(LauncherTest, ServerPairWithAPortAndSeparateHostsIsTaken)
{
    installAll();
    serve();
    // The answer names the assistant host first; both may carry a port.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
    serviceSetting("ServerPair/AssistantHost", "localhost:4321");
    startAndWaitForHandOver();
    EXPECT_EQ(state().assistantHostAddress, "http://localhost:4321");
    EXPECT_EQ(state().mainHostAddress, "http://" + host);
    EXPECT_EQ(field(clientWrites(), "DL"), host + ",localhost:4321,ABCDEF00003");
}

TEST_F(LauncherTest, NoServerPairEndsWithUU)
{
    serve();
    serviceSetting("PairAnswers/b1", "a,b");
    serviceSetting("PairAnswers/b2", "assistant.example,main.example.and.a.name.longer.than.fifty");
    useBaseAddresses({m_service.url("/b1/"), m_service.url("/b2/")});
    m_boxes.answer(Ok, "#Code: UU:0   time: ");
    launcher::Main(QString());
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(m_boxes.boxes().value(0).title, "You Get a Message!");
    EXPECT_EQ(requestCount(kVersionPath), 0);
}

TEST_F(LauncherTest, TwoBadVersionAnswersThenAGoodOneGoOn)
{
    installAll();
    serve();
    m_service.failNext(kVersionPath, 2);
    startAndWaitForHandOver();
    EXPECT_FALSE(hasEnded());
    EXPECT_EQ(requestCount(kVersionPath), 3);
    EXPECT_EQ(field(clientWrites(), "token"), "valid");
}

TEST_F(LauncherTest, BadVersionAnswersEndWithTheirCodes)
{
    struct Case {
        const char* firstCharacter; // "" keeps the good answer but fails the page three times
        const char* code;
        int requests;
    };
    for (const Case& c : {Case{"", "CN:3", 3}, Case{"7", "CN:7", 1}}) {
        SCOPED_TRACE(c.code);
        resetLauncher();
        installLauncherReporter();
        m_service.clearLog();
        serve();
        if (*c.firstCharacter)
            serviceSetting("Version/FirstCharacter", c.firstCharacter);
        else
            m_service.failNext(kVersionPath, 3);
        ScriptedBoxes boxes;
        boxes.answer(Ok, QStringLiteral("#Code: ") + c.code + "   time: ");
        launcher::Main(QString());
        EXPECT_TRUE(hasEnded());
        EXPECT_EQ(requestCount(kVersionPath), c.requests);
        EXPECT_TRUE(downloads().isEmpty());
        serviceSetting("Version/FirstCharacter", "");
    }
}

TEST_F(LauncherTest, NewerLauncherOfferedYesOpensTheDownloadPageNoGoesOn)
{
    installAll();
    serve();
    serviceSetting("Version/NewerLauncher", "true");
    m_boxes.answer(Yes, "An new version of this program was released.\r\nWould you update to the lasted new version?");
    launcher::Main(QString());
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(m_shell.opened(), QStringList{m_service.url("/qem/download.asp")});
    EXPECT_FALSE(handedOver());

    resetLauncher();
    installLauncherReporter();
    m_boxes.answer(No, "An new version");
    startAndWaitForHandOver();
    EXPECT_FALSE(hasEnded());
    EXPECT_EQ(m_shell.opened().size(), 1);
    EXPECT_EQ(field(clientWrites(), "token"), "valid");
}

TEST_F(LauncherTest, TooSmallScreenEndsWithHSBeforeAnyRequest)
{
    serve();
    platform::setSetting("Screen/Width", 640);
    platform::setSetting("Screen/Height", 480);
    m_boxes.answer(Ok, "#Code: HS:640*480/15   time: ");
    launcher::Main(QString());
    EXPECT_TRUE(hasEnded());
    EXPECT_TRUE(m_service.requestLog().isEmpty());

    // Only one small side passes.
    platform::setSetting("Screen/Width", 1024);
    platform::setSetting("Screen/Height", 576);
    EXPECT_TRUE(ScreenSettingsCHK(800, 600));
    platform::setSetting("Screen/Width", 799);
    platform::setSetting("Screen/Height", 900);
    EXPECT_TRUE(ScreenSettingsCHK(800, 600));
}

TEST_F(LauncherTest, Big5WithoutAgentMarkerEndsSilentlyWithoutAWindow)
{
    serve();
    QFile(programFile("big5.ini")).open(QIODevice::WriteOnly);
    launcher::Main(QString());
    EXPECT_TRUE(hasEnded());
    EXPECT_TRUE(m_service.requestLog().isEmpty());
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    EXPECT_FALSE(mainWindow() && mainWindow()->isVisible());

    // With the agent marker the launcher goes on.
    resetLauncher();
    installLauncherReporter();
    installAll();
    QFile(programFile("ag.ini")).open(QIODevice::WriteOnly);
    startAndWaitForHandOver();
    EXPECT_FALSE(hasEnded());
}

TEST_F(LauncherTest, SecondInstanceEndsAtOnceAndUninstallRemovesTheLibraries)
{
    serve();
    {
        platform::SingleInstance other(QStringLiteral("qem-launcher"));
        ASSERT_TRUE(other.tryAcquire());
        launcher::Main(QString());
        EXPECT_TRUE(hasEnded());
        EXPECT_TRUE(m_service.requestLog().isEmpty());
    }

    resetLauncher();
    installAll();
    QFile(programFile("notes.txt")).open(QIODevice::WriteOnly);
    launcher::Main("-uninstall");
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(m_shell.opened(),
              QStringList{QStringLiteral("http://127.0.0.1:%1/test/2008/uninstall.asp?Ver=QEM1.0.25").arg(defaults::kServicePort)});
    EXPECT_TRUE(QDir(m_folder.path()).entryList({"*.dll"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(programFile("notes.txt")));
}

TEST_F(LauncherTest, AProgramFolderThatCannotBeWrittenIsToldAndEndsWithAFailureCode)
{
    serve();
    // A folder below a plain file: no one can create it or write into it, not even root.
    QFile(programFile("plain")).open(QIODevice::WriteOnly);
    const QString folder = programFile("plain") + QStringLiteral("/qem");
    platform::setSetting(QStringLiteral("ProgramFolder"), folder);
    m_boxes.answer(platform::mb::Ok, programFolderUnwritableText(folder));
    launcher::Main(QString());
    platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(exitCode(), kExitFolderUnwritable);
    EXPECT_TRUE(m_service.requestLog().isEmpty());
}

TEST_F(LauncherTest, ABuildWithAMalformedKeySaysSoInsteadOfBlamingOtherSoftware)
{
    installAll();
    serve();
    struct KeyInForce {
        KeyInForce() { platform::signing::setPublicKeyOverride("not 32 bytes"); }
        ~KeyInForce() { platform::signing::setPublicKeyOverride({}); }
    } malformed;
    m_boxes.answer(platform::mb::Ok, QString::fromLatin1(kMalformedKeyText));
    launcher::Main(QString());
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(exitCode(), kExitMalformedKey);
    EXPECT_TRUE(m_service.requestLog().isEmpty());
}

TEST_F(LauncherTest, LeftoversGoAtStartAndAtTheEnd)
{
    installAll();
    serve();
    for (const char* name : {"a.ads", "b.dll.bak", "c.bak.bak", "keep.bak"})
        QFile(programFile(name)).open(QIODevice::WriteOnly);
    startAndWaitForHandOver();
    EXPECT_FALSE(QFile::exists(programFile("a.ads")));
    EXPECT_TRUE(QFile::exists(programFile("b.dll.bak")));
    AppEnd();
    EXPECT_TRUE(hasEnded());
    EXPECT_FALSE(QFile::exists(programFile("b.dll.bak")));
    EXPECT_FALSE(QFile::exists(programFile("c.bak.bak")));
    EXPECT_TRUE(QFile::exists(programFile("keep.bak")));
}
