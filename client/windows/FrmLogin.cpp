/*
 * Runs the login window: onLoad prepares the edition's look, ends early if another client is
 * found, and then builds the buttons and opens the fields for input. Clicks and keys lead to
 * LoginQEM, which checks the fields in turn, disables the buttons, stores the member's name and
 * password and calls WebLogin. Pictures, frames and captions are painted by hand, so the button
 * state lives in m_state and in each box's enabled flag, both set by PicSubDraw. The free
 * functions at the end let other code reach the loaded window through currentLogin without holding
 * a pointer.
 */
#include "client/windows/FrmLogin.h"

#include "client/core/WindowSeams.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestUserInfo.h"
#include "client/windows/FrmTip.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>

namespace qemm {

namespace {

// Holds the one registered window. onLoad sets it and onUnload clears it; being a QPointer, it
// also turns null by itself when the window is destroyed, so no dangling pointer is handed out.
QPointer<FrmLogin>& currentLogin()
{
    static QPointer<FrmLogin> w;
    return w;
}

const QColor kBoxColour(90, 121, 189);
const QColor kStripColour(74, 105, 173);
const QColor kFrameColour(41, 69, 132);
const QColor kLightEdge(115, 146, 214);

QString firstParagraph(const QString& font, const QString& text)
{
    return QStringLiteral("<p style=font-size:10.5pt;line-height:18pt;color:#CC0000;font-family:") + font + QLatin1Char('>') + text +
           QStringLiteral("</p>");
}

QString smallParagraph(const QString& font, const QString& text)
{
    return QStringLiteral("<p style=font-size:9pt;font-family:") + font + QLatin1Char('>') + text + QStringLiteral("</p>");
}

// The agent edition gets no question about registering a new account, which matches showMessage:
// there a confirmed tip opens the registration page only outside that edition.
QString accountParagraph(const QString& font, bool agent)
{
    return smallParagraph(font, QStringLiteral("请确信拥有会员账号！\r\n") + (agent ? QString() : QStringLiteral("想要现在注册一个新账号吗？")));
}

// The style sheet repeats the numbers of kBoxColour, so a frameless box blends into the frame
// paintBackground draws around it; change both together. The box starts hidden and is shown only
// at the end of onLoad, in the editions that use it.
void styleBox(QLineEdit* box, bool password)
{
    box->setMaxLength(30);
    box->setFrame(false);
    if (password)
        box->setEchoMode(QLineEdit::Password);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    if (password)
        f.setPointSizeF(9);
    box->setFont(f);
    box->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(90,121,189); color: rgb(180,200,255); border: none; }"));
    box->hide();
}

} // namespace

// The counter is static and outlives the window, so onLoad has to set it back to 0. It is returned
// by reference, which lets callers both read and change it.
qint16& LoginTries()
{
    static qint16 tries = 0;
    return tries;
}

// An unknown case name does not fail: whatever is not matched above the last return gets the
// service-code message. The texts are returned before GBShow, which showMessage applies.
QString loginCheckMessage(const QString& which, const QString& font, bool agent)
{
    if (which == QLatin1String("tries"))
        return firstParagraph(font, QStringLiteral("错误登录次数过多！")) +
               smallParagraph(font, QStringLiteral("建议关闭本程序，再行登录，谢谢您的合作！"));
    if (which == QLatin1String("name"))
        return firstParagraph(font, QStringLiteral("登录之前请输入您的会员称呼！")) + accountParagraph(font, agent);
    if (which == QLatin1String("password"))
        return firstParagraph(font, LangShow(QStringLiteral("The password that you fillined is invalid!"))) +
               smallParagraph(font, QStringLiteral("您的会员密码有误，请重新输入！")) + accountParagraph(font, agent);
    if (which == QLatin1String("check"))
        return firstParagraph(font, QStringLiteral("您的会员称呼有误，请重新输入！")) + accountParagraph(font, agent);
    return QStringLiteral("<p style=font-size:10.5pt;line-height:18pt;font-family:") + font +
           QStringLiteral(";color:#CC0000>您的服务代码输入有误！</p>") +
           smallParagraph(font, QStringLiteral("请向您的服务提供者咨询、获取相关的服务代码！"));
}

