#include "service/ChatServer.h"

#include "common/ChatLine.h"
#include "platform/CodePage.h"
#include "service/Server.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace service {

namespace {

using common::chatline::FrameReader;
using common::chatline::frameBytes;

constexpr int kLogEntries = 5000;

struct Link {
    QTcpSocket* socket = nullptr;
    int index = 0;
    FrameReader reader;
    bool announced = false;
    bool refused = false;
    bool inactive = false;
    QChar tag;
    ChatMember member;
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
    void closeLink(Link& link, bool tellOthers);
    // Tells an announced link to leave. The link stays open, so that its client reads the
    // frame, but it no longer counts as its member's; the client closes it.
    void retire(Link& link, const QString& code, bool tellOthers);
    QStringList announcedNames() const;

private:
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
    int m_nextIndex = 1;
};

struct ChatServer::Private {
    bool echo = false;
    QThread thread;
    ChatWorker* worker = nullptr;
    mutable QMutex mutex; // guards what follows
    QHash<QString, ChatMember> logins;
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
    return m_server->listen(QHostAddress(host), port);
}

void ChatWorker::shutdown()
{
    const QList<Link*> links = m_links.values();
    m_links.clear();
    for (Link* link : links) {
        link->socket->disconnect(this);
        link->socket->abort();
        link->socket->deleteLater();
        delete link;
    }
    m_links.clear();
    m_order.clear();
    if (m_server)
        m_server->close();
    QMutexLocker lock(&m_owner.mutex);
    m_owner.online.clear();
}

void ChatWorker::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* link = new Link;
        link->socket = socket;
        link->index = m_nextIndex++;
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
    const QStringList frames = link->reader.feed(socket->readAll());
    for (const QString& frame : frames) {
        if (!m_links.contains(socket))
            return; // an earlier frame closed the link
        m_owner.record(link->index, true, frame);
        handle(*link, frame);
    }
}

void ChatWorker::lost(QTcpSocket* socket)
{
    Link* link = m_links.value(socket);
    if (link)
        closeLink(*link, true);
}

void ChatWorker::closeLink(Link& link, bool tellOthers)
{
    QTcpSocket* socket = link.socket;
    if (!m_links.contains(socket))
        return;
    m_links.remove(socket);
    const bool wasAnnounced = link.announced;
    m_order.removeOne(&link);
    socket->disconnect(this);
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
    link.announced = false;
    link.refused = true;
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
    m_owner.record(link.index, false, command + payload);
    link.socket->write(frameBytes(command, payload));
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
    std::optional<ChatMember> member;
    int capacity = 0;
    {
        QMutexLocker lock(&m_owner.mutex);
        if (m_owner.logins.contains(name))
            member = m_owner.logins.value(name);
        capacity = m_owner.capacity;
    }
    if (!member || !common::chatline::isPlainMemberName(name)) {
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

void ChatServer::openLogin(const ChatMember& member)
{
    QMutexLocker lock(&d->mutex);
    d->logins.insert(member.name, member);
}

void ChatServer::closeLogin(const QString& name)
{
    QMutexLocker lock(&d->mutex);
    d->logins.remove(name);
}

bool ChatServer::isLoginOpen(const QString& name) const
{
    QMutexLocker lock(&d->mutex);
    return d->logins.contains(name);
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
