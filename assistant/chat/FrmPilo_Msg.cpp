/*
 * Shows queued member messages one at a time in a window, with buttons and page links for stepping
 * through, deleting, denying or answering them. The queue, its unread count and the number on
 * display live in the shared message state, not in the window, and are numbered from 1. FrmMsgShow
 * opens the window through load and hands over to IniForm, which fills the page and marks the
 * entry read. Stepping and deleting pick the next entry and come back to IniForm, or end in
 * MsgClose and unload. MsgShown links these steps: while it is 0, IniForm takes the number it is
 * given and lowers the unread count; otherwise it redraws the entry already on display.
 */
#include "assistant/chat/FrmPilo_Msg.h"

#include "assistant/chat/ChatPanes.h"
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/MsgTable.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/LangWrap.h"
#include "common/UrlEncode.h"
#include "platform/Screen.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace pilo {

namespace {

// Twips per pixel at 96 dpi; integer division drops the fraction, so 400 twips become 26 pixels.
constexpr int kTwips = 15;
QString gb(const QString& t) { return common::lang::GBShow(globals().language, t); }


// The ids name, time and text are the places IniForm fills; renaming one here means changing it
// there too.
const QString kSkeleton = QStringLiteral(
    "<div style='padding:20px;font-size:13px;letter-spacing:0px;font-family:Arial;line-height:21px;text-transform:capitalize'>"
    "<span style='margin-right:20px;padding:5px;font-size:13px;font-family:Arial;text-decoration:none;' id='name'></span>"
    "<span style='padding:5px;font-size:12px;background:#888;color:#EEE;' id='time'></span></div>"
    "<div style='padding:20px;color:#333;margin:0px 15px 0px 15px;background:#EEE;font-size:12px;letter-spacing:1px;"
    "font-family:Arial;text-transform:capitalize;line-height:23px;border:1px solid #CCC' id='text'></div>");

} // namespace

FrmPilo_Msg::FrmPilo_Msg(ChatLink& link) : platform::Form(QStringLiteral("FrmPilo_Msg"), QLatin1String(kLibraryOwner)), m_link(link)
{
    setWindowTitle(gb(QStringLiteral("消息提示")));
    setKeyPreview(true);
    Move(0, 0, 9330, 5745);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(240, 233, 233));
    setPalette(p);
    m_wb = new platform::WebPane(this);
    m_wb->setLinkRouting(true);
    // Every key shows the page code 67; Esc and Enter act on the window.
    m_wb->setKeyRules(platform::KeyRules{platform::KeyRule{}});
    // Repeats the Esc and Enter handling of onKeyDown for key presses that the web pane reports
    // through its own signal.
    connect(m_wb, &platform::WebPane::keyDown, this, [this](int key, bool, bool, bool, int) {
        if (key == 27)
            MsgClose();
        else if (key == 13)
            m_cmd[0]->click();
    });
    m_cmdMsg = new QPushButton(gb(QStringLiteral("下一条")), this);
    m_cmdDelAll = new QPushButton(gb(QStringLiteral("删除所有")), this);
    m_cmd[0] = new QPushButton(gb(QStringLiteral("确定")) + QStringLiteral("(&A)"), this);
    m_cmd[1] = new QPushButton(gb(QStringLiteral("取消")) + QStringLiteral("(&E)"), this);
    m_cmd[2] = new QPushButton(gb(QStringLiteral("交谈")) + QStringLiteral("(&C)"), this);
    m_cmd[0]->setDefault(true);
    // The ### is a placeholder until IniForm puts the sender's name into the label.
    m_chkDeny = new QCheckBox(gb(QStringLiteral("拒收来自###的信息")), this);
    m_chkDenyAll = new QCheckBox(gb(QStringLiteral("拒收所有消息")), this);
    m_chkAll = new QCheckBox(gb(QStringLiteral("禁止自动弹出本窗口")), this);

    connect(m_cmdMsg, &QPushButton::clicked, this, [this] {
        // With MsgShown left at its old number, IniForm would redraw the current entry instead of
        // moving on.
        msgs().MsgShown = 0;
        ShowNextUnread(msgs().MsgCount());
    });
    connect(m_cmdDelAll, &QPushButton::clicked, this, [this] { DeleteAllMsgs(); });
    connect(m_cmd[0], &QPushButton::clicked, this, [this] {
        // The name goes in lower case between dollar signs, so a sender Anna adds $anna$. The
        // delimiters keep a name distinct from a longer one that contains it.
        if (m_chkDeny->isChecked())
            msgs().MsgDenyList += QLatin1Char('$') + m_denyTag.toLower() + QLatin1Char('$');
        hide();
        MsgClose();
    });
    connect(m_cmd[1], &QPushButton::clicked, this, [this] { MsgClose(); });
    connect(m_cmd[2], &QPushButton::clicked, this, [this] {
        if (!m_denyTag.isEmpty() && showChatName)
            showChatName(m_denyTag.toLower());
        MsgClose();
    });
    // clicked fires on user action only, so the setChecked calls in load and IniForm do not write
    // back into the message state.
    connect(m_chkDenyAll, &QCheckBox::clicked, this, [this](bool on) { msgs().MsgDenyAll = on ? 1 : 0; });
    connect(m_chkAll, &QCheckBox::clicked, this, [](bool on) { msgs().buttonTag = on ? QStringLiteral("on") : QStringLiteral("off"); });
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& outerHtml) {
        QString text = outerHtml;
        // Stripping the tags leaves the visible link text, which routeLink passes on when it opens
        // a member page.
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        routeLink(tipLinkAddress(outerHtml), text);
    });
}

