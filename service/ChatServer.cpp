#include "service/ChatServer.h"

#include "common/ChatLine.h"
#include "common/ReservedNames.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "service/Server.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>

namespace service {

namespace {

using common::chatline::FrameReader;
using common::chatline::frameBytes;

constexpr int kLogEntries = 5000;

qint64 nowMs() { return platform::clock().monotonicMs(); }

// An address as one key, whether it came as IPv4 or as IPv4 mapped into IPv6.
QString addressKey(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

struct Link {
    QTcpSocket* socket = nullptr;
    int index = 0;
    QString address; // addressKey of the peer
    FrameReader reader;
    bool announced = false;
    bool refused = false;
    bool inactive = false;
    bool dropping = false; // its output passed the limit: it is cut as soon as the current work ends
    qint64 sinceMs = 0;    // accepted, or told to leave: the announce deadline counts from here
    double tokens = 0;     // frames it may still send at once
    qint64 refilledMs = 0;
    QChar tag;
    ChatMember member;
};

// An open assistant login: who, from where, and when a link of it was last seen.
struct OpenLogin {
    ChatMember member;
    QHostAddress from;
    qint64 seenMs = 0;
    int links = 0; // announced links of it now
};

} // namespace

// Lives on the server's thread: the listener, the links and what they say.
class ChatWorker : public QObject {
public:
    ChatWorker(ChatServer::Private& owner) : m_owner(owner) {}

    bool listen(const QString& host, quint16 port);
    void shutdown();
    quint16 port() const { return m_server ? m_server->serverPort() : 0; }

    void broadcast(const QString& command, const QString& payload, const Link* except = nullptr);
    void send(Link& link, const QString& command, const QString& payload = {});
    Link* byName(const QString& name);
    // Closes a link; `cut` discards what is still queued for it at once.
    void closeLink(Link& link, bool tellOthers, bool cut = false);
    // Tells an announced link to leave. The link stays open, so that its client reads the
    // frame, but it no longer counts as its member's; the client closes it.
    void retire(Link& link, const QString& code, bool tellOthers);
    QStringList announcedNames() const;
    qint64 queuedBytes() const;
    int linkCount() const { return int(m_links.size()); }
    void applyLimits();

private:
    ChatLimits limits() const;
    void sweep();
    void cutDropped();
    // A link of the login of this name came or went.
    void loginLinks(const QString& name, int change);
    bool withinRate(Link& link, const ChatLimits& limits);
    void accept();
    void receive(QTcpSocket* socket);
    void lost(QTcpSocket* socket);
    void handle(Link& link, const QString& frame);
    void announce(Link& link, const QString& payload);
    QString lockedList() const;
    QString record(const Link& link) const;

    ChatServer::Private& m_owner;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Link*> m_links;
    QList<Link*> m_order; // announced links in the order they came
    QHash<QString, int> m_perAddress;
    QList<QPointer<QTcpSocket>> m_dropped; // links whose output passed the limit, to be cut
    QTimer* m_sweep = nullptr;
    int m_nextIndex = 1;
};

struct ChatServer::Private {
    bool echo = false;
    QThread thread;
    ChatWorker* worker = nullptr;
    mutable QMutex mutex; // guards what follows
    QHash<QString, OpenLogin> logins;
    ChatLimits limits;
    int capacity = 500;
    std::function<QString(const QString&)> questionOf;
    QStringList log;
    QStringList online;

    void record(int index, bool in, const QString& frame)
    {
        const QString line = QStringLiteral("%1 %2 %3").arg(index).arg(in ? QLatin1Char('<') : QLatin1Char('>')).arg(frame);
        {
            QMutexLocker lock(&mutex);
            log << line;
            if (log.size() > kLogEntries)
                log.removeFirst();
        }
        if (echo)
            printLine(QStringLiteral("chat ") + line);
    }

    // Whether a login stays open; the caller holds `mutex`.
    bool loginLive(const OpenLogin& login, qint64 now) const
    {
        return login.links > 0 || now - login.seenMs <= limits.loginIdleMs;
    }

