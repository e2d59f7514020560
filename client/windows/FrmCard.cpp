/*
 * Shows a small topmost window that sends a prepaid card's number and password to the service and
 * refreshes the member's balance on success. The two buttons are picture boxes painted by hand:
 * mouse events pick a state for PicSubCmdDraw, and hover remembers which button is lit. onLoad
 * sizes the buttons from hidden labels before layoutPanel places and paints everything, and later
 * resizes repeat only the layout. CardTopUp keeps the window open only when the entry is not
 * numeric; once a request has been made, every outcome closes it.
 */
#include "client/windows/FrmCard.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/Payment.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"

#include <QLineEdit>

namespace qemm {

namespace {

const QColor kPanel(214, 211, 206);
const QString kRefused = QStringLiteral("卡号或密码有错误！充值失败！\r\n请确认卡号和密码后再次充值！");

} // namespace

FrmCard::FrmCard() : platform::Form(QStringLiteral("FrmCard"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::FixedSingle);
    m_picBg = new platform::PictureBox(this, QStringLiteral("PicBg"));
    m_picSubBg = new platform::PictureBox(m_picBg, QStringLiteral("PicSubBg"));
    m_serial = new QLineEdit(m_picSubBg);
    m_serial->setObjectName(QStringLiteral("TxtSer"));
    m_serial->setMaxLength(30);
    m_password = new QLineEdit(m_picSubBg);
    m_password->setObjectName(QStringLiteral("TxtPW"));
    m_password->setMaxLength(30);
    m_password->setEchoMode(QLineEdit::Password);
    for (int i = 0; i < 2; ++i) {
        m_cmd[i] = new platform::PictureBox(m_picSubBg, QStringLiteral("PicSubCmd(%1)").arg(i));
        m_lblCmd[i] = new platform::Label(m_picSubBg, QStringLiteral("lblSubCmd(%1)").arg(i));
        // The label is never shown: it holds the button's caption and, being auto-sized, measures
        // it for the button's size in onLoad.
        m_lblCmd[i]->hide();
        m_lblCmd[i]->setAutoSize(true);
        connect(m_cmd[i], &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { PicSubCmdDraw(i, 3); });
        connect(m_cmd[i], &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { PicSubCmdDraw(i, 0); });
        connect(m_cmd[i], &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hover(i); });
        connect(m_cmd[i], &platform::Surface::clicked, this, [this, i] { PicSubCmd_Click(i); });
    }
    connect(m_serial, &QLineEdit::returnPressed, this, &FrmCard::CardTopUp);
    connect(m_password, &QLineEdit::returnPressed, this, &FrmCard::CardTopUp);
    // 99 stands for "no button"; moving over the panel or the background thus puts a lit button
    // back to its normal look.
    const auto away = [this](int, int, double, double) { hover(99); };
    connect(m_picSubBg, &platform::Surface::mouseMove, this, away);
    connect(m_picBg, &platform::Surface::mouseMove, this, away);
    // The top 400 units of the background work as a title bar: pressing the left button there
    // drags the window, unless it is minimized or maximized.
    connect(m_picBg, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 400 && !isMinimized() && !isMaximized())
            platform::ObjectDragMove(this);
    });
}

void FrmCard::onLoad()
{
    try {
        m_picBg->setBackColor(kPanel);
        m_picSubBg->setBackColor(kPanel);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        setCaption(QStringLiteral("旧版QEM专业测评卡充值"));
        const double w = 5400, h = 4000;
        // Centred across, with a quarter of the spare height above: on a screen 12000 twips high
        // the top is (12000 - 4000) / 4 = 2000.
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 4, w, h);
        m_serial->clear();
        m_password->clear();
        m_hover = 99;
        const QString captions[2] = {QStringLiteral("取消"), QStringLiteral("立即充值")};
        for (int i = 0; i < 2; ++i) {
            m_lblCmd[i]->setFont(ClientFont());
            m_lblCmd[i]->setCaption(captions[i]);
            m_cmd[i]->setDrawFont(ClientFont());
            // The caption's size plus a margin: a label of 720 by 180 gives a button of 1120 by
            // 430. This must come before layoutPanel, which places the second button by the first
            // one's width.
            m_cmd[i]->Move(0, 0, m_lblCmd[i]->Width() + 400, m_lblCmd[i]->Height() + 250);
            m_cmd[i]->setEnabled(true);
            m_cmd[i]->show();
            m_cmd[i]->raise();
        }
        layoutPanel();
        Show();
        platform::SetFormTopmost(this, true);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Load"), e.number, e.description);
    }
}

