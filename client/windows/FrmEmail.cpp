/*
 * Shows the member's e-mail address and sends a changed one to the service. The last known address
 * lives in a static string that outlasts the window: ShowEmailWindow has it fetched if it is empty
 * and opens the window only when that succeeds. CmdEdit_Click checks the new address roughly,
 * sends it, and takes the address now on record from the answer. ResetWindowState empties the
 * string, which makes the next opening ask the service again.
 */
#include "client/windows/FrmEmail.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "common/UrlEncode.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/Screen.h"

#include <QLineEdit>
#include <QPushButton>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);
// One page serves both requests: called plainly it returns the address, called with "?semail=" it
// changes it. The address is taken from behind the first "#" of either answer.
const QString kEmailPage = QStringLiteral("/qem/pri/qem_cmail_2004.asp");

} // namespace

FrmEmail::FrmEmail() : platform::Form(QStringLiteral("FrmEmail"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::FixedSingle);
    setBackColor(kWindowColour);
    const QString labels[2] = {QStringLiteral("旧有邮件地址："), QStringLiteral("新设邮件地址：")};
    for (int i = 0; i < 2; ++i) {
        m_lbl[i] = new platform::Label(this, QStringLiteral("lbl(%1)").arg(i));
        m_lbl[i]->setTransparent(true);
        m_lbl[i]->setCaption(labels[i]);
    }
    m_now = new QLineEdit(this);
    m_now->setObjectName(QStringLiteral("txtEmailNow"));
    m_now->setReadOnly(true);
    m_now->setMaxLength(30);
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("TxtEmail"));
    m_new->setMaxLength(30);
    m_edit = new QPushButton(QStringLiteral("确认修改(&E)"), this);
    m_edit->setObjectName(QStringLiteral("CmdEdit"));
    m_edit->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("CmdCancel"));
    connect(m_edit, &QPushButton::clicked, this, &FrmEmail::CmdEdit_Click);
    connect(m_new, &QLineEdit::returnPressed, this, &FrmEmail::CmdEdit_Click);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Unload(); });
    setKeyPreview(true);
    // Key code 27 is Escape; it closes the window without sending, just as the cancel button does.
    connect(this, &platform::Form::keyDown, this, [this](int* keyCode, int) {
        if (*keyCode == 27) {
            *keyCode = 0;
            Unload();
        }
    });
}

QString& FrmEmail::currentAddress()
{
    static QString address;
    return address;
}

void ResetWindowState() { FrmEmail::currentAddress().clear(); }

// A known address is returned to without a request. False means the request failed, and the stored
// address then stays empty.
bool FrmEmail::fetchCurrentAddress(QWidget* owner)
{
    if (!currentAddress().isEmpty())
        return true;
    QString answer;
    if (!InetFunc(state().MainSite + kEmailPage, answer, owner, true, false, false, false, false, QStringLiteral("GET"), 25))
        return false;
    currentAddress() = answer.mid(answer.indexOf(QLatin1Char('#')) + 1);
    return true;
}

void FrmEmail::onLoad()
{
    try {
        SetFormFont(this);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        setCaption(QStringLiteral("修改电子邮件地址"));
        const double w = 5200, h = 2300;
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 3, w, h);
        // Label tops are 330 and 810, each 30 below the top of its field, which brings the caption
        // level with the text in the field.
        for (int i = 0; i < 2; ++i)
            m_lbl[i]->Move(300, 330 + i * 480);
        platform::moveControl(m_now, 1800, 300, 3000, 330);
        platform::moveControl(m_new, 1800, 780, 3000, 330);
        platform::moveControl(m_edit, 1800, 1400, 1500, 420);
        platform::moveControl(m_cancel, 3600, 1400, 1200, 420);
        // Loading empties both fields, so a caller must fill in the current address after the
        // window has been shown, not before.
        m_now->clear();
        m_new->clear();
        Show();
        platform::SetFormTopmost(this, true);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Load"), e.number, e.description);
    }
}

void FrmEmail::CmdEdit_Click()
{
    try {
        const QString address = m_new->text();
        if (address.size() < 10 || !address.contains(QLatin1Char('@')) || !address.contains(QLatin1Char('.')))
            return;
        QString answer;
        // The address goes percent-encoded, so that "&" or "#" in it stay part of it.
        if (!InetFunc(state().MainSite + kEmailPage + QStringLiteral("?semail=") + common::url::queryValue(address), answer, this, true, false,
                      false, false, false, QStringLiteral("GET"), 25)) {
            // The stored address is left alone on this path, so the next opening still shows the
            // old one.
            showNotice(QStringLiteral("电子邮件地址修改失败！"));
            Unload();
            return;
        }
        // The answer is a message for the member, "#", then the address. Unlike in
        // fetchCurrentAddress, a missing "#" is an error here; the handler below reports it and
        // closes the window, and the stored address is not overwritten.
        const int hash = int(answer.indexOf(QLatin1Char('#')));
        if (hash < 0)
            common::raise(common::err::Custom, QStringLiteral("No address in the answer: ") + answer);
        showNotice(answer.left(hash));
        currentAddress() = answer.mid(hash + 1);
        Unload();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmEmail_ImgCard"), e.number, e.description, currentAddress());
        Unload();
    }
}

// ---- The operation other windows open it by ------------------------------------------------

void ShowEmailWindow(platform::Form* owner)
{
    try {
        if (!FrmEmail::fetchCurrentAddress(owner))
            return;
        auto* window = new FrmEmail;
        window->Show();
        window->TxtEmail()->setFocus();
        // Must follow Show(), since onLoad clears this field.
        window->txtEmailNow()->setText(FrmEmail::currentAddress());
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowEmailWindow"), e.number, e.description);
    }
}

} // namespace qemm
