#pragma once

#include "assistant/core/ChatLink.h"

#include <QObject>
#include <QString>

#include <functional>

namespace platform {
class WebPane;
}

namespace pilo {

// A text as a script's string literal, and the markup of an element of a pane (true when found).
QString jsString(const QString& text);
bool setInnerHtml(platform::WebPane* pane, const QString& id, const QString& html);

// The 5-second limit between two typed lines, on the monotonic clock.
class SendGate {
public:
    // True (and the send recorded) when no line went out within the last 5 seconds.
    bool allow(qint64 nowMs);
    // The line last allowed did not go out: the limit counts from the send before it.
    void cancelLast() { m_lastMs = m_previousMs; }

private:
    qint64 m_lastMs = -1;
    qint64 m_previousMs = -1;
};

// A link clicked in the member list or the conversation pane: its address (completed with the
// service's base; the list's own links keep their path), its text, and the pane it was in.
struct PaneLink {
    QString address;
    QString text;
    bool chatPane = false;
};

// What sending the typed text did.
enum class SendOutcome { Sent, TooSoon, Empty, PartnerUnknown, NotConnected, PartnerOffline, CannotCode, Posted, PostRefused, PostFailed };

// The body of a public post: channel, topic index and the whole text, percent-encoded.
QString publicPostBody(int channel, const QString& topicIndex, const QString& text);

// The chat's three panes of the main window: the member list (groups, entries, conversation
// tabs), the conversation pane (a section per member and the public area) and the input box.
// They show what the chat link and the member table tell them; the main window hands over
// its panes and asks for the chat tab through the seams below.
class ChatPanes : public QObject {
public:
    ChatPanes(ChatLink& link, platform::WebPane* list, platform::WebPane* chat, platform::WebPane* input,
              QObject* parent = nullptr);

    // Writes the three pages and takes over the link's views (the main window's own views,
    // installed before, are called as well).
    bool build();

    // Member list.
    void UrListAddNew(const UrInfo& member, bool live, int minutes);
    void entryGone(const UrInfo& member);
    void ChatNameAddNew(const QString& name, int slot);
    void ChatNameStyle(const QString& name, bool selected, int mode);
    void CloseChatName(const QString& name);
    void UrListValidCheck();
    // Conversation pane.
    void ShowChatName(const QString& name, bool switchTab);
    void ChatWindowAddNew(const QString& name, int slot);
    void WordsShow(bool isPublic, const QString& name, const QString& text, bool own, const QString& time, int channel);
    void WordsToMain(const QString& sender, const QString& text, int slot, bool isPublic);
    int sectionLines(const QString& name);
    QString openChat() const { return m_openChat; }
    int ownChars() const { return m_ownChars; }
    platform::WebPane* listPane() const { return m_list; }
    platform::WebPane* chatPane() const { return m_chat; }
    // Input box: Enter sends what is typed.
    SendOutcome sendTyped();

    // Seams to the main window: whether the chat tab is the current one, selecting it, and the
    // public room's poll after a post.
    std::function<bool()> chatTabCurrent;
    std::function<void()> selectChatTab;
    std::function<void()> pollPublicRoom;
    // A link of the list or conversation pane that the panes do not take themselves (the
    // connect request, closing and opening a conversation); true when it was handled.
    std::function<bool(const PaneLink& link)> linkHandler;
    // A private line the user is not looking at, to be queued as a member message.
    std::function<void(const QString& sender, const QString& text)> queueMessage;
    QString topicIndex = QStringLiteral("0");
    int channel = 0; // 0 square (posts go there: no channel tab is ever chosen), 1 topic, 2 staff room

private:
    void onPaneClick(const QString& outerHtml, bool chatPane);
    void onInputKey(int keyCode);
    QString base() const;
    int publicLines();
    int channelLines(int channel);
    void setInner(platform::WebPane* pane, const QString& id, const QString& html);
    void setGroupCount(const QString& group, int less);

    ChatLink& m_link;
    platform::WebPane* m_list;
    platform::WebPane* m_chat;
    platform::WebPane* m_input;
    QString m_openChat;
    int m_lineCounter = 0;
    int m_ownChars = 0;
    int m_otherChars = 0;
    SendGate m_gate;
};

} // namespace pilo
