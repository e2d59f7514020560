// The assistant's login window against the stand-in service on the manual clock: the start by
// the public class, a login by hand and by a host, the refusals, the remembered login and the
// self-update of an outdated assistant.
#include "AssistantFixture.h"

namespace {

using AssistantLogin = AssistantFixture;

// The whole way of a successful login: the strip goes from 10 to 100 percent, the login window
// hides, the main window loads once and the member's record is filled from the service's answer.
TEST_F(AssistantLogin, AMemberLogsInByHand)
{
    ScriptedTips tips;
    EXPECT_EQ(startStandAlone(), "chat.");
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->stripPercent(), 10);
    // The chat web base came from the service.
    EXPECT_EQ(globals().ChatWebURL, "http://" + m_service.baseUrl().mid(7));
    const QImage before = window()->grab().toImage();
    EXPECT_FALSE(before.isNull());

    // Typed in mixed case on purpose: the address is expected in lower case in the member's
    // record.
    type("ZhangWei@example.com", "zw2024pass");
    window()->LoginClick();
    EXPECT_EQ(m_object.get("AG").toString(), "login.");
    EXPECT_EQ(m_mainLoads, 1);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(window()->stripPercent(), 100);
    const MeInfo& me = meInfo();
    EXPECT_EQ(me.vipMonths, 0);
    EXPECT_FALSE(me.vip);
    EXPECT_EQ(me.email, "zhangwei@example.com");
    EXPECT_EQ(me.loginCounter, "38");
    EXPECT_EQ(me.onlineMinutes, "4215");
    EXPECT_EQ(me.index, 10001);
    EXPECT_EQ(me.sex, "男性");
    // The age is the difference of the years on the fixture's manual clock: 2026 - 1988 = 38.
    EXPECT_EQ(me.age, 2026 - 1988);
    EXPECT_EQ(me.memberName, "zhangwei");
    EXPECT_EQ(me.fields.size(), 30);
    // The service's log keeps no credentials.
    const auto logins = m_service.requestsTo("/group/private/xw/xw_login2011.asp");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].query, "id=***&sub=");
    // The caller value is now the member's name.
    EXPECT_EQ(globals().callerValue, "zhangwei");
    // No answer was scripted, so a box that came up would be recorded here; an empty list means
    // the login went through without a message.
    EXPECT_TRUE(tips.boxes().isEmpty());
    // Not ticked: nothing is remembered.
    EXPECT_FALSE(platform::SecretStore().get(QLatin1String(login::kSecretName)).has_value());
}

TEST_F(AssistantLogin, TheCommandStripAndTheClosePicture)
{
    ASSERT_EQ(startStandAlone(), "chat.");
    // Right edge in twips. Positions are converted from whole pixels at 15 twips each, so the
    // tolerances of 15 and 30 below allow for one or two pixels of rounding.
    const auto right = [](QWidget* w) { return platform::controlLeft(w) + platform::controlWidth(w); };
    // Button 3 at the strip's left, button 2 240 twips right of it, button 1 at its right end.
    EXPECT_NEAR(platform::controlLeft(window()->CmdRecover), 400, 15);
    EXPECT_NEAR(platform::controlLeft(window()->CmdRegister), right(window()->CmdRecover) + 240, 30);
    EXPECT_NEAR(right(window()->CmdLogin), 7400, 30);
    // The tick box has to lie between the register button and the login button; the 30 twips allow
    // it to touch the latter.
    EXPECT_GT(platform::controlLeft(window()->ChkRemember), right(window()->CmdRegister));
    EXPECT_LT(right(window()->ChkRemember), platform::controlLeft(window()->CmdLogin) + 30);
    // Closing the login window ends the library.
    window()->PicClose->click();
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
}

TEST_F(AssistantLogin, TheIdentityTheServiceReads)
{
    // Base64 of the lower-cased name, "#" and the password; "$" for "+", then percent-encoded.
    EXPECT_EQ(login::encodeIdentity("zhangwei@example.com#zw2024pass"),
              common::url::URLEnCode("emhhbmd3ZWlAZXhhbXBsZS5jb20jencyMDI0cGFzcw=="));
    // The password is chosen for its Base64: the bytes "m#>" give "bSM+" and ">>?" gives "Pj4/",
    // so both special characters occur. The plus becomes "$" and the slash stays for the
    // percent-encoding. The 27 bytes divide by three, so there is no padding.
    const QString withPlus = login::encodeIdentity("lixiaoming@example.com#>>>?");
    EXPECT_EQ(withPlus, common::url::URLEnCode("bGl4aWFvbWluZ0BleGFtcGxlLmNvbSM$Pj4/"));
    EXPECT_FALSE(withPlus.contains('+'));
    // Only the name is lower-cased; the password keeps its case.
    EXPECT_EQ(login::identityText("ZhangWei@Example.com", "Pw"), "zhangwei@example.com#Pw");
    // With the host's values set, the typed name and password are ignored. The identity is then
    // the host's user name in lower case, "$", the account index 880001 and the user index 10001,
    // joined without a separator.
    globals().hostUserName = "ZhangWei@example.com";
    globals().hostUserIndex = "10001";
    globals().assistantAccountIndex = "880001";
    EXPECT_EQ(login::identityText("ignored@example.com", "ignored"), "zhangwei@example.com$88000110001");
}

