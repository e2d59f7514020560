// The account forms and commands of the main window's pages. Every command reads its boxes,
// checks them locally, shows its wait message, posts to the service and tells the answer; the
// wait message is hidden and the buttons shown again on every path.
#include "secondline/frame/MemberActions.h"

#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/PageElements.h"

namespace zub {

namespace {

// Looked up afresh on each call and null when there is no main window, so the helpers here keep no
// pointer that could outlive it.
platform::WebPane* pane()
{
    FrmMain* main = FrmMain::current();
    return main ? main->WB() : nullptr;
}

// Gives the element's value as the page holds it. Trimming and lower-casing are left to each
// command, because names keep their case while passwords and addresses do not.
QString box(const char* id) { return GetByIDValue(pane(), QLatin1String(id), QStringLiteral("value")); }

void info(const QString& text, const QString& title = QStringLiteral("提示"))
{
    platform::msgBox(text, platform::mb::Information, title);
}

// The command's request; true with the answer once the service answered.
bool post(const char* path, const QString& body, QString& answer)
{
    // The result says only whether the service answered. What it decided stands in the answer
    // text, so a command tests this first for the network message and then reads the answer for
    // consent or refusal.
    return InetFunc(globals().ServiceUrl + QLatin1String(path), answer, nullptr, true, false, false, QStringLiteral("POST"), 25, body, false);
}

// Lower-cased before the comparison, so True and TRUE count as consent too; any other text is
// taken as a refusal.
bool infoTrue(const QString& answer) { return GetXML(answer, QStringLiteral("INFO")).toLower() == QLatin1String("true"); }

// Ends the messages of the local checks, where the member can correct the boxes and send again;
// the next text goes between a refusal by the service and the advice to restart.
const QString kRetry = QStringLiteral("\r\n\r\n请您确认后，再次递交！");
const QString kAuthFailed = QStringLiteral("\r\n\r\n这是由于用户身份验证失败引起的，\r\n");

// Hides the wait message whatever way the command ends.
struct WaitMessage {
    // The message stays up exactly as long as this object lives. Declared at the level of the
    // command's body it is still up while the result is told; a command that wants it gone first
    // puts it in an inner block.
    explicit WaitMessage(const QString& text) { UserLoginMsgShow(true, text); }
    ~WaitMessage() { UserLoginMsgShow(false); }
};

} // namespace

QString assistantSite()
{
    // Read from the settings at each call, with the built-in address as the fallback.
    return platform::setting(QStringLiteral("SecondLine/AssistantSite"), QStringLiteral("http://pilo.example.com/")).toString();
}

// --- Openers ---

void NewRegFormShow()
{
    if (FrmMain* main = FrmMain::current())
        main->openBrowserWindow(globals().ServiceUrl + QStringLiteral("/user/reg.asp?id=zub"));
}

void FbPWFormShow()
{
    // The form goes in before the element is shown, so a hidden element never appears with its
    // former contents.
    SetByIDValue(pane(), QStringLiteral("login"), forgottenPasswordForm());
    DisplaySet(pane(), QStringLiteral("login"), true);
}

void PwResetFormShow()
{
    SetByIDValue(pane(), QStringLiteral("login"), firstPasswordForm());
    DisplaySet(pane(), QStringLiteral("login"), true);
    // The form waits for the member's input, so no wait message may stay up over it.
    UserLoginMsgShow(false);
}

void ToFriend_FormShow(const QString& testId)
{
    // The test id is trimmed before it is encoded, since an encoded space would become part of the
    // value: " 12 " goes out as tid=12.
    if (FrmMain* main = FrmMain::current())
        main->openBrowserWindow(globals().ServiceUrl + QStringLiteral("/user/score.asp?uid=") + QString::number(currentUser().ID) +
                                QStringLiteral("&id=1004&tid=") + URLEnCode(testId.trimmed()));
}

// --- Commands ---

void UserCmd_PW(bool first)
{
    // The body is a lambda run by trapped, so a return in it leaves only the lambda. Code after
    // the call, as in UserCmd_PW_Back, UserCmd_Cancel and Card_Use, still runs after an early
    // return.
    trapped(QStringLiteral("FrmMain_UserCmd_PW"), {}, [first] {
        // The first-password form holds no old password: it is the one of the login.
        const QString old = first ? currentUser().password : box("txtpwold").toLower();
        // Both entries are lower-cased before they are checked, sent and kept, so case never
        // distinguishes two passwords: "Abc1" and "abc1" match, and "abc1" is posted.
        const QString new1 = box("txtpwnew1").toLower();
        const QString new2 = box("txtpwnew2").toLower();
        // Both limits are allowed: 3 and 25 characters pass, 2 and 26 do not.
        if (new1.size() < 3 || new1.size() > 25) {
            info(QStringLiteral("新设置的密码长度需要在3-25个字符长度之间！") + kRetry);
            return;
        }
        if (new1 != new2) {
            info(QStringLiteral("您当前新设置的密码两次输入不相同！") + kRetry);
            return;
        }
        // Created only after the local checks, so a rejected entry shows no wait message and sends
        // nothing.
        WaitMessage wait(QStringLiteral("正在修改您的用户密码，请稍候 ..."));
        QString answer;
        // Both values are encoded because a plain & or = inside a password would split the request
        // body into other fields.
        if (!post("/test/user/pwreset.asp", QStringLiteral("txtpw=") + URLEnCode(new1) + QStringLiteral("&txtpwold=") + URLEnCode(old), answer)) {
            UserCmd_Msg_NetFailed(QStringLiteral("密码修改"));
        } else if (infoTrue(answer)) {
            // Changed only once the service has agreed. UserCmd_Cancel compares against this copy
            // and the first-password form takes its old password from it, so it must match what
            // the service holds.
            currentUser().password = new1;
            info(QStringLiteral("已经顺利修改您的用户密码！下次登录，请使用您现在设置的新密码"));
            // Emptied on success only; after a refusal or a network failure the entries stay for
            // another attempt.
            for (const char* id : {"txtpwold", "txtpwnew1", "txtpwnew2"})
                pane()->setElementValue(QLatin1String(id), QString());
        } else {
            info(QStringLiteral("用户密码修改失败！") + kAuthFailed + QStringLiteral("建议您关闭本程序，然后重新进入，再次尝试密码修改！"));
        }
    });
}

void UserCmd_PW_Back()
{
    trapped(QStringLiteral("FrmMain_UserCmd_PW_Back"), {}, [] {
        const QString email = box("txtemail_fbpw").trimmed().toLower();
        if (!isEmailValid(email)) {
            info(QStringLiteral("请正确输入您的电子邮箱地址！"));
            return;
        }
        QString answer;
        bool sent = false;
        {
            // The block takes the wait message down before any result is told. The answer and the
            // flag are declared outside it because they are read afterwards.
            WaitMessage wait(QStringLiteral("正在发送您的账户密码，请稍候 ..."));
            sent = post("/test/user/findbackpw.asp", QStringLiteral("txtEmail=") + URLEnCode(email), answer);
        }
        if (!sent) {
            platform::msgBox(QStringLiteral("抱歉，未能成功发送您的密码！\r\n\r\n可能是网络不通，建议稍候再次注册！"), platform::mb::Critical,
                             QStringLiteral("提示信息"));
        } else if (GetXML(answer, QStringLiteral("testinfo")) == QLatin1String("1")) {
            // The login form is put back before the message, so the member finds it there on
            // closing the box.
            LoginFormShow();
            info(QStringLiteral("如果您的电子邮箱地址有效，\r\n几分钟后请到您的电子邮箱中收取您的用户信息信件，\r\n内含您的用户登录密码！"),
                 QStringLiteral("提示信息"));
        } else {
            platform::msgBox(QStringLiteral("找回密码失败！\r\n\r\n请确定您的电子邮件地址输入正确！"), platform::mb::Critical,
                             QStringLiteral("提示信息"));
        }
    });
    // Outside the lambda, so an invalid address or a failed request also leaves the main window
    // enabled.
    if (FrmMain* main = FrmMain::current())
        main->setEnabled(true);
}

void UserCmd_Info()
{
    trapped(QStringLiteral("FrmMain_UserCmd_Info"), {}, [] {
        const QString name = box("txturname");
        // Both limits are allowed, so names of 3 and 20 characters pass; spaces count, as the box
        // is not trimmed.
        if (name.size() < 3 || name.size() > 20) {
            info(QStringLiteral("请完整设置各项属性后，再次递交！\r\n\r\n注意：您的昵称要求在3-20个字之间。"));
            return;
        }
        QString answer;
        bool sent = false;
        {
            WaitMessage wait(QStringLiteral("正在设置您的用户信息，请稍候 ..."));
            sent = post("/test/user/nicknameset.asp", QStringLiteral("txtname=") + URLEnCode(name), answer);
        }
        if (!sent) {
            UserCmd_Msg_NetFailed(QStringLiteral("自我属性设置"));
        } else if (infoTrue(answer)) {
            currentUser().nickname = name;
            // With the nickname accepted, the password decides the next step: if it differs from
            // noResetPassword() the first-password form follows and the login is not finished yet;
            // if it is equal, the login is completed here.
            if (currentUser().password != noResetPassword())
                PwResetFormShow();
            else
                LoginFinished();
        } else {
            info(QStringLiteral("此昵称已经被他人使用，请您选用其他的昵称！"));
        }
    });
}

void UserCmd_Nickname()
{
    trapped(QStringLiteral("FrmMain_UserCmd_Nickname"), {}, [] {
        const QString name = box("txtnickname");
        // An unchanged name is reported as done without a request. The comparison is exact, so a
        // change of case alone is still sent.
        if (name == currentUser().NAME) {
            info(QStringLiteral("已经顺利修改您的昵称！"));
            return;
        }
        WaitMessage wait(QStringLiteral("正在修改您的昵称，请稍候 ..."));
        QString answer;
        if (!post("/test/user/nicknameset.asp", QStringLiteral("txtname=") + URLEnCode(name), answer)) {
            UserCmd_Msg_NetFailed(QStringLiteral("设置昵称"));
        } else if (infoTrue(answer)) {
            currentUser().NAME = name;
            info(QStringLiteral("已经顺利修改您的昵称！"));
        } else {
            info(QStringLiteral("昵称修改失败！") + kAuthFailed + QStringLiteral("建议您关闭本程序，然后重新进入，再次尝试昵称修改！"));
        }
    });
}

void UserCmd_Maillist()
{
    trapped(QStringLiteral("FrmMain_UserCmd_Maillist"), {}, [] {
        // Read by script because a checkbox keeps the same value property whether ticked or not,
        // so box() could not tell. A missing element gives false and counts as unticked.
        const bool ticked =
            pane()->evaluate(QStringLiteral("(function(){var e=document.getElementById('txtmaillist');return !!(e&&e.checked);})()")).toBool();
        const QString value = ticked ? QStringLiteral("1") : QStringLiteral("0");
        if (value == currentUser().MAILLIST) {
            info(QStringLiteral("已经顺利修改您的邮件列表设置！"));
            return;
        }
        WaitMessage wait(QStringLiteral("正在修改您的邮件列表属性，请稍候 ..."));
        QString answer;
        if (!post("/test/user/maillistset.asp", QString(), answer)) {
            UserCmd_Msg_NetFailed(QStringLiteral("邮件列表设置"));
        } else if (infoTrue(answer)) {
            currentUser().MAILLIST = value;
            info(QStringLiteral("已经顺利修改您的邮件列表设置！"));
        } else {
            info(QStringLiteral("邮件列表设置失败！") + kAuthFailed + QStringLiteral("建议您关闭本程序，然后重新进入，再次尝试修改邮件列表属性！"));
        }
    });
}

void UserCmd_Cancel()
{
    // Set inside the lambda and acted on after it, so the wait message is already down when the
    // record is cleared and the window closes.
    bool cancelled = false;
    trapped(QStringLiteral("FrmMain_UserCmd_Cancel"), {}, [&cancelled] {
        // Checked against the record in memory, without a request. The entry is lower-cased
        // because UserCmd_PW stores passwords that way.
        if (box("txtpwvalid").toLower() != currentUser().password) {
            info(QStringLiteral("您的密码输入错误！\r\n\r\n请您输入正确的密码，才能注销当前的用户身份！"));
            return;
        }
        if (platform::msgBox(QStringLiteral("您是否确定注销您的用户资格？\r\n\r\n注销用户，将导致已有的测评数据全部丢失，请您慎重决定！"),
                             platform::mb::YesNo + platform::mb::Question, QStringLiteral("询问")) != platform::mb::Yes)
            return;
        WaitMessage wait(QStringLiteral("正在注销您的用户资格，请稍候 ..."));
        QString answer;
        if (!post("/test/2008/uservalid.asp", QStringLiteral("txtid=") + QString::number(currentUser().ID), answer)) {
            UserCmd_Msg_NetFailed(QStringLiteral("注销当前用户身份"));
        } else if (infoTrue(answer)) {
            info(QStringLiteral("已经顺利注销您的用户资格！\r\n\r\n本次服务即将关闭，如需使用，请您重新启动和注册新用户身份！"));
            cancelled = true;
        } else {
            info(QStringLiteral("您的用户身份注销失败！") + kAuthFailed + QStringLiteral("建议您关闭本程序，然后重新进入，再次尝试注销！"));
        }
    });
    if (cancelled) {
        // The record is emptied before the window is closed, so whatever the closing runs no
        // longer finds the cancelled member.
        currentUser() = CurrentUserRecord();
        if (FrmMain* main = FrmMain::current())
            main->CmdCLose_Click();
    }
}

void PiloCmd_Reg()
{
    trapped(QStringLiteral("FrmMain_PiloCmd_Reg"), {}, [] {
        const QString name = box("txtpiloname");
        const QString self = box("txtpiloself");
        if (name.size() < 3 || name.size() > 15) {
            platform::msgBox(QStringLiteral("称呼字数限制在3-15之间，请修改！"), platform::mb::OkOnly, QStringLiteral("提示"));
            return;
        }
        if (self.isEmpty())
            return;
        QString answer;
        if (!post("/test/user/piloreg.asp", QStringLiteral("txtname=") + URLEnCode(name) + QStringLiteral("&txtself=") + URLEnCode(self), answer)) {
            platform::msgBox(QStringLiteral("抱歉，您的注册失败！\r\n\r\n可能是网络不通，建议稍候再次注册！"), platform::mb::Critical,
                             QStringLiteral("提示信息"));
        } else if (GetXML(answer, QStringLiteral("INFO")) == QLatin1String("False")) {
            // Here a refusal is exactly the text False and any other answer goes on to the success
            // question. This is the reverse of infoTrue, so the two tests are not interchangeable.
            platform::msgBox(QStringLiteral("当前称呼已被占用，请您另设置其他的称呼！"), platform::mb::Critical, QStringLiteral("提示"));
        } else if (platform::msgBox(QStringLiteral("您的Pilo账号已经申请成功！\r\n\r\n现在就登录Pilo助手，认识更多的朋友吗？"),
                                    platform::mb::YesNo + platform::mb::Question, QStringLiteral("提示信息")) == platform::mb::Yes) {
            // The question is asked in the condition itself, so it appears only after a successful
            // registration, and the answer No falls through to the next branch, which turns the
            // main window's page.
            platform::shellOpen(assistantSite());
        } else if (FrmMain* main = FrmMain::current()) {
            main->WBPageSet(1);
        }
    });
}

void Card_Use()
{
    platform::WebPane* wb = pane();
    // Hidden for the length of the request so that a second click cannot send the same card twice.
    // It is shown again after the lambda, which covers each early return.
    DisplaySet(wb, QStringLiteral("cmdcard"), false);
    trapped(QStringLiteral("FrmMain_Card_Use"), {}, [wb] {
        const QString number = box("txtCardNo");
        // Exactly 12 characters, counted without trimming, so a pasted space makes a correct
        // number fail.
        if (number.size() != 12) {
            info(QStringLiteral("请您完整正确地填写积分卡卡号信息，然后再次递交！"));
            return;
        }
        QString answer;
        if (!post("/test/card/card_use_done.asp", QStringLiteral("txtno=") + URLEnCode(number) + QStringLiteral("&txtpw=") + URLEnCode(box("txtCardPw")),
                  answer)) {
            UserCmd_Msg_NetFailed(QStringLiteral("使用积分卡"));
            return;
        }
        QString done = GetXML(answer, QStringLiteral("info"));
        // The result carries its markup in braces, which keeps it apart from the tags of the
        // surrounding answer: {b}5{/b} becomes <b>5</b>. The text "0" passes through unchanged and
        // is tested next.
        done.replace(QLatin1Char('{'), QLatin1Char('<')).replace(QLatin1Char('}'), QLatin1Char('>'));
        if (done == QLatin1String("0")) {
            platform::msgBox(QStringLiteral("此卡不存在或已经失效！"), platform::mb::Critical, QStringLiteral("提示"));
            return;
        }
        SetByIDValue(wb, QStringLiteral("card_form"), done);
        wb->setElementStyle(QStringLiteral("card_form"), QStringLiteral("background"), QStringLiteral("#FFF"));
    });
    DisplaySet(wb, QStringLiteral("cmdcard"), true);
}

} // namespace zub
