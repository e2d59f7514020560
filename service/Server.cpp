#include "service/Server.h"

#include "service/ChatServer.h"

#include "platform/CodePage.h"

#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <map>
#include <vector>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace service {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The sockets of the HTTP listeners and of the connections they serve, by descriptor, with
// their local and peer ports (-1 for a listener): a handler, the watchdog and a stop reach them
// here without looking among the process's open files, of which a chat server beside may hold
// thousands.
struct SocketRegistry {
    std::mutex mutex;
    std::unordered_map<int, std::pair<int, int>> sockets;
};

SocketRegistry& socketRegistry()
{
    static SocketRegistry registry;
    return registry;
}

void registerSocket(int fd, int localPort, int peerPort)
{
    SocketRegistry& r = socketRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sockets[fd] = {localPort, peerPort};
}

// Before the descriptor is closed, so that no one reaches a descriptor that was given again.
void unregisterSocket(int fd)
{
    SocketRegistry& r = socketRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sockets.erase(fd);
}

// Calls `fn(fd, peerPort)` for each socket bound to `localPort`: the listening socket (peer
// port -1) and the connections it accepted. The sockets stay open while `fn` runs.
template <typename Fn>
void forEachSocketOn(int localPort, Fn fn)
{
    SocketRegistry& r = socketRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& [fd, ports] : r.sockets)
        if (ports.first == localPort)
            fn(fd, ports.second);
}

// One accepted connection as cpp-httplib's request handling reads and writes it: reads wait at
// most the read time-out and come through a small buffer (the library reads a request's lines a
// byte at a time), writes wait at most the write time-out.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout)
        : m_fd(fd), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout)
    {
    }

    bool is_readable() const override { return m_offset < m_size || ready(POLLIN, m_readTimeout); }
    bool is_writable() const override { return ready(POLLOUT, m_writeTimeout) && alive(); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (m_offset < m_size) {
            const size_t n = std::min(size, m_size - m_offset);
            std::memcpy(ptr, m_buffer + m_offset, n);
            m_offset += n;
            return ssize_t(n);
        }
        if (!is_readable())
            return -1;
        if (size >= sizeof m_buffer)
            return receive(ptr, size);
        m_offset = m_size = 0;
        const ssize_t n = receive(m_buffer, sizeof m_buffer);
        if (n <= 0)
            return n;
        m_size = size_t(n);
        return read(ptr, size);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    ssize_t receive(char* ptr, size_t size) const
    {
        ssize_t n;
        do
            n = ::recv(m_fd, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    bool ready(short events, std::chrono::microseconds timeout) const
    {
        pollfd p{m_fd, events, 0};
        int n;
        do
            n = ::poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()));
        while (n < 0 && errno == EINTR);
        return n > 0;
    }
    // Not closed by the peer: nothing to read, or something that is not the end.
    bool alive() const
    {
        if (!ready(POLLIN, std::chrono::microseconds(0)))
            return true;
        char c;
        return ::recv(m_fd, &c, 1, MSG_PEEK) > 0;
    }
    void address(bool peer, std::string& ip, int& port) const
    {
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        if ((peer ? ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &length)
                  : ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length)) != 0)
            return;
        char host[NI_MAXHOST];
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0) {
            ip = host;
            port = portOf(a);
        }
    }

    int m_fd;
    std::chrono::microseconds m_readTimeout;
    std::chrono::microseconds m_writeTimeout;
    char m_buffer[4096];
    size_t m_offset = 0;
    size_t m_size = 0;
};

// cpp-httplib gives a handler no access to its connection's socket. This server serves each
// accepted connection itself, through the library's own request handling, so a handler knows
// its connection's socket and the registry above knows every connection.
class HttpServer final : public httplib::Server {
public:
    // The socket of the connection this thread answers on now; -1 outside one.
    static int currentSocket() { return t_socket; }
    int listeningSocket() const { return svr_sock_; }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        sockaddr_storage local{}, peer{};
        socklen_t length = sizeof local;
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length);
        length = sizeof peer;
        ::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &length);
        registerSocket(sock, portOf(local), portOf(peer));
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        t_socket = sock;
        const auto readTimeout = std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_);
        const auto writeTimeout = std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
        bool ok = false;
        // Kept alive for further requests while the listener runs, up to the library's count.
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET && nextRequest(sock); --left) {
            ConnectionStream stream(sock, readTimeout, writeTimeout);
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            if (!ok || closed)
                break;
        }
        t_socket = -1;
        unregisterSocket(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
    // Waits for the next request's first bytes (or the end) for the keep-alive time.
    bool nextRequest(int sock) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            pollfd p{sock, POLLIN, 0};
            const int n = ::poll(&p, 1, 10);
            if (n > 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() > until)
                return false;
        }
        return false;
    }

    static thread_local int t_socket;
};

thread_local int HttpServer::t_socket = -1;

// The address of a connection's peer, as text; empty when it has none.
std::string peerAddressOf(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
    return text;
}

// Shuts down the connections this process accepted on `localPort` (from `remotePort`, or all
// with -1): a worker idling on a kept-alive connection only notices a stop when its connection
// ends.
void shutdownConnections(int localPort, int remotePort)
{
    forEachSocketOn(localPort, [remotePort](int fd, int peerPort) {
        if (peerPort >= 0 && (remotePort < 0 || peerPort == remotePort))
            ::shutdown(fd, SHUT_RDWR);
    });
}