// Creates the controls without placing them; sizes, colours and captions follow in onLoad and
// paintBackground. Only the hidden button 0 is made here, while buttons 1 to 3 need the client
// font and are built during loading. The window deletes itself on unload, so a pointer kept across
// a call that may close it must be guarded.
FrmLogin::FrmLogin() : platform::Form(QStringLiteral("FrmLogin"), QLatin1String(kOwner))
{
    setDeleteOnUnload(true);
    m_bg = new platform::PictureBox(this, QStringLiteral("PicBg"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("TxtUserName"));
    styleBox(m_name, false);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("TxtUserPW"));
    styleBox(m_password, true);
    m_agent = new QLineEdit(this);
    m_agent->setObjectName(QStringLiteral("txtAgent"));
    styleBox(m_agent, false);
    m_subBg = new platform::PictureBox(this, QStringLiteral("PicSubBg"));
    m_subBg->hide();
    m_sub[0] = new platform::PictureBox(m_subBg, QStringLiteral("PicSubCmd(0)"));
    m_sub[0]->hide();
    m_lblSub[0] = new platform::Label(m_subBg, QStringLiteral("lblSubCmd(0)"));
    m_lblSub[0]->hide();
    m_track = new platform::PictureBox(this, QStringLiteral("PicPB"));
    m_bar = new platform::PictureBox(m_track, QStringLiteral("PB"));
    m_bar->hide();
    m_msg = new platform::Label(this, QStringLiteral("lblmsg"));
    m_msg->setTransparent(true);
    m_msg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_per = new platform::Label(this, QStringLiteral("lblPer"));
    m_per->hide();
    m_close = new platform::PictureBox(this, QStringLiteral("CmdCLose"));
    m_sb = new platform::Label(this, QStringLiteral("SB"));
    m_sb->hide();
    m_caption = new platform::Label(this, QStringLiteral("LblCaption"));
    m_caption->hide();
    setKeyPreview(true);

    // The window has no title bar, so its upper part serves as the drag handle. The limit of 2000
    // ends just above the field captions, which are printed at 2100.
    connect(m_bg, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 2000 && !isMinimized() && !isMaximized())
            platform::ObjectDragMove(this);
    });
    connect(m_bar, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == platform::button::Left && !isMinimized() && !isMaximized())
            platform::ObjectDragMove(this);
    });
    connect(m_bg, &platform::Surface::mouseMove, this, [this](int, int, double, double) { hoverReset(); });
    connect(m_subBg, &platform::Surface::mouseMove, this, [this](int, int, double, double) { hoverReset(); });
    // Picture 1 is the pressed look and picture 0 the normal one. The target rectangle stays 196
    // by 195, while the last two arguments are the same size multiplied by PixelScale.
    connect(m_close, &platform::Surface::mouseDown, this, [this](int, int, double, double) {
        const double s = state().PixelScale;
        m_close->PaintPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 1), 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
    });
    connect(m_close, &platform::Surface::mouseUp, this, [this](int, int, double, double) {
        const double s = state().PixelScale;
        m_close->PaintPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 0), 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
    });
    connect(m_close, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
}

FrmLogin::~FrmLogin() = default;

// A registered window still counts as absent until isLoaded agrees, so the free functions below do
// nothing before and after its loaded time.
FrmLogin* FrmLogin::current()
{
    FrmLogin* w = currentLogin();
    return w && w->isLoaded() ? w : nullptr;
}

