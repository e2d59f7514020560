#pragma once

#include <QByteArray>
#include <QHostAddress>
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

// The chat server's bounds; each keeps one careless or hostile link from taking the server's
// memory, time or links from the others. They stay well above what a member's assistant needs:
// its longest frame is about a kilobyte, it sends a typed line at most every few seconds, and
// one assistant holds one link.
struct ChatLimits {
    int frameBytes = 4096;             // a longer frame, or as many bytes without a "~", closes the link
    int announceMs = 60000;            // a link that has not announced a member by then is closed
    qint64 queuedBytes = 1024 * 1024;  // a link whose unsent output passes this is dropped
    int burstFrames = 30;              // SPEAKTOONE, SPEAKTOALL, LIVESETTED and ASKFORHELP of a link:
    int framesPerMinute = 120;         // this many at once, then this many a minute; beyond, the link is closed
    int linksPerAddress = 50;          // links from one address at the same time
    int links = 2000;                  // links at the same time
    int loginIdleMs = 120000;          // an open login none of whose links has been seen this long closes
    int sweepMs = 1000;                // real milliseconds between two checks of the time limits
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

    // The HTTP side opens a login when the assistant's login succeeds, from the address the
    // login came from, and closes it when the member logs out. A link may announce the name of
    // an open login only from that address; a login none of whose links has been seen for the
    // limit's time closes by itself.
    void openLogin(const ChatMember& member, const QHostAddress& from);
    void closeLogin(const QString& name);
    bool isLoginOpen(const QString& name) const;

    // The help request's question of a member (sender#title#page#id#place, empty for none).
    void setQuestionLookup(std::function<QString(const QString& name)> lookup);

    // Links beyond this many announced members are told the server is full.
    void setCapacity(int links);
    void setLimits(const ChatLimits& limits);
    ChatLimits limits() const;

    // Controls for tests and demonstrations.
    void sendNotice(const QString& markup);            // a server notice to everybody
    void sendServerMessage(const QString& text);       // a FANRENMING notice to everybody
    void sendPublicInto(const QString& payload);       // a PUBLICINTO frame to everybody
    bool kick(const QString& name);                    // NEEDTOEXIT1, then the link is closed
    bool drop(const QString& name);                    // the link is cut without a word
    bool sendRaw(const QString& name, const QByteArray& bytes);

    // The members announced now, in the order they came.
    QStringList online() const;
    // The links held now, announced or not.
    int linkCount() const;
    // The bytes the server holds for its links: output not sent yet and input not handled yet,
    // of every link it has not let go of, closing ones included.
    qint64 queuedBytes() const;
    // Every frame in and out, decoded: "<index> < FRAME" received, "<index> > FRAME" sent.
    QStringList log() const;
    void clearLog();

private:
    friend class ChatWorker;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace service
