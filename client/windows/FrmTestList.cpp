/*
 * Runs the client's main window after login: a frame drawn in code, six side buttons and a web
 * pane showing the service's pages. onLoad lays everything out, closes the login phase and
 * requests the index page, which stays behind a waiting panel. Progress reports from the pane move
 * the bar, and at the maximum they start a short timer whose tick uncovers the page if it has the
 * expected content. Clicks in the page come back as the element's HTML and are turned into client
 * actions, outside pages or further pages in the pane. Links and side buttons share selection(),
 * which must hold the chosen test before a test window is opened.
 */
#include "client/windows/FrmTestList.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/Payment.h"
#include "client/core/TestTable.h"
#include "client/core/WebTo.h"
#include "client/windows/FrmHavobrix.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmTip.h"
#include "client/core/SeamCalls.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/ServiceDefaults.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "platform/WebPane.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace qemm {

namespace {

// Set in onLoad and cleared in onUnload. As a QPointer it also turns null if the window is deleted
// without passing through onUnload.
QPointer<FrmTestList>& currentMain()
{
    static QPointer<FrmTestList> w;
    return w;
}

const QColor kWindowColour(214, 211, 206);
const QColor kWaitingColour(74, 105, 173);
const QColor kBarColour(43, 70, 128);
// Tops in twips, one for each button. The separator lines in PicBG_Draw lie in the gaps between
// these 930 high faces, so moving a button means moving its lines too.
constexpr double kButtonTops[6] = {2405, 3445, 4495, 5545, 6595, 7645};

// The button faces: one strip per state, 1950 twips wide, the six faces one under the other
// every 975 twips, each 930 high.
QImage drawStrip(int st)
{
    // In pixels of 15 twips: 130 is 1950, 65 is 975 and 62 is 930. CmdButtonShow cuts the faces
    // out with the twip figures, so both places must change together.
    const int faceW = 130, faceH = 62, pitch = 65;
    QImage img(faceW, pitch * 6, QImage::Format_RGB32);
    img.fill(kWindowColour);
    QPainter p(&img);
    const QStringList captions = sideButtonCaptions();
    // Indexed by state: 0 at rest, 1 under the mouse, 2 pressed, 3 disabled.
    static const QColor faces[4] = {QColor(57, 89, 148), QColor(82, 109, 165), QColor(33, 60, 123), QColor(160, 160, 160)};
    for (int n = 0; n < 6; ++n) {
        const QRect r(0, pitch * n, faceW, faceH);
        p.fillRect(r, faces[st]);
        p.setPen(st == 3 ? QColor(120, 120, 120) : QColor(140, 170, 239));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        QFont f(ClientFontRec().Name);
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(st == 3 ? QColor(200, 200, 200) : Qt::white);
        // The pressed face moves its caption one pixel right and down, which makes the button seem
        // to sink.
        p.drawText(r.translated(st == 2 ? 1 : 0, st == 2 ? 1 : 0), Qt::AlignCenter, captions.value(n));
    }
    return img;
}

} // namespace

// The order is the button index: the strips are drawn from it, and cmdButton_Click tells the
// buttons apart by the same index.
QStringList sideButtonCaptions()
{
    return {GBShow(QStringLiteral("开始测验")), GBShow(QStringLiteral("心理助手")), GBShow(QStringLiteral("在线咨询")),
            GBShow(QStringLiteral("缘分配对")), GBShow(QStringLiteral("我的好友")), GBShow(QStringLiteral("留言信箱"))};
}