// Each case fails a different check before anything is sent: an address without "@", an empty
// password and one of two characters. The state therefore stays "chat." and the service sees no
// login.
TEST_F(AssistantLogin, RefusalsBeforeTheRequest)
{
    startStandAlone();
    ASSERT_NE(window(), nullptr);
    // The order matters: the too short password comes last, because the check after the loop reads
    // the password box as that case left it.
    const struct {
        const char* name;
        const char* password;
        const char* tip;
    } cases[] = {
        {"zhangwei.example.com", "zw2024pass", "您的会员电子邮件地址有误"},
        {"zhangwei@example.com", "", "登录之前请输入您的会员密码！"},
        {"zhangwei@example.com", "zw", "您的会员密码有误，请重新输入。"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the expected single box belongs to this case alone.
        ScriptedTips tips;
        type(c.name, c.password);
        window()->LoginClick();
        ASSERT_EQ(tips.boxes().size(), 1) << c.tip;
        EXPECT_TRUE(tips.boxes()[0].html.contains(QString::fromUtf8(c.tip))) << c.tip;
        EXPECT_TRUE(window()->CmdLogin->isEnabled());
    }
    EXPECT_EQ(window()->TxtPW->text(), ""); // a wrong-length password is cleared
    EXPECT_EQ(loginRequests(), 0);
    EXPECT_EQ(m_object.get("AG").toString(), "chat.");
}

// Five wrong logins reach the service and leave the button usable. The sixth click is stopped in
// the window: the boxes go up to six while the requests stay at five.
TEST_F(AssistantLogin, AWrongPasswordLeavesTheButtonAndTheSixthClickGreysIt)
{
    startStandAlone();
    ASSERT_NE(window(), nullptr);
    ScriptedTips tips;
    for (int i = 1; i <= 5; ++i) {
        type("zhangwei@example.com", "wrongpass");
        window()->LoginClick();
        EXPECT_TRUE(window()->CmdLogin->isEnabled()) << i;
    }
    EXPECT_EQ(loginRequests(), 5);
    ASSERT_EQ(tips.boxes().size(), 5);
    EXPECT_TRUE(tips.boxes()[4].html.contains("用户电子邮件地址以及密码是否正确输入？"));
    // Nothing is typed before this click, and the answer is still the box about too many logins
    // rather than one about the entries.
    window()->LoginClick();
    EXPECT_EQ(loginRequests(), 5);
    ASSERT_EQ(tips.boxes().size(), 6);
    EXPECT_TRUE(tips.boxes()[5].html.contains("连续登录次数太多。"));
    EXPECT_FALSE(window()->CmdLogin->isEnabled());
    EXPECT_EQ(m_object.get("AG").toString(), "chat.");
}

TEST_F(AssistantLogin, TheRememberedLogin)
{
    // Saved on a ticked login, sealed: the password never lies in the store's files.
    startStandAlone();
    type("zhangwei@example.com", "zw2024pass");
    window()->ChkRemember->setChecked(true);
    window()->LoginClick();
    ASSERT_EQ(m_object.get("AG").toString(), "login.");
    platform::SecretStore store;
    // The entry is the name, the password and the time of saving, joined by "#"; the time is what
    // the age limit below is measured from.
    EXPECT_TRUE(store.get(QLatin1String(login::kSecretName)).value_or(QString()).startsWith("zhangwei@example.com#zw2024pass#"));
    for (const QString& f : {store.entriesFile(), store.keyFile(), platform::settingsFile(), platform::registry::file()}) {
        EXPECT_FALSE(readAll(f).contains("zw2024pass")) << f.toStdString();
        // The scrambled form is looked for as well as the plain one, since it can be turned back
        // without a key.
        EXPECT_FALSE(readAll(f).contains(common::CyptSimple("zw2024pass").toUtf8())) << f.toStdString();
    }

    // Thirty days is the last age accepted and 31 the first refused. The third entry is fresh but
    // has no "@" in its address, so age alone does not decide.
    const struct {
        int days;
        const char* email;
        bool filled;
    } cases[] = {
        {30, "zhangwei@example.com", true},
        {31, "zhangwei@example.com", false},
        {0, "zhangwei.example.com", false},
    };
    for (const auto& c : cases) {
        rememberedDaysAgo(c.days, c.email);
        const auto r = login::remembered();
        EXPECT_EQ(r.has_value(), c.filled) << c.days << c.email;
    }
    // Puts a valid entry back, so that the refusals below come from the key or the changed byte
    // and not from the age or the address.
    rememberedDaysAgo(30);
    // Another user's store (another key) and a changed entry open nothing.
    QTemporaryDir other;
    EXPECT_FALSE(platform::SecretStore(other.path()).get(QLatin1String(login::kSecretName)).has_value());
    // Only the entries are copied, not the key file, so the other store holds the sealed box but
    // cannot open it.
    QFile::copy(store.entriesFile(), other.path() + "/secrets.dat");
    EXPECT_FALSE(platform::SecretStore(other.path()).get(QLatin1String(login::kSecretName)).has_value());
    QByteArray bytes = readAll(store.entriesFile());
    // One character of the sealed box changed.
    const qsizetype at = bytes.indexOf(' ') + 30;
    // The replacement differs from what was there in either case: an "A" becomes "B" and anything
    // else becomes "A".
    bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
    {
        // The inner block closes the file, which writes the buffered bytes out before remembered()
        // reads them.
        QFile f(store.entriesFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    EXPECT_FALSE(login::remembered().has_value());
}

TEST_F(AssistantLogin, AnOlderScrambledEntryIsReadOnceAndKeptSealed)
{
    // The same three-part text as in the sealed entry, two days old and so within the limit, but
    // stored scrambled in the registry.
    const QString text = "zhangwei@example.com#zw2024pass#" + common::token::formatTime(m_clock->now().addDays(-2));
    ASSERT_TRUE(platform::registry::setValue(login::olderFormKey(), login::kOlderFormValue, common::CyptSimple(text)));
    startStandAlone();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->TxtUrName->text(), "zhangwei@example.com");
    EXPECT_EQ(window()->TxtPW->text(), "zw2024pass");
    EXPECT_TRUE(window()->ChkRemember->isChecked());
    // The fallback "gone" tells an emptied value from a removed one: the older value stays in the
    // registry with nothing in it.
    EXPECT_EQ(platform::registry::value(login::olderFormKey(), login::kOlderFormValue).value_or("gone"), "");
    // The text is carried over with its original time, so moving the entry does not start the
    // thirty days anew.
    EXPECT_EQ(platform::SecretStore().get(QLatin1String(login::kSecretName)).value_or(QString()), text);
}

TEST_F(AssistantLogin, AHostLoginTakesTheIdentityFromTheMainClientsSession)
{
    // The host has logged the member in to the main client; the process shares its cookie.
    QString answer;
    const QString record = common::CyptSimple("<NM>zhangwei</NM><PW>zw2024pass</PW>");
    // This request only sets up the session: its cookie lands in the store that the assistant's
    // own login uses afterwards.
    ASSERT_TRUE(InetFunc(m_service.url("/qem/pri/qem_login2005.asp?code=" + common::url::URLEnCode(record)), answer));
    // Plays the host: it writes the start values in list order to whatever m_object holds at the
    // time, so the second call reaches the new object. The token and the plain caller value are
    // made from the same string and have to match.
    const auto hostStart = [this](const QString& user) {
        const QString value = common::shared::assistantCallerValue();
        const QList<QPair<QString, QString>> writes = {
            {"AL", common::token::buildAssistantToken(value)}, {"BL", common::token::formatTime(m_clock->now())},
            {"CL", " - QEM"}, {"DL", value}, {"EL", "QEM"}, {"GL", user}, {"HL", "10001"}, {"FL", m_service.baseUrl()},
            {"LL", "880001"}, {"RL", "1"}};
        for (const auto& w : writes)
            m_object.set(w.first, w.second);
    };
    hostStart("zhangwei@example.com");
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->isVisible());
    // The password box holds only a filler, as the host passes no password; the login rests on the
    // session cookie.
    EXPECT_EQ(window()->TxtPW->text(), kHostedPasswordFiller);
    EXPECT_EQ(m_object.get("AG").toString(), "login.");
    EXPECT_EQ(meInfo().index, 10001);
    EXPECT_EQ(m_mainLoads, 1);

    // Without that session the same values are refused.
    platform::cookieStore()->clear();
    ScriptedTips tips;
    // The old object is released before a new one is made, so the second start does not build on
    // the first one's login.
    m_object.release();
    m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
    hostStart("zhangwei@example.com");
    EXPECT_EQ(m_object.get("AG").toString(), "chat.");
    EXPECT_EQ(m_mainLoads, 1);
}

class AssistantUpdate : public AssistantLogin {
protected:
    void SetUp() override
    {
        AssistantLogin::SetUp();
        ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
    }
    // Signs the script with the build's key and puts it in place of the served setup program.
    // Signing appends the signature to the content, so the script has to exit before the shell
    // reaches those bytes.
    void serveSetup(const QByteArray& script)
    {
        const QByteArray key = platform::signing::fromHex(readAll(QStringLiteral(QEM_SIGNING_KEY_DIR "/signing.key")).trimmed(),
                                                          platform::signing::kSecretKeyBytes);
        QFile f(m_service.servedDir() + "/pilo_setup.exe");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::signing::sign(script, key));
    }
    // The script writes to a relative path, so finding the trace here also shows that the setup
    // program was started in the assistant's folder.
    QString trace() const { return m_folder.path() + "/setup-trace"; }
    // The setup program is a process of its own that the manual clock does not drive, so this
    // waits in real time: up to five seconds, looking every 20 ms.
    bool waitForTrace()
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !QFile::exists(trace()))
            QThread::msleep(20);
        return QFile::exists(trace());
    }
    // It ends before the signature appended to it.
    const QByteArray kScript = "#!/bin/sh\necho ran >> setup-trace\nexit 0\n";
};