// True when a connection waits to be accepted on `localPort`, or an accepted one holds request
// bytes not read yet: work the server has not begun, which a starved worker may take long to.
bool hasUnreadRequests(int localPort)
{
    bool waiting = false;
    forEachSocketOn(localPort, [&waiting](int fd, int peerPort) {
        if (waiting)
            return;
        if (peerPort < 0) {
            pollfd p{fd, POLLIN, 0};
            waiting = ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
        } else {
            int unread = 0;
            waiting = ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
        }
    });
    return waiting;
}

// Holds an answer's bytes until all are written, so that head and body leave together (the
// HTTP library writes them apart); releasing sends what is held at once.
void holdAnswer(int fd, bool hold)
{
    if (fd < 0)
        return;
    const int on = hold ? 1 : 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

struct Switch {
    int failCount = 0;
    FailMode failMode = FailMode::ServerError;
    int hangCount = 0;
    int hangMaxMs = 60000;
    int cutCount = 0;
    qint64 cutAfter = 0;
    int answerCount = 0;
    QString answerText;
    bool isOff() const { return failCount == 0 && hangCount == 0 && cutCount == 0 && answerCount == 0; }
};

// Takes one use of a counted switch; -1 stays on.
bool take(int& count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

QString key(const QString& path) { return path.isEmpty() ? QStringLiteral("*") : path.toLower(); }

QString json(const QJsonValue& v) { return v.toString(); }

} // namespace

QByteArray percentDecode(const QByteArray& encoded, bool plusIsBlank)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 && hexValue(encoded[i + 2]) >= 0) {
            out.append(char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

QList<QPair<QString, QString>> decodeFields(const QByteArray& encoded, bool plusIsBlank)
{
    QList<QPair<QString, QString>> fields;
    if (encoded.isEmpty())
        return fields;
    for (const QByteArray& item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        fields.append({platform::codepage::fromGbk(percentDecode(name, plusIsBlank)),
                       platform::codepage::fromGbk(percentDecode(value, plusIsBlank))});
    }
    return fields;
}

QString maskedText(const QByteArray& encoded, bool plusIsBlank, const QString& path)
{
    // The assistant's login carries the member's name and password in its "id".
    const bool idIsSecret = path.compare(QLatin1String("/group/private/xw/xw_login2011.asp"), Qt::CaseInsensitive) == 0;
    QStringList parts;
    for (const QByteArray& item : encoded.split('&')) {
        const qsizetype eq = item.indexOf('=');
        const QString name = platform::codepage::fromGbk(percentDecode(eq < 0 ? item : item.left(eq), plusIsBlank));
        if (eq < 0) {
            parts << name;
            continue;
        }
        // Credentials and passwords never reach a log in the clear.
        const QString value = isSecretField(name) || (idIsSecret && name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                                  ? QStringLiteral("***")
                                  : platform::codepage::fromGbk(percentDecode(item.mid(eq + 1), plusIsBlank));
        parts << name + QLatin1Char('=') + value;
    }
    return parts.join(QLatin1Char('&'));
}

bool isSecretField(const QString& name)
{
    // "code" carries the scrambled credentials of the client's requests; the others are the
    // password fields of the registration, password, card, portal and second-line forms.
    static const QStringList secret = {QStringLiteral("code"), QStringLiteral("password"), QStringLiteral("password2"),
                                       QStringLiteral("pw"),   QStringLiteral("pwd"),      QStringLiteral("old"),
                                       QStringLiteral("new"),  QStringLiteral("new2"),     QStringLiteral("txtpw"),
                                       QStringLiteral("txtpwold")};
    return secret.contains(name.trimmed(), Qt::CaseInsensitive);
}

QString sessionTag(const QString& session)
{
    if (session.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(session.toLatin1(), QCryptographicHash::Sha256).toHex().left(12));
}

// A text on one printable line: line breaks as \r and \n, every other control character (a
// zero byte among them) as \xHH or \uHHHH.
static QString oneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void printLine(const QString& text)
{
    const QByteArray line = (oneLine(text) + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// LogEntry

QString LogEntry::header(const QString& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString LogEntry::line() const
{
    QString text = QStringLiteral("%1 %2 %3").arg(sequence).arg(method, path);
    if (!query.isEmpty())
        text += QLatin1Char('?') + query;
    if (!body.isEmpty())
        text += QStringLiteral(" body=") + body;
    text += QStringLiteral(" -> %1").arg(status);
    if (!fault.isEmpty())
        text += QStringLiteral(" [%1]").arg(fault);
    return oneLine(text);
}

QJsonObject LogEntry::toJson() const
{
    QJsonArray hs;
    for (const auto& h : headers)
        hs.append(QJsonArray{h.first, h.second});
    return QJsonObject{{"sequence", double(sequence)}, {"method", method}, {"host", host},       {"path", path},
                       {"query", query},               {"body", body},     {"headers", hs},     {"session", session},
                       {"status", status},             {"fault", fault}};
}

LogEntry LogEntry::fromJson(const QJsonObject& o)
{
    LogEntry e;
    e.sequence = qint64(o.value("sequence").toDouble());
    e.method = json(o.value("method"));
    e.host = json(o.value("host"));
    e.path = json(o.value("path"));
    e.query = json(o.value("query"));
    e.body = json(o.value("body"));
    for (const QJsonValue& h : o.value("headers").toArray())
        e.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
    e.session = json(o.value("session"));
    e.status = o.value("status").toInt();
    e.fault = json(o.value("fault"));
    return e;
}

// ---------------------------------------------------------------------------------------------
// Server

struct Server::Private {
    ServerOptions options;

    mutable std::mutex mutex;
    std::condition_variable released;
    std::unique_ptr<HttpServer> http;
    std::thread thread;
    std::atomic<int> port{0};
    std::unique_ptr<HttpServer> http2; // the second listener, when asked for
    std::thread thread2;
    std::atomic<int> port2{0};
    std::unique_ptr<ChatServer> chat;
    std::atomic<int> busy{0}; // requests being worked on, not those held by a hang switch
    bool stopping = false;

    QHash<QString, Handler> pages; // by lower-case path
    QList<QPair<QString, Handler>> prefixes;

    QHash<QString, Switch> switches; // by lower-case path, "*" for every path
    QHash<QString, int> held;
    QHash<QString, quint64> releases; // a release of a path moves its count on
    quint64 releaseAll = 0;

    QList<LogEntry> log;
    qint64 logBytes = 0;
    qint64 nextSequence = 1;

    struct Session {
        QHash<QString, QString> values;
        qint64 lastUsedMs = 0; // on the installed clock, so a test's manual clock ends sessions
    };
    QHash<QString, Session> sessions;
    Manifest manifest;

    // The connections being read, by socket and peer port: a request must arrive whole within
    // the read deadline, counted from the connection's start or its last answer, so that slow
    // senders cannot hold the workers. A connection whose request is being answered is not
    // counted.
    struct Connection {
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point first; // when it was first seen
        std::string address;                          // the peer's
        bool answering = false;
        bool seen = false;
    };
    std::mutex connectionsMutex;
    std::map<std::pair<int, int>, Connection> connections; // by (peer port, socket)
    std::map<int, int> answeringPorts;                      // peer port -> requests being answered
    std::condition_variable watchdogWake;
    std::thread watchdog;
    bool watchdogStop = false;
    std::atomic<bool> accepted{false}; // a connection came in since the watchdog last looked

    // A connection was accepted: the watchdog looks at once, so that the connections of an
    // address over its limit go before they hold workers for long.
    void noteAccepted()
    {
        accepted = true;
        watchdogWake.notify_one();
    }

    void watchConnections()
    {
        const auto deadline = std::chrono::milliseconds(std::max(1, options.readDeadlineMs));
        const auto interval = std::clamp<std::chrono::milliseconds>(deadline / 4, std::chrono::milliseconds(10),
                                                                    std::chrono::milliseconds(250));
        std::unique_lock<std::mutex> lock(connectionsMutex);
        while (!watchdogStop) {
            watchdogWake.wait_for(lock, interval, [this] { return watchdogStop || accepted.load(); });
            if (watchdogStop)
                break;
            accepted = false;
            const auto now = std::chrono::steady_clock::now();
            for (auto& c : connections)
                c.second.seen = false;
            // The connections being read, by peer address: when and which.
            std::map<std::string, std::vector<std::pair<std::chrono::steady_clock::time_point, int>>> reading;
            forEachSocketOn(port.load(), [&](int fd, int peerPort) {
                if (peerPort < 0)
                    return;
                auto [it, added] = connections.try_emplace({peerPort, fd});
                if (added) {
                    it->second.since = now;
                    it->second.first = now;
                    it->second.address = peerAddressOf(fd);
                }
                it->second.seen = true;
                it->second.answering = answeringPorts.count(peerPort) > 0;
                if (it->second.answering) {
                    it->second.since = now;
                } else if (now - it->second.since > deadline) {
                    ::shutdown(fd, SHUT_RDWR);
                } else {
                    reading[it->second.address].push_back({it->second.first, fd});
                }
            });
            const size_t limit = size_t(std::max(0, options.connectionsPerAddress));
            for (auto& [address, held] : reading) {
                if (limit == 0 || held.size() <= limit)
                    continue;
                std::sort(held.begin(), held.end());
                for (size_t i = limit; i < held.size(); ++i)
                    ::shutdown(held[i].second, SHUT_RDWR);
            }
            for (auto it = connections.begin(); it != connections.end();)
                it = it->second.seen ? std::next(it) : connections.erase(it);
        }
    }
    void beginAnswer(int peerPort)
    {
        holdAnswer(HttpServer::currentSocket(), true);
        std::lock_guard<std::mutex> lock(connectionsMutex);
        ++answeringPorts[peerPort];
    }
    // The answer was written: the connection's next request is counted from now.
    int runListener(std::unique_ptr<HttpServer>& http, std::thread& thread, const std::string& host, int wantedPort,
                    const httplib::Server::Handler& handler);
    void endAnswer(int peerPort)
    {
        if (peerPort >= 0)
            holdAnswer(HttpServer::currentSocket(), false);
        std::lock_guard<std::mutex> lock(connectionsMutex);
        auto it = answeringPorts.find(peerPort);
        if (it != answeringPorts.end() && --it->second <= 0)
            answeringPorts.erase(it);
        const auto now = std::chrono::steady_clock::now();
        for (auto c = connections.lower_bound({peerPort, -1}); c != connections.end() && c->first.first == peerPort; ++c)
            c->second.since = now;
    }

    // Session helpers; the caller holds `mutex`.
    bool sessionExpired(const Session& session, qint64 nowMs) const
    {
        return options.sessionIdleSeconds > 0 && nowMs - session.lastUsedMs > qint64(options.sessionIdleSeconds) * 1000;
    }
    Session* liveSession(const QString& id, bool touch)
    {
        auto it = sessions.find(id);
        if (it == sessions.end())
            return nullptr;
        const qint64 nowMs = platform::clock().monotonicMs();
        if (sessionExpired(*it, nowMs)) {
            sessions.erase(it);
            return nullptr;
        }
        if (touch)
            it->lastUsedMs = nowMs;
        return &*it;
    }
    // Room for one more session: the ended ones go, then, when still full, the longest unused tenth.
    void makeRoomForSession()
    {
        if (options.maxSessions <= 0 || sessions.size() < options.maxSessions)
            return;
        const qint64 nowMs = platform::clock().monotonicMs();
        sessions.removeIf([&](const auto& it) { return sessionExpired(it.value(), nowMs); });
        if (sessions.size() < options.maxSessions)
            return;
        std::vector<qint64> used;
        used.reserve(size_t(sessions.size()));
        for (const Session& session : sessions)
            used.push_back(session.lastUsedMs);
        const size_t cut = std::max<size_t>(1, used.size() / 10);
        std::nth_element(used.begin(), used.begin() + qsizetype(cut - 1), used.end());
        const qint64 oldest = used[cut - 1];
        size_t removed = 0;
        sessions.removeIf([&](const auto& it) { return it.value().lastUsedMs <= oldest && removed++ < cut; });
    }

    // The switch state that applies to one request, taken under the lock.
    struct Faults {
        bool fail = false;
        FailMode failMode = FailMode::ServerError;
        bool hang = false;
        int hangMaxMs = 0;
        QString hangKey; // the switch that holds the request: path, or path and query
        qint64 cutAfter = -1;
        bool answer = false; // answered with a given text in place of the page
        QString answerText;
    };
    // The faults given to requests that carried a request id: the network layer of a client
    // sends a request again when its connection closed early, with the same id, and the
    // repeat meets the same fault without using up another count.
    QHash<QString, Faults> faultedRequests;

    Faults takeFaults(const QString& path, const QString& query, const QString& requestId)
    {
        if (!requestId.isEmpty()) {
            auto known = faultedRequests.constFind(requestId);
            if (known != faultedRequests.constEnd())
                return *known;
        }
        Faults f = takeSwitches(path, query);
        if (!requestId.isEmpty() && ((f.fail && f.failMode == FailMode::Drop) || f.cutAfter >= 0)) {
            if (faultedRequests.size() > 10000)
                faultedRequests.clear();
            faultedRequests.insert(requestId, f);
        }
        return f;
    }

    // A switch set for a path with a query ("/upload.asp?l=0") acts on requests with exactly
    // that query, before the switch of the path alone.
    Faults takeSwitches(const QString& path, const QString& query)
    {
        Faults f;
        QStringList keys;
        if (!query.isEmpty())
            keys << key(path + QLatin1Char('?') + query);
        keys << key(path) << QStringLiteral("*");
        for (const QString& k : keys) {
            auto it = switches.find(k);
            if (it == switches.end())
                continue;
            if (!f.fail && take(it->failCount)) {
                f.fail = true;
                f.failMode = it->failMode;
            }
            if (!f.fail && !f.hang && take(it->hangCount)) {
                f.hang = true;
                f.hangMaxMs = it->hangMaxMs;
                f.hangKey = k;
            }
            if (!f.fail && f.cutAfter < 0 && take(it->cutCount))
                f.cutAfter = it->cutAfter;
            if (!f.fail && !f.answer && take(it->answerCount)) {
                f.answer = true;
                f.answerText = it->answerText;
            }
        }
        return f;
    }

    static qint64 sizeOf(const LogEntry& e)
    {
        qint64 n = e.method.size() + e.host.size() + e.path.size() + e.query.size() + e.body.size() + 64;
        for (const auto& h : e.headers)
            n += h.first.size() + h.second.size() + 16;
        return n * qint64(sizeof(QChar));
    }
    qint64 appendLog(LogEntry entry)
    {
        entry.sequence = nextSequence++;
        logBytes += sizeOf(entry);
        log.append(entry);
        // The newest entries stay, within the limits; the last one always.
        while (log.size() > 1 && (log.size() > options.logEntries || logBytes > options.logBytes)) {
            logBytes -= sizeOf(log.first());
            log.removeFirst();
        }
        return entry.sequence;
    }
    LogEntry* logEntry(qint64 sequence)
    {
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log[i].sequence == sequence)
                return &log[i];
        return nullptr;
    }
};

Server::Server(ServerOptions options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
    d->chat = std::make_unique<ChatServer>(d->options.echoLog);
    d->chat->setLimits(d->options.chatLimits);
}

ChatServer& Server::chat() { return *d->chat; }

quint16 Server::chatPort() const { return d->chat->isRunning() ? d->chat->port() : 0; }

Server::~Server() { stop(); }

const ServerOptions& Server::options() const { return d->options; }

bool Server::isRunning() const { return d->http && d->http->is_running(); }

quint16 Server::port() const { return quint16(d->port.load()); }

QString Server::baseUrl() const
{
    const QString host = d->options.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + d->options.host + QLatin1Char(']')
                                                                     : d->options.host;
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

quint16 Server::secondPort() const { return quint16(d->port2.load()); }

QString Server::secondBaseUrl() const
{
    if (secondPort() == 0)
        return {};
    const QString host = d->options.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + d->options.host + QLatin1Char(']')
                                                                     : d->options.host;
    return QStringLiteral("http://%1:%2").arg(host).arg(secondPort());
}

// Starts one listener on its own thread; the bound port, or 0 when it could not start.
int Server::Private::runListener(std::unique_ptr<HttpServer>& http, std::thread& thread, const std::string& host,
                                 int wantedPort, const httplib::Server::Handler& handler)
{
    Private* d = this;
    http = std::make_unique<HttpServer>();
    http->Get(".*", handler);
    http->Post(".*", handler);
    http->Put(".*", handler);
    http->Delete(".*", handler);
    http->Options(".*", handler);
    // A kept-alive connection that idles is closed soon, so a stop never waits long for it.
    http->set_keep_alive_timeout(2);
    http->set_keep_alive_max_count(1000);
    // Small answers leave at once: without this a reused connection waits for the peer's
    // delayed acknowledgement between the head and the body of an answer.
    http->set_tcp_nodelay(true);
    http->set_payload_max_length(size_t(std::max<qint64>(0, d->options.maxBodyBytes)));
    const size_t workers = size_t(std::max(2, d->options.workerThreads));
    // Each accepted connection is handed to the pool here: the watchdog hears of it.
    class WatchedPool : public httplib::ThreadPool {
    public:
        WatchedPool(size_t n, Private* owner) : httplib::ThreadPool(n), m_owner(owner) {}
        void enqueue(std::function<void()> fn) override
        {
            httplib::ThreadPool::enqueue(std::move(fn));
            m_owner->noteAccepted();
        }

    private:
        Private* m_owner;
    };
    http->new_task_queue = [workers, d] { return new WatchedPool(workers, d); };
    // Called once an answer is written, on the worker that wrote it.
    http->set_logger([d](const httplib::Request& req, const httplib::Response&) { d->endAnswer(req.remote_port); });

    int port = 0;
    if (wantedPort == 0)
        port = http->bind_to_any_port(host);
    else if (http->bind_to_port(host, wantedPort))
        port = wantedPort;
    if (port <= 0) {
        http.reset();
        return 0;
    }
    // cpp-httplib listens with a backlog of five: a burst of new connections would lose its
    // SYNs and wait a second for their repeat. Listening again only sets a longer backlog.
    ::listen(http->listeningSocket(), SOMAXCONN);
    registerSocket(http->listeningSocket(), port, -1);
    httplib::Server* raw = http.get();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread = std::thread([raw, ended] {
        raw->listen_after_bind();
        *ended = true;
    });
    // stop() only reaches a server that runs, so wait until it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && !*ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return raw->is_running() ? port : 0;
}

bool Server::start()
{
    if (d->http)
        return true;
    const httplib::Server::Handler handler = [this](const httplib::Request& req, httplib::Response& res) {
        dispatch(req, res);
    };
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
    }
    const std::string host = d->options.host.toStdString();
    const int port = d->runListener(d->http, d->thread, host, d->options.port, handler);
    if (port <= 0) {
        if (d->http)
            stop();
        return false;
    }
    d->port = port;
    {
        std::lock_guard<std::mutex> lock(d->connectionsMutex);
        d->watchdogStop = false;
        d->connections.clear();
        d->answeringPorts.clear();
    }
    d->watchdog = std::thread([this] { d->watchConnections(); });
    if (d->options.secondPort) {
        const int second = d->runListener(d->http2, d->thread2, host, 0, handler);
        if (second <= 0) {
            stop();
            return false;
        }
        d->port2 = second;
    }
    if (d->options.chatPort >= 0 && !d->chat->start(d->options.host, quint16(d->options.chatPort))) {
        stop();
        return false;
    }
    return true;
}

void Server::stop()
{
    if (!d->http)
        return;
    d->chat->stop();
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->released.notify_all();
    unregisterSocket(d->http->listeningSocket());
    d->http->stop();
    shutdownConnections(d->port, -1);
    if (d->http2) {
        unregisterSocket(d->http2->listeningSocket());
        d->http2->stop();
        shutdownConnections(d->port2, -1);
    }
    if (d->thread.joinable())
        d->thread.join();
    if (d->thread2.joinable())
        d->thread2.join();
    {
        std::lock_guard<std::mutex> lock(d->connectionsMutex);
        d->watchdogStop = true;
    }
    d->watchdogWake.notify_all();
    if (d->watchdog.joinable())
        d->watchdog.join();
    d->http.reset();
    d->http2.reset();
    d->port2 = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
        d->held.clear();
    }
}

void Server::addPage(const QString& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pages.insert(path.toLower(), std::move(handler));
}

void Server::addPrefix(const QString& prefix, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->prefixes.append({prefix.toLower(), std::move(handler)});
    // The longest prefix is tried first.
    std::stable_sort(d->prefixes.begin(), d->prefixes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void Server::failNext(const QString& path, int count, FailMode mode)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    Switch& s = d->switches[key(path)];
    s.failCount = count;
    s.failMode = mode;
}

void Server::answerNext(const QString& path, int count, const QString& text)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    Switch& s = d->switches[key(path)];
    s.answerCount = count;
    s.answerText = text;
}

void Server::hang(const QString& path, int count, int maxMs)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    Switch& s = d->switches[key(path)];
    s.hangCount = count;
    s.hangMaxMs = std::max(0, maxMs);
}

void Server::release(const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        const QString k = key(path);
        auto it = d->switches.find(k);
        if (it != d->switches.end())
            it->hangCount = 0;
        ++d->releases[k];
    }
    d->released.notify_all();
}

void Server::cutNext(const QString& path, qint64 afterBytes, int count)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    Switch& s = d->switches[key(path)];
    s.cutCount = count;
    s.cutAfter = std::max<qint64>(0, afterBytes);
}

void Server::clearSwitches()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->switches.clear();
        d->faultedRequests.clear();
        ++d->releaseAll;
    }
    d->released.notify_all();
}