// Creates the controls and connects them; sizes, pictures and the first page come later in onLoad,
// once the form is loaded.
FrmTestList::FrmTestList() : platform::Form(QStringLiteral("FrmTestList"), QLatin1String(kOwner))
{
    m_bg = new platform::PictureBox(this, QStringLiteral("PicBg"));
    m_close = new platform::PictureBox(this, QStringLiteral("CmdClose"));
    m_min = new platform::PictureBox(this, QStringLiteral("CmdMin"));
    m_holder = new platform::PictureBox(this, QStringLiteral("picWB"));
    // The pane is a child of the holder, so hiding, raising or rounding the holder acts on the
    // page as well.
    m_wb = new platform::WebPane(m_holder);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_waiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_track = new platform::PictureBox(m_waiting, QStringLiteral("PicPB"));
    m_bar = new platform::PictureBox(m_track, QStringLiteral("PB"));
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = new platform::PictureBox(this, QStringLiteral("cmdButton(%1)").arg(i));
        connect(m_buttons[i], &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hoverButton(i); });
        connect(m_buttons[i], &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { CmdButtonShow(i, 2); });
        // Letting go returns to the hover face, not the resting one, since the mouse is normally
        // still over the button.
        connect(m_buttons[i], &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { CmdButtonShow(i, 1); });
        connect(m_buttons[i], &platform::Surface::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    // Serves as a delay of 1.2 seconds after the page reports full progress, not as a repeating
    // clock: its tick stops it first.
    m_tmrPB = new platform::Timer(1200, this);
    m_tmrPB->stop();
    connect(m_tmrPB, &platform::Timer::timeout, this, &FrmTestList::TmrPB_Timer);
    // Lets the form see keys before its controls do, which onKeyDown needs for F1.
    setKeyPreview(true);

    // Esc does nothing; F5 and Ctrl combinations other than Ctrl+End and Ctrl+Home reach the
    // page as key code 67 and do nothing else.
    m_wb->setKeyRules({platform::KeyRule{27, false, platform::KeyRule::Replace, 0, true},
                       platform::KeyRule{35, true, platform::KeyRule::Pass, 0, false},
                       platform::KeyRule{36, true, platform::KeyRule::Pass, 0, false},
                       platform::KeyRule{116, false, platform::KeyRule::Replace, 67, true},
                       platform::KeyRule{-1, true, platform::KeyRule::Replace, 67, true}});
    m_wb->setSelectionAllowed(true);
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { mdocDocument_onclick(html); });
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int p) { pageProgress(p, 100); });
    connect(m_wb, &platform::WebPane::navigateComplete, this, [this](const QUrl&) {
        // Qt doesn't support exceptions that leave a slot, so this handler and others like it
        // swallow them.
        try {
            platform::setMousePointer(this, 0);
        } catch (...) {
        }
    });

    connect(m_bg, &platform::Surface::mouseMove, this, [this](int, int, double, double) { HoverReset(); });
    // Stands in for the title bar that onLoad removes: the left button drags the window, but only
    // from the strip where y is below 800.
    connect(m_bg, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 800)
            platform::ObjectDragMove(this);
    });
    connect(m_bg, &platform::Surface::doubleClicked, this, &FrmTestList::backgroundDoubleClick);
    connect(m_waiting, &platform::Surface::doubleClicked, this, &FrmTestList::waitingDoubleClick);
    connect(m_close, &platform::Surface::mouseDown, this, [this](int, int, double, double) { drawClose(1); });
    connect(m_close, &platform::Surface::mouseUp, this, [this](int, int, double, double) { drawClose(0); });
    // Closing goes through Unload, so that onQueryUnload can still ask AppExit and cancel.
    connect(m_close, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
    connect(m_min, &platform::Surface::mouseDown, this, [this](int, int, double, double) { drawMin(1); });
    connect(m_min, &platform::Surface::mouseUp, this, [this](int, int, double, double) { drawMin(0); });
    connect(m_min, &platform::Surface::clicked, this, [this] { showMinimized(); });
    buildMenu();
}

FrmTestList::~FrmTestList() = default;

// Null before the window is loaded and after it is gone, so callers must test the result.
FrmTestList* FrmTestList::current()
{
    FrmTestList* w = currentMain();
    return w && w->isLoaded() ? w : nullptr;
}

// An index outside 0 to 5 gives null here, while buttonState gives 0, the same value as a button
// at rest.
platform::PictureBox* FrmTestList::cmdButton(int index) const { return index >= 0 && index < 6 ? m_buttons[index] : nullptr; }
int FrmTestList::buttonState(int index) const { return index >= 0 && index < 6 ? m_buttonState[index] : 0; }

// The identity query follows the question mark directly here; mdocDocument_onclick instead appends
// it with an ampersand, because its addresses may already have a query.
QString FrmTestList::indexAddress() { return accountSite() + QStringLiteral("/Qem/Index?") + selection().IdentityQuery; }