TEST_F(AssistantUpdate, AnOutdatedAssistantInstallsTheSignedSetupProgram)
{
    serveSetup(kScript);
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm, "Korvane助手发布了最新的升级版本！");
    EXPECT_EQ(startStandAlone("an older caller value 001"), "END.");
    EXPECT_TRUE(waitForTrace());
    // The script appends to the trace, so exactly one line means that it ran once.
    EXPECT_EQ(readAll(trace()), "ran\n");
    EXPECT_EQ(m_service.requestsTo("/in/pilo_setup.exe").size(), 1);
    // The login window never showed and is gone.
    EXPECT_TRUE(window() == nullptr || !window()->isLoaded());
}

TEST_F(AssistantUpdate, TheSetupProgramTheBuildSignsRunsAfterItsCheck)
{
    // QFile::copy does not overwrite an existing file, so the served one has to go first.
    QFile::remove(m_service.servedDir() + "/pilo_setup.exe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QEM_SERVED_DIR "/pilo_setup.exe"), m_service.servedDir() + "/pilo_setup.exe"));
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm, "Korvane助手发布了最新的升级版本！");
    EXPECT_EQ(startStandAlone("an older caller value 001"), "END.");
    EXPECT_TRUE(waitForTrace());
    EXPECT_TRUE(readAll(trace()).startsWith("pilo_setup ran "));
}