// Index 0 returns the hidden template button, and indexes 1 to 3 return null until onLoad has
// built them. The state getters accept only 1 to 3.
platform::PictureBox* FrmLogin::PicSubCmd(int index) const { return index >= 0 && index <= 3 ? m_sub[index] : nullptr; }
platform::Label* FrmLogin::lblSubCmd(int index) const { return index >= 0 && index <= 3 ? m_lblSub[index] : nullptr; }
qint16 FrmLogin::buttonState(int index) const { return index >= 1 && index <= 3 ? m_state[index] : 0; }
bool FrmLogin::isButtonEnabled(int index) const
{
    return index >= 1 && index <= 3 && m_sub[index] && m_sub[index]->isEnabled();
}

QString FrmLogin::passwordRecoveryAddress() { return accountSite() + QStringLiteral("/qem/UserPwMailFormShow"); }

// The order of the steps matters: the caption must exist before the instance test, the track needs
// its size before the background is painted, and the buttons are built only once this client may
// go on. Errors end in loadFailed instead of leaving the method.
void FrmLogin::onLoad()
{
    ClientState& s = state();
    currentLogin() = this;
    try {
        // 1. Font and the edition's title picture.
        SetFormFont(this);
        // The edition's picture is stored under the name ImgQemTitle because paintBackground draws
        // that name and knows nothing of editions.
        QString title = QStringLiteral("ImgQemTitle");
        if (s.AgentEdition)
            title = s.Language == Big5 ? QStringLiteral("ImgBig5Title") : QStringLiteral("ImgAgentTitle");
        else if (s.TelvoraEdition)
            title = QStringLiteral("ImgTelvora");
        else if (s.QuilletEdition)
            title = QStringLiteral("ImgQuillet");
        FrmImgs::setPicture(QStringLiteral("ImgQemTitle"), 0, QImage());
        if (title != QLatin1String("ImgQemTitle"))
            FrmImgs::setPicture(QStringLiteral("ImgQemTitle"), 0, FrmImgs::picture(title, 0));

        // 2. Colours.
        m_track->setBackColor(QColor(182, 194, 219));
        m_track->setForeColor(Qt::black);
        m_msg->setForeColor(QColor(140, 170, 239));
        m_msg->setCaption(QString());
        m_bar->setBackColor(QColor(180, 0, 0));
        m_bar->setForeColor(Qt::white);
        m_subBg->setBackColor(kStripColour);

        // 3. Size and place.
        const double height = s.TelvoraEdition ? 2900 : 5260;
        Move(0, 0, 7035, height);
        Move((platform::screenWidthTwips() - Width()) / 2, (platform::screenHeightTwips() - 3570) / 3);

        // 4. Icon.
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));

        // 5. Caption and the single-instance test.
        if (s.AgentEdition)
            s.AppCaption = LangShow(productTitleEnglish()) + QLatin1Char(' ') + productYears() + QStringLiteral("  v") + versionText();
        else
            s.AppCaption = GBShow(productTitle()) + QStringLiteral(" v") + versionText();
        // The lock takes its name from AppCaption, version text included, so the caption must be
        // final before this line.
        m_instance = std::make_unique<platform::SingleInstance>(s.AppCaption);
        // A client in another process holds the instance lock instead of a window.
        if (!NoWindowCHK(s.AppCaption, this) || !m_instance->tryAcquire()) {
            // Giving up here returns before the buttons exist and before m_loadedOk is set.
            // StateText gets the same "END." that onUnload writes.
            qCInfo(lcClient) << "another client is running; this one ends";
            m_instance.reset();
            s.StateText = QStringLiteral("END.");
            hide();
            return;
        }
        setCaption(s.AppCaption);

        // 6. Close picture.
        m_close->Move(Width() - 460, 180, 196, 195);
        m_close->PaintPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 0), 0, 0, 196, 195, 0, 0, 196 * s.PixelScale,
                              195 * s.PixelScale);

        // 7. Status and version labels.
        m_sb->setCaption(QString());
        m_caption->setCaption(QStringLiteral("v") + versionText());
        m_caption->hide();

        // 8. Frameless, first progress, rounded, shown.
        platform::RemoveTitleBar(this);
        // paintBackground places the track by its own width and height, so its size has to be set
        // first; the 0, 0 position is only temporary.
        m_track->Move(0, 0, 2400, 240);
        paintBackground();
        LoginPBs(3, GBShow(QStringLiteral("正在准备开始登录")) + QStringLiteral(" ..."));
        platform::SetRoundRgn(this);
        platform::SetRoundRgn(m_track);
        Show();

        // 9. The three buttons.
        m_subBg->Move(0, 0, 5500, 550);
        const QString captions[4] = {QString(), GBShow(QStringLiteral("找回密码")), GBShow(QStringLiteral("免费申请帐号")),
                                     s.AgentEdition ? GBShow(QStringLiteral("服务登录")) : GBShow(QStringLiteral("登 录"))};
        // The hidden label measures the caption: font and auto-size are set first, then the button
        // takes the label's width plus 400 and height plus 255. A label of 800 by 200 gives a
        // button of 1200 by 455. The label is never shown; PicSubDraw reads its caption and prints
        // it on the button.
        for (int i = 1; i <= 3; ++i) {
            auto* b = new platform::PictureBox(m_subBg, QStringLiteral("PicSubCmd(%1)").arg(i));
            auto* l = new platform::Label(b, QStringLiteral("lblSubCmd(%1)").arg(i));
            b->hide();
            l->hide();
            l->setFont(ClientFont());
            l->setAutoSize(true);
            l->setCaption(captions[i]);
            l->Move(0, 0);
            b->setDrawFont(l->font());
            b->Move(0, 0, l->Width() + 400, l->Height() + 255);
            m_sub[i] = b;
            m_lblSub[i] = l;
            b->setEnabled(true);
            PicSubDraw(qint16(i), 0);
            connect(b, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hoverButton(i); });
            connect(b, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { PicSubDraw(qint16(i), 3); });
            connect(b, &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { PicSubDraw(qint16(i), 0); });
            connect(b, &platform::Surface::clicked, this, [this, i] { buttonClick(i); });
        }

        // 10. The strip.
        m_subBg->Move(810, 3093, 5500, 550);
        // Buttons are lined up with gaps of 190 and centred in the strip's height of 550. With
        // three widths of 1200 they start at 0, 1390 and 2780; the login button is then moved to
        // 4430, apart from the other two.
        double left = 0;
        for (int i = 1; i <= 3; ++i) {
            m_sub[i]->Move(left, (550 - m_sub[i]->Height()) / 2);
            left += m_sub[i]->Width() + 190;
            m_sub[i]->show();
            m_sub[i]->raise();
        }
        m_sub[3]->setLeft(4430);
        m_subBg->show();
        m_subBg->raise();

        // 11. The agent edition's single button.
        if (s.AgentEdition) {
            m_sub[1]->hide();
            m_sub[2]->hide();
            m_sub[3]->setLeft(0);
            m_subBg->Move(4960, 3193, 1300, 550);
        }
        if (s.TelvoraEdition)
            m_subBg->hide();

        // 12. Ready for input.
        m_bar->show();
        LoginPBs(5, GBShow(QStringLiteral("正在开始服务的基本设置，请稍候")) + QStringLiteral(" ..."));
        if (!s.TelvoraEdition) {
            m_name->show();
            m_password->show();
            if (s.AgentEdition)
                m_agent->show();
            m_name->setFocus();
        }
        LoginPBs(15, GBShow(QStringLiteral("请输入用户名和密码")) + QStringLiteral(" ..."));
        // The count starts afresh with each loaded window. From m_loadedOk on, resizeEvent
        // repaints the background.
        LoginTries() = 0;
        m_track->raise();
        m_bar->raise();
        m_loadedOk = true;
    } catch (const common::Error& e) {
        loadFailed(e.description, e.number);
    } catch (const std::exception& e) {
        // A standard exception carries no error number, so the fixed 440 is passed in its place.
        loadFailed(QString::fromLocal8Bit(e.what()), 440);
    }
}

