// The login window against the stand-in service: a good login into the main window, refusals,
// the checks before anything is sent, too many tries, a service that fails the first
// requests, and the login paths of the agent and partner-portal editions.
#include "LoginFixture.h"

#include "client/core/ClientActions.h"
#include "client/windows/FrmAgent.h"
#include "client/windows/FrmLoginTelvora.h"
#include "client/windows/FrmTip.h"
#include "client/core/SeamCalls.h"
#include "common/ServiceDefaults.h"
#include "platform/Label.h"
#include "service/SampleData.h"

#include <QApplication>

using namespace qemm;
using platform::TipBoxAnswer;

namespace {
// Whether a picture shows a colour anywhere inside a rectangle.
bool holdsColour(const QImage& picture, const QRect& area, const QColor& colour)
{
    // Clipping to the picture keeps pixel() within range. If the two rectangles don't meet, the
    // result is empty, neither loop runs and the answer is false.
    const QRect r = area.intersected(picture.rect());
    // QRect's bottom() and right() are the last pixels inside the rectangle, so both loops include
    // them. The match is exact, and a blended edge pixel does not count.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(picture.pixel(x, y)) == colour)
                return true;
    return false;
}
} // namespace

TEST_F(LoginTest, TheSampleMemberLogsInAndTheMainWindowShowsTheIndexPage)
{
    FrmLogin* login = startClient();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->caption(), state().AppCaption);
    EXPECT_TRUE(login->TxtUserName()->isVisible());
    EXPECT_TRUE(login->TxtUserPW()->isVisible());
    EXPECT_FALSE(login->txtAgent()->isVisible());
    EXPECT_EQ(login->TxtUserPW()->echoMode(), QLineEdit::Password);
    // The label starts at 15% and must read 100% once the login is through, which is checked again
    // further down.
    EXPECT_EQ(login->lblPer()->caption(), "15%");
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(login->PicSubCmd(i)->isVisible()) << i;

    // The picture of the login window: its dark frame, the blue strip, the red bar.
    const QImage shot = login->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Equal sizes also mean one picture pixel for each unit of the window; the positions sampled
    // below depend on that.
    EXPECT_EQ(shot.size(), login->size());
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 30)), QColor(74, 105, 173));
    // The bar's rectangle is in its own coordinates, so mapTo turns it into those of the login
    // window that was grabbed. The colour is searched for over the whole bar because only part of
    // it is filled at this point.
    EXPECT_TRUE(holdsColour(shot, QRect(login->PB()->mapTo(login, QPoint(0, 0)), login->PB()->size()), QColor(180, 0, 0)));

    // The name is typed with capitals on purpose: the member's name, and the query for the index
    // page, must come out as "zhangwei".
    typeAndLogin(QStringLiteral("ZhangWei"), QStringLiteral("zw2024pass"));
    FrmTestList* main = waitForIndexPage();
    ASSERT_NE(main, nullptr);
    const MemberInfo& m = member();
    EXPECT_EQ(m.UserName, "zhangwei");
    EXPECT_EQ(m.UserIndex, "10001");
    EXPECT_EQ(m.Balance, 100);
    EXPECT_EQ(m.WalletCode, "WA3816");
    EXPECT_EQ(m.AssistantPair, "880001#zhangwei");
    EXPECT_EQ(m.ListStamp, "20260301080000");
    EXPECT_EQ(QString::number(m.ListNumber).size(), 8);
    // The catalogue, and the done list that marks the used test.
    service::SampleData sample(m_service.dataDir());
    // The expected row count comes from the same data folder the service reads, so it follows
    // changes to the sample. The lower bound of 22 catches a sample that has itself shrunk.
    ASSERT_TRUE(sample.load());
    EXPECT_EQ(testRowCount(), int(sample.tests().size()));
    EXPECT_GE(testRowCount(), 22);
    // State 1 is a used test and 2 one that is neither used nor paid. Having both shows that the
    // done list marked its own test and left the others alone.
    EXPECT_EQ(rowOf(301).UsedState, 1);
    EXPECT_EQ(rowOf(302).UsedState, 2);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_donelist2005.asp")), 1);
    EXPECT_TRUE(QFile::exists(catalogueCacheFile()));
    // The login window has done its part and stays loaded, hidden.
    EXPECT_EQ(FrmLogin::current(), login);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->lblPer()->caption(), "100%");
    // The index page, asked for with the member's identity.
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->caption(), state().AppCaption);
    const QString body = main->WB()->bodyHtml();
    EXPECT_TRUE(body.contains(QStringLiteral("MainPart")));
    EXPECT_TRUE(body.contains(QStringLiteral("zhangwei")));
    const QList<service::LogEntry> index = m_service.requestsTo(QStringLiteral("/Qem/Index"));
    ASSERT_FALSE(index.isEmpty());
    // The last request is compared, as the page may have been asked for more than once. The email
    // is empty in the query.
    EXPECT_EQ(index.last().query, QStringLiteral("version=") + revision() + QStringLiteral("&myindex=10001&myname=zhangwei&myemail="));
    EXPECT_EQ(state().StateText, "DOING.");
    EXPECT_TRUE(errorReports().isEmpty());

    // The picture of the main window: its painted frame around the page.
    const QImage frame = main->grab().toImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), main->size());
    EXPECT_EQ(QColor(frame.pixel(2, 2)), QColor(Qt::black));
}