// Two boxes come in turn: the offer is cancelled, then giving up is confirmed. The library ends
// just as after an update, but without a request for the package.
TEST_F(AssistantUpdate, GivingUpEndsTheLibraryWithoutADownload)
{
    serveSetup(kScript);
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Cancel, "Korvane助手发布了最新的升级版本！");
    tips.answer(TipBoxAnswer::Confirm, "是否确定要放弃使用Korvane助手？");
    EXPECT_EQ(startStandAlone("an older caller value 001"), "END.");
    EXPECT_TRUE(m_service.requestsTo("/in/pilo_setup.exe").isEmpty());
}

TEST_F(AssistantUpdate, ABadlySignedPackageIsNeverStarted)
{
    serveSetup(kScript);
    QFile f(m_service.servedDir() + "/pilo_setup.exe");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Both texts have the same length, so the signature stays where it was and only the signed
    // content no longer matches it.
    bytes.replace("echo ran", "echo bad");
    f.seek(0);
    f.write(bytes);
    f.close();
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm, "Korvane助手发布了最新的升级版本！");
    startStandAlone("an older caller value 001");
    ASSERT_EQ(tips.boxes().size(), 2);
    EXPECT_TRUE(tips.boxes()[1].html.contains("升级失败，请下次重新尝试！"));
    EXPECT_FALSE(QFile::exists(m_folder.path() + "/pilo_setup.exe"));
    // Gives a process that was started after all the time to leave its trace; without the pause
    // the next check could pass too early.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(trace()));
    EXPECT_NE(m_object.get("AG").toString(), "END.");
}

TEST_F(AssistantUpdate, TheStripFollowsTheDownload)
{
    startStandAlone();
    ASSERT_NE(window(), nullptr);
    downloadSeams().loginProgress = [w = window()](int p, const QString& text) { w->PBs(p, text); };
    // The download takes up the strip's last 80 percent: the figures fit 20 + 0.8 times the state,
    // so 50 gives 60, and 99 gives 99.2, shown as 99.
    const struct {
        const char* state;
        int percent;
    } cases[] = {{"0", 20}, {"50", 60}, {"99", 99}, {"100", 100}};
    for (const auto& c : cases) {
        EXPECT_TRUE(onDownloadState(c.state));
        EXPECT_EQ(window()->stripPercent(), c.percent) << c.state;
        EXPECT_TRUE(window()->stripText().endsWith("正在更新到最新版本，请稍候 ..."));
    }
}

} // namespace