int Server::heldCount(const QString& path) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!path.isEmpty())
        return d->held.value(key(path));
    int n = 0;
    for (int v : d->held)
        n += v;
    return n;
}

QList<LogEntry> Server::requestLog() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

QList<LogEntry> Server::requestsTo(const QString& path) const
{
    QList<LogEntry> out;
    for (const LogEntry& e : requestLog())
        if (e.path.compare(path, Qt::CaseInsensitive) == 0)
            out.append(e);
    return out;
}

void Server::clearLog()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->log.clear();
}

bool Server::hasSession(const QString& session) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return !session.isEmpty() && d->liveSession(session, false);
}

QString Server::sessionValue(const QString& session, const QString& key) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const Private::Session* s = d->liveSession(session, false);
    return s ? s->values.value(key) : QString();
}

void Server::setSessionValue(const QString& session, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (Private::Session* s = d->liveSession(session, false))
        s->values.insert(key, value);
}

void Server::endSession(const QString& session)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sessions.remove(session);
}

int Server::endSessionsWhere(const QString& key, const QString& value, const QString& except)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->sessions.removeIf([&](const auto& it) {
        return it.key() != except && !value.isEmpty() && it.value().values.value(key) == value;
    }));
}

bool Server::touchSession(const QString& session)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return !session.isEmpty() && d->liveSession(session, true);
}