void FrmCard::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // Resizes that arrive while the window is still loading are skipped; the buttons have no
    // proper size yet, and onLoad calls layoutPanel itself.
    if (isLoadDone())
        layoutPanel();
}

void FrmCard::layoutPanel()
{
    m_picBg->Move(0, 0, ScaleWidth(), ScaleHeight());
    const double panelWidth = 4600, panelHeight = 2500;
    // A third of the spare height goes above the panel, but never less than 400 in total. With an
    // inner height of 3600 the top is 400 + (3600 - 2500 - 400) / 3, about 633; at 2900 or below
    // it is 400.
    const double top = std::max(400.0, 400 + (m_picBg->ScaleHeight() - panelHeight - 400) / 3);
    m_picSubBg->Move((m_picBg->ScaleWidth() - panelWidth) / 2, top, panelWidth, panelHeight);
    // The captions and lines below are drawn, not child controls, so each layout clears the old
    // drawing first.
    m_picSubBg->Cls();
    platform::moveControl(m_serial, 1500, 120, 2300, 270);
    platform::moveControl(m_password, 1500, 740, 2300, 270);
    m_picSubBg->Line(1500, 380, 3800, 380, Qt::black);
    m_picSubBg->Line(1500, 1010, 3800, 1010, Qt::black);
    m_picSubBg->setDrawFont(ClientFont());
    m_picSubBg->setForeColor(Qt::black);
    m_picSubBg->setCurrentX(240);
    m_picSubBg->setCurrentY(180);
    m_picSubBg->Print(QStringLiteral("充值卡卡号："), false);
    m_picSubBg->setCurrentX(240);
    m_picSubBg->setCurrentY(800);
    m_picSubBg->Print(QStringLiteral("充值卡密码："), false);
    const double y = 1500;
    // Only the position is given here; the width is the one set in onLoad. With a first button
    // 1120 wide, the second starts at 1500 + 1120 + 300 = 2920.
    m_cmd[0]->Move(1500, y);
    m_cmd[1]->Move(1500 + m_cmd[0]->Width() + 300, y);
    for (int i = 0; i < 2; ++i)
        PicSubCmdDraw(i, m_cmd[i]->isEnabled() ? 0 : 4);
}

// Paints one button: 0 is the normal raised look, 2 lit under the pointer, 3 pressed, 4 disabled.
// A state without a case, such as 1, only refreshes, and an index other than 0 or 1 is ignored.
void FrmCard::PicSubCmdDraw(int index, int state)
{
    // Painting errors are ignored.
    if (index < 0 || index > 1)
        return;
    platform::PictureBox* b = m_cmd[index];
    const double w = b->ScaleWidth(), h = b->ScaleHeight();
    const QString caption = m_lblCmd[index]->caption();
    const auto print = [&](const QColor& colour, double x, double yy) {
        b->setForeColor(colour);
        b->setCurrentX(x);
        b->setCurrentY(yy);
        b->Print(caption, false);
    };
    switch (state) {
    case 0:
        b->setBackColor(kPanel);
        print(Qt::black, 135 + 65, 60 + 65);
        b->Line(30, 30, w - 30, h - 30, QColor(250, 250, 250), platform::LineKind::Box);
        b->Line(10, 10, w - 40, h - 30, Qt::black, platform::LineKind::Box);
        b->Line(10, 10, w - 50, h - 40, QColor(180, 180, 180), platform::LineKind::Box);
        b->Line(10, h - 30, w - 30, h - 30, Qt::black);
        // Drawing the normal state also enables the button, so hover and layoutPanel check
        // isEnabled() before asking for state 0; without that check a repaint would make a
        // disabled button clickable.
        b->setEnabled(true);
        break;
    case 2:
        // Prints the caption in blue at the same spot as state 0 and draws no frame, so it relies
        // on state 0 having been painted before.
        print(QColor(0, 0, 210), 135 + 65, 60 + 65);
        break;
    case 3:
        b->setBackColor(kPanel);
        // The caption sits 10 units further right and down than in state 0 (210, 135 against 200,
        // 125), which makes the button look pushed in.
        print(Qt::black, 145 + 65, 70 + 65);
        b->Line(10, 10, w - 30, h - 30, Qt::black, platform::LineKind::Box);
        b->Line(10, h - 20, w - 20, h - 20, Qt::white);
        b->Line(w - 20, 10, w - 20, h - 20, Qt::white);
        break;
    case 4:
        b->setBackColor(kPanel);
        // White first, then grey slightly up and to the left on top of it; the white edge left
        // showing gives the engraved look. Swapping the two calls would bury the grey text.
        print(Qt::white, 145 + 65, 70 + 65);
        print(QColor(132, 130, 132), 135 + 65, 45 + 65);
        break;
    }
    b->Refresh();
}

