/*
 * Takes the member from the version check to the signed-in state. loadLoginWindow() replaces any
 * earlier window and calls start(), which checks the version, fetches the chat server's base and
 * fills in remembered details; a click, Enter or hostLogin() then runs LoginClick(). Progress is
 * shown through PBs(), and the login button's enabled state doubles as the lock against a second
 * attempt. The result is left in globals().state: "login." after a sign-in, "END." when the window
 * unloads. With a host user name set, the window is kept hidden and the host fills in the account.
 */
#include "assistant/frame/FrmPilo_Login.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloDownload.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/FrmZUB_Loader.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/ErrorReport.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#ifdef QEM_RUN_DRIVER
#include "assistant/frame/RunRoad.h"
#include "common/TipBox.h"
#include "platform/TipBoxScript.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace pilo {

namespace {

// Becomes null by itself when the window is deleted, which is why instance() can return null and
// the host functions below test it first.
QPointer<FrmPilo_Login> g_login;
LoginSeams g_loginSeams;

QString idea() { return QStringLiteral("<img src=\"%1/i/idea.gif\"> ").arg(globals().BaseURL); }
QString help() { return QStringLiteral("<img src=\"%1/i/ext/chm.gif\"> ").arg(globals().BaseURL); }
// An empty colour leaves the colour rule out, while "green" gives "font-size:10.5pt;color:green".
// Both places are filled by one arg() call, so a "%1" inside the text itself is not replaced.
QString line105(const QString& text, const QString& colour = {})
{
    return QStringLiteral("<span style=\"font-size:10.5pt%1\">%2</span>")
        .arg(colour.isEmpty() ? QString() : QStringLiteral(";color:") + colour, text);
}

// The command buttons' faces: raised and black, red under the mouse, sunken while pressed,
// grey when disabled.
const char* kCommandFace =
    "QPushButton{background:rgb(235,235,235);color:black;border:1px solid;"
    "border-color:rgb(250,250,250) rgb(180,180,180) rgb(180,180,180) rgb(250,250,250)}"
    "QPushButton:hover{color:rgb(190,0,0)}"
    "QPushButton:pressed{border-color:black white white black}"
    "QPushButton:disabled{color:rgb(132,130,132)}";

} // namespace

LoginSeams& loginSeams() { return g_loginSeams; }
FrmPilo_Login* FrmPilo_Login::instance() { return g_login; }

