// The second line's member end to end: the line started as its hosts start it, the real
// service with its sample members, the real browser engine, the manual clock and scripted
// message boxes. Both login ways, the member panel and the day information, the account steps,
// the remembered logins and every account command.
#include "common/ErrorReport.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmUrLogin.h"
#include "secondline/frame/MemberActions.h"
#include "secondline/frame/PageElements.h"
#include "secondline/frame/Windows.h"
#include "secondline/frame/frmBrowser.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/SecondLineStarted.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zub;

namespace {

constexpr const char* kLogin = "/user/login.asp";
constexpr const char* kInfo = "/user/zub_urlogininfo.asp";
constexpr const char* kPwReset = "/test/user/pwreset.asp";
constexpr const char* kNickname = "/test/user/nicknameset.asp";
constexpr const char* kMaillist = "/test/user/maillistset.asp";
constexpr const char* kCancel = "/test/2008/uservalid.asp";
constexpr const char* kCard = "/test/card/card_use_done.asp";
constexpr const char* kPiloReg = "/test/user/piloreg.asp";
constexpr const char* kFindBack = "/test/user/findbackpw.asp";

class SecondLineMember : public SecondLineStarted {
protected:
    void SetUp() override
    {
        SecondLineStarted::SetUp();
        if (HasFatalFailure())
            return;
        for (LoginStore s : {LoginStore::Window, LoginStore::Main})
            LoginInfoSet(s, {}, {});
        m_main = start();
        ASSERT_NE(m_main, nullptr);
        ASSERT_TRUE(waitFor([this] { return m_main->WB()->hasElement(QStringLiteral("txtemail")); }));
        // The test's own stand-in for the test information page.
        setAction(QStringLiteral("TestDllLoad"), [this](const QString& id) { m_testLoads << id; });
    }
    void TearDown() override
    {
        setAction(QStringLiteral("TestDllLoad"), {});
        if (frmBrowser* b = frmBrowser::current())
            b->Unload();
        SecondLineStarted::TearDown();
    }
    static void whenLoginWindowUp(std::function<void(FrmUrLogin*)> action)
    {
        whenShownModal<FrmUrLogin>(&FrmUrLogin::current, std::move(action));
    }
    platform::WebPane* wb() { return m_main->WB(); }
    QString element(const char* id) { return GetByIDValue(wb(), QLatin1String(id)); }
    void type(const char* id, const QString& text) { ASSERT_TRUE(wb()->setElementValue(QLatin1String(id), text)) << id; }
    void tick(const char* id, bool on)
    {
        wb()->evaluate(QStringLiteral("document.getElementById('%1').checked=%2").arg(QLatin1String(id), on ? QStringLiteral("true") : QStringLiteral("false")));
    }
    void press(const char* id) { m_main->mdocDocument_onclick(QStringLiteral("INPUT"), QLatin1String(id)); }
    int sent(const char* path) { return int(m_service.requestsTo(QLatin1String(path)).size()); }
    // A main-window login from the panel, shown again when a member was signed in before.
    void panelLogin(const QString& email, const QString& password)
    {
        if (!wb()->hasElement(QStringLiteral("txtemail"))) {
            currentUser() = CurrentUserRecord();
            LoginFormShow();
        }
        type("txtemail", email);
        type("txtpw", password);
        press("cmdloginsend");
    }
    // The query the browser window's page was asked with; the window is closed after.
    QString browserQuery(const QString& title)
    {
        QString query;
        EXPECT_TRUE(waitFor([&] {
            frmBrowser* b = frmBrowser::current();
            if (!b || b->brwWebBrowser()->elementText(QStringLiteral("title")) != title)
                return false;
            query = b->brwWebBrowser()->elementText(QStringLiteral("query"));
            return true;
        })) << title.toStdString();
        if (frmBrowser* b = frmBrowser::current())
            b->Unload();
        return query;
    }

    FrmMain* m_main = nullptr;
    QStringList m_testLoads;
};

} // namespace