TEST_F(LoginTest, AWrongPasswordIsRefusedWithTheMessageAndAnEmptyPasswordBox)
{
    FrmLogin* login = startClient();
    ASSERT_NE(login, nullptr);
    // The answer has to be scripted before the login, because typeAndLogin returns only after the
    // box has been answered.
    tips().answer(TipBoxAnswer::Cancel, QStringLiteral("身份验证失败！"));
    typeAndLogin(QStringLiteral("zhangwei"), QStringLiteral("wrongpass"));
    ASSERT_EQ(tips().boxes().size(), 1);
    const platform::TipBoxRecord& box = tips().boxes()[0];
    EXPECT_TRUE(box.html.contains(QStringLiteral("请确信拥有正确的测评会员帐号！")));
    EXPECT_TRUE(box.html.contains(QStringLiteral("想要现在注册一个新帐号吗？")));
    EXPECT_TRUE(box.modal);
    EXPECT_FALSE(box.onTop);
    EXPECT_EQ(box.timeOut, 30);
    EXPECT_TRUE(box.showButtons);
    // A refusal clears the password but keeps the name, so the member need only type the password
    // again.
    EXPECT_TRUE(login->TxtUserPW()->text().isEmpty());
    EXPECT_EQ(login->TxtUserName()->text(), "zhangwei");
    // The three buttons must be enabled and back in state 0 and the name box writable, otherwise
    // the window could not be used for a second try.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(login->isButtonEnabled(i)) << i;
        EXPECT_EQ(login->buttonState(i), 0) << i;
    }
    EXPECT_FALSE(login->TxtUserName()->isReadOnly());
    // A refusal is a valid answer and is not asked for again, unlike the dropped requests in the
    // test of the failing service.
    EXPECT_EQ(loginRequests(), 1);
    EXPECT_EQ(FrmTestList::current(), nullptr);
    EXPECT_TRUE(login->isVisible());
    // The request carried the scrambled credentials; no report of ours names them.
    EXPECT_TRUE(errorReports().isEmpty());

    // A confirmed register offer opens the free-account page.
    SeamRecorder seams;
    // The same box as before, now answered with Confirm. The recorder is created before this login
    // so that it catches the call that opens the page.
    tips().answer(TipBoxAnswer::Confirm, QStringLiteral("身份验证失败！"));
    typeAndLogin(QStringLiteral("nosuchmember"), QStringLiteral("whatever"));
    ASSERT_EQ(seams.calls().size(), 1);
    EXPECT_EQ(seams.calls()[0].name, "ShowBrowserWindow");
    EXPECT_EQ(seams.calls()[0].address, m_service.url(QStringLiteral("/Qem/UserRegFormShow")));
}

