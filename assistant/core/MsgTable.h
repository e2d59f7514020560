#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// The member messages: the queue the message viewer shows one by one, its counters, the
// refusals, and the state of the status bar's message button. The unread count is the one the
// host reads (globals().unreadMessages).
namespace pilo {

struct MsgItem {
    QString Sender; // lower case; empty for a notice
    QString Time;   // "hh:mm:ss"
    QString Text;   // markup
    bool IsUnread = false;
    bool Shown = false;
};

struct MsgState {
    QList<MsgItem> table;        // entry n at table[n - 1]
    int MsgShown = 0;            // the entry on display in the viewer, 0 for none
    int MsgToShow = 0;           // the entry the viewer shows once its page is ready
    int MsgDenyAll = 0;
    QString MsgDenyList;         // "$name$" each
    QPoint viewerPos;            // where the viewer was closed; (0, 0) before
    QString buttonTag = QStringLiteral("off"); // "on": the viewer never opens by itself
    bool blinking = false;

    int MsgCount() const { return int(table.size()); }
    MsgItem& at(int n) { return table[n - 1]; }
    bool valid(int n) const { return n >= 1 && n <= table.size(); }
};

MsgState& msgs();
// The unread count, shared with the host's getter.
int MsgUnread();
void setMsgUnread(int count);
// Back to an empty queue (a new library instance).
void resetMsgs();

enum class MsgAddOutcome { Dropped, Blink, Show };
// Queues a message (the sender kept in lower case, the text through the language wrapper) unless
// all messages or the sender are refused; says whether the viewer opens on it or the button
// blinks: it blinks when the button's tag is not "off" (and the pop-up is not forced), or while
// the windows are hidden.
MsgAddOutcome queueMsg(const QString& sender, const QString& text, bool forcePopUp);
// Compacts the queue to its unread entries (all left unread), unless every entry is unread or
// none is.
void MsgRefresh();
// The button's tooltip for the unread count.
QString msgButtonTip(int unread);

} // namespace pilo