FrmPilo_Login::FrmPilo_Login() : platform::Form(QStringLiteral("FrmPilo_Login"), QLatin1String(kLibraryOwner))
{
    // A setup program left by an earlier self-update goes.
    QFile::remove(platform::programFolder() + QLatin1Char('/') + QLatin1String(kSetupFile));
    setBackColor(Qt::white);
    setAutoRedraw(true);
    // Sizes and positions here are in twips, and drawLayout() uses the same coordinates for the
    // boxes painted behind the fields. Moving a control means moving its painted frame too.
    Move(0, 0, 8050, 4630);
    TxtUrName = new QLineEdit(this);
    TxtUrName->setObjectName(QStringLiteral("TxtUrName"));
    TxtUrName->setMaxLength(30);
    TxtPW = new QLineEdit(this);
    TxtPW->setObjectName(QStringLiteral("TxtPW"));
    TxtPW->setMaxLength(30);
    TxtPW->setEchoMode(QLineEdit::Password);
    TxtUrName->setStyleSheet(QStringLiteral("QLineEdit{color:rgb(80,80,80);background:rgb(240,240,240);border:none;font-family:Arial}"));
    TxtPW->setStyleSheet(QStringLiteral("QLineEdit{color:rgb(80,80,80);background:rgb(240,240,240);border:none;font-family:'Arial Black'}"));
    ChkRemember = new QCheckBox(QStringLiteral("记住我的登录信息"), this);
    CmdLogin = new QPushButton(QStringLiteral("会员登录"), this);
    CmdRegister = new QPushButton(QStringLiteral("新会员申请"), this);
    CmdRecover = new QPushButton(QStringLiteral("Recover password"), this);
    PicSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    PicSB->setBackColor(QColor(235, 235, 235));
    PicSB->setAutoRedraw(true);
    platform::moveControl(TxtUrName, 520, 2580, 3960, 250);
    platform::moveControl(TxtPW, 5320, 2580, 1960, 250);
    PicSB->Move(450, 3900, 8050 - 1080, 360);
    // Each command button is as large as its caption and a margin: button 3 at the strip's
    // left, button 2 240 twips right of it, button 1 at the strip's right end.
    const double stripLeft = 400, stripRight = 7400, stripTop = 3200;
    double at = stripLeft;
    for (QPushButton* b : {CmdRecover, CmdRegister, CmdLogin}) {
        b->setStyleSheet(QLatin1String(kCommandFace));
        // Clicking a button does not take the keyboard away from the text boxes.
        b->setFocusPolicy(Qt::NoFocus);
        // Font measures are in pixels, at 15 twips each. A caption 80 pixels wide gives 80 × 15 +
        // 400 = 1600 twips, so with the first button that wide the second starts at 400 + 1600 +
        // 240 = 2240. A login button 1300 wide starts at 7400 - 1300 = 6100.
        const QFontMetrics fm(b->font());
        const double w = fm.horizontalAdvance(b->text()) * 15.0 + 400;
        const double h = fm.height() * 15.0 + 250;
        platform::moveControl(b, b == CmdLogin ? stripRight - w : at, stripTop, w, h);
        at += w + 240;
    }
    // Placed from the register button's measured position and width, so this must follow the loop
    // above.
    platform::moveControl(ChkRemember, platform::controlLeft(CmdRegister) + platform::controlWidth(CmdRegister) + 300, stripTop + 40,
                          1800, 300);
    PicClose = new QPushButton(QStringLiteral("×"), this);
    PicClose->setObjectName(QStringLiteral("PicClose"));
    PicClose->setFlat(true);
    PicClose->setFocusPolicy(Qt::NoFocus);
    platform::moveControl(PicClose, 8050 - 600, 150, 300, 300);
    connect(PicClose, &QPushButton::clicked, this, [this] { Unload(); });
    // A press near the top drags the window.
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        // Only the top 400 twips act as a handle, and only while the window is neither maximised
        // nor minimised.
        if (button == 1 && y < 400 && windowState() == Qt::WindowNoState)
            platform::ObjectDragMove(this);
    });

    connect(CmdLogin, &QPushButton::clicked, this, [this] { LoginClick(); });
    connect(CmdRegister, &QPushButton::clicked, this,
            [] { platform::shellOpen(globals().BaseURL + QStringLiteral("/reg/index.asp")); });
    connect(CmdRecover, &QPushButton::clicked, this,
            [] { Pilo_UrlToGo(globals().BaseURL + QStringLiteral("/group/fbpw.asp"), QStringLiteral("找回密码"), {}, true); });
    // Enter in either box logs in as the button does. The signal comes from the box and not from
    // the button, so the enabled state has to be tested here.
    for (QLineEdit* box : {TxtUrName, TxtPW})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (CmdLogin->isEnabled())
                LoginClick();
        });
    // The library ends with this window.
    connect(this, &platform::Form::unloaded, this, [] { globals().state = QStringLiteral("END."); });
    // The window frees itself after unloading, so code that holds on to it needs a guarded pointer
    // such as g_login.
    setDeleteOnUnload(true);
}

// The bar keeps 30 twips free on both sides. With a scale width of 6970, 20 % gives 20 × 6910 /
// 100 = 1382 twips.
double FrmPilo_Login::barWidth() const { return m_percent * (PicSB->ScaleWidth() - 60) / 100.0; }

