/*
 * Signs a member in and turns the main window's page from its login state to its member state.
 * UserCmd_Login takes the e-mail and password from the page, while UrLogin opens the modal login
 * window; both fill the current member and then branch on the nickname. With one, LoginFinished
 * rebuilds the page and accountSteps prompts for what the account still lacks; without one, the
 * nickname form appears. The day figures come last, because they go into an element that
 * LoginFinished creates. The functions share the current member, the main state and the page's
 * element ids, and installMember publishes them as named actions.
 */
#include "secondline/frame/MemberActions.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/FrmUrLogin.h"
#include "secondline/frame/PageElements.h"

#include <QPointer>

namespace zub {

namespace {

// Null without a main window, so code that calls methods on the pane directly tests it first.
platform::WebPane* pane()
{
    FrmMain* main = FrmMain::current();
    return main ? main->WB() : nullptr;
}

void enableMain(bool on)
{
    if (FrmMain* main = FrmMain::current())
        main->setEnabled(on);
}

void browserWindow(const QString& path)
{
    if (FrmMain* main = FrmMain::current())
        main->openBrowserWindow(globals().ServiceUrl + path);
}

// Ticks of the login form's blinking so far; ShowLoginMsg starts it from 0.
int g_focusTicks = 0;

QDate today() { return platform::clock().now().date(); }

// The member panel and the day information after a main-window login.
void showDayInfo()
{
    const CurrentUserRecord& user = currentUser();
    const QString d = paintDayInfo();
    // An empty text means the day figures are unknown, and the page then keeps what it shows. The
    // face below does not depend on them and goes to the other pane, WBList.
    if (!d.isEmpty()) {
        const LifeFigures f = lifeFigures(user.YEAR, user.SEX, today());
        SetByIDValue(pane(), QStringLiteral("mydayinfo"), dayInfoHtml(f, lifeLine(f, user.SEX), d));
    }
    if (FrmMain* main = FrmMain::current())
        SetByIDValue(main->WBList(), QStringLiteral("myface"), memberFaceHtml(user, globals().ServiceUrl));
}

} // namespace

// --- Login ---

bool UrLogin()
{
    // A filled e-mail is the mark of a signed-in member, so no window opens and the answer is true
    // at once.
    if (!currentUser().EMAIL.isEmpty())
        return true;
    // Declared outside the step, so it stays false when the step ends early.
    bool signedIn = false;
    trapped(QStringLiteral("UrLogin"), {}, [&] {
        auto* window = new FrmUrLogin;
        window->Load();
        window->Show(true);
        // The modal window has closed by now and is not asked for a result. Closing it with the
        // cross or failing verification leaves the e-mail empty.
        if (currentUser().EMAIL.isEmpty())
            return;
        UrLoginDone();
        signedIn = true;
    });
    return signedIn;
}

void UserCmd_Login()
{
    trapped(QStringLiteral("FrmMain_UserCmd_Login"), {}, [] {
        platform::WebPane* wb = pane();
        if (!wb)
            return;
        const std::optional<LoginInput> in = loginInput(GetByIDValue(wb, QStringLiteral("txtemail"), QStringLiteral("value")),
                                                        GetByIDValue(wb, QStringLiteral("txtpw"), QStringLiteral("value")));
        if (!in)
            return;
        // This also disables the main window. Each early return from here on must go through
        // UserLoginMsgShow(false), or the window would stay locked behind the message.
        UserLoginMsgShow(true, QStringLiteral("正在登录，请稍候 ..."));
        QString word;
        if (!sendLogin(in->email, in->password, word, FrmMain::current())) {
            UserLoginMsgShow(false);
            return;
        }
        word = word.trimmed();
        // "True" keeps the waiting message up for the second request. For other words the form is
        // back before a message box opens.
        if (word != QLatin1String("True"))
            UserLoginMsgShow(false);
        if (word == QLatin1String("Verify")) {
            platform::msgBox(QStringLiteral("请先确认您的会员账户！"), platform::mb::Information, QStringLiteral("提示"));
            browserWindow(QStringLiteral("/user/verify.asp"));
            return;
        }
        QString answer;
        if (!sendLoginInfo(in->email, in->password, answer)) {
            UserLoginMsgShow(false);
            UserCmd_Msg_NetFailed(QStringLiteral("用户登录"));
            return;
        }
        // A scratch record takes the answer first, so a refused login does not touch the current
        // member. Unlike the login window, this path does not stop at VERIFY 0; accountSteps deals
        // with it once the member is filled.
        CurrentUserRecord probe;
        if (readLoginInfo(answer, probe) != QLatin1String("1")) {
            UserLoginMsgShow(false);
            platform::msgBox(QStringLiteral("登录失败！\r\n请确定输入有效电子邮件地址和密码！"), platform::mb::Information,
                             QStringLiteral("提示信息"));
            return;
        }
        fillCurrentUser(answer, in->password, globals().ServerTime);
        const QString notice = subscriptionMessage(globals().ServerTime, currentUser().TF);
        if (!notice.isEmpty())
            platform::msgBox(notice, platform::mb::OkOnly, QStringLiteral("温馨提示"));
        // Runs the timer's handler at once instead of waiting for its next tick; the member is
        // already filled here.
        if (FrmMain* main = FrmMain::current())
            main->TmrUpdate_Timer();
        enableMain(true);
        // Without a nickname the form for it takes the place of the login panel, and neither
        // LoginFinished nor accountSteps runs here.
        if (!currentUser().NAME.isEmpty()) {
            LoginFinished();
            accountSteps();
        } else {
            UserInfoSettingShow();
        }
        // Must follow LoginFinished, which puts the mydayinfo element into the page.
        showDayInfo();
    });
}

// The second half of a login through the window: the same nickname branch as in UserCmd_Login, but
// with a fuller text for mydayinfo at the end.
void UrLoginDone()
{
    trapped(QStringLiteral("UrLoginDone"), {}, [] {
        const CurrentUserRecord& user = currentUser();
        if (!user.NAME.isEmpty()) {
            LoginFinished();
            accountSteps();
        } else {
            UserInfoSettingShow();
        }
        // Called for the strip it paints; the returned text is dropped because loginDoneHtml
        // supplies the page's text.
        paintDayInfo();
        const LifeFigures f = lifeFigures(user.YEAR, user.SEX, today());
        SetByIDValue(pane(), QStringLiteral("mydayinfo"), loginDoneHtml(user, globals().ServiceUrl, today(), f, lifeLine(f, user.SEX)));
    });
}

// Gives at most one prompt a call, for the first thing lacking in the order VERIFY, FACE, RC, MA.
// With VERIFY 1, FACE "noface.jpg" and an empty RC, only the face page opens; RC gets its turn in
// a later call, once a face is set.
void accountSteps()
{
    const CurrentUserRecord& user = currentUser();
    if (user.NAME.isEmpty())
        return;
    if (user.VERIFY == 0) {
        platform::msgBox(QStringLiteral("请先确认您的会员账户！"), platform::mb::Information, QStringLiteral("提示"));
        browserWindow(QStringLiteral("/user/verify.asp"));
    } else if (user.FACE.isEmpty() || user.FACE == QLatin1String("noface.jpg")) {
        platform::msgBox(QStringLiteral("请花一分钟时间，设置好您的头像，然后继续好吗？"), platform::mb::Information, QStringLiteral("提示"));
        browserWindow(QStringLiteral("/user/face.asp"));
    } else if (user.RC.isEmpty()) {
        platform::msgBox(QStringLiteral("请花一分钟时间，设置好您的基本信息，然后继续好吗？"), platform::mb::Information, QStringLiteral("提示"));
        browserWindow(QStringLiteral("/user/basic.asp"));
    } else if (user.MA.isEmpty() || user.MA == QLatin1String("0")) {
        // The last step asks first, and only Yes starts the test.
        if (platform::msgBox(QStringLiteral("亲爱的朋友！欢迎您加入Velto测评！\r\n\r\n想要使用专业心理年龄探测器，发现自己Korvane的年龄吗？"),
                             platform::mb::YesNo + platform::mb::Question, QStringLiteral("提示")) == platform::mb::Yes)
            runAction(QStringLiteral("TestDllLoad"), QStringLiteral("92"));
    }
}

void LoginFinished()
{
    trapped(QStringLiteral("LoginFinished"), {}, [] {
        CurrentUserRecord& user = currentUser();
        FrmMain* main = FrmMain::current();
        platform::WebPane* wb = pane();
        // Both logins in this file come here with a name; the fallback matters when the action
        // "LoginFinished" is run without one.
        if (user.NAME.isEmpty())
            user.NAME = user.nickname;
        // Has to be read before the login panel is replaced below, as the box goes with it. A
        // missing box or pane counts as not ticked, and the stored login is then overwritten with
        // empty strings.
        const bool save = wb && wb->evaluate(QStringLiteral("(function(){var e=document.getElementById('chkloginsave');return !!(e&&e.checked);})()"))
                                    .toBool();
        if (save)
            LoginInfoSet(LoginStore::Main, user.EMAIL, user.password);
        else
            LoginInfoSet(LoginStore::Main, {}, {});
        SetByIDValue(wb, QStringLiteral("login"), QString());
        // The login panel gives way to an empty holder, which the callers fill with the day
        // information.
        SetByIDValue(wb, QStringLiteral("login"), QStringLiteral("<div id='mydayinfo' style='padding-top:0px;text-align:left;'></div>"));
        MainState& s = mainState();
        // Index 10 is written below, so at least 11 entries are needed; with fewer, no entry
        // changes and the bar is not redrawn.
        if (s.NavItems.size() > 10) {
            s.NavItems[3].title = QStringLiteral("账户管理");
            s.NavItems[3].shown = true;
            s.NavItems[10].shown = true;
            if (main)
                main->WBNavigateBarSet(s.barId);
        }
        SetByIDValue(wb, QStringLiteral("user_info"), accountPanelsHtml(user.NAME, user.MAILLIST));
        // Read back from the page, so the cache holds the panel as the page has it; this must come
        // after the panel is written.
        s.Cache.userInfo = GetByIDValue(wb, QStringLiteral("user_info"));
        // Shows the login element again, now holding mydayinfo, and enables the main window.
        UserLoginMsgShow(false);
        runAction(QStringLiteral("GetMyTestList"));
        if (s.barId == 2 && currentTest().id > 0)
            runAction(QStringLiteral("TestCmdSet"), QString::number(currentTest().id));
    });
}

void LoginFormShow()
{
    platform::WebPane* wb = pane();
    if (!wb)
        return;
    // The panel goes in first, because the boxes filled below are part of it.
    SetByIDValue(wb, QStringLiteral("login"), loginPanelHtml());
    DisplaySet(wb, QStringLiteral("login"), true);
    // The main window keeps its remembered login apart from the login window's. Ticking the box
    // again matters: LoginFinished clears the stored login when it finds the box clear.
    if (const std::optional<LoginInput> kept = LoginInfoGet(LoginStore::Main)) {
        wb->setElementValue(QStringLiteral("txtemail"), kept->email);
        wb->setElementValue(QStringLiteral("txtpw"), kept->password);
        wb->evaluate(QStringLiteral("(function(){var e=document.getElementById('chkloginsave');if(e)e.checked=true;return true;})()"));
    }
}

void ShowLoginMsg()
{
    platform::msgBox(QStringLiteral("请先登录您的账户！"), platform::mb::Information, QStringLiteral("温馨提示"));
    LoginFormShow();
    // Reset before the start, so a call in the middle of the blinking gets a full run: seven ticks
    // of 500 ms, 3.5 seconds.
    g_focusTicks = 0;
    if (platform::Timer* t = TmrLoginSetFocus())
        t->start(500);
}

// Finds the timer by its object name or creates it on first use. It is a child of the main window
// and goes with it, so a new main window gets a timer of its own.
platform::Timer* TmrLoginSetFocus()
{
    FrmMain* main = FrmMain::current();
    if (!main)
        return nullptr;
    auto* timer = main->findChild<platform::Timer*>(QStringLiteral("TmrLoginSetFocus"));
    if (!timer) {
        timer = new platform::Timer(main);
        timer->setObjectName(QStringLiteral("TmrLoginSetFocus"));
        timer->stop();
        QObject::connect(timer, &platform::Timer::timeout, timer, &TmrLoginSetFocus_Timer);
    }
    return timer;
}

void TmrLoginSetFocus_Timer()
{
    // Counted before the pane is tested, so the run still ends when there is no pane.
    ++g_focusTicks;
    platform::WebPane* wb = pane();
    if (g_focusTicks >= 7) {
        if (platform::Timer* t = TmrLoginSetFocus())
            t->stop();
        g_focusTicks = 0;
        return;
    }
    if (!wb)
        return;
    // Ticks 1, 3 and 5 empty the box and turn the border red; 2, 4 and 6 put the sample address
    // and the pale border back. Tick 7 only stops, so the form is left as tick 6 set it.
    const bool odd = g_focusTicks % 2 == 1;
    wb->setElementValue(QStringLiteral("txtemail"), odd ? QString() : QStringLiteral("yourname@hostname"));
    wb->setElementStyle(QStringLiteral("frmlogin"), QStringLiteral("border-color"), odd ? QStringLiteral("#CC0000") : QStringLiteral("#FFFFCC"));
}

// Shows either the login panel or the message, never both, and keeps the main window disabled
// while the message is up. The text is ignored when hiding, and an empty one leaves the earlier
// message in place.
void UserLoginMsgShow(bool show, const QString& text)
{
    platform::WebPane* wb = pane();
    DisplaySet(wb, QStringLiteral("login"), !show);
    DisplaySet(wb, QStringLiteral("frmloginmsg"), show);
    enableMain(!show);
    if (show && !text.isEmpty())
        SetByIDValue(wb, QStringLiteral("frmloginmsg"), text);
}

void UserInfoSettingShow()
{
    SetByIDValue(pane(), QStringLiteral("login"), nicknameFirstForm(currentUser().NAME));
    // Makes the panel visible again with the new form in it and enables the main window.
    UserLoginMsgShow(false);
}

platform::PictureBox* PicBodyInfo()
{
    FrmMain* main = FrmMain::current();
    if (!main)
        return nullptr;
    auto* strip = main->findChild<platform::PictureBox*>(QStringLiteral("PicBodyInfo"));
    if (!strip) {
        strip = new platform::PictureBox(main, QStringLiteral("PicBodyInfo"));
        strip->setBackColor(QColor(199, 190, 182));
        strip->setAutoRedraw(true);
        // Mouse events pass through the strip to the main window beneath it.
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        strip->hide();
    }
    return strip;
}

// Paints the figures on the strip and returns the matching page text. When they are unknown it
// returns an empty text and leaves the strip as it was.
QString paintDayInfo()
{
    const CurrentUserRecord& user = currentUser();
    const DayInfo info = GetMyDayInfo(user.YEAR, user.MA, today());
    if (!info.known)
        return {};
    if (platform::PictureBox* strip = PicBodyInfo()) {
        // Not null here, since PicBodyInfo gives a strip only with a main window. The width below
        // is the scale width less 4000, held between 0 and 9300: 12000 gives 8000, 15000 gives
        // 9300 and 3000 gives 0.
        FrmMain* main = FrmMain::current();
        // As wide as its last figure, clear of the caption buttons.
        strip->Move(120 + 1800, 30 + 150, std::min(9300.0, std::max(0.0, main->ScaleWidth() - 4000)), 270);
        strip->Cls();
        strip->setForeColor(QColor(60, 60, 60));
        // Sets both coordinates for each figure, so no figure's place depends on the one printed
        // before it.
        const auto at = [strip](double x, const QString& text) {
            strip->setCurrentX(x);
            strip->setCurrentY(55);
            strip->Print(text);
        };
        at(1170, info.ageText);
        // One decimal throughout: 63.27 is printed as 63.3%.
        at(3570, QString::number(info.combined, 'f', 1) + QLatin1Char('%'));
        // The three percentages stand 1440 apart, in the order of info.percent.
        const double xs[3] = {5040, 6480, 7920};
        for (int i = 0; i < 3; ++i)
            at(xs[i], QString::number(info.percent[i], 'f', 1) + QLatin1Char('%'));
        strip->show();
        strip->raise();
    }
    return info.html;
}

// Makes the member functions reachable by name for runAction. Handlers that take no argument
// ignore the one passed.
void installMember()
{
    setAction(QStringLiteral("UrLogin"), [](const QString&) { UrLogin(); });
    // The same name serves as action and as query: the action drops the result, while the query
    // returns it as the text "True" or "False".
    setQuery(QStringLiteral("UrLogin"), [](const QString&) { return UrLogin() ? QStringLiteral("True") : QStringLiteral("False"); });
    setAction(QStringLiteral("UserCmd_Login"), [](const QString&) { UserCmd_Login(); });
    setAction(QStringLiteral("LoginFinished"), [](const QString&) { LoginFinished(); });
    setAction(QStringLiteral("LoginFormShow"), [](const QString&) { LoginFormShow(); });
    setAction(QStringLiteral("ShowLoginMsg"), [](const QString&) { ShowLoginMsg(); });
    setAction(QStringLiteral("NewRegFormShow"), [](const QString&) { NewRegFormShow(); });
    setAction(QStringLiteral("FbPWFormShow"), [](const QString&) { FbPWFormShow(); });
    setAction(QStringLiteral("ToFriend_FormShow"), [](const QString& id) { ToFriend_FormShow(id); });
    // Only the exact word "first" passes true; anything else, an empty argument included, passes
    // false.
    setAction(QStringLiteral("UserCmd_PW"), [](const QString& how) { UserCmd_PW(how == QLatin1String("first")); });
    setAction(QStringLiteral("UserCmd_PW_Back"), [](const QString&) { UserCmd_PW_Back(); });
    setAction(QStringLiteral("UserCmd_Info"), [](const QString&) { UserCmd_Info(); });
    setAction(QStringLiteral("UserCmd_Nickname"), [](const QString&) { UserCmd_Nickname(); });
    setAction(QStringLiteral("UserCmd_Maillist"), [](const QString&) { UserCmd_Maillist(); });
    setAction(QStringLiteral("UserCmd_Cancel"), [](const QString&) { UserCmd_Cancel(); });
    setAction(QStringLiteral("PiloCmd_Reg"), [](const QString&) { PiloCmd_Reg(); });
    setAction(QStringLiteral("Card_Use"), [](const QString&) { Card_Use(); });
}

} // namespace zub