TEST_F(SecondLineMember, ThePanelLoginFillsTheMemberThePanelAndTheDayInformation)
{
    ScriptedBoxes boxes;
    EXPECT_TRUE(element("login").contains(QStringLiteral("请登录您的测评账户")));
    // The login message draws the eye to the panel: six half-second ticks, then it stops.
    boxes.answer(platform::mb::Ok, QStringLiteral("请先登录您的账户！"));
    ShowLoginMsg();
    ASSERT_TRUE(TmrLoginSetFocus()->isEnabled());
    QStringList seen;
    for (int tick = 1; tick <= 7; ++tick) {
        m_clock->advance(500);
        platform::pumpFor(0);
        platform::pump();
        seen << wb()->elementValue(QStringLiteral("txtemail")) + QLatin1Char('/') +
                    wb()->elementStyle(QStringLiteral("frmlogin"), QStringLiteral("border-color"));
    }
    EXPECT_EQ(seen.at(0), QStringLiteral("/rgb(204, 0, 0)"));
    EXPECT_EQ(seen.at(1), QStringLiteral("yourname@hostname/rgb(255, 255, 204)"));
    EXPECT_FALSE(TmrLoginSetFocus()->isEnabled());
    // Capitals and a trailing blank: the address goes lower-cased and trimmed, the password
    // lower-cased (the service knows only "cm2020pw").
    tick("chkloginsave", true);
    panelLogin(QStringLiteral("ChenMing@Example.COM "), QStringLiteral("CM2020PW"));
    const CurrentUserRecord& u = currentUser();
    EXPECT_EQ(u.EMAIL, QStringLiteral("chenming@example.com"));
    EXPECT_EQ(u.password, QStringLiteral("cm2020pw"));
    EXPECT_EQ(u.ID, 40001);
    EXPECT_TRUE(UserLoginCheck());
    EXPECT_TRUE(m_main->isEnabled());
    ASSERT_EQ(sent(kLogin), 1);
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kLogin)).first().body.contains(QStringLiteral("txtEmail=chenming@example.com")));
    // The log never shows the password.
    EXPECT_FALSE(m_service.requestsTo(QLatin1String(kLogin)).first().body.contains(QStringLiteral("cm2020pw")));
    EXPECT_EQ(sent(kInfo), 1);

    // TF 0: no box. The day information of a man born 1990-05-30, on 2020-05-30.
    const QString day = element("mydayinfo");
    for (const char* part : {">10958</span>天！", "男性平均寿命71.3岁", ">42%</span>", ">69.9%</b>", ">89.1%</b>", ">68.6%</b>",
                             "您的心理年龄：25岁6个月"})
        EXPECT_TRUE(day.contains(QString::fromUtf8(part))) << part;
    const QString face = GetByIDValue(m_main->WBList(), QStringLiteral("myface"));
    for (const char* part : {"陈明", "chenming@example.com", "未读信件2封", "心理年龄25岁6个月", "/img/face/f40001.jpg"})
        EXPECT_TRUE(face.contains(QString::fromUtf8(part))) << part;
    ASSERT_NE(PicBodyInfo(), nullptr);
    EXPECT_TRUE(PicBodyInfo()->isVisible());
    // The account page and its cache; row 10 of the bar is shown.
    EXPECT_TRUE(element("user_info").contains(QStringLiteral("frmpwchange")));
    EXPECT_EQ(wb()->elementValue(QStringLiteral("txtnickname")), QStringLiteral("陈明"));
    EXPECT_FALSE(mainState().Cache.userInfo.isEmpty());
    EXPECT_TRUE(mainState().NavItems.at(10).shown);
    // The panel's remembered login.
    ASSERT_TRUE(LoginInfoGet(LoginStore::Main));
    EXPECT_EQ(LoginInfoGet(LoginStore::Main)->password, QStringLiteral("cm2020pw"));

    // Empty boxes log in again with the stored address and password.
    LoginFormShow();
    type("txtemail", QString());
    type("txtpw", QString());
    // The panel fills its boxes from the remembered login: emptied here on purpose.
    press("cmdloginsend");
    EXPECT_EQ(sent(kLogin), 2);
    EXPECT_EQ(sent(kInfo), 2);
    EXPECT_EQ(currentUser().EMAIL, QStringLiteral("chenming@example.com"));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(SecondLineMember, RefusedWrongAndUnconfirmedLoginsAndTheMonthlyService)
{
    ScriptedBoxes boxes;
    // An address that is no address: nothing is sent.
    boxes.answer(platform::mb::Ok, QStringLiteral("请您正确输入您注册的电子邮件地址和密码！"));
    panelLogin(QStringLiteral("liuyan"), QStringLiteral("ly2020pw"));
    EXPECT_EQ(sent(kLogin), 0);

    // "False8" still asks for the information; its INFO gives the failure.
    boxes.answer(platform::mb::Ok, QStringLiteral("登录失败！\r\n请确定输入有效电子邮件地址和密码！"));
    panelLogin(QStringLiteral("liuyan@example.com"), QStringLiteral("wrong99"));
    EXPECT_EQ(sent(kLogin), 1);
    EXPECT_EQ(sent(kInfo), 1);
    EXPECT_TRUE(currentUser().EMAIL.isEmpty());
    EXPECT_TRUE(m_main->isEnabled());
    EXPECT_NE(wb()->elementStyle(QStringLiteral("login"), QStringLiteral("display")), QStringLiteral("none"));

    // "Verify": the confirmation page, no information asked.
    boxes.answer(platform::mb::Ok, QStringLiteral("请先确认您的会员账户！"));
    panelLogin(QStringLiteral("wuhao@example.com"), QStringLiteral("wh2020pw"));
    EXPECT_EQ(sent(kInfo), 1);
    browserQuery(QStringLiteral("邮箱验证"));
    EXPECT_TRUE(m_main->isVisible());

    // TF 31: the service runs to the server time plus 31 days. A woman's life line.
    boxes.answer(platform::mb::Ok, QStringLiteral("您订购了包月服务，有效期至：2020年06月30日"));
    panelLogin(QStringLiteral("liuyan@example.com"), QStringLiteral("ly2020pw"));
    EXPECT_EQ(currentUser().TF, 31);
    EXPECT_TRUE(currentUser().PREFER.isEmpty()); // set 2020-01-05, more than 30 days ago
    const QString day = element("mydayinfo");
    EXPECT_TRUE(day.contains(QStringLiteral("女性平均寿命74.8岁"))) << day.toStdString();
    EXPECT_TRUE(day.contains(QStringLiteral(">40%</span>")));
    EXPECT_TRUE(GetByIDValue(m_main->WBList(), QStringLiteral("myface")).contains(QStringLiteral("心理年龄30岁")));
    // Not ticked: the panel keeps no login.
    EXPECT_FALSE(LoginInfoGet(LoginStore::Main));
    EXPECT_EQ(boxes.boxes().size(), 4);
}