TEST_F(LoginTest, TheChecksBeforeSendingAndTooManyTries)
{
    FrmLogin* login = startClient();
    ASSERT_NE(login, nullptr);
    // The two flags say which box the check empties: a name that is too short empties neither, a
    // password that is too short empties its own box, and a forbidden character empties the name.
    struct Case {
        const char* name;
        const char* password;
        const char* message;
        bool nameEmptied;
        bool passwordEmptied;
    };
    const Case cases[] = {
        {"zw", "zw2024pass", "登录之前请输入您的会员称呼！", false, false},
        {"zhangwei", "zw", "您的会员密码有误，请重新输入！", false, true},
        {"zhang_wei", "zw2024pass", "您的会员称呼有误，请重新输入！", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tips().answer(TipBoxAnswer::Cancel, QString::fromUtf8(c.message));
        typeAndLogin(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(login->TxtUserName()->text().isEmpty(), c.nameEmptied);
        EXPECT_EQ(login->TxtUserPW()->text().isEmpty(), c.passwordEmptied);
        // The offer is spelt 账号 in these boxes and 帐号 in the box for a refused login. The texts
        // are matched literally, so the two must not be made alike here.
        EXPECT_TRUE(tips().boxes().last().html.contains(QStringLiteral("想要现在注册一个新账号吗？")));
    }
    // An attempt stopped by a check counts as a try although nothing was sent. The three cases
    // therefore use up the allowance, and the next login is the fourth.
    EXPECT_EQ(LoginTries(), 3);
    EXPECT_EQ(loginRequests(), 0);

    // A name of 3 characters and a password of 30 pass the checks; but three attempts are all
    // a window allows.
    tips().answer(TipBoxAnswer::Cancel, QStringLiteral("错误登录次数过多！"));
    typeAndLogin(QStringLiteral("abc"), QString(30, QLatin1Char('p')));
    EXPECT_EQ(loginRequests(), 0);
    const platform::TipBoxRecord& box = tips().boxes().last();
    EXPECT_TRUE(box.onTop);
    EXPECT_EQ(box.timeOut, 35);
    // This box has no buttons to press, stays on top and has a time-out of 35, against 30 for the
    // refused login.
    EXPECT_FALSE(box.showButtons);
    EXPECT_TRUE(login->isButtonEnabled(1));
    EXPECT_FALSE(login->isButtonEnabled(2));
    EXPECT_FALSE(login->isButtonEnabled(3));
    // State 4 is what a disabled button shows, against 0 for a usable one.
    EXPECT_EQ(login->buttonState(3), 4);
    // The login button does nothing while it is disabled; button 1 still works.
    login->buttonClick(3);
    // The recorder starts only after the click on button 3, so the single call it must hold
    // belongs to button 1. Whether button 3 sent anything is settled by the request count at the
    // end.
    SeamRecorder seams;
    login->buttonClick(1);
    ASSERT_EQ(seams.calls().size(), 1);
    EXPECT_EQ(seams.calls()[0].address, m_service.url(QStringLiteral("/qem/UserPwMailFormShow")));
    EXPECT_EQ(loginRequests(), 0);
}

TEST_F(LoginTest, AServiceThatFailsTheFirstRequestsIsAskedAgain)
{
    ASSERT_NE(startClient(), nullptr);
    // Dropped requests are counted as well: two dropped logins and one answered make 3, and one
    // dropped done list and one answered make 2. The failures are set up after the start, so they
    // meet the login itself.
    m_service.failNext(QStringLiteral("/qem/pri/qem_login2005.asp"), 2, service::FailMode::Drop);
    m_service.failNext(QStringLiteral("/qem/pri/qem_donelist2005.asp"), 1, service::FailMode::Drop);
    typeAndLogin(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(waitForIndexPage(), nullptr);
    EXPECT_EQ(loginRequests(), 3);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_donelist2005.asp")), 2);
    // Shows that the done list from the repeated request was really applied and not just fetched.
    EXPECT_EQ(rowOf(301).UsedState, 1);
}

TEST_F(LoginTest, ASecondClientEndsSilentlyAtItsLoginWindow)
{
    ASSERT_NE(startClient(), nullptr);
    // Another top-level window already bears the client's caption.
    QWidget other;
    // The caption is copied while the first client's state still holds it, before resetClientState
    // runs.
    other.setWindowTitle(state().AppCaption);
    other.show();
    FrmLogin* first = FrmLogin::current();
    // With the first login window unloaded, the other widget is what the new client finds under
    // its caption.
    first->Unload();
    resetClientState();
    // The reset comes before this, so the code has to be set again ahead of Main, as the fixture
    // does for each start.
    state().CompatCode = QLatin1String(kCompatCode);
    Main();
    EXPECT_EQ(state().StateText, "END.");
    const FrmLogin* second = FrmLogin::current();
    // Either outcome will do: no login window at all, or one that was loaded but never shown.
    EXPECT_TRUE(second == nullptr || !second->isVisible());
    EXPECT_TRUE(tips().boxes().isEmpty());
}

TEST_F(LoginTest, TheAgentEditionChecksItsServiceCodeAndOpensTheAgentWindow)
{
    // The marker file is created before Main runs, and it is what turns this start into the agent
    // edition. Only button 3 remains visible, and the box for the service code appears.
    FrmLogin* login = startClient({QStringLiteral("ag.ini")});
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->txtAgent()->isVisible());
    EXPECT_FALSE(login->PicSubCmd(1)->isVisible());
    EXPECT_FALSE(login->PicSubCmd(2)->isVisible());
    EXPECT_TRUE(login->PicSubCmd(3)->isVisible());
    // Zero, a negative number, a fraction, digits followed by a letter and an empty code: the
    // service code must be a whole number above 0.
    for (const char* code : {"0", "-3", "1.5", "12a", ""}) {
        SCOPED_TRACE(code);
        tips().answer(TipBoxAnswer::Confirm, QStringLiteral("您的服务代码输入有误！"));
        typeAndLogin(QStringLiteral("agent01"), QStringLiteral("agentpass"), QLatin1String(code));
        // LoginTries returns a reference. Without this reset the fourth code would meet the limit
        // of three tries and bring up its message instead of the one scripted.
        LoginTries() = 0;
    }
    EXPECT_EQ(requestCount(QStringLiteral("/qem/adv/user_login.asp")), 0);
    // The agent edition's messages make no register offer.
    tips().answer(TipBoxAnswer::Confirm, QStringLiteral("登录之前请输入您的会员称呼！"));
    SeamRecorder seams;
    typeAndLogin(QStringLiteral("ag"), QStringLiteral("agentpass"), QStringLiteral("12"));
    EXPECT_FALSE(tips().boxes().last().html.contains(QStringLiteral("想要现在注册")));
    // The box was answered with Confirm, which opens the registration page in the member edition;
    // here it must open nothing.
    EXPECT_TRUE(seams.calls().isEmpty());

    typeAndLogin(QStringLiteral("agent01"), QStringLiteral("agentpass"), QStringLiteral("12"));
    EXPECT_EQ(testUserInfo().GI, 12);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/adv/user_login.asp")), 1);
    // The agent edition has a catalogue path of its own. The lambda runs only when the count is
    // wrong, and then lists the requests that were made.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/jpg/qem_listtest2006agent.jpg")), 1) << [&] {
        std::string all;
        for (const service::LogEntry& e : m_service.requestsTo(QStringLiteral("/qem/pri/jpg/qem_listtest2006agent.jpg")))
            all += e.line().toStdString() + "\n";
        return all;
    }();
    FrmAgent* agent = FrmAgent::current();
    // The agent window must already exist when typeAndLogin returns. Only the content of its page
    // arrives later and is waited for below.
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(member().UserIndex, "20001");
    EXPECT_FALSE(QFile::exists(catalogueCacheFile())) << "the agent edition keeps no catalogue";
    EXPECT_FALSE(login->isVisible());
    ASSERT_TRUE(platform::waitUntil([&] { return agent->WB()->bodyText().contains(QStringLiteral("陈静")); }, 30000));
    EXPECT_TRUE(errorReports().isEmpty());

    // Closing on the home page asks once; Yes ends the client.
    boxes().answer(platform::mb::Yes, QStringLiteral("确定要退出吗？"));
    // The answer is scripted first because closing as a user puts the question during Unload; true
    // means that the window did go.
    EXPECT_TRUE(agent->Unload(platform::UnloadMode::UserClose));
    EXPECT_EQ(state().StateText, "END.");
}

TEST_F(LoginTest, ThePartnerPortalLogsTheMemberInThroughItsOwnPages)
{
    touch(QStringLiteral("telvora.ini"));
    // Main is called directly because startClient hands back the login window, and in this edition
    // there is none until the portal has supplied the credentials.
    Main();
    FrmLoginTelvora* portal = FrmLoginTelvora::current();
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(FrmLogin::current(), nullptr);
    platform::WebPane* wb = portal->WB();
    // Both conditions are needed: the covering picture must be gone and the portal's first page
    // must have its text before its link can be clicked.
    ASSERT_TRUE(platform::waitUntil([&] { return !portal->PicBg()->isVisible() && wb->bodyText().contains(QStringLiteral("门户编号")); }, 30000));

    // The portal's login link, then its form: a good login goes on to the entry page, where
    // the window fetches the credentials and the login window logs in with them.
    wb->runScript(QStringLiteral("document.querySelector('a').click()"));
    // The click only starts the navigation. The form has to be there before its fields can be
    // filled.
    ASSERT_TRUE(platform::waitUntil([&] { return wb->hasElement(QStringLiteral("portalLogin")); }, 30000));
    EXPECT_FALSE(wb->bodyText().contains(QStringLiteral("错误"))) << "the login form opens without a message";
    wb->setElementValue(QStringLiteral("name"), QStringLiteral("telvora01"));
    wb->setElementValue(QStringLiteral("password"), QStringLiteral("tvpass01"));
    wb->runScript(QStringLiteral("document.getElementById('portalLogin').click()"));
    // One wait covers the whole chain from the portal's entry page through the fetched credentials
    // and the login to the index page.
    FrmTestList* main = waitForIndexPage();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FrmLoginTelvora::current(), nullptr);
    EXPECT_EQ(member().UserName, "telvora01");
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_getmylogin.asp")), 1);
    FrmLogin* login = FrmLogin::current();
    // The login window was absent at the start and exists now, because it carried out the login.
    // Its name box and buttons stay hidden, as the member types nothing into it.
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->TxtUserName()->isVisible());
    EXPECT_FALSE(login->PicSubBg()->isVisible());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnuaccount_pw"))->isEnabled());
    // The portal number went with the first page.
    const QList<service::LogEntry> first = m_service.requestsTo(QStringLiteral("/telvora/needtoreg.asp"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first[0].query.endsWith(QStringLiteral("&ACI=0"))) << first[0].query.toStdString();
    EXPECT_TRUE(errorReports().isEmpty());

    // Leaving ends the partner edition's session.
    main->Unload(platform::UnloadMode::UserClose);
    EXPECT_EQ(state().StateText, "END.");
    EXPECT_EQ(requestCount(QStringLiteral("/telvora/exittelvora.asp")), 1);
}