int Server::sessionCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->sessions.size());
}

QString Server::newSession(const QHash<QString, QString>& values)
{
    // Unguessable: the session stands for the member's login.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    const QString id = QString::fromLatin1(raw.toHex());
    std::lock_guard<std::mutex> lock(d->mutex);
    d->makeRoomForSession();
    d->sessions.insert(id, {values, platform::clock().monotonicMs()});
    return id;
}

QString Server::renewSession(const QString& old)
{
    QHash<QString, QString> values;
    if (!old.isEmpty()) {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (const Private::Session* s = d->liveSession(old, false))
            values = s->values;
        d->sessions.remove(old);
    }
    return newSession(values);
}

QList<ManifestEntry> Server::manifest() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->manifest.refresh(d->options.servedDir);
    return d->manifest.entries();
}

std::optional<ManifestEntry> Server::manifestEntry(const QString& name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->manifest.refresh(d->options.servedDir);
    return d->manifest.find(name);
}

int Server::busyCount() const { return d->busy.load(); }

bool Server::hasPendingWork() const
{
    const int port = d->port.load();
    const int second = d->port2.load();
    return d->busy.load() > 0 || (port > 0 && hasUnreadRequests(port)) || (second > 0 && hasUnreadRequests(second));
}

void Server::dispatch(const httplib::Request& req, httplib::Response& res)
{
    ++d->busy;
    d->beginAnswer(req.remote_port);
    struct BusyScope {
        std::atomic<int>& busy;
        ~BusyScope() { --busy; }
    } busyScope{d->busy};
    Call call(*this, req, res);
    if (call.path().startsWith(QLatin1String(ControlPrefix), Qt::CaseInsensitive)) {
        // The switches and the log are for tests on this machine only.
        QHostAddress peer;
        if (peer.setAddress(QString::fromStdString(req.remote_addr)) && peer.isLoopback())
            control(call);
        else
            call.notFound();
        return;
    }

    LogEntry entry;
    entry.method = call.method();
    entry.host = call.host();
    entry.path = call.path();
    entry.query = maskedText(call.rawQuery(), false, entry.path);
    const QByteArray body = call.body();
    if (!body.isEmpty()) {
        const bool form = call.header(QStringLiteral("Content-Type")).contains(QLatin1String("x-www-form-urlencoded"), Qt::CaseInsensitive);
        entry.body = form ? maskedText(body, true) : platform::codepage::fromGbk(body);
    }
    for (const auto& h : req.headers) {
        const QString name = QString::fromStdString(h.first);
        // cpp-httplib adds the connection's addresses as headers of its own.
        static const QStringList notReceived = {QStringLiteral("Cookie"), QStringLiteral("REMOTE_ADDR"),
                                                QStringLiteral("REMOTE_PORT"), QStringLiteral("LOCAL_ADDR"),
                                                QStringLiteral("LOCAL_PORT")};
        if (!notReceived.contains(name, Qt::CaseInsensitive))
            entry.headers.append({name, platform::codepage::fromGbk(QByteArray::fromStdString(h.second))});
    }
    entry.session = sessionTag(call.existingSession());

    Private::Faults faults;
    Handler handler;
    qint64 sequence = 0;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        sequence = d->appendLog(entry);
        faults = d->takeFaults(call.path(), QString::fromLatin1(call.rawQuery()), call.header(QLatin1String(RequestIdHeader)));
        const QString lower = call.path().toLower();
        auto page = d->pages.find(lower);
        if (page != d->pages.end()) {
            handler = *page;
        } else {
            for (const auto& p : d->prefixes)
                if (lower.startsWith(p.first)) {
                    handler = p.second;
                    break;
                }
        }

        if (faults.hang) {
            const QString k = faults.hangKey;
            const quint64 mine = d->releases.value(k), mineStar = d->releases.value(QStringLiteral("*")), all = d->releaseAll;
            ++d->held[k];
            --d->busy;
            d->released.wait_for(lock, std::chrono::milliseconds(faults.hangMaxMs), [&] {
                return d->stopping || d->releaseAll != all || d->releases.value(k) != mine ||
                       d->releases.value(QStringLiteral("*")) != mineStar;
            });
            --d->held[k];
            ++d->busy;
            if (LogEntry* e = d->logEntry(sequence))
                e->fault = QStringLiteral("hang");
            if (d->stopping) {
                res.status = 503;
                if (LogEntry* e = d->logEntry(sequence))
                    e->status = 503;
                return;
            }
        }
    }

    QString fault;
    if (faults.fail && faults.failMode == FailMode::Drop) {
        ::shutdown(HttpServer::currentSocket(), SHUT_RDWR);
        res.status = 500;
        fault = QStringLiteral("drop");
    } else if (faults.fail) {
        call.setStatus(500);
        call.answer(QStringLiteral("Internal Server Error"), QStringLiteral("text/plain; charset=GBK"));
        fault = QStringLiteral("fail");
    } else if (faults.answer) {
        call.answer(faults.answerText, QStringLiteral("text/html; charset=GBK"));
        fault = QStringLiteral("answer");
    } else if (handler) {
        call.m_cutAfter = faults.cutAfter;
        try {
            handler(call);
        } catch (const std::exception& e) {
            res = httplib::Response();
            call.setStatus(500);
            call.answer(QString::fromLocal8Bit(e.what()), QStringLiteral("text/plain; charset=GBK"));
        }
        if (call.m_cut)
            fault = QStringLiteral("cut");
    } else {
        call.notFound();
    }

    QString printed;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (LogEntry* e = d->logEntry(sequence)) {
            // cpp-httplib answers 200 when a page set no status.
            e->status = fault == QLatin1String("drop") ? 0 : (res.status == -1 ? 200 : res.status);
            if (!fault.isEmpty())
                e->fault = fault;
            if (e->session.isEmpty())
                e->session = sessionTag(call.m_session);
            if (d->options.echoLog)
                printed = e->line();
        }
    }
    if (!printed.isEmpty())
        printLine(printed);
}