TEST_F(SecondLineMember, TheAccountStepsComeInOrderAndTheFirstLoginAsksForANickname)
{
    ScriptedBoxes boxes;
    // A new account has no nickname: the nickname form, and no step yet (after the notice of
    // its month of service).
    boxes.answer(platform::mb::Ok, QStringLiteral("您订购了包月服务"));
    panelLogin(QStringLiteral("newbie@example.com"), QStringLiteral("nb2020pw"));
    EXPECT_TRUE(element("login").contains(QStringLiteral("初次使用，请先设置您的昵称")));
    EXPECT_TRUE(wb()->hasElement(QStringLiteral("txturname")));
    EXPECT_EQ(boxes.boxes().size(), 1);

    const struct {
        const char* email;
        const char* password;
        const char* box;
        const char* page; // the browser window's page title, if any
    } steps[] = {
        {"yangfan@example.com", "yf2020pw", "请先确认您的会员账户！", "邮箱验证"},
        {"qianfang@example.com", "qf2020pw", "设置好您的头像", "我的头像"},
        {"zhoujie@example.com", "zj2020pw", "设置好您的基本信息", "基本资料"},
    };
    for (const auto& s : steps) {
        boxes.answer(platform::mb::Ok, QString::fromUtf8(s.box));
        panelLogin(QString::fromLatin1(s.email), QString::fromLatin1(s.password));
        browserQuery(QString::fromUtf8(s.page));
    }
    // Mind age 0: the question; Yes opens test 92, No nothing.
    boxes.answer(platform::mb::No, QStringLiteral("想要使用专业心理年龄探测器"));
    panelLogin(QStringLiteral("huangyu@example.com"), QStringLiteral("hy2020pw"));
    EXPECT_TRUE(m_testLoads.isEmpty());
    // No mind age: "0" in the member panel, 未知 in the day information.
    EXPECT_TRUE(GetByIDValue(m_main->WBList(), QStringLiteral("myface")).contains(QStringLiteral("心理年龄0</div>")));
    EXPECT_TRUE(element("mydayinfo").contains(QStringLiteral("您的心理年龄：未知")));
    boxes.answer(platform::mb::Yes, QStringLiteral("想要使用专业心理年龄探测器"));
    panelLogin(QStringLiteral("huangyu@example.com"), QStringLiteral("hy2020pw"));
    EXPECT_EQ(m_testLoads, QStringList{QStringLiteral("92")});
}

