/*
 * Runs HTTP and HTTPS transfers, one at a time for an Inet object, on top of Qt's network classes.
 * Both ways in lead to start(), which drops the previous reply, picks a proxy and a network
 * manager, sends the request and connects the reply to onMetaData, onProgress and onFinished; the
 * last of these settles the outcome. Execute returns at once and reports through queued
 * StateChanged signals, after which GetChunk or GetChunkText read the body, while OpenURL and
 * OpenURLBytes stay quiet and wait for the whole body. The finished reply is kept for reading
 * until the next start or the destructor. A process-wide count of running transfers and the time
 * of their last progress feed inetTransferActive.
 */
#include "platform/Inet.h"

#include "platform/CodePage.h"
#include "platform/CookieStore.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QThread>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <memory>

namespace platform {

namespace {

// A wait without a time-out still needs a deadline; a day is beyond any transfer here.
constexpr qint64 kNoLimitMs = 24LL * 3600 * 1000;

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Splits at the last colon and writes the two results only on success, so a caller's values
// survive a false. "cache:8080" gives host "cache" and port 8080; ":8080", "cache" and
// "cache:70000" are refused.
bool parseHostPort(const QString& text, QString* host, quint16* port)
{
    const QString t = text.trimmed();
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint p = t.mid(colon + 1).toUInt(&ok);
    if (!ok || p == 0 || p > 65535)
        return false;
    *host = t.left(colon);
    *port = quint16(p);
    return true;
}

// no_proxy: comma-separated host names or domain suffixes; "*" turns the proxy off.
bool bypassedByEnvironment(const QString& host)
{
    // The upper-case variable is read only when the lower-case one is not set.
    const QString list = QString::fromLocal8Bit(qEnvironmentVariable("no_proxy", qEnvironmentVariable("NO_PROXY")).toLocal8Bit());
    for (QString entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        if (entry == QLatin1String("*"))
            return true;
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (colon > 0)
            entry.truncate(colon);
        // With the dot gone, ".lan" and "lan" mean the same. The test below puts a dot back in
        // front for the suffix match, so "lan" covers "lan" and "nas.lan" but not "vlan".
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        // An entry of a lone "." is empty by now and would otherwise match a host name that ends
        // in a dot.
        if (entry.isEmpty())
            continue;
        if (host.compare(entry, Qt::CaseInsensitive) == 0 ||
            host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// An unset, empty or unusable variable and a host listed in no_proxy all give a direct connection,
// so the caller needs no error path.
QNetworkProxy environmentProxy(const QUrl& url)
{
    QString text = qEnvironmentVariable("http_proxy");
    if (text.isEmpty())
        text = qEnvironmentVariable("HTTP_PROXY");
    text = text.trimmed();
    if (text.isEmpty() || bypassedByEnvironment(url.host()))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // Without a scheme, QUrl would take the host in "cache:8080" for the scheme.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl proxyUrl(text);
    if (!proxyUrl.isValid() || proxyUrl.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxyUrl.host(), quint16(proxyUrl.port(80)), proxyUrl.userName(),
                         proxyUrl.password());
}

// Errors of the connection itself, as opposed to an answer with an HTTP error status.
bool isTransportFailure(QNetworkReply::NetworkError e)
{
    // Qt numbers its connection and proxy errors below ContentAccessDenied and the HTTP status
    // errors from there on. ProtocolFailure lies above that border, so it is named separately. A
    // 404 is therefore no transport failure.
    return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied) ||
           e == QNetworkReply::ProtocolFailure;
}

// The percent sign is not listed, so escapes already present in an address are not escaped a
// second time.
bool isUnsafeUrlByte(uchar c)
{
    return c >= 0x80 || c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
           c == '`' || c == '{' || c == '|' || c == '}';
}

// Transfers begun and not finished, and the real time any of them last moved.
int g_transfersInFlight = 0;
// Has a meaning only while the count above is greater than zero; it uses the steady clock, so
// changes to the system time do not disturb it.
std::chrono::steady_clock::time_point g_lastTransferProgress;

// The static local registers the activity hold once, on the first call; later calls only renew the
// time.
void noteTransferProgress()
{
    // A manual clock does not jump past a transfer of this process that is still moving.
    static const bool held = (addActivityHold(&inetTransferActive), true);
    Q_UNUSED(held)
    g_lastTransferProgress = std::chrono::steady_clock::now();
}

// The managers the transfers of the main thread share, one for each way out (direct, or a
// proxy): each keeps its connections open for the next transfer, and a transfer no longer pays
// for a manager and a network thread of its own. They end with the application.
QNetworkAccessManager* sharedManager(const QNetworkProxy& proxy)
{
    // A network manager may be used only in the thread it lives in, so other threads get null and
    // start() falls back to a manager of the object's own. This check also keeps the unlocked
    // table below to a single thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    static QHash<QString, QPointer<QNetworkAccessManager>> managers;
    // User and password are part of the key, so transfers with other credentials do not share
    // connections. The null character keeps neighbouring fields from running together: "ab" with
    // "c" differs from "a" with "bc".
    const QString key = QStringList{QString::number(int(proxy.type())), proxy.hostName(), QString::number(proxy.port()),
                                    proxy.user(), proxy.password()}
                            .join(QChar(0));
    QPointer<QNetworkAccessManager>& manager = managers[key];
    // The managers are children of the application; the QPointer turns null when one is destroyed,
    // and a new one is then made under the same key.
    if (!manager) {
        manager = new QNetworkAccessManager(app);
        manager->setProxy(proxy);
        manager->setCookieJar(cookieStore());
        // setCookieJar adopts the store; it must outlive every manager.
        cookieStore()->setParent(nullptr);
    }
    return manager;
}

} // namespace

// A stalled transfer stops counting once it has been still for withinMs: with 500, a transfer that
// last moved 600 ms ago gives false, though it is still in flight.
bool inetTransferActive(int withinMs)
{
    return g_transfersInFlight > 0 &&
           std::chrono::steady_clock::now() - g_lastTransferProgress < std::chrono::milliseconds(withinMs);
}

Inet::Inet(QObject* parent) : QObject(parent)
{
    m_timer = new Timer(this);
    connect(m_timer, &Timer::timeout, this, &Inet::onTimeout);
}

Inet::~Inet()
{
    // The reply goes first, while the manager that made it still exists.
    dropReply();
    // The cookie store belongs to the process, not to this object's manager.
    if (m_ownManager && cookieStore()->parent() == m_ownManager.get())
        cookieStore()->setParent(nullptr);
    m_ownManager.reset();
}

// Works on the GBK bytes, not on characters: a space becomes "%20", and a character with the bytes
// D6 D0 becomes "%D6%D0". A second byte that is a plain ASCII letter stays as it is.
QUrl Inet::toUrl(const QString& address)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = codepage::toGbk(address);
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const uchar c = uchar(ch);
        if (isUnsafeUrlByte(c)) {
            encoded.append('%');
            encoded.append(hex[c >> 4]);
            encoded.append(hex[c & 0xF]);
        } else {
            encoded.append(ch);
        }
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

// Zero means no time-out, and negative values are taken as zero.
void Inet::setRequestTimeout(int seconds) { m_requestTimeout = std::max(0, seconds); }

qint64 Inet::timeoutMs() const { return m_requestTimeout > 0 ? qint64(m_requestTimeout) * 1000 : kNoLimitMs; }

// Does nothing without a time-out. The timer takes an int, so settings from 2147484 seconds up are
// cut to INT_MAX milliseconds.
void Inet::restartTimeout()
{
    // The time-out counts from the last sign of progress.
    if (m_requestTimeout > 0)
        m_timer->start(int(std::min<qint64>(timeoutMs(), INT_MAX)));
}

// The order decides: direct access and loopback hosts come first, then a usable host and port in
// m_proxy, whatever the remaining access type. Only after that do the types differ: NamedProxy
// with an unusable m_proxy goes direct, others ask the environment.
QNetworkProxy Inet::proxyFor(const QUrl& url) const
{
    const QNetworkProxy none(QNetworkProxy::NoProxy);
    // The stand-in service and other local peers are never behind a proxy.
    if (m_accessType == Direct || isLoopbackHost(url.host()))
        return none;
    QString host;
    quint16 port = 0;
    const bool named = parseHostPort(m_proxy, &host, &port);
    if (named)
        return QNetworkProxy(QNetworkProxy::HttpProxy, host, port);
    if (m_accessType == NamedProxy)
        return none;
    return environmentProxy(url);
}

// A held reply is not enough, since it stays after the end so that its body and headers can be
// read.
bool Inet::stillExecuting() const { return m_reply && !m_finished; }

// Gives -1 when there is no reply, no such header or no valid number in it; onFinished relies on
// this to tell an unknown length from a length of 0.
qint64 Inet::contentLength() const
{
    if (!m_reply || !m_reply->hasRawHeader("Content-Length"))
        return -1;
    bool ok = false;
    const qint64 n = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Takes the larger of two counts, since the progress signal can lag behind the buffer: with 4096
// bytes read and 1024 waiting the answer is 5120, even if the last signal said 4096.
qint64 Inet::bytesReceived() const
{
    qint64 n = m_received;
    if (m_reply)
        n = std::max(n, m_read + m_reply->bytesAvailable());
    return n;
}

// An empty name gives all header lines, joined by CRLF with none after the last. Otherwise case is
// ignored and the first match wins.
QString Inet::GetHeader(const QString& name) const
{
    if (!m_reply)
        return {};
    if (name.isEmpty()) {
        QStringList lines;
        for (const auto& pair : m_reply->rawHeaderPairs())
            lines << QString::fromLatin1(pair.first + ": " + pair.second);
        return lines.join(QLatin1String("\r\n"));
    }
    const QByteArray wanted = name.toLatin1().toLower();
    for (const auto& pair : m_reply->rawHeaderPairs())
        if (pair.first.toLower() == wanted)
            return QString::fromLatin1(pair.second);
    return {};
}

void Inet::dropReply()
{
    ++m_serial; // events of this transfer that wait in the queue are dropped
    m_timer->stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // abort() emits finished at once, so the slots of this object are cut off first. The lambdas
    // that keep the process-wide count have the reply as their context and still run.
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    // Deferred because this may be reached from a handler of one of the reply's own signals.
    reply->deleteLater();
}

bool Inet::Execute(const QString& url, const QString& verb, const QByteArray& data, const QString& headers)
{
    return start(url, verb.toLatin1().toUpper(), data, headers, false);
}

// True means only that the transfer has begun; how it ends shows later in m_outcome. A quiet
// transfer emits no StateChanged.
bool Inet::start(const QString& url, const QByteArray& verb, const QByteArray& data, const QString& headers, bool quiet)
{
    if (stillExecuting()) {
        m_errorText = QStringLiteral("Still executing the last request");
        return false;
    }
    dropReply();
    m_url = url;
    m_quiet = quiet;
    m_errorNumber = 0;
    m_errorText.clear();
    m_responseCode = 0;
    m_received = 0;
    m_read = 0;
    m_textCarry.clear();
    m_responseSignalled = false;
    m_timedOut = false;
    m_cancelled = false;
    // Stays true until a reply exists, so the early returns below leave the object idle and ready
    // for another start.
    m_finished = true;

    const QUrl target = toUrl(url);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_outcome = Outcome::InvalidRequest;
        m_errorText = QStringLiteral("Malformed address");
        return false;
    }

    const QNetworkProxy proxy = proxyFor(target);
    m_manager = sharedManager(proxy);
    if (!m_manager) {
        if (!m_ownManager) {
            m_ownManager = std::make_unique<QNetworkAccessManager>();
            m_ownManager->setCookieJar(cookieStore());
            // setCookieJar adopts the store; it must outlive every transfer object.
            cookieStore()->setParent(nullptr);
        }
        // The own manager is reused from one request to the next, so its proxy is set anew for
        // this target. Shared managers are found by their proxy and are not changed here.
        m_ownManager->setProxy(proxy);
        m_manager = m_ownManager.get();
    }

    QNetworkRequest request(target);
    // Answers are read as they stand, never compressed on the way.
    request.setRawHeader("Accept-Encoding", "identity");
    // Names this transfer; a request the network layer sends again by itself carries it too.
    request.setRawHeader("X-Request-Id", QByteArray::number(QRandomGenerator::global()->generate64(), 16));
    bool hasContentType = false;
    // Splits at the first colon, so "A: b: c" gives the name "A" and the value "b: c". Lines
    // without a name before a colon are skipped. setRawHeader replaces, so the last line of a name
    // wins, also over the two headers set above.
    for (const QString& line : headers.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLatin1();
        const QByteArray value = codepage::toGbk(line.mid(colon + 1).trimmed());
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
        request.setRawHeader(name, value);
    }
    if (verb == "POST" && !hasContentType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    QNetworkReply* reply = nullptr;
    // The verb is expected in upper case, as Execute makes it. GET and HEAD leave data unsent.
    if (verb == "GET")
        reply = m_manager->get(request);
    else if (verb == "POST")
        reply = m_manager->post(request, data);
    else if (verb == "HEAD")
        reply = m_manager->head(request);
    else if (verb == "PUT")
        reply = m_manager->put(request, data);
    else
        reply = m_manager->sendCustomRequest(request, verb, data);
    if (!reply) {
        m_outcome = Outcome::InvalidRequest;
        return false;
    }
    m_reply = reply;
    m_finished = false;
    m_outcome = Outcome::Running;
    ++g_transfersInFlight;
    noteTransferProgress();
    // Both finished and destroyed can report the end of the same reply. The shared flag lets only
    // the first lower the count, and destroyed covers a reply deleted before it finished.
    auto counted = std::make_shared<bool>(true);
    const auto uncount = [counted] {
        if (*counted) {
            *counted = false;
            --g_transfersInFlight;
        }
    };
    connect(reply, &QNetworkReply::finished, reply, uncount);
    connect(reply, &QObject::destroyed, uncount);
    connect(reply, &QNetworkReply::uploadProgress, reply, [] { noteTransferProgress(); });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [] { noteTransferProgress(); });
    connect(reply, &QNetworkReply::readyRead, reply, [] { noteTransferProgress(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &Inet::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &Inet::onProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        m_received = std::max(m_received, received);
        onProgress();
    });
    connect(reply, &QNetworkReply::finished, this, &Inet::onFinished);
    restartTimeout();
    return true;
}

void Inet::emitState(int state)
{
    if (m_quiet)
        return;
    // Delivered from the event loop, never from inside the network code's own signal, so a
    // handler may wait and read as long as it likes.
    const quint64 serial = m_serial;
    // If m_serial was 7 when the state was queued and a new start or Cancel has raised it since,
    // the numbers differ and the state is dropped, so a handler does not take it for one of the
    // new transfer.
    QMetaObject::invokeMethod(
        this,
        [this, serial, state] {
            if (serial == m_serial)
                emit StateChanged(state);
        },
        Qt::QueuedConnection);
}

// May be called from onMetaData, onProgress and onFinished, whichever learns of the answer first;
// the flag keeps it to one signal per transfer.
void Inet::signalResponse()
{
    if (m_responseSignalled)
        return;
    m_responseSignalled = true;
    emitState(StateResponseCompleted);
}

void Inet::onMetaData()
{
    if (!m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    m_responseCode = status.toInt();
    restartTimeout();
    // A redirect that is followed is no answer yet; one that is not ends with finished().
    if (m_responseCode >= 300 && m_responseCode < 400)
        return;
    signalResponse();
}

// Any movement of data restarts the time-out. It also signals the response when onMetaData has not
// done so, with the same exception for redirects.
void Inet::onProgress()
{
    if (!m_reply || m_finished)
        return;
    restartTimeout();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !m_responseSignalled && (status.toInt() < 300 || status.toInt() >= 400)) {
        m_responseCode = status.toInt();
        signalResponse();
    }
}

void Inet::onTimeout()
{
    m_timer->stop();
    if (!m_reply || m_finished)
        return;
    // Set before abort(), because onFinished runs inside that call and reads the flag to choose
    // the outcome.
    m_timedOut = true;
    m_reply->abort(); // finishes the reply; onFinished reports the time-out
    if (!m_finished)
        onFinished();
}

void Inet::onFinished()
{
    if (!m_reply || m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    m_received = std::max(m_received, m_read + m_reply->bytesAvailable());
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_responseCode = status.toInt();
    const QNetworkReply::NetworkError error = m_reply->error();

    // The order of these tests matters: a cancelled or timed-out reply also carries a network
    // error and may already have a status, so it must be sorted out before the general cases.
    if (m_cancelled) {
        m_outcome = Outcome::Cancelled;
        return;
    }
    if (m_timedOut) {
        m_outcome = Outcome::TimedOut;
        m_errorNumber = TimeoutError;
        m_errorText = QStringLiteral("The request timed out");
        emitState(StateError);
        return;
    }
    if (!status.isValid()) {
        m_outcome = Outcome::ConnectionFailed;
        m_errorText = m_reply->errorString();
        emitState(StateError);
        return;
    }
    const qint64 announced = contentLength();
    // With 1000 bytes announced and 600 received the transfer is Incomplete even when Qt reports
    // no error; without a Content-Length only the error decides. A 404 whose body arrived whole is
    // Completed.
    const bool cut = isTransportFailure(error) || (announced >= 0 && m_received < announced);
    m_outcome = cut ? Outcome::Incomplete : Outcome::Completed;
    if (cut)
        m_errorText = m_reply->errorString();
    // A redirect that was not followed gets its response signal here. A cut transfer sends the
    // response state first and the error state after it.
    signalResponse();
    if (cut)
        emitState(StateError);
}

void Inet::Cancel()
{
    if (!m_reply || m_finished)
        return;
    m_cancelled = true;
    // Withdraws states still waiting in the queue. As onFinished emits nothing for a cancelled
    // transfer, no StateChanged follows a Cancel.
    ++m_serial;
    m_reply->abort();
    if (!m_finished)
        onFinished();
}

// Returns at most size bytes and waits only while nothing is buffered and the transfer still runs.
// An empty result means the end, a failure or a size that is not positive.
QByteArray Inet::GetChunk(int size)
{
    if (size <= 0 || !m_reply)
        return {};
    if (m_reply->bytesAvailable() <= 0 && !m_finished) {
        // The object may be released by a handler that runs inside this wait.
        QPointer<Inet> self(this);
        // Events run during the wait, so a handler may start another transfer. Comparing this copy
        // with m_reply afterwards keeps bytes of the new reply from being returned as part of the
        // old one.
        QPointer<QNetworkReply> reply = m_reply;
        waitUntil([self, reply] { return !self || !reply || self->m_finished || reply->bytesAvailable() > 0; },
                  timeoutMs());
        if (!self || !reply || reply != m_reply)
            return {};
        // The wait ran out before the timer fired, so the transfer is ended the same way as by the
        // timer.
        if (reply->bytesAvailable() <= 0 && !m_finished)
            onTimeout();
    }
    if (!m_reply->isOpen()) // aborted: what it held is gone
        return {};
    const QByteArray chunk = m_reply->read(size);
    m_read += chunk.size();
    return chunk;
}

QString Inet::GetChunkText(int size)
{
    for (;;) {
        const QByteArray piece = GetChunk(size);
        QByteArray bytes = m_textCarry + piece;
        m_textCarry.clear();
        // No more bytes will complete a carried lead byte, so whatever is left goes to the decoder
        // as it is.
        if (piece.isEmpty())
            return codepage::fromGbk(bytes);
        int i = 0;
        const int n = int(bytes.size());
        // Walks whole characters from the start, since a second byte can also lie in the lead
        // range. The bytes 41 D6 D0 D6 move i to 1 and then 3, where the last D6 lacks its
        // partner: three bytes are decoded now and D6 is put before the next piece.
        while (i < n) {
            const uchar c = uchar(bytes[i]);
            if (c >= 0x81 && c <= 0xFE) {
                if (i + 1 >= n)
                    break;
                i += 2;
            } else {
                ++i;
            }
        }
        if (i < n) {
            m_textCarry = bytes.mid(i);
            bytes.truncate(i);
        }
        // A piece of a lone lead byte gives no text yet; an empty result must mean the end.
        if (!bytes.isEmpty())
            return codepage::fromGbk(bytes);
    }
}

// Blocks until the transfer ends while events go on running. An empty result can mean a failure or
// an empty body; m_outcome tells them apart.
QByteArray Inet::fetch(const QString& url)
{
    if (!start(url, "GET", {}, {}, true))
        return {};
    QPointer<Inet> self(this);
    waitUntil([self] { return !self || self->m_finished; }, timeoutMs());
    if (!self)
        return {};
    if (!m_finished)
        onTimeout();
    // Part of a body is not handed out: Incomplete gives an empty result. The body of an HTTP
    // error page is returned, as that counts as Completed.
    if (m_outcome != Outcome::Completed || !m_reply)
        return {};
    const QByteArray all = m_reply->readAll();
    m_read += all.size();
    return all;
}

QString Inet::OpenURL(const QString& url) { return codepage::fromGbk(fetch(url)); }

QByteArray Inet::OpenURLBytes(const QString& url) { return fetch(url); }

} // namespace platform