// Mouse moves arrive in a stream, so nothing is repainted while the pointer stays on the same
// target. Going from button 0 to button 1 draws 0 in state 0, then 1 in state 2; going to 99 only
// restores the old button.
void FrmCard::hover(int index)
{
    if (index == m_hover)
        return;
    if (m_hover >= 0 && m_hover <= 1 && m_cmd[m_hover]->isEnabled())
        PicSubCmdDraw(m_hover, 0);
    m_hover = qint16(index);
    if (index >= 0 && index <= 1)
        PicSubCmdDraw(index, 2);
}

void FrmCard::PicSubCmd_Click(int index)
{
    if (index == 0)
        Unload();
    else
        CardTopUp();
}

// Two passwords travel in the record and must not be swapped: PW is the card's, UP the member's
// own. Card 55 with password 66 for member index 7 starts "<SE>55</SE><UI>7</UI>" and carries
// "<PW>66</PW>".
QString FrmCard::topUpRecord(const QString& serial, const QString& userIndex, const QString& name,
                             const QString& cardPassword, const QString& memberPassword, const QString& wallet)
{
    return QStringLiteral("<SE>") + serial + QStringLiteral("</SE><UI>") + userIndex + QStringLiteral("</UI><UN>") + name +
           QStringLiteral("</UN><PW>") + cardPassword + QStringLiteral("</PW><UP>") + memberPassword + QStringLiteral("</UP><WA>") +
           wallet + QStringLiteral("</WA><AG>0</AG>");
}

void FrmCard::CardTopUp()
{
    QString answer;
    try {
        if (!isLoaded())
            return;
        const QString serial = m_serial->text();
        const QString password = m_password->text();
        // Both entries must be numeric before anything is sent. This is the one refusal after
        // which the member can type again in the same window.
        if (!common::num::isNumeric(serial) || !common::num::isNumeric(password)) {
            showNotice(kRefused);
            m_serial->clear();
            m_password->clear();
            m_serial->setFocus();
            return;
        }
        // Disabling the panel disables the fields and buttons on it, so a second Enter or click
        // cannot send the card again while the request runs. It is not enabled again because every
        // path from here unloads the window.
        m_picSubBg->setEnabled(false);
        const QString record =
            topUpRecord(serial, member().UserIndex, member().UserName, password, member().Password, member().WalletCode);
        InetFunc(state().MainSite + QStringLiteral("/qem/pri/qem_card.asp?code=") + common::CyptSimple(record), answer, this, true,
                 false, false, false, false, QStringLiteral("POST"), 25);
        // Only the exact answer "1" is a success; any other text, an empty answer included, ends
        // in the refusal notice below.
        if (answer == QLatin1String("1")) {
            showNotice(QStringLiteral("<font color=#CC0000>充值成功！</font>\r\n已经将充值卡上的费用加入您的帐户！"));
            Unload();
            // The balance is the service's, not a sum added here.
            QString balance;
            // The window is already unloaded here, so the query gets no owner. If it fails, the
            // member's balance keeps its old value although the card was accepted.
            if (GetNowMoney(balance, member().UserName, nullptr))
                member().Balance = common::num::cLng(common::num::toDouble(balance));
            return;
        }
        showNotice(kRefused + QStringLiteral("<br>请注意，充值失败三次以上，将导致您的帐号被冻结！"));
        Unload();
    } catch (const common::Error& e) {
        // The answer is declared outside the try block so that the report can include whatever had
        // been received.
        ErrReport(name() + QStringLiteral("_ImgCard"), e.number, e.description, answer);
        showNotice(QStringLiteral("充值遇到错误，无法顺利完成最后的充值！\r\n请重新尝试，或请和QEM客户服务部门联系解决此问题！"));
        Unload();
    }
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowCardWindow(platform::Form*)
{
    try {
        auto* window = new FrmCard;
        window->Show();
        window->TxtSer()->setFocus();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowCardWindow"), e.number, e.description);
    }
}

} // namespace qemm
