/*
 * Collects a recipient, a password and an amount, and sends one transfer request to the service.
 * onLoad lays out the window, empties the entries and shows the balance held in member().
 * ImgDone_Click, reached by the button or by Enter in a box, checks the entries, asks for
 * confirmation, sends the record and interprets the answer. A refused entry normally leaves the
 * window open for correction, whereas once the request has been sent the window unloads whatever
 * the outcome.
 */
#include "client/windows/FrmMoveMoney.h"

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
#include "common/ServiceDefaults.h"
#include "platform/Label.h"
#include "platform/Screen.h"

#include <QLineEdit>
#include <QPushButton>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);

} // namespace

FrmMoveMoney::FrmMoveMoney() : platform::Form(QStringLiteral("FrmMoveMoney"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::FixedSingle);
    setBackColor(kWindowColour);
    const QString labels[4] = {QStringLiteral("我的密码："), QStringLiteral("现有金额："), QStringLiteral("对方用户名："),
                               QStringLiteral("转账金额：")};
    const QString names[4] = {QStringLiteral("TxtPW"), QStringLiteral("txtMyMoney"), QStringLiteral("TxtUrName"),
                              QStringLiteral("txtmovemoney")};
    // Pointers to the member variables, so that the loop can create each box and store it in its
    // member. The order must match labels and names: index 1 is the balance in all three, and
    // onLoad repeats the same order for the layout.
    QLineEdit** boxes[4] = {&m_password, &m_balance, &m_recipient, &m_amount};
    for (int i = 0; i < 4; ++i) {
        m_lbl[i] = new platform::Label(this, QStringLiteral("lbl(%1)").arg(i));
        m_lbl[i]->setTransparent(true);
        m_lbl[i]->setCaption(labels[i]);
        *boxes[i] = new QLineEdit(this);
        (*boxes[i])->setObjectName(names[i]);
        (*boxes[i])->setMaxLength(30);
    }
    m_password->setEchoMode(QLineEdit::Password);
    m_balance->setReadOnly(true);
    m_done = new QPushButton(QStringLiteral("立即转账(&M)"), this);
    m_done->setObjectName(QStringLiteral("ImgDone"));
    m_done->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("CmdCancel"));
    connect(m_done, &QPushButton::clicked, this, &FrmMoveMoney::ImgDone_Click);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Unload(); });
    // Enter calls the handler directly, not through the button, which is why ImgDone_Click has to
    // check for itself whether the button is enabled.
    for (QLineEdit* box : {m_password, m_balance, m_recipient, m_amount})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (m_done->isVisible())
                ImgDone_Click();
        });
    setKeyPreview(true);
    connect(this, &platform::Form::keyDown, this, [this](int* keyCode, int) {
        // 27 is the key code of Esc, which closes the window without sending anything.
        if (*keyCode == 27) {
            *keyCode = 0;
            Unload();
        }
    });
}

void FrmMoveMoney::onLoad()
{
    try {
        SetFormFont(this);
        const double w = 5200, h = 3200;
        // Centred across the screen but set above the middle: a third of the spare height lies
        // above the window and two thirds below.
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 3, w, h);
        QLineEdit* boxes[4] = {m_password, m_balance, m_recipient, m_amount};
        // The rows are 480 apart, giving box tops at 300, 780, 1260 and 1740, with each label 30
        // lower than its box. The last box ends at 2070, clear of the buttons at 2330.
        for (int i = 0; i < 4; ++i) {
            m_lbl[i]->Move(300, 330 + i * 480);
            platform::moveControl(boxes[i], 1800, 300 + i * 480, 2900, 330);
        }
        platform::moveControl(m_done, 1800, 2330, 1500, 420);
        platform::moveControl(m_cancel, 3500, 2330, 1200, 420);
        m_recipient->clear();
        m_password->clear();
        m_amount->clear();
        // This is the client's own copy of the balance, the same value the amount is checked
        // against later, not a figure freshly asked from the service.
        m_balance->setText(moneyText(member().Balance));
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        setCaption(QStringLiteral("qem 帐户费用转移 ..."));
        Show();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Load"), e.number, e.description);
    }
}

QString FrmMoveMoney::transferRecord(const QString& recipient, const QString& userIndex, const QString& name,
                                     const QString& password, const QString& amount, const QString& wallet)
{
    return QStringLiteral("<TO>") + recipient + QStringLiteral("</TO><UI>") + userIndex + QStringLiteral("</UI><UN>") + name +
           QStringLiteral("</UN><PW>") + password + QStringLiteral("</PW><MN>") + amount + QStringLiteral("</MN><WA>") + wallet +
           QStringLiteral("</WA>");
}

