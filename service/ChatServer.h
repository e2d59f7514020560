#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace service {

class ChatWorker;

// A member whose assistant login is open, with what the chat lists of him.
struct ChatMember {
    QString name;
    int age = 0;
    int sex = 0;   // 1 male, 0 female
    int level = 0; // 0, 1, 2 (VIP)
};

// The chat server: a TCP listener on a thread of its own that lets members whose assistant
// login is open announce themselves, lists them to each other, relays their lines under the
// index and name of the link they came by, and tells everybody who left or locked himself.
// Every public function may be called from any thread but the server's own.
class ChatServer {
public:
    explicit ChatServer(bool echoLog = false);
    ~ChatServer();
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    // Listens on the host and port (0: any free port); false when it cannot bind.
    bool start(const QString& host, quint16 port);
    void stop();
    bool isRunning() const;
    quint16 port() const;

    // The HTTP side opens a login when the assistant's login succeeds and closes it when the
    // member logs out; only open logins may announce themselves on the chat.
    void openLogin(const ChatMember& member);
    void closeLogin(const QString& name);
    bool isLoginOpen(const QString& name) const;

    // The help request's question of a member (sender#title#page#id#place, empty for none).
    void setQuestionLookup(std::function<QString(const QString& name)> lookup);

    // Links beyond this many announced members are told the server is full.
    void setCapacity(int links);

    // Controls for tests and demonstrations.
    void sendNotice(const QString& markup);            // a server notice to everybody
    void sendServerMessage(const QString& text);       // a FANRENMING notice to everybody
    void sendPublicInto(const QString& payload);       // a PUBLICINTO frame to everybody
    bool kick(const QString& name);                    // NEEDTOEXIT1, then the link is closed
    bool drop(const QString& name);                    // the link is cut without a word
    bool sendRaw(const QString& name, const QByteArray& bytes);

    // The members announced now, in the order they came.
    QStringList online() const;
    // Every frame in and out, decoded: "<index> < FRAME" received, "<index> > FRAME" sent.
    QStringList log() const;
    void clearLog();

private:
    friend class ChatWorker;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace service