    // Runs f on the server's thread and waits for it.
    template <typename F>
    void run(F f)
    {
        if (!worker)
            return;
        QMetaObject::invokeMethod(worker, std::function<void()>(std::move(f)), Qt::BlockingQueuedConnection);
    }
};

bool ChatWorker::listen(const QString& host, quint16 port)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    m_sweep = new QTimer(this);
    connect(m_sweep, &QTimer::timeout, this, [this] { sweep(); });
    applyLimits();
    return m_server->listen(QHostAddress(host), port);
}

ChatLimits ChatWorker::limits() const
{
    QMutexLocker lock(&m_owner.mutex);
    return m_owner.limits;
}

void ChatWorker::applyLimits()
{
    if (m_sweep)
        m_sweep->start(qMax(10, limits().sweepMs));
}

// The time limits: links that never announced a member (or were told to leave and stay) and
// logins none of whose links has been seen.
void ChatWorker::sweep()
{
    const ChatLimits l = limits();
    const qint64 now = nowMs();
    QList<Link*> late;
    for (Link* link : std::as_const(m_links))
        if (!link->announced && now - link->sinceMs > l.announceMs)
            late << link;
    for (Link* link : late)
        closeLink(*link, false, true);
    QMutexLocker lock(&m_owner.mutex);
    m_owner.logins.removeIf([&](const auto& it) { return !m_owner.loginLive(it.value(), now); });
}

void ChatWorker::loginLinks(const QString& name, int change)
{
    QMutexLocker lock(&m_owner.mutex);
    auto it = m_owner.logins.find(name);
    if (it == m_owner.logins.end())
        return;
    it->links = qMax(0, it->links + change);
    it->seenMs = nowMs();
}

bool ChatWorker::withinRate(Link& link, const ChatLimits& l)
{
    const qint64 now = nowMs();
    link.tokens = qMin<double>(l.burstFrames, link.tokens + double(qMax<qint64>(0, now - link.refilledMs)) * l.framesPerMinute / 60000.0);
    link.refilledMs = now;
    if (link.tokens < 1)
        return false;
    link.tokens -= 1;
    return true;
}

qint64 ChatWorker::queuedBytes() const
{
    qint64 total = 0;
    if (m_server)
        for (const QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
            total += socket->bytesToWrite() + socket->bytesAvailable();
    for (const Link* link : m_links)
        total += link->reader.pending().size();
    return total;
}

void ChatWorker::shutdown()
{
    const QList<Link*> links = m_links.values();
    m_links.clear();
    for (Link* link : links) {
        if (link->announced)
            loginLinks(link->member.name, -1);
        link->socket->disconnect(this);
        link->socket->abort();
        link->socket->deleteLater();
        delete link;
    }
    m_links.clear();
    m_order.clear();
    m_perAddress.clear();
    m_dropped.clear();
    if (m_sweep)
        m_sweep->stop();
    if (m_server)
        m_server->close();
    QMutexLocker lock(&m_owner.mutex);
    m_owner.online.clear();
}

void ChatWorker::accept()
{
    sweep(); // the places of links past their time are free for the newcomers
    const ChatLimits l = limits();
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString address = addressKey(socket->peerAddress());
        if (m_links.size() >= l.links || m_perAddress.value(address) >= l.linksPerAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Lines leave at once, not after the peer's acknowledgement of the previous ones.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What is read waits here at most a frame's worth; the rest stays with the peer.
        socket->setReadBufferSize(qMax<qint64>(16384, 2 * qint64(l.frameBytes)));
        auto* link = new Link;
        link->socket = socket;
        link->index = m_nextIndex++;
        link->address = address;
        link->sinceMs = nowMs();
        link->refilledMs = link->sinceMs;
        link->tokens = l.burstFrames;
        ++m_perAddress[address];
        m_links.insert(socket, link);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { lost(socket); });
    }
}

void ChatWorker::receive(QTcpSocket* socket)
{
    Link* link = m_links.value(socket);
    if (!link)
        return;
    const ChatLimits l = limits();
    const qint64 longest = qMax(16, l.frameBytes);
    // A frame's limit at a time, so that one too long is noticed before more of it is read.
    while (socket->bytesAvailable() > 0) {
        const QStringList frames = link->reader.feed(socket->read(longest + 1));
        if (link->reader.pending().size() > longest) {
            closeLink(*link, true, true);
            return;
        }
        for (const QString& frame : frames) {
            if (!m_links.contains(socket))
                return; // an earlier frame closed the link
            if (frame.size() > longest || (frame.size() > longest / 2 && platform::codepage::toGbk(frame).size() > longest)) {
                closeLink(*link, true, true);
                return;
            }
            m_owner.record(link->index, true, frame);
            handle(*link, frame);
        }
        if (!m_links.contains(socket))
            return;
    }
}

void ChatWorker::lost(QTcpSocket* socket)
{
    Link* link = m_links.value(socket);
    if (link)
        closeLink(*link, true);
}

void ChatWorker::closeLink(Link& link, bool tellOthers, bool cut)
{
    QTcpSocket* socket = link.socket;
    if (!m_links.contains(socket))
        return;
    m_links.remove(socket);
    if (--m_perAddress[link.address] <= 0)
        m_perAddress.remove(link.address);
    const bool wasAnnounced = link.announced;
    if (wasAnnounced)
        loginLinks(link.member.name, -1);
    m_order.removeOne(&link);
    socket->disconnect(this);
    if (cut)
        socket->abort(); // what was queued for it goes now
    else
        socket->disconnectFromHost();
    socket->deleteLater();
    {
        QMutexLocker lock(&m_owner.mutex);
        m_owner.online = announcedNames();
    }
    if (wasAnnounced && tellOthers)
        broadcast(QStringLiteral("SOMEONEEND"), link.member.name);
    delete &link;
}

void ChatWorker::retire(Link& link, const QString& code, bool tellOthers)
{
    send(link, QStringLiteral("NEEDTOEXIT"), code);
    if (link.announced)
        loginLinks(link.member.name, -1);
    link.announced = false;
    link.refused = true;
    link.sinceMs = nowMs(); // it has the announce time to leave
    m_order.removeOne(&link);
    {
        QMutexLocker lock(&m_owner.mutex);
        m_owner.online = announcedNames();
    }
    if (tellOthers)
        broadcast(QStringLiteral("SOMEONEEND"), link.member.name);
}

void ChatWorker::send(Link& link, const QString& command, const QString& payload)
{
    if (link.dropping)
        return;
    m_owner.record(link.index, false, command + payload);
    link.socket->write(frameBytes(command, payload));
    // A peer that does not read is let go, with what waits for it; it is cut once the work at
    // hand (a broadcast over the links, say) is done.
    if (link.socket->bytesToWrite() > limits().queuedBytes) {
        link.dropping = true;
        m_dropped << QPointer<QTcpSocket>(link.socket);
        if (m_dropped.size() == 1)
            QMetaObject::invokeMethod(this, [this] { cutDropped(); }, Qt::QueuedConnection);
    }
}

void ChatWorker::cutDropped()
{
    const QList<QPointer<QTcpSocket>> dropped = std::exchange(m_dropped, {});
    for (const QPointer<QTcpSocket>& socket : dropped)
        if (Link* link = socket ? m_links.value(socket.data()) : nullptr)
            closeLink(*link, true, true);
}

void ChatWorker::broadcast(const QString& command, const QString& payload, const Link* except)
{
    for (Link* link : std::as_const(m_order))
        if (link != except)
            send(*link, command, payload);
}

Link* ChatWorker::byName(const QString& name)
{
    for (Link* link : std::as_const(m_order))
        if (link->member.name == name)
            return link;
    return nullptr;
}

QStringList ChatWorker::announcedNames() const
{
    QStringList names;
    for (const Link* link : m_order)
        names << link->member.name;
    return names;
}

QString ChatWorker::record(const Link& link) const
{
    common::chatline::MemberRecord r;
    r.index = link.index;
    r.age = link.member.age;
    r.sex = link.member.sex;
    r.level = link.member.level;
    r.tag = link.tag;
    r.name = link.member.name;
    return common::chatline::recordText(r);
}

QString ChatWorker::lockedList() const
{
    QString list = QStringLiteral("#");
    for (const Link* link : m_order)
        if (link->inactive)
            list += link->member.name + QLatin1Char('#');
    return list;
}

void ChatWorker::announce(Link& link, const QString& payload)
{
    if (link.announced)
        return;
    const qsizetype hash = payload.lastIndexOf(QLatin1Char('#'));
    const QString name = hash < 0 ? payload : payload.left(hash);
    const QString mode = hash < 0 ? QString() : payload.mid(hash + 1, 1);
    // The name must be that of a login open now from the address the link comes from; the
    // service's voices and look-alikes of its accounts never come in.
    namespace reserved = common::reservednames;
    std::optional<ChatMember> member;
    int capacity = 0;
    const bool allowedName = common::chatline::isPlainMemberName(name) && !reserved::isServiceVoice(name) &&
                             (!reserved::isReserved(name) || reserved::isStaffAccount(name));
    {
        QMutexLocker lock(&m_owner.mutex);
        auto login = m_owner.logins.find(name);
        if (login != m_owner.logins.end() && !m_owner.loginLive(*login, nowMs())) {
            m_owner.logins.erase(login);
            login = m_owner.logins.end();
        }
        if (allowedName && login != m_owner.logins.end() &&
            login->from.isEqual(link.socket->peerAddress(), QHostAddress::TolerantConversion))
            member = login->member;
        capacity = m_owner.capacity;
    }
    if (!member) {
        link.refused = true;
        send(link, QStringLiteral("ERRLOGINED"));
        return;
    }
    // A second login of the same name replaces the first, which is told to leave.
    if (Link* older = byName(name))
        retire(*older, QStringLiteral("1"), false);
    if (m_order.size() >= capacity) {
        send(link, QStringLiteral("NEEDTOEXIT"), QStringLiteral("3"));
        link.refused = true;
        return;
    }
    link.member = *member;
    link.tag = mode == QLatin1String("B") ? QLatin1Char('B') : QLatin1Char('A');
    link.announced = true;
    loginLinks(name, +1);
    m_order << &link;
    {
        QMutexLocker lock(&m_owner.mutex);
        m_owner.online = announcedNames();
    }
    QString list = record(link) + QLatin1Char('$');
    for (const Link* other : std::as_const(m_order))
        if (other != &link)
            list += record(*other) + QLatin1Char('$');
    send(link, QStringLiteral("USERLISTED"), list);
    send(link, QStringLiteral("LIVESETTED"), lockedList());
    broadcast(QStringLiteral("ANNEWLOGIN"), record(link), &link);
}

void ChatWorker::handle(Link& link, const QString& frame)
{
    const QString command = frame.left(common::chatline::kCommandLength);
    const QString payload = frame.mid(common::chatline::kCommandLength);
    if (command == QLatin1String("NOWLOGINME")) {
        if (!link.refused)
            announce(link, payload);
    } else if (command == QLatin1String("SYSTEMINFO")) {
        closeLink(link, true);
    } else if (!link.announced) {
        return; // nothing else is heard from a link that has not announced a member
    } else if ((command == QLatin1String("SPEAKTOONE") || command == QLatin1String("SPEAKTOALL") ||
                command == QLatin1String("LIVESETTED") || command == QLatin1String("ASKFORHELP")) &&
               !withinRate(link, limits())) {
        closeLink(link, true, true); // a flood: far beyond what a member types
    } else if (command == QLatin1String("SPEAKTOONE")) {
        const QStringList fields = payload.split(QLatin1Char('#'));
        if (fields.size() < 3)
            return;
        const int target = fields.at(0).toInt();
        const QString text = payload.section(QLatin1Char('#'), 2);
        for (Link* other : std::as_const(m_order))
            if (other->index == target) {
                send(*other, command, QStringLiteral("%1#%2#%3").arg(link.index).arg(link.member.name, text));
                break;
            }
    } else if (command == QLatin1String("SPEAKTOALL")) {
        if (payload.count(QLatin1Char('#')) < 2)
            return;
        broadcast(command, QStringLiteral("%1#%2#%3").arg(link.index).arg(link.member.name, payload.section(QLatin1Char('#'), 2)));
    } else if (command == QLatin1String("LIVESETTED")) {
        link.inactive = payload == QLatin1String("1");
        broadcast(command, lockedList());
    } else if (command == QLatin1String("ASKFORHELP")) {
        // Only the link's own member's question is relayed, to everybody online; the payload is
        // not read.
        std::function<QString(const QString&)> lookup;
        {
            QMutexLocker lock(&m_owner.mutex);
            lookup = m_owner.questionOf;
        }
        const QString question = lookup ? lookup(link.member.name) : QString();
        if (question.isEmpty())
            send(link, command, QStringLiteral("0"));
        else
            broadcast(command, question);
    }
}

ChatServer::ChatServer(bool echoLog) : d(std::make_unique<Private>()) { d->echo = echoLog; }

ChatServer::~ChatServer() { stop(); }

bool ChatServer::start(const QString& host, quint16 port)
{
    if (d->worker)
        return true;
    d->worker = new ChatWorker(*d);
    d->worker->moveToThread(&d->thread);
    d->thread.setObjectName(QStringLiteral("chat server"));
    d->thread.start();
    bool ok = false;
    d->run([&] { ok = d->worker->listen(host, port); });
    if (!ok)
        stop();
    return ok;
}

void ChatServer::stop()
{
    if (!d->worker)
        return;
    d->run([this] {
        d->worker->shutdown();
        delete d->worker;
    });
    d->worker = nullptr;
    d->thread.quit();
    d->thread.wait();
}

bool ChatServer::isRunning() const { return d->worker != nullptr; }

quint16 ChatServer::port() const
{
    quint16 p = 0;
    const_cast<Private&>(*d).run([&] { p = d->worker->port(); });
    return p;
}

void ChatServer::openLogin(const ChatMember& member, const QHostAddress& from)
{
    QMutexLocker lock(&d->mutex);
    OpenLogin& login = d->logins[member.name];
    login.member = member;
    login.from = from;
    login.seenMs = nowMs();
}

void ChatServer::closeLogin(const QString& name)
{
    QMutexLocker lock(&d->mutex);
    d->logins.remove(name);
}

bool ChatServer::isLoginOpen(const QString& name) const
{
    QMutexLocker lock(&d->mutex);
    const auto login = d->logins.constFind(name);
    return login != d->logins.cend() && d->loginLive(*login, nowMs());
}

void ChatServer::setQuestionLookup(std::function<QString(const QString& name)> lookup)
{
    QMutexLocker lock(&d->mutex);
    d->questionOf = std::move(lookup);
}

void ChatServer::setCapacity(int links)
{
    QMutexLocker lock(&d->mutex);
    d->capacity = qMax(0, links);
}

void ChatServer::setLimits(const ChatLimits& limits)
{
    {
        QMutexLocker lock(&d->mutex);
        d->limits = limits;
    }
    d->run([this] { d->worker->applyLimits(); });
}

ChatLimits ChatServer::limits() const
{
    QMutexLocker lock(&d->mutex);
    return d->limits;
}

int ChatServer::linkCount() const
{
    int n = 0;
    const_cast<Private&>(*d).run([&] { n = d->worker->linkCount(); });
    return n;
}

qint64 ChatServer::queuedBytes() const
{
    qint64 n = 0;
    const_cast<Private&>(*d).run([&] { n = d->worker->queuedBytes(); });
    return n;
}

void ChatServer::sendNotice(const QString& markup)
{
    d->run([&] { d->worker->broadcast(QStringLiteral("SPEAKTOALL"), QStringLiteral("0#admi#") + markup); });
}

void ChatServer::sendServerMessage(const QString& text)
{
    d->run([&] { d->worker->broadcast(QStringLiteral("FANRENMING"), text); });
}

void ChatServer::sendPublicInto(const QString& payload)
{
    d->run([&] { d->worker->broadcast(QStringLiteral("PUBLICINTO"), payload); });
}

bool ChatServer::kick(const QString& name)
{
    bool found = false;
    d->run([&] {
        if (Link* link = d->worker->byName(name)) {
            found = true;
            d->worker->retire(*link, QStringLiteral("1"), true);
        }
    });
    return found;
}

bool ChatServer::drop(const QString& name)
{
    bool found = false;
    d->run([&] {
        if (Link* link = d->worker->byName(name)) {
            found = true;
            link->socket->abort();
        }
    });
    return found;
}

bool ChatServer::sendRaw(const QString& name, const QByteArray& bytes)
{
    bool found = false;
    d->run([&] {
        if (Link* link = d->worker->byName(name)) {
            found = true;
            link->socket->write(bytes);
            link->socket->flush();
        }
    });
    return found;
}

QStringList ChatServer::online() const
{
    QMutexLocker lock(&d->mutex);
    return d->online;
}

QStringList ChatServer::log() const
{
    QMutexLocker lock(&d->mutex);
    return d->log;
}

void ChatServer::clearLog()
{
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

} // namespace service
