/*
 * Lets the user change the account password. Both buttons go through Cmd_Click; applying first
 * checks the entries locally, then sends a scrambled record to the page of the edition in use and
 * compares the answer text. The password held in member() is replaced only when the service
 * accepts the change. A failed local check leaves the window open for another try, while a sent
 * request closes it whatever the outcome.
 */
#include "client/windows/FrmAgentPW.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "platform/Label.h"
#include "platform/Screen.h"

#include <QLineEdit>
#include <QPushButton>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);

// The parent given to the box owns it, so the window's destruction also deletes it.
QLineEdit* passwordBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

FrmAgentPW::FrmAgentPW() : platform::Form(QStringLiteral("FrmAgentPW"), QLatin1String(kOwner))
{
    // The window keeps its ordinary fixed title bar.
    setBorderStyle(platform::BorderStyle::FixedSingle);
    setBackColor(kWindowColour);
    m_old = passwordBox(this, QStringLiteral("txtPWold"));
    m_new = passwordBox(this, QStringLiteral("txtPW(0)"));
    m_again = passwordBox(this, QStringLiteral("txtPW(1)"));
    for (int i = 0; i < 3; ++i) {
        m_lbl[i] = new platform::Label(this, QStringLiteral("lbl(%1)").arg(i));
        m_lbl[i]->setTransparent(true);
    }
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("Cmd(0)"));
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("Cmd(1)"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cmd_Click(0); });
    connect(m_apply, &QPushButton::clicked, this, [this] { Cmd_Click(1); });
}

void FrmAgentPW::onLoad()
{
    try {
        SetFormFont(this);
        setCaption(GBShow(QStringLiteral("用户密码修改和设置")));
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        const QString labels[3] = {LangShow(QStringLiteral("Old Password:")), LangShow(QStringLiteral("New Password:")),
                                   LangShow(QStringLiteral("Input Again:"))};
        QLineEdit* boxes[3] = {m_old, m_new, m_again};
        // The three rows are 480 twips apart, with each box 30 higher than its label: the last
        // label is at 360 + 2 * 480 = 1320 and its box at 1290, ending at 1620, above the buttons
        // at 1900.
        for (int i = 0; i < 3; ++i) {
            m_lbl[i]->setCaption(labels[i]);
            m_lbl[i]->Move(300, 360 + i * 480, 1500, 300);
            platform::moveControl(boxes[i], 1860, 330 + i * 480, 2400, 330);
        }
        m_cancel->setText(LangShow(QStringLiteral("&Cancel")));
        m_apply->setText(LangShow(QStringLiteral("&Apply")));
        platform::moveControl(m_cancel, 1860, 1900, 1100, 400);
        platform::moveControl(m_apply, 3160, 1900, 1100, 400);
        const double w = 4700, h = 2700;
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 3, w, h);
        // The count of tries belongs to one opening of the window; apply closes the window when it
        // reaches 3.
        m_applyCount = 0;
        platform::SetFormTopmost(this, true);
        Show();
        m_old->setFocus();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Load"), e.number, e.description);
    }
}

QString FrmAgentPW::changeRecord(bool agentEdition, const QString& name, const QString& oldPassword,
                                 const QString& newPassword, const QString& wallet, const QString& userIndex)
{
    // The two editions use different field names. The agent record has no wallet field, so that
    // argument is ignored there; the other record adds an AG field that is always 0. The values go
    // in as they are, without escaping.
    if (agentEdition)
        return QStringLiteral("<N>") + name + QStringLiteral("</N><O>") + oldPassword + QStringLiteral("</O><W>") + newPassword +
               QStringLiteral("</W><I>") + userIndex + QStringLiteral("</I>");
    return QStringLiteral("<NM>") + name + QStringLiteral("</NM><P1>") + oldPassword + QStringLiteral("</P1><P2>") + newPassword +
           QStringLiteral("</P2><WA>") + wallet + QStringLiteral("</WA><ID>") + userIndex + QStringLiteral("</ID><AG>0</AG>");
}

void FrmAgentPW::notice(const QString& text, bool bold)
{
    const QString font = ClientFontRec().Name;
    // The text is looked up in the current language before the markup is put round it, so callers
    // pass the plain English key.
    showNotice(QStringLiteral("<p style=font-size:10.5pt;color:#00AA00;font-family:") + font + QStringLiteral(">") +
               (bold ? QStringLiteral("<b>") + LangShow(text) + QStringLiteral("</b>") : LangShow(text)) + QStringLiteral("</p>"));
}

void FrmAgentPW::Cmd_Click(int index)
{
    try {
        if (index == 0)
            Unload();
        else
            apply();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_CMD_CLICK"), e.number, e.description, index);
        // An error during a change closes the window as well, so no half-finished state, such as a
        // disabled Apply button, stays on screen.
        Unload();
    }
}

void FrmAgentPW::apply()
{
    // Counts each click on Apply, whatever the earlier ones failed on. The first two are checked
    // normally; the third reports failure and closes without looking at the entries.
    if (++m_applyCount >= 3) {
        showNotice(LangShow(QStringLiteral("The password setting is failed!")));
        Unload();
        return;
    }
    const QString oldPassword = m_old->text();
    const QString newPassword = m_new->text();
    QString again = m_again->text();
    // Blanks are removed from the repetition but not from the new password, so a new password
    // containing a blank fails the comparison below: "ab c" is compared with "abc".
    again.remove(QLatin1Char(' '));
    // Compared with the password kept in memory, so a mistyped one costs no request.
    if (oldPassword != member().Password) {
        notice(QStringLiteral("The old password is wrang!"), false);
        m_old->clear();
        m_old->setFocus();
        return;
    }
    // A new password equal to the old one is refused here too, with the same message.
    if (again != newPassword || newPassword == oldPassword) {
        notice(QStringLiteral("Twice new passwords are not same!"), false);
        return;
    }
    if (!PwdCHK(newPassword)) {
        notice(QStringLiteral("The length of password is limited to 3-15 codes!"), false);
        return;
    }
    const bool agent = state().AgentEdition;
    const QString record =
        changeRecord(agent, member().UserName, oldPassword, newPassword, member().WalletCode, member().UserIndex);
    // Keeps a second click from sending another request while this one is under way; the button is
    // not enabled again because the window closes afterwards.
    m_apply->setEnabled(false);
    const QString page = agent ? QStringLiteral("/qem/adv/user_cp.asp?code=") : QStringLiteral("/qem/pri/qem_cp.asp?code=");
    QString answer;
    const bool answered = InetFunc(state().MainSite + page + common::CyptSimple(record), answer, this, true, false, false,
                                   false, false, QStringLiteral("GET"), 25);
    // "OK." counts as success in both editions, "True" only in the agent edition. A request that
    // failed, or any other answer, is reported as a failure.
    if (answered && (answer == QLatin1String("OK.") || (agent && answer == QLatin1String("True")))) {
        notice(QStringLiteral("The password is modified successfully!"), true);
        // Without this, the next change in the same session would still be checked against the old
        // password.
        member().Password = newPassword;
    } else {
        notice(QStringLiteral("The password setting is failed!"), true);
    }
    Unload();
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowPasswordWindow(platform::Form*)
{
    try {
        auto* window = new FrmAgentPW;
        window->Show();
        window->txtPWold()->setFocus();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowPasswordWindow"), e.number, e.description);
    }
}

} // namespace qemm