// Hides the window before reporting. The bar's width goes along as text; showProgress sets it in
// proportion to the percent, so it hints at how far loading had come.
void FrmLogin::loadFailed(const QString& description, qint64 number)
{
    hide();
    ErrEnd(QStringLiteral("FrmLogin_Form_Load"), description, QString::number(m_bar ? m_bar->Width() : 0), number);
}

// The instance lock is dropped after ReleaseAll, so a new client cannot acquire it while this one
// is still releasing things. Exceptions are swallowed so that the registration below is cleared in
// any case.
void FrmLogin::onUnload()
{
    try {
        hide();
        ReleaseAll();
        m_instance.reset();
        state().StateText = QStringLiteral("END.");
    } catch (...) {
    }
    // Clears the registration only if it is this window's own, so a window loaded later keeps its
    // entry.
    if (currentLogin() == this)
        currentLogin() = nullptr;
}

void FrmLogin::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // Resizes that arrive early in loading are ignored, since the track has no final size yet;
    // onLoad paints once itself when it is ready.
    if (isLoadDone() || m_loadedOk)
        paintBackground();
}

// Repaints everything from the current size, so it can be called again at any time after the track
// has been sized. It also moves the fields, message and bar, which keeps them in line with the
// painted frames.
void FrmLogin::paintBackground()
{
    try {
        const ClientState& s = state();
        const double w = Width() + 20;
        const double h = Height();
        m_bg->Move(0, 0, w, h);
        m_bg->lower();
        m_bg->setBackColor(Qt::black);
        m_bg->Cls();
        // Each box covers the lower part of the one before, and only thin stripes stay visible:
        // the box from 1900 shows 20 twips until the next starts at 1920, and that one shows 10
        // until the body starts at 1930. The drawing order must therefore stay.
        m_bg->Line(60, 60, w - 150, h - 150, QColor(43, 70, 128), platform::LineKind::FilledBox);
        m_bg->Line(60, 1900, w - 150, h - 150, QColor(16, 52, 123), platform::LineKind::FilledBox);
        m_bg->Line(60, 1920, w - 150, h - 150, kBoxColour, platform::LineKind::FilledBox);
        m_bg->Line(60, 1930, w - 150, h - 140, kStripColour, platform::LineKind::FilledBox);
        const QImage title = FrmImgs::picture(QStringLiteral("ImgQemTitle"), 0);
        m_bg->PaintPicture(title, (Width() - 2994) / 2, 330, 2993, 1110);

        m_close->Move(w - 460, 180);
        // The track keeps 880 from the right and 480 from the bottom. At 7035 by 5260 with a track
        // of 2400 by 240 it lands at 3755, 4540. The message then gets 3755 - 30 - 400 = 3325 and
        // starts at 400, its right-aligned text ending 30 before the track. The lower limit of 200
        // stops the width from turning negative in a narrow window.
        m_track->Move(Width() - m_track->Width() - 880, Height() - m_track->Height() - 480);
        m_msg->setFont(ClientFont());
        const double msgWidth = std::max(200.0, m_track->Left() - 30 - 400);
        m_msg->Move(m_track->Left() - 30 - msgWidth, m_track->Top() + 40, msgWidth, m_track->Height());

        if (s.TelvoraEdition)
            return;
        m_bg->Line(800, 2360, 3100, 2780, kBoxColour, platform::LineKind::FilledBox);
        m_bg->Line(800, 2360, 3100, 2780, kFrameColour, platform::LineKind::Box);
        m_bg->Line(3740, 2360, 6040, 2780, kBoxColour, platform::LineKind::FilledBox);
        m_bg->Line(3740, 2360, 6040, 2780, kFrameColour, platform::LineKind::Box);
        // The edit box sits inside its painted frame: it spans 920 to 3010 within 800 to 3100.
        // Moving one means moving the other.
        platform::moveControl(m_name, 920, 2470, 2090, 250);
        platform::moveControl(m_password, 3860, 2470, 2090, 250);
        m_bg->setFontName(QStringLiteral("Arial"));
        m_bg->setFontSize(9);
        m_bg->setFontBold(true);
        m_bg->setForeColor(QColor(140, 170, 239));
        m_bg->setCurrentX(900);
        m_bg->setCurrentY(2100);
        m_bg->Print(GBShow(QStringLiteral("用户名")) + QStringLiteral(" Name"));
        m_bg->setCurrentX(3880);
        m_bg->setCurrentY(2100);
        m_bg->Print(GBShow(QStringLiteral("密码")) + QStringLiteral(" Password"));
        // The code frame occupies the area where the button strip lies in the other editions.
        if (s.AgentEdition) {
            m_bg->Line(800, 3260, 2300, 3680, kBoxColour, platform::LineKind::FilledBox);
            m_bg->Line(800, 3260, 2300, 3680, kFrameColour, platform::LineKind::Box);
            m_bg->setCurrentX(900);
            m_bg->setCurrentY(3000);
            m_bg->Print(GBShow(QStringLiteral("服务代码")) + QStringLiteral("Code:"));
            platform::moveControl(m_agent, 920, 3370, 1290, 250);
        }
    } catch (...) {
    }
}

