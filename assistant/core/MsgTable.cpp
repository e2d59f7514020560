/*
 * Holds the shared message queue and decides whether a new message opens the viewer or blinks the
 * button. The unread count lives in globals() rather than in the queue, so code that changes
 * either must keep the two in step.
 */
#include "assistant/core/MsgTable.h"

#include "assistant/core/PiloGlobals.h"
#include "common/LangWrap.h"
#include "platform/Clock.h"

namespace pilo {

namespace {
MsgState g_msgs;
} // namespace

MsgState& msgs() { return g_msgs; }

int MsgUnread() { return globals().unreadMessages; }

void setMsgUnread(int count) { globals().unreadMessages = qMax(0, count); }

void resetMsgs()
{
    g_msgs = MsgState();
    setMsgUnread(0);
}

MsgAddOutcome queueMsg(const QString& sender, const QString& text, bool forcePopUp)
{
    MsgState& m = g_msgs;
    const QString lower = sender.toLower();
    // The marks around the name keep "ann" from matching "$joann$"; entries in the list must be
    // lower case to match.
    if (m.MsgDenyAll == 1 || m.MsgDenyList.contains(QLatin1Char('$') + lower + QLatin1Char('$')))
        return MsgAddOutcome::Dropped;
    MsgItem item;
    item.Sender = lower;
    item.Text = common::lang::GBShow(globals().language, text);
    item.Time = platform::clock().now().toString(QStringLiteral("HH:mm:ss"));
    item.IsUnread = true;
    m.table << item;
    setMsgUnread(MsgUnread() + 1);
    if ((m.buttonTag != QLatin1String("off") && !forcePopUp) || globals().hiddenFlag) {
        m.blinking = true;
        return MsgAddOutcome::Blink;
    }
    m.blinking = false;
    return MsgAddOutcome::Show;
}

void MsgRefresh()
{
    MsgState& m = g_msgs;
    if (MsgUnread() == m.MsgCount())
        return;
    QList<MsgItem> kept;
    for (const MsgItem& item : std::as_const(m.table))
        if (item.IsUnread)
            kept << item;
    // With nothing unread the old entries stay instead of leaving an empty table.
    if (kept.isEmpty())
        return;
    m.table = kept;
    setMsgUnread(int(kept.size()));
}

QString msgButtonTip(int unread)
{
    return unread > 0 ? QStringLiteral("(%1)条未读的消息").arg(unread) : QStringLiteral("没有未读的消息");
}

} // namespace pilo