void FrmTestList::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setTitle(QStringLiteral("帐户管理"));
    // The name becomes the action's object name, the key by which menuItem finds it. The lambda
    // copies the action, since this helper's arguments are gone by the time an entry is chosen.
    const auto item = [this](const char* name, const QString& caption, std::function<void()> action) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [action] {
            try {
                action();
            } catch (...) {
            }
        });
        return a;
    };
    // Created but hidden, so menuItem still finds it while the menu doesn't offer it.
    item("mnuaccount_add", QStringLiteral("其它测评卡充值 ..."), [this] { CardAddNew(); })->setVisible(false);
    item("mnuaccount_transfer", QStringLiteral("帐户余额转移 ..."), [this] { MoveMoney(this); });
    item("mnuaccount_his", QStringLiteral("查询我的交易历史记录 ..."),
         [this] { UrlToGO(state().MainSite + QStringLiteral("/qem/pri/qem_query_money.asp"), QString(), this); });
    m_menu->addSeparator();
    item("mnuaccount_pw", QStringLiteral("修改我的用户密码 ..."), [this] {
        UrlToGO(accountSite() + QStringLiteral("/qem/UserPwResetFormShow?") + selection().IdentityQuery, QString(), this);
    });
    item("mnuaccount_mailbox", QStringLiteral("设置我的电子信箱地址 ..."), [this] {
        UrlToGO(accountSite() + QStringLiteral("/qem/UserEmailEditFormShow?") + selection().IdentityQuery, QString(), this);
    });
}