TEST_F(SecondLineMember, TheLoginWindowSignsInRemembersAndRefuses)
{
    ScriptedBoxes boxes;
    // No birth date: day 0 and no life line.
    whenLoginWindowUp([](FrmUrLogin* w) {
        w->TxtEmail->setText(QStringLiteral("ZhengQi@example.com"));
        w->TxtPW->setText(QStringLiteral("zq2020pw"));
        w->ChkAuto->setChecked(true);
        w->CmdLogin->click();
    });
    EXPECT_TRUE(UrLogin());
    EXPECT_EQ(currentUser().EMAIL, QStringLiteral("zhengqi@example.com"));
    const QString day = element("mydayinfo");
    EXPECT_TRUE(day.contains(QStringLiteral("2020年05月30日，今天是您来到这个世界上的第"))) << day.toStdString();
    EXPECT_TRUE(day.contains(QStringLiteral(">0</span>天！</div>")));
    EXPECT_FALSE(day.contains(QStringLiteral("平均寿命")));
    EXPECT_TRUE(day.contains(QStringLiteral("郑琪(zhengqi@example.com)")));
    ASSERT_TRUE(LoginInfoGet(LoginStore::Window));
    // Signed in: no window.
    EXPECT_TRUE(UrLogin());

    // The next window fills its boxes from the remembered login; closed, nobody signs in.
    currentUser() = CurrentUserRecord();
    QString filled;
    bool ticked = false;
    whenLoginWindowUp([&](FrmUrLogin* w) {
        filled = w->TxtEmail->text();
        ticked = w->ChkAuto->isChecked();
        w->CmdCLose->click();
    });
    EXPECT_FALSE(UrLogin());
    EXPECT_EQ(filled, QStringLiteral("zhengqi@example.com"));
    EXPECT_TRUE(ticked);

    // A wrong password: the window asks no information and stays with its button enabled; then
    // "Verify" closes it.
    bool enabledAfter = false;
    boxes.answer(platform::mb::Ok, QStringLiteral("登录失败！"));
    boxes.answer(platform::mb::Ok, QStringLiteral("您的会员账户（电子邮箱地址）已经失去认证！"));
    whenLoginWindowUp([&](FrmUrLogin* w) {
        w->TxtEmail->setText(QStringLiteral("liuyan@example.com"));
        w->TxtPW->setText(QStringLiteral("wrong99"));
        w->CmdLogin->click();
        enabledAfter = FrmUrLogin::current() == w && w->CmdLogin->isEnabled() && !w->busyShown();
        w->TxtEmail->setText(QStringLiteral("wuhao@example.com"));
        w->TxtPW->setText(QStringLiteral("wh2020pw"));
        w->CmdLogin->click();
    });
    const int infoBefore = sent(kInfo);
    EXPECT_FALSE(UrLogin());
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(sent(kInfo), infoBefore);
    browserQuery(QStringLiteral("邮箱验证"));
}