// Repaints the whole strip on each call. The percentage is stored first because barWidth() reads
// it, and the text is printed last so that it lies over the bar, centred on the strip.
void FrmPilo_Login::PBs(int percent, const QString& tip)
{
    m_percent = percent;
    m_stripText = QStringLiteral("当前状态：%1% %2").arg(percent).arg(tip);
    PicSB->Cls();
    DrawSBFrame(*PicSB, true);
    PicSB->Line(30, 30, 30 + barWidth(), PicSB->ScaleHeight() - 30, QColor(74, 142, 206), platform::LineKind::FilledBox);
    PicSB->setForeColor(Qt::black);
    PicSB->setCurrentX((PicSB->ScaleWidth() - PicSB->TextWidth(m_stripText)) / 2);
    PicSB->setCurrentY(100);
    PicSB->Print(m_stripText);
}

// This is more than a look: LoginClick() passes the button's state to login::check(), and the
// Enter handler tests it as well.
void FrmPilo_Login::setLoginEnabled(bool on) { CmdLogin->setEnabled(on); }

void FrmPilo_Login::drawLayout()
{
    Cls();
    DrawTitle(*this, QStringLiteral("Pilo会员登录 Login"), 7, backColor(), true);
    const QColor box(240, 240, 240), edge(160, 160, 160);
    // One box for each field: 400 to 4600 for the address and 5200 to 7400 for the password. The
    // fields start 120 twips inside them, at 520 and 5320.
    for (const double left : {400.0, 5200.0}) {
        const double right = left == 400.0 ? 4600.0 : 7400.0;
        Line(left, 2460, right, 2960, box, platform::LineKind::FilledBox);
        Line(left, 2460, right, 2960, edge, platform::LineKind::Box);
    }
    // The labels: a light print and, 10 twips higher, the grey one over it.
    setFontBold(true);
    const QList<QPair<double, QString>> labels = {{540, QStringLiteral("用户电子邮件地址")}, {5300, QStringLiteral("User password")}};
    for (const auto& label : labels) {
        for (const auto& [dy, colour] : {std::pair{0.0, QColor(250, 250, 250)}, std::pair{-10.0, QColor(130, 130, 130)}}) {
            setForeColor(colour);
            setCurrentX(label.first);
            setCurrentY(2200 + dy);
            Print(label.second);
        }
    }
    setFontBold(false);
}

// Returns true only when the window is ready for a sign-in. An outdated program, a member who
// gives up and an error all return false, and the caller then must not count on the window still
// existing.
bool FrmPilo_Login::start()
{
    try {
        // With a host user name the window stays out of sight, so the drawing and the fade-in are
        // skipped while the version check and the fetching still run.
        const bool hostedName = !globals().hostUserName.isEmpty();
        setCaption(QStringLiteral("服务登录") + globals().captionSuffix);
        const QSize screen = platform::screenSizePixels();
        // Centred across, but with only a quarter of the spare height above: a window 300 pixels
        // high on a screen of 1080 starts at (1080 - 300) / 4 = 195.
        move((screen.width() - width()) / 2, (screen.height() - height()) / 4);
        platform::RemoveTitleBar(this);
        if (!hostedName)
            drawLayout();
        PBs(10, QStringLiteral("准备进入Korvane助手 ..."));

        if (!login::callerValueCurrent()) {
            FrmTipShow(idea() + line105(QStringLiteral("Korvane助手发布了最新的升级版本！"), QStringLiteral("green")) +
                           QStringLiteral("<br>旧有版本已无法继续正常使用，请您升级Korvane助手。"
                                          "只要点击下面的【确定】按钮，即可自动升级到新版Korvane助手 ..."),
                       true, true, 60, {}, {}, {}, -1, true);
            // Declining the update leads to a second question, whether to give up the program.
            // Confirming that one ends it; declining it falls through to the update, just as
            // accepting the first offer does.
            if (!tipInfo().Confirmed) {
                FrmTipShow(idea() + QStringLiteral("是否确定要放弃使用Korvane助手？"), true, true, 60, {}, {}, {}, -1, true);
                if (tipInfo().Confirmed) {
                    Unload();
                    return false;
                }
            }
            hide();
            UpdateMe();
            return false;
        }
        // The window fades in only once the version gate has passed: an outdated assistant
        // never shows it.
        if (!hostedName) {
            int step = 15;
            platform::FormFade(this, true, step, 0, 255);
            TxtUrName->setFocus();
        }
        // Comes after the version gate, so an outdated program does not fetch it. An error raised
        // here reaches the handler below and closes the window.
        login::fetchChatWebBase();
        fillRemembered();
        return true;
    } catch (const common::Error& e) {
        // A failure at any step of the start is recorded, shown to the member and ends the window;
        // the unload handler set in the constructor then puts "END." into the state.
        ErrRecord(QStringLiteral("Frmlogin_Form_Load"), e.number, e.description);
        FrmTipShow(QStringLiteral("即将退出Korvane助手！<br>") + e.description, false, true, 5);
        Unload();
        return false;
    }
}