// An unknown name gives null. onLoad uses the result for mnuaccount_pw without a test, so that
// name must stay the same in both places.
QAction* FrmTestList::menuItem(const QString& name) const
{
    for (QAction* a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// The order matters: the background is sized before the controls placed from its width and height,
// the strips are drawn before the buttons that copy from them, and the login window is hidden only
// after the done list has been fetched.
void FrmTestList::onLoad()
{
    const ClientState& s = state();
    currentMain() = this;
    try {
        // 1. Look, caption, icon, no title bar.
        setBackColor(kWindowColour);
        setCaption(s.AppCaption);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        platform::RemoveTitleBar(this);

        // 2. Place.
        Move(0, 0, 15000, 10500);
        // Centres the window across and leaves a quarter of the spare height above it. On a screen
        // of 28800 by 16200 twips that is left 6900 and top 1425; a screen no wider than the
        // window keeps it at 0, 0.
        if (platform::screenWidthTwips() > Width())
            Move((platform::screenWidthTwips() - Width()) / 2, (platform::screenHeightTwips() - Height()) / 4);

        // 3. No test chosen yet.
        selection().SelectedTest = -1;
        // No valid row is negative, and cmdButton_Click takes only a row above 0 as a choice.
        selection().SelectedTestId = -1;

        // 4, 5. Frame and window buttons.
        PicBG_Draw();
        // Valid only after PicBG_Draw, which has just given the background its size.
        const double W = m_bg->Width();
        const double H = m_bg->Height();
        m_close->Move(W - 630, 360, 196, 195);
        m_min->Move(W - 860, 360, 196, 195);
        drawClose(0);
        drawMin(0);

        // 6. Pane holder (hidden) and the waiting panel in front of it.
        m_holder->Move(420, 590, W - 870, H - 1100);
        m_holder->hide();
        // Derived from the holder's place, so it must follow the holder's Move; the panel then
        // covers the spot where the page will appear.
        m_waiting->Move(m_holder->Left() + 10, m_holder->Top(), m_holder->Width() - 30, m_holder->Height() - 20);
        m_waiting->setBackColor(kWaitingColour);
        m_track->setBackColor(Qt::white);
        m_track->Move((m_waiting->Width() - 4000) / 2, m_waiting->Height() / 2, 4000, 150);
        m_bar->setBackColor(kBarColour);
        m_bar->Move(0, 0, 0, 150);
        showWaiting();

        // 7. Side buttons.
        for (int st = 0; st < 4; ++st)
            m_strips[st] = drawStrip(st);
        // With a ScaleWidth of 15000 this gives 12310, in line with the separators that PicBG_Draw
        // begins at 12300.
        const double left = ScaleWidth() - 1940 - 750;
        for (int i = 0; i < 6; ++i) {
            m_buttons[i]->Move(left, kButtonTops[i], 1950, 930);
            // Only these two have a branch in cmdButton_Click. The others are disabled and get
            // face 3, and hoverButton leaves them alone because it checks isEnabled.
            const bool live = i == 0 || i == 3;
            m_buttons[i]->setEnabled(live);
            CmdButtonShow(i, live ? 0 : 3);
            m_buttons[i]->setLeft(left);
        }

        // 8. The partner portal edition changes no password here.
        if (s.TelvoraEdition)
            menuItem(QStringLiteral("mnuaccount_pw"))->setEnabled(false);

        // 9. Rounded and shown.
        platform::SetRoundRgn(m_holder);
        platform::SetRoundRgn(this);
        Show();

        // 10-12. The done list, then the login window goes.
        LoginPBs(90, GBShow(QStringLiteral("正在准备设置用户个人信息 ...")));
        // The member's index is held as text, while the done list wants a number.
        GetListDone(this, qint32(common::num::val(member().UserIndex)));
        LoginPBs(100, GBShow(QStringLiteral("完成用户登录 ...")));
        if (FrmLogin* login = FrmLogin::current())
            login->hide();

        // 13, 14. The index page behind the waiting panel.
        platform::moveControl(m_wb, -30, -30, m_holder->Width() + 360, m_holder->Height() + 60);
        // Requested last, when the bar, the timer and the panel that its progress reports work on
        // are all in place.
        WebTo(indexAddress(), QString(), m_wb);
        m_waiting->raise();
        m_waiting->show();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Load"), e.number, e.description, QString());
    }
}

// Paints the frame as boxes lying inside each other. Each one fills its inside again, so only a
// thin rim of the one before stays visible, and they must be drawn from the outside in.
void FrmTestList::PicBG_Draw()
{
    try {
        // Starts 30 twips outside the form, so coordinates on this surface are 30 larger than the
        // same point on the form.
        m_bg->Move(-30, -30, ScaleWidth() + 30, Height() + 40);
        m_bg->setAutoRedraw(true);
        const double W = m_bg->Width();
        const double E = std::nearbyint(Height() - 150);
        m_bg->setBackColor(Qt::black);
        m_bg->Cls();
        const QImage title = FrmImgs::picture(QStringLiteral("ImgQemTitle"), 0);
        // The fill is taken from the title picture near its corner, so that the picture blends
        // into the frame. The position is limited to the last pixel for a picture smaller than 11
        // pixels, and a fixed blue serves when there is no picture.
        QColor fill = title.isNull() ? QColor(57, 89, 148) : QColor(title.pixel(std::min(10, title.width() - 1), std::min(10, title.height() - 1)));
        const auto box = [&](double x1, double y1, double x2, double y2, const QColor& outline) {
            m_bg->Line(x1, y1, x2, y2, fill, platform::LineKind::FilledBox);
            m_bg->Line(x1, y1, x2, y2, outline, platform::LineKind::Box);
        };
        box(100, 100, W - 150, E, fill);
        box(100, 110, W - 150, E, QColor(107, 134, 181));
        box(120, 120, W - 170, E - 10, QColor(82, 109, 165));
        box(130, 130, W - 180, E - 20, QColor(57, 89, 148));
        box(140, 140, W - 190, E - 30, QColor(49, 77, 132));
        // Copies at most 300 twips of the picture's height, less when the picture itself is lower.
        m_bg->PaintPicture(title, 250, 210, 2993, 300, 0, 0, -1, std::min(300.0, platform::pixelsToTwips(title.height())));
        for (int i = 0; i <= 4; ++i) {
            m_bg->Line(12300, 3415 + 1050 * i, 14150, 3415 + 1050 * i, QColor(33, 60, 123));
            m_bg->Line(12300, 3425 + 1050 * i, 14150, 3425 + 1050 * i, QColor(40, 40, 40));
            m_bg->Line(12300, 3435 + 1050 * i, 14150, 3435 + 1050 * i, QColor(90, 117, 181));
        }
        // The background covers the whole form, so it has to lie beneath its sibling controls or
        // it would hide them and take their clicks.
        m_bg->lower();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("PicBG_Draw"), e.number, e.description, QString());
    }
}

// Picture 0 is the button at rest and 1 the pressed one. The source size is multiplied by
// PixelScale while the target size stays in twips; drawMin does the same.
void FrmTestList::drawClose(int index)
{
    const double s = state().PixelScale;
    m_close->PaintPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), index), 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

