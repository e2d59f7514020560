#pragma once

#include "service/ChatServer.h"
#include "service/Manifest.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

class ChatServer;

struct ServerOptions {
    QString dataDir;   // sample content: catalogue, pages, packs
    QString servedDir; // the wrapped components and their manifest
    QString stateDir;  // the member database; empty: a fresh temporary folder for each run
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;      // 0: any free port
    bool echoLog = false;  // also print every logged request on standard output

    // Limits that keep one careless or hostile client from taking the service's memory or
    // workers from the others.
    qint64 maxBodyBytes = 8 * 1024 * 1024; // a larger request body is refused with 413
    int readDeadlineMs = 10000;            // a request not read whole by then loses its connection
    int workerThreads = 64;                // connections served at the same time
    // Connections one peer address may hold while their requests are read; the newest beyond
    // it are closed at once, so that one address cannot hold the workers (0: no limit).
    int connectionsPerAddress = 32;
    int logEntries = 5000;                 // the request log keeps the newest entries ...
    qint64 logBytes = 8 * 1024 * 1024;     // ... within this many bytes of text
    int sessionIdleSeconds = 30 * 60;      // a session unused this long is ended
    int maxSessions = 20000;               // beyond this the longest unused sessions end
    // A second listener with the same pages and sessions, so that a client can reach the service
    // by two different bases (the assistant's chat web base beside its main site).
    bool secondPort = false;
    // The chat server's port (0: any free port); -1 runs no chat server.
    int chatPort = -1;
    ChatLimits chatLimits;
};

// One request as the service's log keeps it. Values of secret fields (the scrambled
// credentials, passwords of the forms) are masked here and everywhere the log goes.
struct LogEntry {
    qint64 sequence = 0;
    QString method;
    QString host;   // from the Host header, or from the address of a request sent through a proxy
    QString path;   // decoded, without the query
    QString query;  // decoded from code page 936
    QString body;   // decoded from code page 936
    QList<QPair<QString, QString>> headers; // as received, without the cookies
    QString session;                        // a short tag of the session the request was answered in, if any
    int status = 0;                         // 0 until answered, and for a dropped connection
    QString fault;                          // the switch that acted: "fail", "drop", "hang", "cut"

    // A request header by name, in any case; empty when absent.
    QString header(const QString& name) const;
    // The entry on one line, as printed on standard output.
    QString line() const;
    QJsonObject toJson() const;
    static LogEntry fromJson(const QJsonObject& object);
};

// How a "fail" switch fails a request: with an HTTP 500 answer, or by closing the connection
// without any answer.
enum class FailMode { ServerError, Drop };

// Percent-decodes to bytes; with `plusIsBlank` a "+" becomes a blank (form bodies).
QByteArray percentDecode(const QByteArray& encoded, bool plusIsBlank);
// The fields of a query or form body, decoded to bytes and then from code page 936, in order.
QList<QPair<QString, QString>> decodeFields(const QByteArray& encoded, bool plusIsBlank);
// The decoded text of a query or form body with the value of every secret field masked.
QString maskedText(const QByteArray& encoded, bool plusIsBlank, const QString& path = {});
// Whether a field of a query or form carries a secret (a credential or a password).
bool isSecretField(const QString& name);
// A short tag standing for a session id in logs: tells sessions apart without giving the id away.
QString sessionTag(const QString& session);
// One line of the service's output with its line breaks escaped, so a sent value cannot forge lines.
void printLine(const QString& text);

class Server;

// One request being answered: its decoded parts, its session, and the answer.
class Call {
public:
    Call(Server& server, const httplib::Request& request, httplib::Response& response);

    Server& server() { return m_server; }
    const httplib::Request& request() const { return m_request; }
    httplib::Response& response() { return m_response; }

    QString method() const;
    QString path() const { return m_path; }
    QString host() const { return m_host; }
    // The address the request came from.
    QString peerAddress() const;
    QByteArray rawQuery() const { return m_rawQuery; }
    // The query decoded from code page 936, in full (not masked).
    QString queryText() const;
    QList<QPair<QString, QString>> queryItems() const;
    // The first value of a query field, its name in any case; empty when absent.
    QString query(const QString& key) const;
    bool hasQuery(const QString& key) const;
    QByteArray body() const;
    // A field of a form body ("+" is a blank), decoded from code page 936.
    QString form(const QString& key) const;
    QString header(const QString& name) const;

    // The caller's session: the one its cookie names, else a new one whose cookie the answer sets.
    QString session();
    // A login: the session gets a new id (its values kept, the old id ended), so an id that
    // was known before the login never stands for the member.
    QString renewSession();
    // A logout: the session and its id end, and the answer clears the cookie.
    void endSession();
    // The session the cookie names, when the service knows it; empty otherwise.
    QString existingSession() const;
    QString sessionValue(const QString& key);
    void setSessionValue(const QString& key, const QString& value);

