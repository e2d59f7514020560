/*
 * Shows the client's final notice and ends the client when that notice closes. The exit button,
 * Esc, the message-board button and the one-minute timer all lead to Unload, and onUnload then
 * releases the client's objects and sets the end state. The text lives in one static string shared
 * by all instances: the first load fills it from the settings, and later loads reuse it.
 */
#include "client/windows/FrmMsgEnd.h"

#include "client/core/WindowSeams.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"

#include <QFrame>
#include <QPushButton>

namespace qemm {

namespace {

// Returns a reference so that onLoad can fill the string in place; until then endMessage gives an
// empty string.
QString& storedEndMessage()
{
    static QString message;
    return message;
}

QColor kWindowColour(214, 211, 206);

} // namespace

FrmMsgEnd::FrmMsgEnd() : platform::Form(QStringLiteral("FrmMsgEnd"), QLatin1String(kOwner))
{
    setBackColor(kWindowColour);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setAutoFillBackground(true);
    QPalette white = m_frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_frame->setPalette(white);
    m_image = new platform::PictureBox(m_frame, QStringLiteral("Image1"));
    m_lbl = new platform::Label(m_frame, QStringLiteral("Lbl"));
    m_lbl->setTransparent(true);
    m_lbl->setWordWrap(true);
    m_lbl->setForeColor(QColor(192, 0, 0));
    for (int i = 0; i < 2; ++i) {
        m_shp[i] = new QFrame(this);
        m_shp[i]->setObjectName(QStringLiteral("SHP%1").arg(i));
        m_shp[i]->setFrameShape(QFrame::Box);
    }
    m_cmdSay = new QPushButton(this);
    m_cmdSay->setObjectName(QStringLiteral("CmdSay"));
    m_cmdOK = new QPushButton(this);
    m_cmdOK->setObjectName(QStringLiteral("CmdOK"));
    // Created stopped: the minute starts to run only at the end of onLoad, once the notice has
    // been laid out.
    m_tmr = new platform::Timer(60000, this);
    m_tmr->stop();
    setKeyPreview(true);

    connect(m_cmdOK, &QPushButton::clicked, this, [this] { Unload(); });
    connect(m_cmdSay, &QPushButton::clicked, this, &FrmMsgEnd::CmdSay_Click);
    connect(m_tmr, &platform::Timer::timeout, this, [this] { Unload(); });
}

QString FrmMsgEnd::endMessage() { return storedEndMessage(); }

QString FrmMsgEnd::messageBoardAddress()
{
    const QString site = platform::setting(QStringLiteral("Client/WebSite"), state().MainSite).toString();
    return site + QStringLiteral("/index_say.asp");
}

void FrmMsgEnd::onLoad()
{
    try {
        setBorderStyle(platform::BorderStyle::FixedSingle);
        SetFormFont(this);
        m_cmdOK->setText(GBShow(QStringLiteral("退出本程序")) + QStringLiteral("(&E)"));
        m_cmdSay->setText(GBShow(QStringLiteral("访问客户留言板")) + QStringLiteral("(&S)"));
        setCaption(state().AppCaption);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));

        Move((platform::screenWidthTwips() - 5580) / 2, (platform::screenHeightTwips() - 3030) / 3, 5580, 3030);
        // The frame starts outside the window at the left and top and is wider than the window, so
        // its white area reaches those edges. Its bottom is at 2355 - 180 = 2175, which leaves the
        // buttons at 2400 on the window colour.
        platform::moveControl(m_frame, -60, -180, 6375, 2355);
        platform::moveControl(m_image, 300, 600, 720, 720);
        m_image->setPicture(FrmImgs::picture(QStringLiteral("ImgWarning"), 0));
        platform::moveControl(m_cmdSay, 1620, 2400, 1995, 435);
        platform::moveControl(m_cmdOK, 3720, 2400, 1635, 435);
        // Each outline has its button's size but sits 15 further left and up. Lowered behind the
        // button, it shows only along the left and top edges.
        platform::moveControl(m_shp[0], 1620 - 15, 2400 - 15, 1995, 435);
        platform::moveControl(m_shp[1], 3720 - 15, 2400 - 15, 1635, 435);
        m_shp[0]->lower();
        m_shp[1]->lower();

        // Built only while empty, so a change to the phone or mail setting after the first load
        // does not alter the text in this run.
        QString& message = storedEndMessage();
        if (message.isEmpty()) {
            const QString phone = platform::setting(QStringLiteral("Client/SupportPhone"), QStringLiteral("010-00000000")).toString();
            const QString mail = platform::setting(QStringLiteral("Client/SupportEmail"), QStringLiteral("service@localhost")).toString();
            message = QStringLiteral("因为网络访问障碍，即将退出本程序！\r\n\r\n请检查本计算机是否可以访问互联网？\r\n\r\n"
                                     "如自己无法解决障碍，请和我们的客户服务部联系：\r\n\r\n 电话: ") +
                      phone + QStringLiteral("  信箱: ") + mail;
        }
        platform::moveControl(m_lbl, 1200, 420, 4230, -1);
        m_lbl->setCaption(GBShow(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The wrapped height depends on both the text and the width, so the label is resized only
        // after its width and caption have been set.
        m_lbl->resize(m_lbl->width(), m_lbl->heightForWidth(m_lbl->width()));
        m_tmr->start();
    } catch (...) {
    }
}

// The timer is stopped first so that its timeout cannot ask for another unload during the release,
// and the window is hidden before the client's objects go. The end state is set last, after
// ReleaseAll has returned.
void FrmMsgEnd::onUnload()
{
    try {
        m_tmr->stop();
        hide();
        ReleaseAll();
        state().StateText = QStringLiteral("END.");
    } catch (...) {
    }
}

void FrmMsgEnd::onKeyDown(int& keyCode, int)
{
    // The exit button answers Esc.
    if (keyCode == 27) {
        keyCode = 0;
        Unload();
    }
}

void FrmMsgEnd::CmdSay_Click()
{
    try {
        // If opening the browser throws, Unload is skipped and the notice stays up; the running
        // timer still closes it.
        OpenInBrowser(messageBoardAddress(), this);
        Unload();
    } catch (...) {
    }
}

FrmMsgEnd* showFatalNotice()
{
    auto* frm = new FrmMsgEnd;
    frm->Show(false);
    return frm;
}

// The same notice for callers that do not need the window pointer.
void ShowFatalNoticeWindow() { showFatalNotice(); }

} // namespace qemm
