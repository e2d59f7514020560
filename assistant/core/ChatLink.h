#pragma once

#include "assistant/core/UrTable.h"
#include "common/ChatLine.h"

#include <QObject>
#include <QQueue>
#include <QString>

#include <functional>

class QTcpSocket;

namespace platform {
class Timer;
}

namespace pilo {

// Calls a view when one is installed.
template <typename F, typename... A>
void callView(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// What the link asks of the main window and its panes; each may be left empty.
struct ChatLinkViews {
    std::function<void(const QString& text)> info;        // the link status text of the member list
    std::function<void(const QString& color)> cmdColor;   // the colour of the "Open ChatPilo" link
    std::function<void(bool shown)> showList;             // the member list in place of the link
    std::function<void(const QString& name)> sound;
    std::function<void(const QString& text, bool modal, int seconds)> tip;
    std::function<void(const QString& text)> statusLine;
    std::function<void(const QString& text)> onlineTime;
    std::function<void()> busy;         // the link activity indicator
    std::function<void()> hideMain;
    std::function<void()> unloadMain;
    std::function<void()> openPublicArea;
    // A private line received (already decoded) and a public line or server notice ("admi").
    std::function<void(const UrInfo& sender, const QString& text)> privateLine;
    std::function<void(const QString& sender, const QString& text, int slot)> publicLine;
    std::function<void(const QString& payload)> askForHelp;
};

// The chat link of the main window: one TCP connection to the chat server, the frames received
// queued and handled one per tick, the connection checked every 10 seconds and opened again
// once when lost, lines sent, leaving, and the chat web base kept current.
class ChatLink : public QObject {
public:
    explicit ChatLink(QObject* parent = nullptr);
    ~ChatLink() override;

    ChatMe& me() { return m_me; }
    UrTable& table() { return m_table; }
    UrTableViews& tableViews() { return m_tableViews; }
    ChatLinkViews& views() { return m_views; }

    // The "Open ChatPilo" request (also the first connection after the member list is built).
    void ConnectRequest();
    bool ConnectHost();
    bool ChatIsConnected() const;
    // Sends a line; false when nothing was sent (not connected, or a text that cannot be coded).
    bool SendData(const QString& text, bool isPublic, int targetIndex, int targetSlot, bool keepHistory);
    void WinSckSend(const QString& command, const QString& payload = {});
    void ChatServiceClose();
    void setLive(bool active) { WinSckSend(QStringLiteral("LIVESETTED"), active ? QStringLiteral("0") : QStringLiteral("1")); }
    // Appends to a slot's conversation history.
    void AddSayToLv(const QString& text, int slot, const QString& name);

    // Starts the chat web base timer (the window's load) and refreshes the base once.
    void startChatWebTimer();
    void refreshChatWebUrl();

    bool exitFlag() const { return m_exit; }
    void setExitFlag(bool on) { m_exit = on; }
    int connectRequests() const { return m_requests; }
    qint64 onlineSeconds() const { return m_onlineSeconds; }
    int queued() const { return int(m_queue.size()); }
    // The online time text of a number of seconds (with the earlier online minutes).
    static QString onlineTimeText(qint64 seconds, int earlierMinutes);
    // The port of the chat server: the setting "Assistant/ChatPort", 1561 by default.
    static quint16 chatPort();

private:
    void received();
    void queueTick();
    void DealDataComing(const QString& command, const QString& payload);
    void checkTick();
    void SpeakPriv(const QString& payload);
    void SpeakPubl(const QString& payload);
    void publicInto(const QString& payload);
    void show(const std::function<void()>& f) { if (f) f(); }

    ChatMe m_me;
    UrTableViews m_tableViews;
    UrTable m_table{m_me, m_tableViews};
    ChatLinkViews m_views;
    QTcpSocket* m_socket = nullptr;
    bool m_socketError = false;
    common::chatline::FrameReader m_reader;
    QQueue<QString> m_queue;
    platform::Timer* m_queueTimer = nullptr;
    platform::Timer* m_checkTimer = nullptr;
    platform::Timer* m_webTimer = nullptr;
    int m_webCounter = 99;
    bool m_exit = false;
    bool m_guard = false;
    qint64 m_attemptStartMs = -1;
    int m_requests = 0;
    qint64 m_onlineSeconds = 0;
};

} // namespace pilo
