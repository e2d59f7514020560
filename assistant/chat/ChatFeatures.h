#pragma once

#include "assistant/chat/ChatPanes.h"
#include "assistant/chat/PubRoom.h"
#include "assistant/core/FriendList.h"
#include "assistant/core/HelpRequest.h"
#include "assistant/core/InfoMenu.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;

namespace platform {
class Timer;
}

namespace pilo {

class FrmPilo_Msg;

// What the chat offers besides its panes: the public room, friends, help requests and the live
// state, the member messages with their viewer and blinking button, the member pop-up menu and
// the analysis table. The main window creates it after the panes are built and calls the entry
// points below from its menus; it hands over the seams at the end.
class ChatFeatures : public QObject {
public:
    ChatFeatures(ChatLink& link, ChatPanes& panes, QObject* parent = nullptr);
    ~ChatFeatures() override;

    PubRoom& room() { return *m_room; }

    // Friends.
    void SetFriendsList();
    void FriendAddnew(int slot, const QString& name);
    void FriendDel(int slot, const QString& name);
    void FriendEntryShow(const QString& name);
    void FriendEntryRemove(const QString& name);
    void MyFriendLogin(const QString& name, bool online, int slot);
    // The menu's and the section header's friend command: add, or remove a friend.
    void toggleFriend(const QString& name);
    const FriendList& friends() const { return m_friends; }

    // A help administrator is online: the tip record is filled (no box opens) and the message
    // sound plays.
    void StaffOnlineNotice(const QString& name);

    // Help requests and the live state.
    void AskForHelpSend();
    void DealAskForHelp(const QString& payload);
    void SetMyLiveState();

    // Member messages: queues one, and opens the viewer on it or blinks the button.
    void MsgAdd(const QString& sender, const QString& text, bool forcePopUp = false);
    void TmrMsgTick();
    void startMsgTimer();
    bool msgTimerRunning() const;
    bool msgHighlighted() const { return m_msgPhase; }
    FrmPilo_Msg* viewer() const { return m_viewer; }
    // Shows the viewer on a message (FrmMsgShow); the viewer is made when first shown.
    void showViewer(qint64 number);
    // The status bar's message button: the notice when nothing is unread, the viewer on the
    // current message, the blinking stopped. The host's "msg0" adds the notice only.
    void messageButtonClick();
    void hostMsg0();

    // The member menu; returns whether it took the name or address.
    void InfoShow(const QString& name, bool direct);
    bool InfoLinkShow(const QString& address, bool direct);
    void infoCommand(infomenu::Command command, const QString& name);
    QMenu* infoMenu() const { return m_menu; }
    QString infoMenuName() const;
    QStringList autoReplies() const { return m_autoReplies; }

    // The online member analysis in a web message window.
    void ManListShow();

    // Seams to the main window: whether it is visible, and the painting of its message button.
    std::function<bool()> windowVisible;
    std::function<void(bool highlighted, const QString& tooltip)> paintMsgButton;

private:
    bool onLink(const PaneLink& link);
    bool visible() const { return !windowVisible || windowVisible(); }

    ChatLink& m_link;
    ChatPanes& m_panes;
    std::unique_ptr<PubRoom> m_room;
    FriendList m_friends;
    help::RequestGate m_helpGate;
    QString m_seenQuestions;
    platform::Timer* m_msgTimer;
    bool m_msgPhase = false;
    QPointer<FrmPilo_Msg> m_viewer; // gone when the library's windows are unloaded
    QMenu* m_menu = nullptr;
    QStringList m_autoReplies;
};

} // namespace pilo