void FrmPilo_Login::fillRemembered()
{
    const std::optional<login::Remembered> r = login::remembered();
    // With nothing remembered, the boxes stay empty and the tick stays off.
    if (!r)
        return;
    TxtUrName->setText(r->email);
    TxtPW->setText(r->password);
    // The tick has to be restored along with the values, because LoginClick() overwrites the
    // stored details with empty ones when it is off.
    ChkRemember->setChecked(true);
}

// Checks the input locally, sends the request, stores or clears the remembered details, loads the
// main window and sets the state last. The button is disabled for the duration, and each failure
// after that point enables it again.
void FrmPilo_Login::LoginClick()
{
    // Declared outside the try block so that the handler at the end can still record what the
    // service answered.
    QString answer;
    try {
        const QString name = TxtUrName->text();
        const QString password = TxtPW->text();
        // Every refusal returns before the request, so input that fails these checks never reaches
        // the service.
        switch (login::check(m_attempts, CmdLogin->isEnabled(), name, password)) {
        case login::Refusal::None:
            break;
        case login::Refusal::TooManyAttempts:
            FrmTipShow(QStringLiteral("连续登录次数太多。<br>建议关闭本程序，再行登录，谢谢您的合作！"), false, true, 5);
            // Unlike the other refusals, this one leaves the button disabled, which also stops
            // Enter in the text boxes.
            setLoginEnabled(false);
            return;
        case login::Refusal::Disabled:
            return;
        case login::Refusal::BadEmail:
            FrmTipShow(idea() + QStringLiteral("您的会员电子邮件地址有误，请重新输入！<br>如未注册，请先申请会员资格！"), false, true, 5);
            TxtUrName->setFocus();
            return;
        case login::Refusal::NoPassword:
            FrmTipShow(idea() + QStringLiteral("登录信息不完整！<br>登录之前请输入您的会员密码！<br>如未注册，请先申请会员资格"), false,
                       true, 5);
            TxtPW->setFocus();
            return;
        case login::Refusal::BadPassword:
            FrmTipShow(idea() + QStringLiteral("登录信息有误！<br>您的会员密码有误，请重新输入。<br>如未注册，请先申请会员资格"), false,
                       true, 5);
            TxtPW->clear();
            TxtPW->setFocus();
            return;
        }
        // Locks out a second click or Enter while the request is under way.
        setLoginEnabled(false);
        PBs(20, QStringLiteral("正在检查用户身份，请稍候 ..."));
        switch (login::request(name, password, answer)) {
        case login::Outcome::Failed:
            PBs(20, QStringLiteral("请输入会员账号（电子邮件地址）与密码，进行会员身份检查 ..."));
            FrmTipShow(help() + line105(QStringLiteral("电子邮件地址以及密码是否正确输入？")) +
                           QStringLiteral("<br>如未注册帐号，请立即注册一个新帐号！"),
                       false, true, 5);
            setLoginEnabled(true);
            return;
        case login::Outcome::Refused:
            PBs(20, QStringLiteral("请输入会员电子邮件地址与密码，进行会员身份检查 ..."));
            FrmTipShow(help() + line105(QStringLiteral("用户电子邮件地址以及密码是否正确输入？")) +
                           QStringLiteral("<br>如未注册帐号，请立即注册一个新帐号！"),
                       false, true, 5);
            setLoginEnabled(true);
            return;
        case login::Outcome::BadAnswer:
            // Raised as an error so that the handler below takes over: it records the answer,
            // tells the member and enables the button again.
            common::raise(13, QStringLiteral("Type mismatch"));
        case login::Outcome::LoggedIn:
            break;
        }
        m_keptPassword = password;
        PBs(100, QStringLiteral("完成Korvane助手的登录"));
        // An unticked box writes empty values over whatever was stored before, instead of leaving
        // it in place. The address stored is the one in meInfo(), not the text as typed.
        if (ChkRemember->isChecked())
            login::remember(meInfo().email, m_keptPassword);
        else
            login::remember(QString(), QString());
        // The name goes in front of the existing suffix: "Ann" and " - X" become "Ann - X". This
        // is done before the main window loads, so the new suffix is already there for it.
        globals().captionSuffix = meInfo().memberName + globals().captionSuffix;
        // The hook is optional; without one the login still completes.
        if (g_loginSeams.loadMain)
            g_loginSeams.loadMain();
        if (globals().hostUserName.isEmpty()) {
            int step = 15;
            platform::FormFade(this, false, step, 0, 255);
        }
        // Set only after the main window has loaded: an error thrown on the way goes to the
        // handler, and the state does not become "login.".
        globals().state = QStringLiteral("login.");
    } catch (const common::Error& e) {
        // The details name the member and what came back, never the password.
        ErrRecord(QStringLiteral("Frmlogin_LoginClick"), e.number, e.description, TxtUrName->text() + QStringLiteral(" - ") + answer);
        platform::msgBox(QStringLiteral("会员身份验证失败！\r\n请确定会员电子邮件地址和密码正确有效！"),
                         platform::mb::Critical | platform::mb::SystemModal, QStringLiteral("提示"));
        setLoginEnabled(true);
    }
}