void FrmMoveMoney::ImgDone_Click()
{
    // Declared outside the try block so that the handler can report whatever had been received
    // before the error.
    QString answer;
    try {
        // The button is disabled while a request is under way, so a further Enter or click ends
        // here and does not send the transfer twice.
        if (!m_done->isEnabled())
            return;
        const QString recipient = m_recipient->text();
        // At least three characters are required, and a leading "#" counts as one of them. A name
        // that is too short or the member's own is cleared without a notice; only the focus shows
        // what to correct.
        if (recipient.size() <= 2 || recipient == member().UserName) {
            m_recipient->clear();
            m_recipient->setFocus();
            return;
        }
        if (m_password->text().isEmpty()) {
            m_password->setFocus();
            return;
        }
        // Used for the three amount errors: it tells the member why, then empties the amount box
        // and puts the focus there. The caller still has to return.
        const auto refuse = [this](const QString& text) {
            showNotice(text);
            m_amount->clear();
            m_amount->setFocus();
        };
        const QString amountText = m_amount->text();
        if (!common::num::isNumeric(amountText)) {
            refuse(QStringLiteral("转帐金额输入有误，请重新输入！"));
            return;
        }
        const double amountValue = common::num::toDouble(amountText);
        // Ten yuan must remain after the transfer: with a balance of 100, an amount of 90 passes
        // and 91 is refused.
        if (amountValue + 10 > member().Balance) {
            refuse(QStringLiteral("转帐后的剩余金额不能低于 10.00 元，请重新输入！"));
            return;
        }
        // The decimal point is looked for in the text, not in the value, so "5.00" is refused
        // although it is whole. Zero and negative amounts can pass the balance check above and are
        // stopped here.
        if (amountText.contains(QLatin1Char('.')) || common::num::cLng(amountValue) <= 0) {
            refuse(QStringLiteral("转帐金额只能为大于零的整数！"));
            return;
        }
        const qint32 amount = common::num::cLng(amountValue);
        // The box now shows the converted whole number, the same one used in the question, the
        // record and the balance update.
        m_amount->setText(QString::number(amount));

        QString shownName = recipient;
        // Only the displayed name loses the "#"; the record below carries the recipient as typed.
        // If the member's name is not among the staff accounts, the window closes without a
        // message.
        if (recipient.startsWith(QLatin1Char('#'))) {
            shownName = recipient.mid(1);
            if (!common::servicedefaults::staffAccounts().contains(member().UserName)) {
                Unload();
                return;
            }
        }
        const QString question = QStringLiteral("<p style=font-size:10.5pt;color:#006600><img src=") + state().AssistantSite +
                                 QStringLiteral("/i/ext/chm.gif height=16 width=16> 确定要从您的帐户转出 <b><font color=#FF0000>") +
                                 QString::number(amount) + QStringLiteral(".00</font></b> 元到 <u>") + shownName +
                                 QStringLiteral("</u> 的帐户？</p>");
        // Cancelling returns before anything is sent and leaves the window open with its entries.
        if (FrmTipShow(question, true, false, 30, {}, {}, {}, true, true).Cancelled)
            return;

        // Must come before the request, since the check at the top of this method depends on it.
        // It is not enabled again because every path from here on unloads the window.
        m_done->setEnabled(false);
        const QString record = transferRecord(recipient, member().UserIndex, member().UserName, m_password->text(),
                                              QString::number(amount), member().WalletCode);
        InetFunc(state().MainSite + QStringLiteral("/qem/pri/qem_movemoney.asp?code=") + common::CyptSimple(record), answer, this,
                 true, false, false, false, false, QStringLiteral("GET"), 25);
        // "1" means the transfer was done and "F" that no such account exists. Anything else,
        // including an empty answer, is shown as an unexpected failure.
        if (answer == QLatin1String("1")) {
            showNotice(QStringLiteral("<p style=font-size:10.5pt;color:#006600><img src=") + state().MainSite +
                       QStringLiteral("/i/current.gif height=31 width=32> 转帐成功！<br>已经顺利从您的帐户转出 <b><font color=#FF0000>") +
                       QString::number(amount) + QStringLiteral(".00</font></b> 元到 <u>") + shownName +
                       QStringLiteral("</u> 的帐户！</p>"));
            // Keeps the client's copy in step without asking the service again: 100 less 30 leaves
            // 70, which the next transfer window shows and checks against.
            member().Balance -= amount;
        } else if (answer == QLatin1String("F")) {
            showNotice(QStringLiteral("抱歉，没有叫 ") + shownName + QStringLiteral(" 的帐户！\r\n转帐失败，请确认后再次尝试！"));
        } else {
            showNotice(QStringLiteral("因为遇到不可预料的错误，导致本次转帐失败！"));
        }
        Unload();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmMoveMoneyImgCard"), e.number, e.description, answer);
        showNotice(QStringLiteral("转帐遇到错误，无法顺利完成！\r\n请重新尝试，或请和QEM客户服务部门联系解决此问题！"));
        Unload();
    }
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowTransferWindow(platform::Form*)
{
    try {
        // Each call creates a new window; one that is already open is not looked for.
        auto* window = new FrmMoveMoney;
        window->Show();
        window->TxtPW()->setFocus();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowTransferWindow"), e.number, e.description);
    }
}

} // namespace qemm
