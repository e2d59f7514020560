/*
 * Builds the small login dialog and runs its two-request sign-in. A press of the button or Enter
 * goes through CmdLogin_Click, which sends the login, then asks for the member's data, and fills
 * the current member only when both have been accepted and the account is verified. Busy marks the
 * waiting time, and its timer turns the loading picture. The dialog hands back no result: UrLogin
 * shows it and then looks at the current member's e-mail. The remembered login is read when the
 * window loads and rewritten after a successful sign-in.
 */
#include "secondline/frame/FrmUrLogin.h"

#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/MemberActions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zub {

namespace {

// Becomes null by itself when the window is destroyed, so the destructor has nothing to clear.
QPointer<FrmUrLogin> g_login;

constexpr double kWidth = 5970, kHeight = 3855;

void failedMessage()
{
    platform::msgBox(QStringLiteral("登录失败！\r\n请确定输入有效电子邮件地址和密码！"), platform::mb::Information, QStringLiteral("提示信息"));
}

// Called after Unload, so the message and the page come up once the login window has closed.
void verifyAgain()
{
    platform::msgBox(QStringLiteral("您的会员账户（电子邮箱地址）已经失去认证！\r\n请重新认证（或修改）您的会员账户！"), platform::mb::Information,
                     QStringLiteral("提示"));
    if (FrmMain* main = FrmMain::current())
        main->openBrowserWindow(globals().ServiceUrl + QStringLiteral("/user/verify.asp"));
}

} // namespace

FrmUrLogin* FrmUrLogin::current()
{
    FrmUrLogin* w = g_login;
    // A window that is constructed but not loaded counts as none.
    return w && w->isLoaded() ? w : nullptr;
}

FrmUrLogin::FrmUrLogin() : platform::Form(QStringLiteral("FrmUrLogin"), QLatin1String(kOwner))
{
    g_login = this;
    setCaption(QStringLiteral("用户登录"));
    setBackColor(Qt::black);
    setAutoRedraw(true);
    setWindowFlag(Qt::Tool, true); // not in the task bar
    Move(0, 0, kWidth, kHeight);
    const QString label = QStringLiteral("QLabel{color:white;}");
    auto* lblEmail = new QLabel(QStringLiteral("电子邮箱地址："), this);
    auto* lblPw = new QLabel(QStringLiteral("密码："), this);
    for (QLabel* l : {lblEmail, lblPw})
        l->setStyleSheet(label);
    platform::moveControl(lblEmail, 600, 700, 2000, 300);
    platform::moveControl(lblPw, 600, 1500, 2000, 300);
    TxtEmail = new QLineEdit(this);
    TxtEmail->setObjectName(QStringLiteral("TxtEmail"));
    TxtPW = new QLineEdit(this);
    TxtPW->setObjectName(QStringLiteral("TxtPW"));
    TxtPW->setEchoMode(QLineEdit::Password);
    for (QLineEdit* box : {TxtEmail, TxtPW}) {
        box->setStyleSheet(QStringLiteral("QLineEdit{background:white;font-family:'Arial Narrow';font-size:12pt;}"));
        // Enter bypasses the button, so its disabled state is checked here; otherwise Enter during
        // a request would start a second login.
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (CmdLogin->isEnabled())
                CmdLogin_Click();
        });
    }
    platform::moveControl(TxtEmail, 600, 1000, 4770, 360);
    platform::moveControl(TxtPW, 600, 1800, 4770, 360);
    ChkAuto = new QCheckBox(QStringLiteral("记住我的登录信息"), this);
    ChkAuto->setObjectName(QStringLiteral("ChkAuto"));
    ChkAuto->setStyleSheet(QStringLiteral("QCheckBox{color:white;}"));
    platform::moveControl(ChkAuto, 600, 2400, 2600, 300);
    CmdLogin = new QPushButton(QStringLiteral("身份验证"), this);
    CmdLogin->setObjectName(QStringLiteral("CmdLogin"));
    platform::moveControl(CmdLogin, 3870, 2900, 1500, 420);
    connect(CmdLogin, &QPushButton::clicked, this, &FrmUrLogin::CmdLogin_Click);
    lblReg = new QLabel(QStringLiteral("注册新账号"), this);
    lblFindPW = new QLabel(QStringLiteral("忘记密码？"), this);
    for (QLabel* l : {lblReg, lblFindPW}) {
        l->setStyleSheet(label);
        l->hide();
    }
    CmdCLose = new QPushButton(QStringLiteral("×"), this);
    CmdCLose->setObjectName(QStringLiteral("CmdCLose"));
    CmdCLose->setFlat(true);
    CmdCLose->setFocusPolicy(Qt::NoFocus);
    CmdCLose->setStyleSheet(QStringLiteral("QPushButton{color:white;border:none;}QPushButton:pressed{color:#CC0000;}"));
    platform::moveControl(CmdCLose, kWidth - 240 - 300, 240, 300, 300);
    connect(CmdCLose, &QPushButton::clicked, this, [this] { Unload(); });
    PicLoading = new platform::PictureBox(this, QStringLiteral("PicLoading"));
    PicLoading->setBackColor(Qt::black);
    PicLoading->Move((kWidth - 300) / 2, 2900, 300, 300);
    PicLoading->hide();
    // Idle until Busy(true) starts it at 100 ms.
    TmrLoading = new platform::Timer(this);
    TmrLoading->stop();
    connect(TmrLoading, &platform::Timer::timeout, this, &FrmUrLogin::TmrLoading_Timer);
}