void FrmTestList::drawMin(int index)
{
    const double s = state().PixelScale;
    m_min->PaintPicture(FrmImgs::picture(QStringLiteral("CmdMin"), index), 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

// Copies one face out of the strip for the state. A button or state out of range is ignored and
// leaves both the picture and the noted state as they were.
void FrmTestList::CmdButtonShow(int button, int st)
{
    try {
        if (button < 0 || button > 5 || st < 0 || st > 3)
            return;
        platform::PictureBox* b = m_buttons[button];
        b->setWidth(1940);
        b->setHeight(930);
        const double scale = state().PixelScale;
        // Button 3 starts 2925 twips down the strip before scaling, which is its pixel row 195, or
        // 3 times the pitch of 65.
        b->PaintPicture(m_strips[st], 0, 0, 1950, 930, 0, 975 * button * scale, 1950 * scale, 930 * scale);
        // Noted after the painting, so that a failed paint keeps the old state.
        m_buttonState[button] = st;
    } catch (...) {
    }
}

void FrmTestList::hoverButton(int index)
{
    if (!m_buttons[index]->isEnabled())
        return;
    // Mouse moves arrive in a stream. Leaving here saves repainting, and it also keeps the pressed
    // face while the mouse moves with the button held down.
    if (m_hover == index)
        return;
    if (m_hover >= 0)
        CmdButtonShow(m_hover, 0);
    CmdButtonShow(index, 1);
    m_hover = index;
}

// Runs when the mouse moves over the background, which is how leaving a side button is noticed.
void FrmTestList::HoverReset()
{
    if (m_hover >= 0)
        CmdButtonShow(m_hover, 0);
    m_hover = -1;
}

// Only raises the panel over the pane; the holder isn't hidden, so a page shown earlier stays
// underneath until TmrPB_Timer lifts the new one into view.
void FrmTestList::showWaiting()
{
    m_waiting->Cls();
    m_waiting->Line(0, 0, m_waiting->ScaleWidth(), 570, QColor(57, 89, 148), platform::LineKind::FilledBox);
    m_waiting->raise();
    m_waiting->show();
}

// Caps the value at the top only; pageProgress has already turned negative values away.
void FrmTestList::PageProgressShow(double percent)
{
    if (percent > 100)
        percent = 100;
    m_bar->Move(0, 0, m_track->ScaleWidth() * percent / 100, m_track->ScaleHeight());
}

void FrmTestList::pageProgress(int progress, int maximum)
{
    try {
        // Rejects reports that give no sensible share, and keeps a maximum of 0 from reaching the
        // division below.
        if (maximum <= 0 || progress > maximum || progress < 0)
            return;
        // Whole percents with halves going to the even number: 1 of 8 is 12.5 and shows as 12.
        PageProgressShow(common::num::roundHalfEven(progress * 100.0 / maximum));
        if (progress == maximum) {
            // Stopping and starting begins the delay anew, so when full progress is reported
            // several times, the tick comes 1.2 seconds after the last report.
            m_tmrPB->stop();
            m_tmrPB->start();
        }
    } catch (...) {
    }
}

void FrmTestList::TmrPB_Timer()
{
    try {
        m_tmrPB->stop();
        PageProgressShow(100);
        // A page without this mark isn't one to show, such as a failed load. The waiting panel
        // then stays, and a double click on it requests the index page again.
        if (!m_wb->bodyHtml().contains(QLatin1String("MainPart")))
            return;
        m_waiting->hide();
        m_holder->raise();
        m_holder->show();
    } catch (...) {
    }
}

void FrmTestList::waitingDoubleClick()
{
    try {
        // Always asks for the index page, even if the panel was put up for another address by
        // goTo.
        WebTo(indexAddress(), QString(), m_wb);
    } catch (...) {
    }
}

void FrmTestList::goTo(const QString& address)
{
    // The panel goes up before the request, so that the change of page happens behind it.
    showWaiting();
    WebTo(address, QString(), m_wb);
}

// Cuts the address out of the text rather than parsing it: it takes what follows the first
// "href=", ends it at the closing bracket and then at the first blank, and drops the quotes. From
// href="/qem/about/174.asp" target=x this leaves /qem/about/174.asp. Without an href or a closing
// bracket the result is empty.
QString FrmTestList::LinkHrefGet(const QString& outerHtml)
{
    const int at = int(outerHtml.indexOf(QLatin1String("href=")));
    if (at < 0)
        return {};
    QString rest = outerHtml.mid(at + 5);
    if (rest.startsWith(QLatin1Char('"')) || rest.startsWith(QLatin1Char('\'')))
        rest = rest.mid(1);
    const int gt = int(rest.indexOf(QLatin1Char('>')));
    if (gt < 0)
        return {};
    rest = rest.left(gt);
    const int blank = int(rest.indexOf(QLatin1Char(' ')));
    if (blank >= 0)
        rest = rest.left(blank);
    rest.remove(QLatin1Char('"'));
    rest.remove(QLatin1Char('\''));
    return rest;
}

QString FrmTestList::elementId(const QString& outerHtml)
{
    const int end = int(outerHtml.indexOf(QLatin1Char('>')));
    // Only the element's own opening tag is searched, so the id of something nested inside it
    // can't be mistaken for its own.
    const QString tag = end < 0 ? outerHtml : outerHtml.left(end);
    // Blank space is required before the name, so that an attribute such as data-id doesn't match.
    // The value may be in double quotes, in single quotes or bare.
    static const QRegularExpression id(QStringLiteral("\\sid\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]*))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = id.match(tag);
    if (!m.hasMatch())
        return {};
    // Only one of the three groups takes part in a match, and the others report a start of -1.
    // Testing the start rather than the text lets an empty id count as found.
    for (int g : {2, 3, 4})
        if (m.capturedStart(g) >= 0)
            return m.captured(g);
    return {};
}

// Sorts a click by parts of its address, and the first match wins. The return value is false on
// each path, errors included, so the page itself does nothing more with the click.
bool FrmTestList::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        if (elementId(outerHtml).contains(QLatin1String("NavBar_MyTest")))
            WebTo(accountSite() + QStringLiteral("/Qem/QemOutList"), QString(), m_wb);
        QString address = LinkHrefGet(outerHtml);
        if (address.contains(QLatin1Char('#')))
            return false;
        // The lower-case copy is for comparing only; the address that is opened keeps its own
        // spelling.
        const QString lower = address.toLower();
        if (lower.contains(QLatin1String("qem_carduse"))) {
            UrlToGO(accountSite() + QStringLiteral("/Qem/CardUseFormShow"), QString(), this);
        } else if (lower.contains(QLatin1String("qem_alipay"))) {
            UrlToGO(sisterSite() + QStringLiteral("/alipaynew/qem.asp"), QString(), this,
                    QStringLiteral("myindex=") + member().UserIndex + QStringLiteral("&fee=0"));
        } else if (lower.contains(QLatin1String("havobrix_"))) {
            // The number after the last underscore chooses what is shown: havobrix_12 gives 12.
            const QString number = address.mid(address.lastIndexOf(QLatin1Char('_')) + 1);
            FrmHavobrix::showFor(qint32(common::num::val(number)), this);
        } else if (lower.contains(QLatin1String("/qem/about/")) || lower.contains(QLatin1String("/qem/query/"))) {
            // The test id is the file name: /qem/about/174.asp becomes 174.asp and then 174.
            // Anything that isn't a number raises before the selection is touched, so the earlier
            // choice stays.
            QString last = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
            last.remove(QStringLiteral(".asp"));
            if (!common::num::isNumeric(last))
                common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
            const qint32 id = common::num::cLng(common::num::toDouble(last));
            // Id and table row are set as a pair, and before the call below, which takes the row
            // from the selection.
            selection().SelectedTestId = id;
            selection().SelectedTest = GetTestIndex(id);
            if (lower.contains(QLatin1String("/qem/query/")))
                TestQuery(selection().SelectedTest, this);
            else
                ShowTestAbout(selection().SelectedTest, this);
        } else {
            // Turns a site-relative link into a full one and makes sure that a question mark comes
            // before the identity query: /qem/list becomes the site, /qem/list?& and then the
            // query.
            if (!address.contains(accountSite()))
                address = accountSite() + address;
            if (!address.contains(QLatin1Char('?')))
                address += QLatin1Char('?');
            goTo(address + QLatin1Char('&') + selection().IdentityQuery);
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description, QString());
    }
    return false;
}

void FrmTestList::cmdButton_Click(int index)
{
    try {
        if (index == 0) {
            // Row 0 and the -1 set in onLoad both mean that nothing is chosen; the member is then
            // asked to pick a test first.
            if (selection().SelectedTest > 0)
                ShowTestAbout(selection().SelectedTest, this);
            else
                FrmTipShow(GBShow(QStringLiteral("请先在测验列表中选择您要使用或查询的心理测验！")), false, true, 5, {}, {}, {}, true, false);
        } else if (index == 3) {
            // The pairing service rests on one particular test, so its row is looked up by id. A
            // table without that test raises and is reported.
            const int row = GetTestIndex(174);
            if (row <= 0)
                common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            const TestRec& t = testTable()[row];
            // The member has already done this test, so its result page opens without a question.
            if (t.UsedState == 1) {
                selection().SelectedTestId = 174;
                selection().SelectedTest = row;
                TestQuery(row, this);
                return;
            }
            const QString question =
                QStringLiteral("<font style=font-size:10.5pt;color:green><B>缘分配对</b></font><p>缘分配对服务只提供给使用过《") + t.TestName +
                QStringLiteral("》的会员。</p><p>您尚未使用过该测验，因此暂时无法与任何人进行配对。</p>"
                               "<font style=font-size:10.5pt;color:#CC0000><img src=") +
                state().AssistantSite + QStringLiteral("/i/ext/chm.gif height=16 width=16> 是否现在就开始使用《") + t.TestName +
                QStringLiteral("》？</font>");
            // The selection changes only after a yes; declining leaves the member's earlier choice
            // as it was.
            if (FrmTipShow(GBShow(question), true, false, 30, {}, {}, {}, true, true).Confirmed) {
                selection().SelectedTestId = 174;
                selection().SelectedTest = row;
                ShowTestAbout(row, this);
            }
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_CmdButton"), e.number, e.description, index);
    }
}

void FrmTestList::backgroundDoubleClick()
{
    try {
        // The account menu opens for one configured account name only; for other members the
        // double click does nothing.
        if (member().UserName == common::servicedefaults::developerAccount())
            m_menu->popup(QCursor::pos());
    } catch (...) {
    }
}

void FrmTestList::SelectedItemRefresh(int row)
{
    try {
        if (row > testRowCount())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ItemMouseDown"), e.number, e.description, row);
    }
}

void FrmTestList::CardAddNew()
{
    try {
        UrlToGO(state().MainSite + QStringLiteral("/2008/card/card_use.asp"), QString(), this);
    } catch (...) {
    }
}

void FrmTestList::onKeyDown(int& keyCode, int)
{
    try {
        if (keyCode == 112) {
            // The key code is a reference, and setting it to 0 marks F1 as used up.
            keyCode = 0;
            UrlToGO(state().MainSite + QStringLiteral("/qem/pri/qem_faq.asp"), QString(), this);
        }
    } catch (...) {
    }
}

void FrmTestList::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    try {
        // Lets the unload through without asking when the client has already reached its end
        // state, or when AppExit is already running and unloads this window itself.
        if (m_exiting || state().StateText == QLatin1String("END."))
            return;
        // Set before AppExit, so that an unload started from within it passes the test above. A
        // refused exit takes it back, so that the next close asks again.
        m_exiting = true;
        if (!AppExit(this, true)) {
            m_exiting = false;
            cancel = true;
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Unload"), e.number, e.description, QString());
    }
}

void FrmTestList::onUnload()
{
    // Clears the pointer only if it still names this window, so that a newer main window stays
    // registered.
    if (currentMain() == this)
        currentMain() = nullptr;
}

// The main window's operation for the other windows: after a payment or a finished test.
void SelectedItemRefresh()
{
    // Other windows can call this at any time; without a loaded main window it does nothing.
    if (FrmTestList* w = FrmTestList::current())
        w->SelectedItemRefresh(selection().SelectedTest);
}

} // namespace qemm