// Painting also controls input: state 0 enables the button, 4 disables it, and 2 and 3 leave that
// unchanged. An unknown state returns before m_state is written, so the last valid state is kept.
void FrmLogin::PicSubDraw(qint16 index, qint16 st)
{
    try {
        if (index == 0)
            index = 1;
        if (index < 1 || index > 3 || !m_sub[index])
            return;
        platform::PictureBox* b = m_sub[index];
        platform::Label* l = m_lblSub[index];
        const double w = b->ScaleWidth();
        const double h = b->ScaleHeight();
        const double lx = l->Left();
        const double ly = l->Top();
        const QString caption = l->caption();
        const auto print = [&](const QColor& colour, double dx, double dy) {
            b->setForeColor(colour);
            b->setCurrentX(lx + dx);
            b->setCurrentY(ly + dy);
            b->Print(caption);
        };
        switch (st) {
        case 0:
            b->setBackColor(kBoxColour);
            b->Cls();
            print(QColor(170, 190, 249), 125, 65);
            b->Line(0, 0, w - 10, h - 10, kStripColour, platform::LineKind::Box);
            b->Line(10, 10, w - 40, h - 30, Qt::black, platform::LineKind::Box);
            b->Line(10, 10, w - 50, h - 40, kLightEdge, platform::LineKind::Box);
            b->Line(0, h - 15, w, h - 15, Qt::black);
            b->setEnabled(true);
            break;
        // Hover has no Cls: the brighter caption is printed 10 twips higher over the normal one,
        // and the frame stays. Going back to normal needs state 0, which clears the box first.
        case 2:
            print(QColor(214, 215, 214), 125, 55);
            break;
        case 3:
            b->setBackColor(kBoxColour);
            b->Cls();
            // The caption moves 10 twips right and down from its normal place at 125, 65, which
            // makes the button look pushed in.
            print(QColor(214, 215, 214), 135, 75);
            b->Line(0, 0, w - 10, h - 10, kStripColour, platform::LineKind::Box);
            b->Line(10, 10, w - 20, h - 30, Qt::black, platform::LineKind::Box);
            b->Line(0, 0, w - 20, h - 20, kLightEdge, platform::LineKind::Box);
            b->Line(0, h - 20, w - 20, h - 20, kLightEdge);
            b->Line(w - 20, 0, w - 20, h - 20, kLightEdge);
            break;
        case 4:
            b->setBackColor(kBoxColour);
            b->Cls();
            print(kFrameColour, 135, 75);
            b->Line(0, 0, w - 10, h - 10, kStripColour, platform::LineKind::Box);
            b->Line(30, 30, w - 60, h - 60, kBoxColour, platform::LineKind::Box);
            b->setEnabled(false);
            break;
        default:
            return;
        }
        m_state[index] = st;
        b->Refresh();
    } catch (...) {
    }
}