// Switches and log over loopback, for a service that runs as its own process.
namespace {

// The chat server's controls: "chat-" + notice, message, into, kick, drop, raw (hex bytes),
// capacity, login (opens an assistant login from `address`, by default the caller's) and log.
template <typename Arg>
bool chatControl(ChatServer& chat, Call& call, const QString& action, Arg arg)
{
    const QString name = arg("name");
    bool done = true;
    if (action == QLatin1String("notice"))
        chat.sendNotice(arg("text"));
    else if (action == QLatin1String("message"))
        chat.sendServerMessage(arg("text"));
    else if (action == QLatin1String("into"))
        chat.sendPublicInto(arg("payload"));
    else if (action == QLatin1String("kick"))
        done = chat.kick(name);
    else if (action == QLatin1String("drop"))
        done = chat.drop(name);
    else if (action == QLatin1String("raw"))
        done = chat.sendRaw(name, QByteArray::fromHex(arg("hex").toLatin1()));
    else if (action == QLatin1String("capacity"))
        chat.setCapacity(arg("count").toInt());
    else if (action == QLatin1String("login"))
        chat.openLogin({name, arg("age").toInt(), arg("sex").toInt(), arg("level").toInt()},
                       QHostAddress(arg("address").isEmpty() ? call.peerAddress() : arg("address")));
    else if (action == QLatin1String("log")) {
        call.answer(chat.log().join(QLatin1Char('\n')), QStringLiteral("text/plain; charset=GBK"));
        return true;
    } else
        return false;
    call.answer(done ? QStringLiteral("OK") : QStringLiteral("NONE"), QStringLiteral("text/plain"));
    return true;
}

} // namespace