TEST_F(SecondLineMember, ThePasswordNicknameMailListAndCardCommands)
{
    ScriptedBoxes boxes;
    panelLogin(QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    ASSERT_EQ(currentUser().ID, 40001);

    // Passwords of 2 and 26 characters and two different entries are refused before sending.
    const QString p25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    for (const QString& bad : {QStringLiteral("ab"), p25 + QStringLiteral("z")}) {
        boxes.answer(platform::mb::Ok, QStringLiteral("新设置的密码长度需要在3-25个字符长度之间！"));
        type("txtpwold", QStringLiteral("cm2020pw"));
        type("txtpwnew1", bad);
        type("txtpwnew2", bad);
        press("cmdpwchangesend");
    }
    boxes.answer(platform::mb::Ok, QStringLiteral("您当前新设置的密码两次输入不相同！"));
    type("txtpwnew1", QStringLiteral("abc"));
    type("txtpwnew2", QStringLiteral("abd"));
    press("cmdpwchangesend");
    EXPECT_EQ(sent(kPwReset), 0);
    // 3 and 25 characters are sent; the boxes are emptied after each.
    QString old = QStringLiteral("cm2020pw");
    for (const QString& good : {QStringLiteral("ABC"), p25}) {
        boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的用户密码！"));
        type("txtpwold", old);
        type("txtpwnew1", good);
        type("txtpwnew2", good);
        press("cmdpwchangesend");
        old = good.toLower();
        EXPECT_EQ(currentUser().password, old);
        EXPECT_TRUE(wb()->elementValue(QStringLiteral("txtpwnew1")).isEmpty());
    }
    EXPECT_EQ(sent(kPwReset), 2);
    // A wrong old password is refused by the service; a service that cannot be reached.
    boxes.answer(platform::mb::Ok, QStringLiteral("用户密码修改失败！"));
    type("txtpwold", QStringLiteral("nothing"));
    type("txtpwnew1", QStringLiteral("newpass"));
    type("txtpwnew2", QStringLiteral("newpass"));
    press("cmdpwchangesend");
    m_service.failNext(QLatin1String(kPwReset), 3, service::FailMode::Drop);
    boxes.answer(platform::mb::Ok, QStringLiteral("您未能成功密码修改！"));
    type("txtpwold", old);
    type("txtpwnew1", QStringLiteral("newpass"));
    type("txtpwnew2", QStringLiteral("newpass"));
    press("cmdpwchangesend");
    EXPECT_EQ(currentUser().password, p25);
    EXPECT_EQ(wb()->elementStyle(QStringLiteral("frmloginmsg"), QStringLiteral("display")), QStringLiteral("none"));
    EXPECT_TRUE(m_main->isEnabled());

    // Nickname: unchanged is a success without a request; a new one is sent; one taken fails.
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的昵称！"));
    press("cmdnicknamesend");
    EXPECT_EQ(sent(kNickname), 0);
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的昵称！"));
    type("txtnickname", QStringLiteral("陈明明"));
    press("cmdnicknamesend");
    EXPECT_EQ(currentUser().NAME, QStringLiteral("陈明明"));
    boxes.answer(platform::mb::Ok, QStringLiteral("昵称修改失败！"));
    type("txtnickname", QStringLiteral("刘燕"));
    press("cmdnicknamesend");
    EXPECT_EQ(currentUser().NAME, QStringLiteral("陈明明"));
    EXPECT_EQ(sent(kNickname), 2);

    // Mail list: the ticked box of a member on the list changes nothing; unticked it is sent.
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的邮件列表设置！"));
    press("cmdmaillistsend");
    EXPECT_EQ(sent(kMaillist), 0);
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的邮件列表设置！"));
    tick("txtmaillist", false);
    press("cmdmaillistsend");
    EXPECT_EQ(sent(kMaillist), 1);
    EXPECT_EQ(currentUser().MAILLIST, QStringLiteral("0"));

    // Card: 11 and 13 characters are refused; 12 are sent with the hidden, empty password.
    SetByIDValue(wb(), QStringLiteral("card"),
                 QStringLiteral("<div id='card_form'><input type='text' id='txtCardNo' /><input type='password' id='txtCardPw' "
                                "style='display:none;' /><input type='button' id='cmdcard' value='使用' /></div>"));
    for (const char* bad : {"70010020030", "7001002003011"}) {
        boxes.answer(platform::mb::Ok, QStringLiteral("请您完整正确地填写积分卡卡号信息"));
        type("txtCardNo", QLatin1String(bad));
        press("cmdcard");
    }
    EXPECT_EQ(sent(kCard), 0);
    type("txtCardNo", QStringLiteral("700100200301"));
    press("cmdcard");
    EXPECT_EQ(sent(kCard), 1);
    EXPECT_TRUE(waitFor([this] { return wb()->hasElement(QStringLiteral("card_done")); }));
    EXPECT_TRUE(element("card_form").contains(QStringLiteral("已为您增加30个积分")));
    EXPECT_EQ(wb()->elementStyle(QStringLiteral("card_form"), QStringLiteral("background-color")), QStringLiteral("rgb(255, 255, 255)"));
    EXPECT_NE(wb()->elementStyle(QStringLiteral("cmdcard"), QStringLiteral("display")), QStringLiteral("none"));

    // The changed password works at the next login, the old one no longer.
    EXPECT_FALSE(signInMember(QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw")));
    EXPECT_TRUE(signInMember(QStringLiteral("chenming@example.com"), p25));
}

TEST_F(SecondLineMember, FirstNicknameForgottenPasswordAssistantNameOpenersAndCancel)
{
    ScriptedBoxes boxes;
    // The first nickname: 3 to 20 characters.
    panelLogin(QStringLiteral("zhaolei@example.com"), QStringLiteral("zl2020pw"));
    for (const QString& bad : {QStringLiteral("ab"), QString(21, QLatin1Char('n'))}) {
        boxes.answer(platform::mb::Ok, QStringLiteral("注意：您的昵称要求在3-20个字之间。"));
        type("txturname", bad);
        press("cmdinfoset");
    }
    boxes.answer(platform::mb::Ok, QStringLiteral("此昵称已经被他人使用"));
    type("txturname", QStringLiteral("黄小宇"));
    press("cmdinfoset");
    EXPECT_EQ(sent(kNickname), 1);
    // Accepted: a member with an ordinary password is offered the first-password form, which
    // holds no old password; its change uses the login's and ends in the member panel.
    type("txturname", QStringLiteral("赵磊磊"));
    press("cmdinfoset");
    EXPECT_TRUE(wb()->hasElement(QStringLiteral("txtpwnew1")));
    EXPECT_FALSE(element("login").contains(QStringLiteral("txtpwold")));
    EXPECT_FALSE(element("login").contains(QStringLiteral("zl2020pw")));
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利修改您的用户密码！"));
    type("txtpwnew1", QStringLiteral("zl2021pw"));
    type("txtpwnew2", QStringLiteral("zl2021pw"));
    press("cmdpwchangesendFirst");
    EXPECT_EQ(currentUser().password, QStringLiteral("zl2021pw"));
    EXPECT_EQ(currentUser().NAME, QStringLiteral("赵磊磊"));
    EXPECT_TRUE(wb()->hasElement(QStringLiteral("mydayinfo")));
    EXPECT_TRUE(element("user_info").contains(QStringLiteral("赵磊磊")));

    // A member whose password is the no-reset one goes straight to the member panel.
    panelLogin(QStringLiteral("sunli@example.com"), QStringLiteral("zub0reset"));
    type("txturname", QStringLiteral("孙丽丽"));
    press("cmdinfoset");
    EXPECT_FALSE(element("login").contains(QStringLiteral("txtpwnew1")));
    EXPECT_TRUE(wb()->hasElement(QStringLiteral("mydayinfo")));
    EXPECT_EQ(currentUser().NAME, QStringLiteral("孙丽丽"));

    // The forgotten-password form.
    FbPWFormShow();
    boxes.answer(platform::mb::Ok, QStringLiteral("请正确输入您的电子邮箱地址！"));
    type("txtemail_fbpw", QStringLiteral("nobody"));
    press("cmdfbpwsend");
    boxes.answer(platform::mb::Ok, QStringLiteral("找回密码失败！"));
    type("txtemail_fbpw", QStringLiteral("nobody@example.com"));
    press("cmdfbpwsend");
    boxes.answer(platform::mb::Ok, QStringLiteral("内含您的用户登录密码！"));
    type("txtemail_fbpw", QStringLiteral("SunLi@example.com"));
    press("cmdfbpwsend");
    EXPECT_EQ(sent(kFindBack), 2);
    EXPECT_TRUE(wb()->hasElement(QStringLiteral("cmdloginsend")));

    // The assistant name: 3 to 15 characters; an empty self-description ends silently.
    m_main->WBPageSet(999);
    for (const QString& bad : {QStringLiteral("ab"), QString(16, QLatin1Char('p'))}) {
        boxes.answer(platform::mb::Ok, QStringLiteral("称呼字数限制在3-15之间，请修改！"));
        type("txtpiloname", bad);
        press("cmdpiloreg");
    }
    type("txtpiloname", QStringLiteral("sunli_pilo"));
    press("cmdpiloreg");
    EXPECT_EQ(sent(kPiloReg), 0);
    type("txtpiloself", QStringLiteral("喜欢读书"));
    platform::ShellRecorder shell;
    boxes.answer(platform::mb::Yes, QStringLiteral("您的Pilo账号已经申请成功！"));
    press("cmdpiloreg");
    EXPECT_EQ(sent(kPiloReg), 1);
    ASSERT_EQ(shell.opened().size(), 1);

    // The openers: registration and a test recommended to a friend.
    NewRegFormShow();
    EXPECT_EQ(browserQuery(QStringLiteral("新用户注册")), QStringLiteral("id=zub"));
    ToFriend_FormShow(QStringLiteral("7"));
    EXPECT_EQ(browserQuery(QStringLiteral("我的积分")), QStringLiteral("uid=40004&id=1004&tid=7"));

    // Cancelling: a wrong password never asks; No sends nothing; Yes ends the account and the
    // line, and the service cancels the session's member whatever id is posted.
    LoginFinished();
    boxes.answer(platform::mb::Ok, QStringLiteral("您的密码输入错误！"));
    type("txtpwvalid", QStringLiteral("wrong"));
    press("cmdvalidsend");
    boxes.answer(platform::mb::No, QStringLiteral("您是否确定注销您的用户资格？"));
    type("txtpwvalid", QStringLiteral("ZUB0RESET"));
    press("cmdvalidsend");
    EXPECT_EQ(sent(kCancel), 0);
    currentUser().ID = 40001; // a forged id changes nothing
    boxes.answer(platform::mb::Yes, QStringLiteral("您是否确定注销您的用户资格？"));
    boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利注销您的用户资格！"));
    type("txtpwvalid", QStringLiteral("zub0reset"));
    press("cmdvalidsend");
    EXPECT_EQ(sent(kCancel), 1);
    EXPECT_TRUE(waitFor([] { return FrmMain::current() == nullptr; }));
    globals().ServiceUrl = m_service.baseUrl();
    EXPECT_FALSE(signInMember(QStringLiteral("sunli@example.com"), QStringLiteral("zub0reset")));
    EXPECT_TRUE(signInMember(QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw")));
}

TEST_F(SecondLineMember, EveryCommandTellsARefusalAndAServiceOutOfReach)
{
    ScriptedBoxes boxes;
    panelLogin(QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    ASSERT_EQ(currentUser().ID, 40001);
    // Every form at hand in the page at once.
    SetByIDValue(wb(), QStringLiteral("card"),
                 QStringLiteral("<div id='card_form'><input type='text' id='txtCardNo' /><input type='password' id='txtCardPw' /></div>") +
                     nicknameFirstForm(QString()));
    m_main->WBPageSet(999);
    FbPWFormShow();
    const struct {
        const char* path;
        const char* command;
        QList<QPair<const char*, QString>> boxesToType;
        const char* refusal;     // the service's refusing answer
        const char* refusedBox;
        const char* netBox;
        bool asks = false;       // a question comes first
    } rows[] = {
        {kNickname, "cmdnicknamesend", {{"txtnickname", QStringLiteral("陈小明")}}, "<INFO>False</INFO>", "昵称修改失败！", "您未能成功设置昵称！"},
        {kNickname, "cmdinfoset", {{"txturname", QStringLiteral("陈小明")}}, "<INFO>False</INFO>", "此昵称已经被他人使用", "您未能成功自我属性设置！"},
        {kMaillist, "cmdmaillistsend", {}, "<INFO>False</INFO>", "邮件列表设置失败！", "您未能成功邮件列表设置！"},
        {kCard, "cmdcard", {{"txtCardNo", QStringLiteral("700100200302")}}, "<info>0</info>", "此卡不存在或已经失效！", "您未能成功使用积分卡！"},
        {kPiloReg, "cmdpiloreg", {{"txtpiloname", QStringLiteral("chen_pilo")}, {"txtpiloself", QStringLiteral("读书")}}, "<INFO>False</INFO>",
         "当前称呼已被占用", "抱歉，您的注册失败！"},
        {kFindBack, "cmdfbpwsend", {{"txtemail_fbpw", QStringLiteral("chenming@example.com")}}, "<testinfo>0</testinfo>", "找回密码失败！",
         "抱歉，未能成功发送您的密码！"},
        {kCancel, "cmdvalidsend", {{"txtpwvalid", QStringLiteral("cm2020pw")}}, "<INFO>False</INFO>", "您的用户身份注销失败！",
         "您未能成功注销当前用户身份！", true},
    };
    tick("txtmaillist", false);
    for (const auto& row : rows) {
        for (int round = 0; round < 2; ++round) {
            for (const auto& [id, text] : row.boxesToType)
                type(id, text);
            if (row.asks)
                boxes.answer(platform::mb::Yes, QStringLiteral("您是否确定注销您的用户资格？"));
            if (round == 0) {
                m_service.answerNext(QLatin1String(row.path), 1, QLatin1String(row.refusal));
                boxes.answer(platform::mb::Ok, QString::fromUtf8(row.refusedBox));
            } else {
                m_service.failNext(QLatin1String(row.path), 3, service::FailMode::Drop);
                boxes.answer(platform::mb::Ok, QString::fromUtf8(row.netBox));
            }
            press(row.command);
            EXPECT_EQ(boxes.pendingAnswers(), 0) << row.command << " round " << round;
            EXPECT_EQ(wb()->elementStyle(QStringLiteral("frmloginmsg"), QStringLiteral("display")), QStringLiteral("none")) << row.command;
            EXPECT_TRUE(m_main->isEnabled()) << row.command;
        }
    }
    // Nothing changed for the member.
    const CurrentUserRecord& u = currentUser();
    EXPECT_EQ(u.NAME, QStringLiteral("陈明"));
    EXPECT_EQ(u.MAILLIST, QStringLiteral("1"));
    EXPECT_TRUE(u.nickname.isEmpty());
    EXPECT_TRUE(FrmMain::current());
}