void FrmPilo_Msg::setInner(const QString& id, const QString& html) { setInnerHtml(m_wb, id, html); }

// Prepares the window without showing it. Each coordinate is checked separately, and a saved 0
// counts as not saved: on a 1920 by 1080 screen, a 622 by 383 window then lands at 649, 174.
void FrmPilo_Msg::load()
{
    m_chkDenyAll->setChecked(msgs().MsgDenyAll == 1);
    const QPoint saved = msgs().viewerPos;
    const QSize screen = platform::screenSizePixels();
    const int left = saved.x() != 0 ? saved.x() : (screen.width() - width()) / 2;
    const int top = saved.y() != 0 ? saved.y() : (screen.height() - height()) / 4;
    move(left, top);
    // The page is written once and reused on later openings; a false result leaves the flag clear,
    // so the next load tries again.
    if (!m_pageReady)
        m_pageReady = m_wb->writeDocument(QStringLiteral("<html><body style='margin:0'>") + kSkeleton + QStringLiteral("</body></html>"));
    m_open = true;
}

// An open window keeps its current message: the number is only stored in MsgToShow and the window
// shown again.
void FrmPilo_Msg::FrmMsgShow(int number)
{
    msgs().MsgToShow = number;
    if (m_open) {
        if (!globals().tipModalOpen)
            show();
        return;
    }
    load();
    IniForm(msgs().MsgToShow);
}

// Number 0 means there is nothing to display: the message controls are disabled and the page is
// left as it was. A number with no entry behind it is logged and leaves the page unchanged.
void FrmPilo_Msg::IniForm(int n)
{
    MsgState& m = msgs();
    if (!m_open)
        load();
    if (n == 0) {
        m_cmdMsg->setEnabled(false);
        m_cmdDelAll->setEnabled(false);
        m_cmd[2]->setEnabled(false);
        m_chkDeny->setEnabled(false);
        m_chkDeny->setText(gb(QStringLiteral("拒收来信")));
        if (!globals().tipModalOpen)
            show();
        return;
    }
    int b = n;
    if (m.MsgShown == 0)
        setMsgUnread(MsgUnread() - 1);
    else
        b = m.MsgShown;
    if (!m.valid(b)) {
        ErrRecord(QStringLiteral("FrmPilo_Msg_IniForm"), 9, QStringLiteral("no such message"), QString());
        return;
    }
    // The count no longer includes the message now being opened, so with 3 unread before, the
    // button reads 2.
    m_cmdMsg->setEnabled(MsgUnread() > 0);
    m_cmdMsg->setText(gb(QStringLiteral("下一条(%1)").arg(MsgUnread())));
    m_cmdDelAll->setEnabled(MsgUnread() > 0);
    m.MsgShown = b;
    MsgItem& item = m.at(b);
    item.Shown = true;
    item.IsUnread = false;
    m_chkAll->setChecked(m.buttonTag == QLatin1String("on"));
    layoutControls();
    m_denyTag = item.Sender;
    m_chkDeny->setChecked(false);
    // Senders without a name and system accounts cannot be denied.
    m_chkDeny->setEnabled(!item.Sender.isEmpty() && !UrTable::IsSystemAccount(item.Sender));
    m_chkDeny->setText(gb(QStringLiteral("拒收来自 ") + item.Sender.toLower() + QStringLiteral(" 的消息")));
    // The sender is percent-encoded for the query string first, and the result is then escaped for
    // the markup.
    setInner(QStringLiteral("name"), QStringLiteral("<a href=") + htmlEscaped(globals().BaseURL) + QStringLiteral("/info.asp?id=") +
                                         htmlEscaped(common::url::URLEnCode(item.Sender)) + QStringLiteral(" target=_blank><font color=#AA0000>") +
                                         htmlEscaped(item.Sender.toLower()) + QStringLiteral("</font></a>"));
    setInner(QStringLiteral("time"), htmlEscaped(item.Time));
    setInner(QStringLiteral("text"), gb(item.Text));
    // While a modal tip is open the content is filled in but the window stays as it is; a later
    // FrmMsgShow can show it, since m_open is already set.
    if (!globals().tipModalOpen) {
        show();
        raise();
        activateWindow();
    }
    const UrTable& t = m_link.table();
    const int slot = t.UrIndexByName(item.Sender);
    // Talking is offered only when the sender has a slot above 0 in the member table and is
    // online.
    m_cmd[2]->setEnabled(slot > 0 && t.at(slot).Online);
    m.MsgToShow = 0;
}