void Server::control(Call& call)
{
    const QString action = call.path().mid(int(qstrlen(ControlPrefix))).toLower();
    auto arg = [&](const char* name) {
        for (const auto& f : QUrlQuery(QString::fromLatin1(call.rawQuery())).queryItems(QUrl::FullyDecoded))
            if (f.first == QLatin1String(name))
                return f.second;
        return QString();
    };
    auto number = [&](const char* name, qint64 fallback) {
        bool ok = false;
        const qint64 v = arg(name).toLongLong(&ok);
        return ok ? v : fallback;
    };
    const QString path = arg("path");
    if (action == QLatin1String("fail")) {
        failNext(path, int(number("count", 1)), arg("mode") == QLatin1String("drop") ? FailMode::Drop : FailMode::ServerError);
    } else if (action == QLatin1String("answer")) {
        answerNext(path, int(number("count", 1)), arg("text"));
    } else if (action == QLatin1String("hang")) {
        hang(path, int(number("count", -1)), int(number("ms", 60000)));
    } else if (action == QLatin1String("release")) {
        release(path);
    } else if (action == QLatin1String("cut")) {
        cutNext(path, number("bytes", 0), int(number("count", 1)));
    } else if (action == QLatin1String("clear")) {
        clearSwitches();
    } else if (action == QLatin1String("clearlog")) {
        clearLog();
    } else if (action == QLatin1String("held")) {
        call.answer(QString::number(heldCount(path)), QStringLiteral("text/plain"));
        return;
    } else if (action.startsWith(QLatin1String("chat-"))) {
        if (!chatControl(*d->chat, call, action.mid(5), arg))
            call.notFound();
        return;
    } else if (action == QLatin1String("log")) {
        QJsonArray entries;
        for (const LogEntry& e : requestLog())
            entries.append(e.toJson());
        call.answerBytes(QJsonDocument(entries).toJson(QJsonDocument::Compact), QStringLiteral("application/json"));
        return;
    } else {
        call.notFound();
        return;
    }
    call.answer(QStringLiteral("OK"), QStringLiteral("text/plain"));
}