// Fetches the new setup program and starts it, then ends this window. When that fails the member
// is told, the login button comes back and the window is not unloaded.
void FrmPilo_Login::UpdateMe()
{
    try {
        for (QPushButton* b : {CmdLogin, CmdRegister, CmdRecover})
            b->setEnabled(false);
        // This callback stays in the shared download hooks after the function returns and may
        // outlive the window, so it holds a guarded pointer and does nothing once the window is
        // gone.
        downloadSeams().loginProgress = [w = QPointer<FrmPilo_Login>(this)](int percent, const QString& text) {
            if (w)
                w->PBs(percent, text);
        };
        if (!fetchAndStartSetup()) {
            FrmTipShow(QStringLiteral("升级失败，请下次重新尝试！"), false, true, 5);
            setLoginEnabled(true);
            return;
        }
        globals().state = QStringLiteral("END.");
        Unload();
    } catch (const common::Error& e) {
        // The current state goes into the record as its details; the error is not passed on to the
        // caller.
        ErrRecord(QStringLiteral("UpdateMe"), e.number, e.description, globals().state);
    }
}

#ifdef QEM_RUN_DRIVER
namespace {
// The run command's second-line road (QEM_RUN_SECONDLINE): three seconds after the login the
// member opens the second line, as the "exe_zub" sub-command does.
void scheduleRunSecondLine()
{
    if (qEnvironmentVariableIsEmpty("QEM_RUN_SECONDLINE"))
        return;
    // Owned by the application and not by the login window, which may be gone by the time the
    // three seconds are over. The handler stops and deletes the timer, so it fires once.
    auto* timer = new platform::Timer(3000, qApp);
    QObject::connect(timer, &platform::Timer::timeout, qApp, [timer] {
        timer->stop();
        timer->deleteLater();
        loadSecondLineLoader();
        // Fifteen seconds on, when the second line has filled its window, a picture of each
        // window on screen.
        auto* later = new platform::Timer(15000, qApp);
        QObject::connect(later, &platform::Timer::timeout, qApp, [later] {
            later->stop();
            later->deleteLater();
            // Takes in only visible windows that are platform forms; other top-level widgets are
            // passed over.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<platform::Form*>(w); form && form->isVisible())
                    form->saveSnapshot(QStringLiteral("running"));
        });
        later->start();
    });
    timer->start();
}

// The run command's scripted member ("e-mail:password" in QEM_RUN_LOGIN): typed into the login
// window shortly after it has shown, as a member would.
void scheduleRunLogin(FrmPilo_Login* login)
{
    const QString value = qEnvironmentVariable("QEM_RUN_LOGIN");
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    // Covers a missing colon (-1) and an empty name (0). The split is at the first colon, so
    // "ann:x:y" gives the name "ann" and the password "x:y".
    if (colon <= 0 || !login)
        return;
    // The timer belongs to the login window and goes with it, so a closed window is never typed
    // into.
    auto* timer = new platform::Timer(1500, login);
    QPointer<FrmPilo_Login> guard(login);
    QObject::connect(timer, &platform::Timer::timeout, login, [guard, timer, name = value.left(colon), password = value.mid(colon + 1)] {
        timer->stop();
        // A window that has been hidden in the meantime is left alone.
        if (!guard || !guard->isVisible())
            return;
        guard->TxtUrName->setText(name);
        guard->TxtPW->setText(password);
        guard->saveSnapshot(QStringLiteral("filled"));
        guard->LoginClick();
        scheduleRunSecondLine();
        scheduleRunRoad();
    });
    timer->start();
}

// The run command's update road (QEM_RUN_UPDATE): once the update offer has shown its page, a
// picture of it, and the member says OK with Enter.
void scriptRunUpdate()
{
    if (qEnvironmentVariableIsEmpty("QEM_RUN_UPDATE"))
        return;
    confirmNextBox(QStringLiteral("update-offer"));
}
} // namespace
#endif