void FrmPilo_Msg::ReadMsg(int n) { IniForm(n); }

// The scan starts at entry 1 whatever n is; n only decides whether a queue of one closes the
// window first. If that single entry is unread, IniForm then loads the window again.
void FrmPilo_Msg::ShowNextUnread(int n)
{
    MsgState& m = msgs();
    n = qMin(n, m.MsgCount());
    if (n == 1 && m.MsgCount() == 1)
        MsgClose();
    for (int i = 1; i <= m.MsgCount(); ++i) {
        if (m.at(i).IsUnread) {
            m.MsgShown = 0;
            IniForm(i);
            return;
        }
        // The loop reads MsgCount again after each pump, so a table emptied in between ends the
        // scan before at is called.
        platform::pump();
    }
}

// With entries 2, 4 and 5 unread, first stops at 2, while last runs through and keeps 5. With none
// unread the display stays unchanged.
void FrmPilo_Msg::ShowFirstOrLast(bool first)
{
    MsgState& m = msgs();
    int found = 0;
    for (int i = 1; i <= m.MsgCount(); ++i)
        if (m.at(i).IsUnread) {
            found = i;
            if (first)
                break;
        }
    if (found == 0)
        return;
    m.MsgShown = 0;
    IniForm(found);
}

// Drops the entries already read as well. The count is zeroed before MsgClose, whose test for
// waiting messages depends on it.
void FrmPilo_Msg::emptyQueue()
{
    setMsgUnread(0);
    msgs().table.clear();
    MsgClose();
}

// Deleting only marks the entry as read, so the numbers of the others stay valid until the last
// unread one is gone and the table is cleared. Deleting the displayed entry with 1 other unread
// leaves the count at 1, and ShowNextUnread then opens that other one.
void FrmPilo_Msg::DeleteMsg(int n)
{
    MsgState& m = msgs();
    if (MsgUnread() == 0) {
        MsgClose();
        return;
    }
    // Only an unread entry lowers the count: the one on display was counted when it was shown.
    if (m.valid(n) && m.at(n).IsUnread) {
        setMsgUnread(MsgUnread() - 1);
        m.at(n).IsUnread = false;
    }
    if (MsgUnread() > 0) {
        m.MsgShown = 0;
        ShowNextUnread(n);
        MsgRefresh();
    } else {
        emptyQueue();
    }
}

// The name must equal the stored sender exactly, including case. The queue is emptied only after
// the loop, because clearing the table during it would invalidate the iteration.
void FrmPilo_Msg::DeleteMsgsFrom(const QString& name)
{
    MsgState& m = msgs();
    for (MsgItem& item : m.table)
        if (item.IsUnread && item.Sender == name) {
            item.IsUnread = false;
            setMsgUnread(MsgUnread() - 1);
        }
    if (MsgUnread() > 0)
        ShowNextUnread(1);
    else
        emptyQueue();
    MsgRefresh();
}

void FrmPilo_Msg::DeleteAllMsgs()
{
    for (MsgItem& item : msgs().table)
        item.IsUnread = false;
    emptyQueue();
}

// Calls startTimer for waiting messages even when the window is already closed; unload calls it
// only when it really closes an open one.
void FrmPilo_Msg::MsgClose()
{
    if (MsgUnread() > 0 && startTimer)
        startTimer();
    unload();
}

// Hides the window but keeps the object and its page for the next load. Clearing m_open first
// makes a nested or repeated call return at once, and resetting MsgShown lets the next IniForm
// accept a new number.
void FrmPilo_Msg::unload()
{
    if (!m_open)
        return;
    m_open = false;
    msgs().MsgShown = 0;
    msgs().viewerPos = pos();
    hide();
    if (startTimer)
        startTimer();
}