void FrmLogin::hoverButton(int index)
{
    // Mouse moves arrive again and again over the same button; only the first one repaints.
    if (m_hover == index)
        return;
    // Restoring the old button is skipped when it is disabled, because painting state 0 would
    // enable it again, for example while a login is running.
    if (m_hover > 0 && isButtonEnabled(m_hover))
        PicSubDraw(qint16(m_hover), 0);
    PicSubDraw(qint16(index), 2);
    m_hover = index;
}

void FrmLogin::hoverReset()
{
    if (m_hover > 0 && isButtonEnabled(m_hover))
        PicSubDraw(qint16(m_hover), 0);
    m_hover = 0;
}

// Prints the percent text twice at the same place, in black on the track and in white on the bar.
// The bar is a child of the track and clips its copy, so the text changes colour exactly at the
// bar's edge. With a track 2400 wide, 15 percent gives a bar of 360.
void FrmLogin::showProgress(double percent, const QString& text)
{
    if (percent > 100)
        percent = 100;
    const double w = m_track->ScaleWidth();
    m_per->setFont(ClientFont());
    m_per->setAutoSize(true);
    // Half values round to the even neighbour, so 12.5 is shown as 12%, while the bar keeps the
    // unrounded width. The hidden label only measures the text for centring.
    m_per->setCaption(QString::number(qint64(common::num::roundHalfEven(percent))) + QLatin1Char('%'));
    m_msg->setCaption(text);
    const QString per = m_per->caption();
    m_track->Cls();
    m_track->setFontName(ClientFontRec().Name);
    const double x = (w - m_per->Width()) / 2;
    m_track->setCurrentX(x);
    m_track->setCurrentY(30);
    m_track->Print(per);
    m_bar->Move(0, 0, percent * w / 100, m_track->ScaleHeight());
    m_bar->Cls();
    m_bar->setFontName(ClientFontRec().Name);
    m_bar->setCurrentX(x);
    m_bar->setCurrentY(30);
    m_bar->Print(per);
    m_track->Refresh();
    m_bar->Refresh();
}