void loadLoginWindow()
{
    // The earlier window is unloaded before the pointer is replaced, so two login windows are not
    // kept at once.
    if (g_login)
        g_login->Unload();
    g_login = new FrmPilo_Login;
#ifdef QEM_RUN_DRIVER
    // Has to be armed before start(), because the update offer is shown from inside that call.
    scriptRunUpdate();
#endif
    g_login->Load();
    // Hidden before start() runs, which itself skips the drawing and the fade-in for a hosted
    // account.
    if (!globals().hostUserName.isEmpty())
        g_login->hide();
    // After a false result the window may already have unloaded and the pointer may be null, so
    // nothing more is done with it.
    if (g_login->start()) {
#ifdef QEM_RUN_DRIVER
        scheduleRunLogin(g_login);
#endif
    }
}

// Puts the host's user name and a fixed constant into the two boxes that LoginClick() reads, so it
// must run before hostLogin(). Without a login window it does nothing.
void fillHostAccount()
{
    if (!g_login)
        return;
    g_login->TxtUrName->setText(globals().hostUserName);
    g_login->TxtPW->setText(QLatin1String(kHostedPasswordFiller));
}

// Takes the same path as a click on the login button, with the same checks and messages, and does
// nothing when no login window exists.
void hostLogin()
{
    if (g_login)
        g_login->LoginClick();
}

} // namespace pilo