void FrmPilo_Msg::routeLink(const QString& address, const QString& linkText)
{
    // Takes everything behind the key, so /del.asp?id=3 gives 3. Each use follows a contains test
    // for the same key. Text that is not a plain number becomes 0 through toInt.
    auto after = [&](const QString& key) { return address.mid(address.indexOf(key) + key.size()); };
    if (address.contains(QLatin1String("/popchat.asp?id="))) {
        MsgClose();
    } else if (address.contains(QLatin1String("/first.asp"))) {
        ShowFirstOrLast(true);
    } else if (address.contains(QLatin1String("/last.asp"))) {
        ShowFirstOrLast(false);
    } else if (address.contains(QLatin1String("/next.asp?id=")) || address.contains(QLatin1String("/pre.asp?id="))) {
        // Cleared so that IniForm uses the number from the link.
        msgs().MsgShown = 0;
        IniForm(after(address.contains(QLatin1String("/next.asp?id=")) ? QStringLiteral("/next.asp?id=") : QStringLiteral("/pre.asp?id=")).toInt());
    } else if (address.contains(QLatin1String("/read.asp?id="))) {
        ReadMsg(after(QStringLiteral("/read.asp?id=")).toInt());
    } else if (address.contains(QLatin1String("/delname.asp?id="))) {
        DeleteMsgsFrom(after(QStringLiteral("/delname.asp?id=")));
    } else if (address.contains(QLatin1String("/del.asp?id="))) {
        DeleteMsg(after(QStringLiteral("/del.asp?id=")).toInt());
    } else if (address.contains(QLatin1String("/delall.asp"))) {
        DeleteAllMsgs();
    } else if (address.contains(QLatin1String("/info.asp?id=")) || address.contains(QLatin1String("/paper"))) {
        Pilo_UrlToGo(address, linkText, QString(), false);
        MsgClose();
    } else {
        MsgClose();
    }
}

// Works with at least 466 by 200 pixels, so the controls do not collapse in a smaller window. The
// three lower buttons are placed from right to left, all using the first one's width: at 622
// pixels wide with 80-pixel buttons, they start at 520, 426 and 332.
void FrmPilo_Msg::layoutControls()
{
    const int w = qMax(width(), 7000 / kTwips);
    const int h = qMax(height(), 3000 / kTwips);
    m_wb->setGeometry(-2, -2, w + 4, h - 1230 / kTwips);
    const int bw = m_cmd[0]->sizeHint().width();
    const int top = h - 750 / kTwips;
    const int right = w + 2;
    m_cmd[0]->move(right - bw - 360 / kTwips, top);
    m_cmd[1]->move(m_cmd[0]->x() - 220 / kTwips - bw, top);
    m_cmd[2]->move(m_cmd[1]->x() - 220 / kTwips - bw, top);
    m_chkDeny->move(m_cmd[2]->x(), h - 1130 / kTwips);
    m_chkDeny->adjustSize();
    m_chkDenyAll->move(120 / kTwips, h - 1130 / kTwips);
    m_chkDenyAll->adjustSize();
    m_chkAll->move(120 / kTwips, h - 780 / kTwips);
    m_chkAll->adjustSize();
    m_cmdDelAll->move(width() - 3600 / kTwips, 90 / kTwips);
    m_cmdMsg->move(m_cmdDelAll->x() + m_cmdDelAll->sizeHint().width() + 4, 90 / kTwips);
    // Both upper buttons lie over the web pane and must be raised to stay visible.
    m_cmdMsg->raise();
    m_cmdDelAll->raise();
}

void FrmPilo_Msg::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layoutControls();
}

void FrmPilo_Msg::onKeyDown(int& keyCode, int)
{
    if (keyCode == 27) {
        // keyCode is a reference, so the caller gets 0 back for a key handled here.
        keyCode = 0;
        MsgClose();
    } else if (keyCode == 13) {
        keyCode = 0;
        m_cmd[0]->click();
    }
}

void FrmPilo_Msg::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window itself; MsgClose hides it and saves its
    // position instead.
    event->ignore();
    MsgClose();
}

void FrmPilo_Msg::mousePressEvent(QMouseEvent* event)
{
    platform::Form::mousePressEvent(event);
    // A press in the top 26 pixels starts a drag and stores the pointer's offset from the window
    // corner; -1, -1 means no drag. For a window at 100, 50 pressed at 130, 60 the offset is 30,
    // 10, and moving the pointer to 230, 160 puts the window at 200, 150.
    m_dragFrom = event->position().y() < 400 / kTwips ? event->globalPosition().toPoint() - pos() : QPoint(-1, -1);
}

void FrmPilo_Msg::mouseMoveEvent(QMouseEvent* event)
{
    platform::Form::mouseMoveEvent(event);
    if (m_dragFrom != QPoint(-1, -1) && (event->buttons() & Qt::LeftButton) && !isMaximized())
        move(event->globalPosition().toPoint() - m_dragFrom);
}

} // namespace pilo