void FrmLogin::buttonClick(int index)
{
    // Maps button to pseudo key: 1 to 0 for password recovery, 2 to 112 for registration, 3 to 13
    // for the login. Entry 0 only fills the place of the unused index.
    static const int keys[4] = {0, 0, 112, 13};
    if (index >= 1 && index <= 3 && isButtonEnabled(index))
        keyAction(keys[index]);
}

void FrmLogin::keyAction(int keyCode)
{
    try {
        switch (keyCode) {
        case 13:
            LoginQEM();
            break;
        case 112:
            RegFormShow();
            break;
        case 0:
            UrlToGO(passwordRecoveryAddress(), LangShow(QStringLiteral("Recover Password")), this, QString(), 0, 0, 0, 9000, 6000);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void FrmLogin::onKeyDown(int& keyCode, int)
{
    try {
        if (keyCode == 13) {
            // Enter in a text box acts as the login button, only while that button is enabled.
            keyCode = 0;
            if (isButtonEnabled(3))
                LoginQEM();
        } else if (keyCode == 112) {
            keyCode = 0;
            RegFormShow();
        }
    } catch (...) {
    }
}

// Shows the tip and waits for its answer. The registration page opens only if the tip was
// confirmed, the caller offered it and this is not the agent edition.
void FrmLogin::showMessage(const QString& html, bool registerOffer, int timeOut, bool question)
{
    const bool confirmed = FrmTipShow(GBShow(html), true, !question, timeOut, {}, {}, {}, true, question).Confirmed;
    if (confirmed && registerOffer && !state().AgentEdition)
        RegFormShow();
}

void FrmLogin::LoginQEM()
{
    ClientState& s = state();
    const QString font = ClientFontRec().Name;
    try {
        // Three attempts pass, with the counter going from 0 to 3; the fourth call finds 3 and is
        // refused. Button 1 stays as it is, so password recovery can still be reached.
        if (LoginTries() >= 3) {
            showMessage(loginCheckMessage(QStringLiteral("tries"), font, s.AgentEdition), false, 35, false);
            PicSubDraw(2, 4);
            PicSubDraw(3, 4);
            return;
        }
        // Counted before the fields are checked, so an attempt with an empty name uses up one of
        // the three as well.
        ++LoginTries();
        if (!isButtonEnabled(3))
            return;
        const QString name = m_name->text();
        const QString password = m_password->text();
        // Names need at least 3 characters and passwords 3 to 30. A rejected password is cleared,
        // while a name that is too short stays for correction.
        if (name.size() <= 2) {
            showMessage(loginCheckMessage(QStringLiteral("name"), font, s.AgentEdition), true, 30, true);
            return;
        }
        if (password.size() > 30 || password.size() <= 2) {
            m_password->clear();
            showMessage(loginCheckMessage(QStringLiteral("password"), font, s.AgentEdition), true, 30, true);
            return;
        }
        // PwdCHK is applied to the member name here, and a name it rejects is cleared.
        if (!PwdCHK(name)) {
            m_name->clear();
            showMessage(loginCheckMessage(QStringLiteral("check"), font, s.AgentEdition), true, 30, true);
            return;
        }
        if (s.AgentEdition) {
            const QString code = m_agent->text();
            // Accepts whole numbers from 1 to 2147483647, the largest 32-bit signed value, so the
            // cLng below stays in range. "0", "12.5" and "2147483648" are all refused.
            const bool good = !code.isEmpty() && !code.contains(QLatin1Char('.')) && common::num::isNumeric(code) &&
                              common::num::toDouble(code) > 0 && common::num::toDouble(code) <= 2147483647.0;
            if (!good) {
                showMessage(loginCheckMessage(QStringLiteral("code"), font, true), false, 30, true);
                return;
            }
            testUserInfo().GI = common::num::cLng(common::num::toDouble(code));
        }
        // With all buttons disabled, Enter and clicks cannot start a second login while this one
        // runs. LoginRefused enables them again.
        for (qint16 i = 1; i <= 3; ++i)
            PicSubDraw(i, 4);
        // The name is stored in lower case, and WebLogin is given that form; the password keeps
        // its case.
        member().UserName = name.toLower();
        member().Password = password;
        m_name->setReadOnly(true);
        m_password->setReadOnly(true);
        // The window may be closed and deleted while WebLogin runs, so the fields are touched
        // afterwards only if the guard still points to it.
        QPointer<FrmLogin> self(this);
        WebLogin(member().UserName, password, this);
        if (self) {
            m_name->setReadOnly(false);
            m_password->setReadOnly(false);
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("LoginQEM"), e.number, e.description, m_name ? m_name->text() : QString());
    }
}

platform::Form* LoginWindow() { return FrmLogin::current(); }

// Does nothing when no login window is loaded, so progress can be reported without asking first.
void LoginProgress(double percent, const QString& text)
{
    if (FrmLogin* login = FrmLogin::current())
        login->showProgress(percent, text);
}

// Painting state 0 also enables the buttons that LoginQEM disabled. The password must be typed
// again, while the name is kept.
void LoginRefused()
{
    if (FrmLogin* login = FrmLogin::current()) {
        for (qint16 i = 1; i <= 3; ++i)
            login->PicSubDraw(i, 0);
        login->TxtUserPW()->clear();
    }
}

// Selecting the whole name lets the next key typed replace it.
void LoginRetypeName()
{
    if (FrmLogin* login = FrmLogin::current()) {
        login->TxtUserName()->setFocus();
        login->TxtUserName()->selectAll();
    }
}

} // namespace qemm