// ---------------------------------------------------------------------------------------------
// Call

QString Call::peerAddress() const { return QString::fromStdString(m_request.remote_addr); }

Call::Call(Server& server, const httplib::Request& request, httplib::Response& response)
    : m_server(server), m_request(request), m_response(response)
{
    QByteArray target = QByteArray::fromStdString(request.target);
    m_host = QString::fromStdString(request.get_header_value("Host"));
    // A request sent through a proxy names the whole address.
    const qsizetype scheme = target.indexOf("://");
    if (scheme > 0 && scheme < target.indexOf('/')) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        m_host = QString::fromLatin1(target.mid(scheme + 3, slash < 0 ? -1 : slash - scheme - 3));
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype q = target.indexOf('?');
    m_rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    m_path = platform::codepage::fromGbk(percentDecode(q < 0 ? target : target.left(q), false));
    // The session is known before the page runs, so the log can tell it.
    const QString cookies = QString::fromStdString(request.get_header_value("Cookie"));
    for (const QString& c : cookies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = c.trimmed();
        const QString prefix = QLatin1String(Server::SessionCookie) + QLatin1Char('=');
        if (part.startsWith(prefix) && server.touchSession(part.mid(prefix.size()))) {
            m_session = part.mid(prefix.size());
            break;
        }
    }
}

