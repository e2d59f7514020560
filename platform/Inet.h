#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class Timer;

// The Internet transfer control: runs one HTTP request at a time, either started with
// `Execute` (answered through `StateChanged` and read with `GetChunk`) or fetched at once with
// `OpenURL`; every request keeps and sends the process's cookies.
//
// The state-changed event reports 12 as soon as the answer has begun to arrive, so a reader can
// take the body in pieces while it is still coming; `GetChunk` waits, pumping the window
// messages, until the next piece has arrived or the answer has ended. A transfer that makes no
// progress for `requestTimeout()` seconds (on the installed clock) is aborted with error 35761.
class Inet : public QObject {
    Q_OBJECT
public:
    // The states reported through StateChanged; other states are not reported.
    enum State {
        StateError = 11,             // the transfer failed (see outcome())
        StateResponseCompleted = 12, // an answer arrived; read it with GetChunk
    };

    // How the last transfer went, so that callers can tell the failures apart.
    enum class Outcome {
        None,             // nothing started yet
        Running,          // still executing
        Completed,        // the whole answer arrived (whatever its HTTP status)
        Incomplete,       // the answer broke off before its announced length (a cut download)
        ConnectionFailed, // refused, unreachable, or closed before any answer
        TimedOut,         // no progress within the request time-out: error 35761
        Cancelled,        // ended by Cancel()
        InvalidRequest,   // a malformed address, or a request while another one runs
    };

    // How the proxy is chosen: the environment's (`http_proxy`), none, or the `proxy()` text.
    enum AccessType { UseDefault = 0, Direct = 1, NamedProxy = 2 };

    // The error number of a time-out, the one failure the programs branch on.
    static constexpr int TimeoutError = 35761;
    static constexpr int DefaultRequestTimeout = 60;

    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    // Starts a request and returns at once (false when it could not start). The headers are
    // "Name: value" lines separated by CR LF; the data is sent as the body as it stands
    // (callers encode texts with codepage::toGbk). A POST without a Content-Type header is
    // sent as a form.
    bool Execute(const QString& url, const QString& verb = QStringLiteral("GET"), const QByteArray& data = {},
                 const QString& headers = {});

    // Fetches an address with GET and waits for the whole answer, pumping the window messages.
    // The text form decodes the answer from code page 936 as a whole. Both give an empty
    // answer when the transfer failed (errorNumber() tells a time-out); an HTTP error status
    // still gives its body, as any answer.
    QString OpenURL(const QString& url);
    QByteArray OpenURLBytes(const QString& url);

    // Up to `size` bytes of the answer. Waits while nothing has arrived and the answer goes on;
    // an empty result means the answer has ended or the read failed (errorNumber() 35761 after
    // a time-out).
    QByteArray GetChunk(int size);
    // The same as text: the bytes of one piece decoded from code page 936, a double-byte
    // character split between two pieces held back so that it decodes whole.
    QString GetChunkText(int size);

    // A response header by name, in any case ("Content-length"); without a name, every header
    // as "Name: value" lines joined by CR LF. Empty when there is no such header.
    QString GetHeader(const QString& name = {}) const;

    // Ends the running transfer without further events.
    void Cancel();
    bool stillExecuting() const;

    // Whole seconds without progress before a transfer fails with error 35761; 0 waits forever.
    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int seconds);

    // The proxy as "host:port"; ":" or empty means none given. With UseDefault a usable
    // "host:port" is taken, else the environment's proxy; NamedProxy uses only this text;
    // Direct uses none. Addresses on the loopback interface never go through a proxy.
    QString proxy() const { return m_proxy; }
    void setProxy(const QString& hostAndPort) { m_proxy = hostAndPort; }
    int accessType() const { return m_accessType; }
    void setAccessType(int type) { m_accessType = type; }
    // The proxy a request to this address would go through now.
    QNetworkProxy proxyFor(const QUrl& url) const;

    // The last transfer.
    QString url() const { return m_url; }
    Outcome outcome() const { return m_outcome; }
    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }
    int responseCode() const { return m_responseCode; }
    // The announced length (Content-Length), or -1 when none was announced.
    qint64 contentLength() const;
    qint64 bytesReceived() const;
    bool isIncomplete() const { return m_outcome == Outcome::Incomplete; }

    // An address as the service expects it on the wire: the text as code page 936 bytes, the
    // bytes that an address cannot carry (non-ASCII, blanks, controls, quotes, angle
    // brackets...) percent-encoded, nothing else changed.
    static QUrl toUrl(const QString& address);

signals:
    void StateChanged(int state);

private:
    bool start(const QString& url, const QByteArray& verb, const QByteArray& data, const QString& headers, bool quiet);
    QByteArray fetch(const QString& url);
    void onMetaData();
    void onProgress();
    void onFinished();
    void onTimeout();
    void signalResponse();
    void emitState(int state);
    void dropReply();
    qint64 timeoutMs() const;
    void restartTimeout();

    // The manager of this object's transfers: one shared by the transfers of the main thread
    // that go the same way (kept-alive connections serve the next transfer), else its own.
    QPointer<QNetworkAccessManager> m_manager;
    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QPointer<QNetworkReply> m_reply;
    Timer* m_timer = nullptr;
    int m_requestTimeout = DefaultRequestTimeout;
    QString m_proxy;
    int m_accessType = UseDefault;

    QString m_url;
    Outcome m_outcome = Outcome::None;
    int m_errorNumber = 0;
    QString m_errorText;
    int m_responseCode = 0;
    qint64 m_received = 0;
    qint64 m_read = 0;
    quint64 m_serial = 0; // tells the events of the current transfer from older ones
    bool m_quiet = false;
    bool m_finished = true;
    bool m_responseSignalled = false;
    bool m_timedOut = false;
    bool m_cancelled = false;
    QByteArray m_textCarry; // a lead byte whose trail byte is in the next piece
};

// True while a transfer of this process's Inet objects has begun and not finished, and one of
// them has moved (begun, sent, been answered, received) within the last `withinMs` real
// milliseconds. Tests with an in-process service use it to keep a manual clock from jumping
// past a transfer a busy machine is slow to carry.
bool inetTransferActive(int withinMs);

} // namespace platform