FrmUrLogin::~FrmUrLogin() = default;

void FrmUrLogin::onLoad()
{
    // Centred across the main window, with a quarter of the spare height above: a main window
    // 12000 wide and 9000 high at 0, 0 puts it at 3015, 1286.25. Without a main window it stays at
    // 0, 0.
    if (FrmMain* main = FrmMain::current())
        Move(main->Left() + (main->Width() - kWidth) / 2, main->Top() + (main->Height() - kHeight) / 4);
    if (const std::optional<LoginInput> kept = LoginInfoGet(LoginStore::Window)) {
        TxtEmail->setText(kept->email);
        TxtPW->setText(kept->password);
        // Ticked again because a successful login with the box clear overwrites the stored login
        // with empty strings.
        ChkAuto->setChecked(true);
    }
    paintFrame();
}

void FrmUrLogin::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    paintFrame();
}

void FrmUrLogin::paintFrame()
{
    // The frame follows the current size, so the one drawn for the earlier size has to go first.
    Cls();
    // A white frame 14 pixels wide along the edge.
    setDrawWidth(14);
    Line(0, 0, ScaleWidth() - 15, ScaleHeight() - 15, Qt::white, platform::LineKind::Box);
}

// isHidden tells whether the picture itself was hidden, whatever the state of the window around
// it.
bool FrmUrLogin::busyShown() const { return !PicLoading->isHidden(); }

// Switches the waiting display only. The login button is left to the caller, which disables it
// before the requests and enables it again on the failures that keep the window open.
void FrmUrLogin::Busy(bool on)
{
    PicLoading->setVisible(on);
    if (on)
        PicLoading->raise();
    TxtEmail->setReadOnly(on);
    if (on) {
        setCursor(Qt::WaitCursor);
        TmrLoading->start(100);
    } else {
        unsetCursor();
        TmrLoading->stop();
    }
}

void FrmUrLogin::TmrLoading_Timer()
{
    // Runs 1 to 8 and then back to 1. The field starts at 1, so the first tick draws frame 2.
    m_frame = m_frame >= 8 ? 1 : m_frame + 1;
    PicLoading->PaintPicture(loadingStripFrame(m_frame), 0, 0, PicLoading->ScaleWidth(), PicLoading->ScaleHeight());
}

void FrmUrLogin::CmdLogin_Click()
{
    trapped(QStringLiteral("FrmUrLogin_CmdLogin_Click"), {}, [this] {
        // Rejected input returns before anything is switched, so the window stays ready for
        // another try.
        const std::optional<LoginInput> in = loginInput(TxtEmail->text(), TxtPW->text());
        if (!in)
            return;
        Busy(true);
        CmdLogin->setEnabled(false);
        // The window may be destroyed while a request runs; the members may be touched afterwards
        // only if this pointer is still set.
        QPointer<FrmUrLogin> self(this);
        QString word;
        const bool sent = sendLogin(in->email, in->password, word, this);
        if (!self)
            return;
        if (!sent) {
            Busy(false);
            CmdLogin->setEnabled(true);
            UserCmd_Msg_NetFailed(QStringLiteral("用户登录"));
            return;
        }
        word = word.trimmed();
        // "False8" and "Verify" end the login below. Other words go on to the second request,
        // whose answer then decides.
        if (word != QLatin1String("True"))
            Busy(false);
        if (word == QLatin1String("False8")) {
            CmdLogin->setEnabled(true);
            failedMessage();
            return;
        }
        if (word == QLatin1String("Verify")) {
            Unload();
            verifyAgain();
            return;
        }
        QString answer;
        if (!sendLoginInfo(in->email, in->password, answer)) {
            // Only the controls need the window; the network message is shown either way.
            if (self) {
                Busy(false);
                CmdLogin->setEnabled(true);
            }
            UserCmd_Msg_NetFailed(QStringLiteral("用户登录"));
            return;
        }
        if (!self)
            return;
        // Read into a scratch record first, so a refused or unverified login leaves the current
        // member empty, which is how UrLogin recognises it.
        CurrentUserRecord probe;
        if (readLoginInfo(answer, probe) != QLatin1String("1")) {
            Busy(false);
            CmdLogin->setEnabled(true);
            failedMessage();
            return;
        }
        // Read before Unload, because nothing after that may rely on the window's controls.
        const bool remember = ChkAuto->isChecked();
        Busy(false);
        Unload();
        // The password was right but the account is unverified: the current member is not filled
        // and UrLogin returns false.
        if (probe.VERIFY == 0) {
            verifyAgain();
            return;
        }
        fillCurrentUser(answer, in->password, globals().ServerTime);
        const QString notice = subscriptionMessage(globals().ServerTime, currentUser().TF);
        if (!notice.isEmpty())
            platform::msgBox(notice, platform::mb::OkOnly, QStringLiteral("温馨提示"));
        if (remember)
            LoginInfoSet(LoginStore::Window, in->email, in->password);
        else
            LoginInfoSet(LoginStore::Window, {}, {});
    });
    // Looks the window up afresh, since the step above may have unloaded it.
    if (FrmUrLogin* w = current()) {
        if (w->busyShown())
            w->Busy(false);
    }
}

} // namespace zub