QString Call::method() const { return QString::fromStdString(m_request.method); }

QString Call::queryText() const { return platform::codepage::fromGbk(percentDecode(m_rawQuery, false)); }

QList<QPair<QString, QString>> Call::queryItems() const { return decodeFields(m_rawQuery, false); }

QString Call::query(const QString& key) const
{
    for (const auto& f : queryItems())
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return f.second;
    return {};
}

bool Call::hasQuery(const QString& key) const
{
    for (const auto& f : queryItems())
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray Call::body() const { return QByteArray::fromStdString(m_request.body); }

QString Call::form(const QString& key) const
{
    for (const auto& f : decodeFields(body(), true))
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return f.second;
    return {};
}

QString Call::header(const QString& name) const
{
    return platform::codepage::fromGbk(QByteArray::fromStdString(m_request.get_header_value(name.toStdString())));
}

QString Call::existingSession() const { return m_session; }

QString Call::session()
{
    if (m_session.isEmpty() || !m_server.hasSession(m_session)) {
        m_session = m_server.newSession();
        setSessionCookie(m_session, false);
    }
    return m_session;
}

QString Call::renewSession()
{
    m_session = m_server.renewSession(m_session);
    setSessionCookie(m_session, false);
    return m_session;
}

void Call::endSession()
{
    if (m_session.isEmpty())
        return;
    m_server.endSession(m_session);
    m_session.clear();
    setSessionCookie(QString(), true);
}

void Call::setSessionCookie(const QString& value, bool clear)
{
    // One cookie of the session per answer: a later one in the same answer replaces an earlier.
    const std::string prefix = std::string(Server::SessionCookie) + '=';
    for (auto it = m_response.headers.begin(); it != m_response.headers.end();)
        it = it->first == "Set-Cookie" && it->second.rfind(prefix, 0) == 0 ? m_response.headers.erase(it) : std::next(it);
    QString cookie = QStringLiteral("%1=%2; Path=/; HttpOnly; SameSite=Lax").arg(QLatin1String(Server::SessionCookie), value);
    if (clear)
        cookie += QStringLiteral("; Max-Age=0");
    m_response.set_header("Set-Cookie", cookie.toStdString());
}

QString Call::sessionValue(const QString& key) { return m_server.sessionValue(session(), key); }

void Call::setSessionValue(const QString& key, const QString& value) { m_server.setSessionValue(session(), key, value); }

void Call::setStatus(int status) { m_response.status = status; }

void Call::notFound()
{
    setStatus(404);
    answer(QStringLiteral("Not Found"), QStringLiteral("text/plain; charset=GBK"));
}

void Call::answer(const QString& text, const QString& contentType)
{
    answerBytes(platform::codepage::toGbk(text), contentType);
}

void Call::answerBytes(const QByteArray& bytes, const QString& contentType)
{
    const std::string type = contentType.toStdString();
    if (m_cutAfter < 0 || m_cutAfter >= bytes.size()) {
        m_response.set_content(bytes.constData(), size_t(bytes.size()), type);
        return;
    }
    // The full length is announced; the connection closes after the first bytes.
    m_cut = true;
    auto data = std::make_shared<QByteArray>(bytes);
    const size_t limit = size_t(m_cutAfter);
    m_response.set_content_provider(size_t(bytes.size()), type,
                                    [data, limit](size_t offset, size_t length, httplib::DataSink& sink) {
                                        if (offset >= limit)
                                            return false;
                                        const size_t n = std::min({length, limit - offset, size_t(65536)});
                                        sink.write(data->constData() + offset, n);
                                        return true;
                                    });
}

namespace {
constexpr size_t kStreamedFileBytes = 256 * 1024;
} // namespace

bool Call::answerFile(const QString& filePath, const QString& contentType)
{
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        notFound();
        return false;
    }
    // A small file leaves with its head in one piece. A large one goes out in large pieces read
    // straight from it, with no copy of the whole file held in memory; a file cut short while it
    // is sent ends the connection.
    const size_t size = size_t(file->size());
    if (size < kStreamedFileBytes) {
        answerBytes(file->readAll(), contentType);
        return true;
    }
    size_t limit = size;
    if (m_cutAfter >= 0 && size_t(m_cutAfter) < size) {
        m_cut = true;
        limit = size_t(m_cutAfter);
    }
    auto buffer = std::make_shared<std::vector<char>>(std::min(size, size_t(1) << 20));
    m_response.set_content_provider(size, contentType.toStdString(),
                                    [file, buffer, limit](size_t offset, size_t length, httplib::DataSink& sink) {
                                        if (offset >= limit)
                                            return false;
                                        const size_t wanted = std::min({length, limit - offset, buffer->size()});
                                        if (file->pos() != qint64(offset) && !file->seek(qint64(offset)))
                                            return false;
                                        const qint64 got = file->read(buffer->data(), qint64(wanted));
                                        return got > 0 && sink.write(buffer->data(), size_t(got));
                                    });
    return true;
}

} // namespace service
