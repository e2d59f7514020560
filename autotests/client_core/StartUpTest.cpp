// The start-up of the main client, driven on the library's own code: the hand-over values,
// the marker files, the component checks and the screen check.
#include "ClientFixture.h"

#include "client/core/CatMdlObj.h"
#include "client/core/LangWrap.h"
#include "client/core/QEMMCLS.h"
#include "common/Inflate.h"
#include "platform/Form.h"

using namespace qemm;

// Feeds the start-up its input and checks what it leaves in the shared client state. The values
// come in through applySites or through the named members of QEMMCLS; Main then works from the
// compatibility code, the marker files, the screen size and the components in the client's folder.
// It either reaches the login window with "DOING." or finishes with "END.". State, windows,
// settings and files survive from one call of Main to the next, so the tests that loop clear what
// matters to them, and the compatibility code has to be set again after each reset.
TEST(HandOver, SitesAndCompatibilityCodeFromTheDLWrite)
{
    platform::setSetting(QStringLiteral("Client/MainSite"), QStringLiteral("http://built.in"));
    platform::setSetting(QStringLiteral("Client/AssistantSite"), QStringLiteral("http://assist.built.in:81"));
    platform::setSetting(QStringLiteral("Client/AssistantHost"), QStringLiteral("assist.built.in"));
    struct Case {
        const char* value;
        const char* mainSite;
        const char* assistantSite;
        const char* assistantHost;
        const char* code;
    };
    const Case cases[] = {
        {"main.example,chat.example:8080,ABCDEF00003", "http://main.example", "http://chat.example:8080", "chat.example",
         "ABCDEF00003"},
        {"main.example,chat.example,ABCDEF00002", "http://main.example", "http://chat.example", "chat.example", "ABCDEF00002"},
        // Without "," the built-in sites stay and the whole text is the code.
        {"ABCDEF00003", "http://built.in", "http://assist.built.in:81", "assist.built.in", "ABCDEF00003"},
        {"", "http://built.in", "http://assist.built.in:81", "assist.built.in", ""},
        // Without a second "," the assistant host keeps its built-in name.
        {"main.example,ABCDEF00003", "http://main.example", "http://assist.built.in", "assist.built.in", "ABCDEF00003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Brings back the built-in sites; otherwise a row without a comma would still show the
        // sites of the row before.
        resetClientState();
        QEMMCLS::applySites(QString::fromUtf8(c.value));
        EXPECT_EQ(state().MainSite, QString::fromUtf8(c.mainSite));
        EXPECT_EQ(state().AssistantSite, QString::fromUtf8(c.assistantSite));
        EXPECT_EQ(state().AssistantHost, QString::fromUtf8(c.assistantHost));
        EXPECT_EQ(state().CompatCode, QString::fromUtf8(c.code));
    }
    // Takes the built-in values back out so that they do not reach later tests.
    for (const char* key : {"Client/MainSite", "Client/AssistantSite", "Client/AssistantHost"})
        platform::setSetting(QLatin1String(key), QVariant());
}

// The class installs the client's reporter; these tests have no service to report to.
platform::ObjectRef createClassWithoutReporter()
{
    platform::ObjectRef cls = platform::ObjectRef::fromObject(std::make_unique<QEMMCLS>());
    // Has to follow the construction above, because the constructor would put its own reporter in
    // place again.
    common::installReporter({});
    // Drops whatever was recorded so far, so a test that expects no reports judges only its own
    // calls.
    common::clearRecordedReports();
    return cls;
}

TEST(HandOver, VersionAndLengthPairsAndTheMembersNumber)
{
    platform::ObjectRef cls = createClassWithoutReporter();
    // Member names are matched without regard to case: "ag" here and "AG" further down read the
    // same value.
    EXPECT_EQ(cls.get("ag").toString(), "DOING.");
    // The part before "#" becomes the version, the part after it the length, both kept as text.
    cls.set("BL", "1.0.5#40960");
    cls.set("cl", "1.0.6#512000");
    EXPECT_EQ(state().DLVersion, "1.0.5");
    EXPECT_EQ(state().DLLength, "40960");
    EXPECT_EQ(state().MainVersion, "1.0.6");
    EXPECT_EQ(state().MainLength, "512000");
    // Without "#": BL and CL keep the version and take the whole text as length; EL and FL
    // fall back to "1.0.0.0" and "0".
    cls.set("cl", "777");
    cls.set("EL", "1.0.1#2048");
    cls.set("FL", "no pair");
    EXPECT_EQ(state().MainVersion, "1.0.6");
    EXPECT_EQ(state().MainLength, "777");
    EXPECT_EQ(state().MCVersion, "1.0.1");
    EXPECT_EQ(state().MCLength, "2048");
    EXPECT_EQ(state().LangVersion, "1.0.0.0");
    EXPECT_EQ(state().LangLength, "0");
    cls.set("HL", "2.7");
    EXPECT_EQ(state().LauncherVersion, "2.7");
    // Only the acceptance of these two members is checked, not an effect.
    EXPECT_TRUE(cls.set("GL", 0) && cls.set("JL", 0));

    // A name that is not a number reads as 0, and so does one too large for 32 bits: 99999999999
    // lies above 2147483647. Neither case may raise an error, which lastError confirms.
    for (const auto& [name, number] : {std::pair{"12345", 12345}, {"anna", 0}, {"", 0}, {"99999999999", 0}}) {
        member().UserName = QLatin1String(name);
        EXPECT_EQ(cls.get("BG").toInt(), number) << name;
        EXPECT_EQ(cls.lastError(), 0);
    }
    // A refused token starts nothing.
    cls.set("il", "not a token");
    EXPECT_EQ(cls.get("AG").toString(), "DOING.");
    // The login step is the visible sign that a start took place, so it has to stay unset after
    // the refused token.
    EXPECT_FALSE(state().LoginStepReached);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST(HandOver, PortalNumberIsAnyWholeNumberOfThePartnerPortalEdition)
{
    struct Case {
        const char* commandLine;
        bool telvora;
        qint32 number;
    };
    // Blanks around the number are ignored, but a trailing letter, a fraction, an empty text or a
    // number beyond 32 bits gives 0. Outside the partner portal edition even a valid "1" gives 0.
    const Case cases[] = {
        {"1", true, 1},     {"2048", true, 2048}, {" 77 ", true, 77}, {"12a", true, 0}, {"1.5", true, 0},
        {"", true, 0},      {"1", false, 0},      {"99999999999", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalNumberFromCommandLine(QLatin1String(c.commandLine), c.telvora), c.number) << c.commandLine;
}

// Gives each test the client's own compatibility code, so Main goes past the upgrade question and
// on to the other checks. The components are left to the tests, because some of them need one
// missing or damaged.
class StartUp : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        state().CompatCode = QLatin1String(kCompatCode);
    }
};

TEST_F(StartUp, MarkerFilesChooseEditionAndLanguage)
{
    installStartupComponents();
    struct Case {
        QStringList markers;
        bool agent, telvora, quillet;
        int language;
        const char* font;
        const char* setup;
    };
    // Order of precedence: ag.ini beats both partner markers, telvora.ini beats quillet.ini, and
    // big5.ini beats eng.ini. The language is 1 by default, 2 for Big5 and 0 for English, and it
    // decides the font; the edition alone decides the setup program's name.
    const Case cases[] = {
        {{}, false, false, false, 1, "宋体", "qem_setup.exe"},
        {{"ag.ini"}, true, false, false, 1, "宋体", "qem.adv_setup.exe"},
        {{"telvora.ini"}, false, true, false, 1, "宋体", "qem.telvora_setup.exe"},
        {{"quillet.ini"}, false, false, true, 1, "宋体", "qem.quillet_setup.exe"},
        {{"telvora.ini", "quillet.ini"}, false, true, false, 1, "宋体", "qem.telvora_setup.exe"},
        // The agent edition wins over the partner editions.
        {{"ag.ini", "telvora.ini", "quillet.ini"}, true, false, false, 1, "宋体", "qem.adv_setup.exe"},
        {{"ag.ini", "big5.ini"}, true, false, false, 2, "細明體", "qem.adv_setup.exe"},
        {{"ag.ini", "eng.ini"}, true, false, false, 0, "Verdana", "qem.adv_setup.exe"},
        {{"ag.ini", "big5.ini", "eng.ini"}, true, false, false, 2, "細明體", "qem.adv_setup.exe"},
        // The language markers count only in the agent edition.
        {{"big5.ini"}, false, false, false, 1, "宋体", "qem_setup.exe"},
        {{"eng.ini", "telvora.ini"}, false, true, false, 1, "宋体", "qem.telvora_setup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers.join(',').toStdString());
        // Markers of the previous row are still in the folder and would mix with those of this
        // one.
        for (const char* m : {"ag.ini", "telvora.ini", "quillet.ini", "big5.ini", "eng.ini"})
            QFile::remove(file(QLatin1String(m)));
        for (const QString& m : c.markers)
            touch(m);
        // The reset also drops the compatibility code the fixture had set, so it is set again
        // before Main runs.
        resetClientState();
        state().CompatCode = QLatin1String(kCompatCode);
        Main();
        // A reference, not a copy: the check for "END." after the window closes relies on seeing
        // the later change.
        const ClientState& s = state();
        EXPECT_EQ(s.AgentEdition, c.agent);
        EXPECT_EQ(s.TelvoraEdition, c.telvora);
        EXPECT_EQ(s.QuilletEdition, c.quillet);
        EXPECT_EQ(s.Language, c.language);
        EXPECT_EQ(ClientFontRec().Name, QString::fromUtf8(c.font));
        EXPECT_EQ(setupProgramName(), QLatin1String(c.setup));
        // A matching compatibility code leads to the edition's login window, where the client
        // lives on; closing it ends the client.
        EXPECT_TRUE(s.LoginStepReached);
        EXPECT_EQ(s.StateText, "DOING.");
        // Only the Telvora edition has a login window of its own; the agent and Quillet editions
        // share FrmLogin.
        const QString window = c.telvora ? QStringLiteral("FrmLoginTelvora") : QStringLiteral("FrmLogin");
        platform::Form* login = platform::findForm(window, QLatin1String(kOwner));
        ASSERT_NE(login, nullptr) << window.toStdString();
        EXPECT_TRUE(login->isVisible());
        // Closes the window as the member would, which is what turns the state from "DOING." to
        // "END.".
        login->Unload(platform::UnloadMode::UserClose);
        EXPECT_EQ(s.StateText, "END.");
        // An empty name spares no window, so the next row cannot find a login window left over
        // from this one.
        UnloadAllForms(QString());
    }
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(StartUp, ValuesTheStartUpFills)
{
    installStartupComponents();
    // The two files show that the start-up removes the leftover .ads file and leaves its neighbour
    // alone.
    touch(QStringLiteral("left.ads"));
    touch(QStringLiteral("keep.txt"));
    Main();
    const ClientState& s = state();
    EXPECT_EQ(s.PixelScale, 1.0);
    EXPECT_EQ(s.BrowserUserAgent, "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0) QEM/" + revision() +
                                      "b. Microsoft URL Control");
    EXPECT_EQ(s.SysInfo.platformId, "2");
    EXPECT_FALSE(s.SysInfo.processor.isEmpty());
    EXPECT_FALSE(QFile::exists(file("left.ads")));
    EXPECT_TRUE(QFile::exists(file("keep.txt")));
    EXPECT_TRUE(hasLanguageObject());
    EXPECT_TRUE(s.LoginStepReached);
}

TEST_F(StartUp, AScreenSmallerThan800By600OnBothSidesEndsTheClient)
{
    installStartupComponents();
    struct Case {
        int width, height;
        bool passes;
    };
    // One side that is large enough is sufficient: 640 by 800 and 1024 by 480 pass. Only when both
    // fall short, as with 799 by 599, does the client end; exactly 800 by 600 passes.
    const Case cases[] = {{640, 800, true}, {1024, 480, true}, {800, 600, true}, {640, 480, false}, {799, 599, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        platform::setSetting(QStringLiteral("Screen/Width"), c.width);
        platform::setSetting(QStringLiteral("Screen/Height"), c.height);
        // Keeps the reports of a failing row out of the count of the next.
        m_service.clearLog();
        resetReportedNumber();
        resetClientState();
        state().CompatCode = QLatin1String(kCompatCode);
        Main();
        EXPECT_EQ(state().LoginStepReached, c.passes);
        // A screen that passes leads to the login window; one that does not ends the client.
        EXPECT_EQ(state().StateText, c.passes ? "DOING." : "END.");
        EXPECT_EQ(platform::findForm(QStringLiteral("FrmLogin"), QLatin1String(kOwner)) != nullptr, c.passes);
        UnloadAllForms(QString());
        const QList<service::LogEntry> reports = errorReports();
        if (c.passes) {
            EXPECT_TRUE(reports.isEmpty());
        } else {
            ASSERT_EQ(reports.size(), 1);
            // The details carry the measured size, so the 640 by 480 row gives 640*480/15.
            EXPECT_TRUE(reports[0].query.contains(QStringLiteral("func=ScreenSettingsCHK&errnum=999&errdes=屏幕分辨率不符合要求&details=%1*%2/15")
                                                      .arg(c.width)
                                                      .arg(c.height)))
                << reports[0].query.toStdString();
        }
    }
}

TEST_F(StartUp, AMissingComponentIsFetchedFromTheServiceOrEndsTheClient)
{
    // The language library is in place; the decompression component is missing.
    install(servedDir(), QStringLiteral("QEML2010.dll"));
    // The service offers a component under its own name with the ending .jpg, and the client turns
    // it back into the .dll.
    const QString jpg = QStringLiteral("/qem/dll/dl/KODeCompress2010.jpg");

    // Not served: four fetches of three attempts each, then the client ends (a check that still
    // finds no file fails).
    Main();
    EXPECT_EQ(state().StateText, "END.");
    EXPECT_FALSE(state().LoginStepReached);
    EXPECT_EQ(requestCount(jpg), 12);
    QList<service::LogEntry> reports = errorReports();
    // Twelve failed requests still lead to a single report.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].query.startsWith("func=GetQEMDLFile&errnum=35761&errdes=cannotdownload.&details=KODeCompress2010.dll"));

    // Served: fetched, unpacked (with zlib, since the component is the file being fetched),
    // checked and registered.
    m_service.addDownload(QStringLiteral("KODeCompress2010.jpg"), readBytes(servedDir() + "/KODeCompress2010.jpg"));
    // Forgets the twelve earlier requests, so the count of 1 below belongs to the second start
    // alone.
    m_service.clearLog();
    resetClientState();
    // The reset dropped the fixture's download address as well; it has to point at the test
    // service again before Main fetches anything.
    state().DownloadBase = m_service.url(QStringLiteral("/qem/dll/dl/"));
    state().CompatCode = QLatin1String(kCompatCode);
    Main();
    EXPECT_TRUE(state().LoginStepReached);
    EXPECT_EQ(requestCount(jpg), 1);
    EXPECT_TRUE(platform::verifyFileSignature(file("KODeCompress2010.dll")));
    // The component must be registered from the client's own folder, where the download was
    // unpacked.
    EXPECT_EQ(platform::registeredPath("KODECOMPRESS.Obj"), file("KODeCompress2010.dll"));
}

TEST_F(StartUp, AnUnsignedComponentIsDeletedAndFetchedAgain)
{
    installStartupComponents();
    // The language library replaced by a file that fails the signature check.
    QByteArray tampered = readBytes(file("QEML2010.dll"));
    // Flipping bits in one byte keeps the length the same, so only a check of the content can
    // notice the change. An exclusive or with a value other than 0 always alters the byte.
    tampered[100] = char(tampered[100] ^ 0x5A);
    writeBytes(file("QEML2010.dll"), tampered);
    // The intact copy is what the client should find once it has deleted the damaged file.
    m_service.addDownload(QStringLiteral("QEML2010.jpg"), readBytes(servedDir() + "/QEML2010.jpg"));
    Main();
    EXPECT_TRUE(state().LoginStepReached);
    // One request shows that the fetched copy passed its check the first time.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/QEML2010.jpg")), 1);
    EXPECT_TRUE(platform::verifyFileSignature(file("QEML2010.dll")));
}

TEST(HandOver, ReleasingTheClassUnloadsEveryWindowOfTheLibrary)
{
    platform::ObjectRef cls = createClassWithoutReporter();
    auto* login = new platform::Form(QStringLiteral("FrmLogin"), QLatin1String(kOwner));
    auto* main = new platform::Form(QStringLiteral("FrmQEM"), QLatin1String(kOwner));
    // A window that refuses to go is unloaded all the same.
    QObject::connect(main, &platform::Form::queryUnload, [](bool* cancel, int) { *cancel = true; });
    // Belongs to another owner, so neither way of unloading may touch it.
    platform::Form other(QStringLiteral("FrmMain"), QStringLiteral("launcher"));
    login->Show();
    main->Show();
    // Spares the window it names and unloads the others of this library, so exactly one remains.
    UnloadAllForms(QStringLiteral("FrmQEM"));
    EXPECT_FALSE(login->isLoaded());
    ASSERT_EQ(platform::openForms(QLatin1String(kOwner)).size(), 1);
    // Releasing the class overrides the refusal connected above and takes the last window away
    // too.
    cls.release();
    EXPECT_TRUE(platform::openForms(QLatin1String(kOwner)).isEmpty());
    EXPECT_TRUE(other.isLoaded());
}