    // Answers a text as code page 936 bytes, exactly as given (no line break is added).
    void answer(const QString& text, const QString& contentType = QStringLiteral("text/html; charset=GBK"));
    void answerBytes(const QByteArray& bytes, const QString& contentType = QStringLiteral("application/octet-stream"));
    // Answers a file with its Content-Length; false (and 404) when it cannot be read.
    bool answerFile(const QString& filePath, const QString& contentType = QStringLiteral("image/jpeg"));
    void setStatus(int status);
    void notFound();

private:
    friend class Server;
    void setSessionCookie(const QString& value, bool clear);
    Server& m_server;
    const httplib::Request& m_request;
    httplib::Response& m_response;
    QString m_path;
    QString m_host;
    QByteArray m_rawQuery;
    QString m_session;
    qint64 m_cutAfter = -1; // a cut switch: the answer breaks off after this many bytes
    bool m_cut = false;
};

using Handler = std::function<void(Call&)>;

// The stand-in service: an HTTP server on its own threads with the pages of every area, the
// switches that make it fail, the request log, the sessions, and the served components.
// Pages are registered by the area modules (see Pages.h); handlers run on the server's worker
// threads, so everything shared goes through this class.
class Server {
public:
    static constexpr const char* SessionCookie = "QEMSID";
    static constexpr const char* ControlPrefix = "/_control/";
    // The header by which a client names one transfer, repeats included.
    static constexpr const char* RequestIdHeader = "X-Request-Id";

    explicit Server(ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts serving; false when the address cannot be bound.
    bool start();
    // Stops serving: releases held requests, ends open connections, joins every thread.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString baseUrl() const; // "http://host:port"
    // The second listener (ServerOptions::secondPort): its port (0 without one) and base.
    quint16 secondPort() const;
    QString secondBaseUrl() const;
    const ServerOptions& options() const;
    // The chat server beside the pages (ServerOptions::chatPort); it shares the service's
    // logins. Its port is 0 while none runs.
    ChatServer& chat();
    quint16 chatPort() const;

    // A page at one path (any case, any method), or a handler for every path under a prefix.
    void addPage(const QString& path, Handler handler);
    void addPrefix(const QString& prefix, Handler handler);

    // Switches, per path (any case); the path "*" stands for every path, and a path with a
    // query ("/qem/pri/qem_savetomdb.asp?l=0") only the requests with exactly that query. A
    // count of -1 keeps a switch on until it is cleared.
    // A request that repeats one that was dropped or cut (the same X-Request-Id) meets the same
    // fault again without using up the count, so a count is one transfer of a client whose
    // network layer sends a request again by itself.
    // The next `count` requests fail.
    void failNext(const QString& path, int count, FailMode mode = FailMode::ServerError);
    // The next `count` requests are answered with `text` (status 200) in place of the page: a
    // service that refuses what it is sent.
    void answerNext(const QString& path, int count, const QString& text);
    // The next `count` requests are held until release(), clearSwitches(), stop() or `maxMs`
    // real milliseconds, whichever comes first; then they are answered (503 after a stop).
    void hang(const QString& path, int count = -1, int maxMs = 60000);
    void release(const QString& path);
    // The answers to the next `count` requests announce their full length but break off after
    // `afterBytes` bytes.
    void cutNext(const QString& path, qint64 afterBytes, int count = 1);
    void clearSwitches();
    // Requests held right now (at this path, or at all with an empty path).
    int heldCount(const QString& path = {}) const;
    // Requests this server is working on right now, not counting those a hang switch holds.
    int busyCount() const;
    // True while a request is being worked on (busyCount), a connection waits to be accepted, or
    // request bytes wait to be read: a request sent to this server that it has not answered yet.
    bool hasPendingWork() const;

    QList<LogEntry> requestLog() const;
    QList<LogEntry> requestsTo(const QString& path) const;
    void clearLog();

    bool hasSession(const QString& session) const;
    QString sessionValue(const QString& session, const QString& key) const;
    void setSessionValue(const QString& session, const QString& key, const QString& value);
    // Ends one session.
    void endSession(const QString& session);
    // Ends every session whose value of `key` is `value`, but `except`; gives how many ended.
    int endSessionsWhere(const QString& key, const QString& value, const QString& except = {});
    int sessionCount() const;

    // The served components, from the manifest of the served folder (read again when it changes).
    QList<ManifestEntry> manifest() const;
    std::optional<ManifestEntry> manifestEntry(const QString& name) const;

private:
    friend class Call;
    struct Private;
    void dispatch(const httplib::Request& request, httplib::Response& response);
    void control(Call& call);
    QString newSession(const QHash<QString, QString>& values = {});
    QString renewSession(const QString& old);
    // Whether a session lives, marking it used now.
    bool touchSession(const QString& session);
    std::unique_ptr<Private> d;
};

} // namespace service
