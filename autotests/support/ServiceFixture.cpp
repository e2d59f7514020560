/*
 * Runs the service for a test either as a server object in this process or as a child program, and
 * gives both the same interface. start() brings one of them up and learns its port, from which the
 * base address is built; stop() takes it down and can be called repeatedly. The switches and the
 * request log go straight to the server object when there is one, and otherwise travel as HTTP
 * requests to the program's control pages. Downloads are plain files in a temporary served folder,
 * listed in a manifest that is rewritten at each addition.
 */
#include "support/ServiceFixture.h"

#include "platform/Inet.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "service/Pages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// The environment variable wins over the build folder, so a test run can be pointed at a program
// elsewhere.
QString serviceProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("QEM_SERVICE_BINARY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Every program of the build lands in one folder, the tests' own included.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qem-service");
}

} // namespace

// Both folders exist from construction on, because addDownload() writes into the served one and
// may be called before start().
ServiceFixture::ServiceFixture(Mode mode) : m_mode(mode)
{
    QDir(m_root.path()).mkpath(QStringLiteral("data"));
    QDir(m_root.path()).mkpath(QStringLiteral("served"));
}

ServiceFixture::~ServiceFixture() { stop(); }

QString ServiceFixture::dataDir() const { return m_root.path() + QStringLiteral("/data"); }
QString ServiceFixture::servedDir() const { return m_root.path() + QStringLiteral("/served"); }
// The port is 0 until start() has succeeded, so an address taken earlier leads nowhere.
QString ServiceFixture::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
QString ServiceFixture::secondBaseUrl() const { return m_server ? m_server->secondBaseUrl() : QString(); }
QString ServiceFixture::url(const QString& pathAndQuery) const { return baseUrl() + pathAndQuery; }

// A server object or process that exists but has ended counts as not running, which lets start()
// build a new one.
bool ServiceFixture::isRunning() const
{
    if (m_mode == Mode::InProcess)
        return m_server && m_server->isRunning();
    return m_process && m_process->state() == QProcess::Running;
}

bool ServiceFixture::start()
{
    // A second start() on a running service changes nothing and keeps the port.
    if (isRunning())
        return true;
    if (m_mode == Mode::InProcess) {
        service::ServerOptions options;
        options.dataDir = dataDir();
        options.servedDir = servedDir();
        options.stateDir = m_stateDir;
        options.secondPort = m_secondPort;
        options.chatPort = 0;
        m_server = std::make_unique<service::Server>(options);
        service::registerPages(*m_server);
        if (!m_server->start())
            return false;
        m_port = m_server->port();
        // A manual clock must not jump past a request that is still being worked on or waits
        // for the server: on a busy machine a worker can take longer than any quiet moment.
        // A request the server holds on purpose (a hang switch) lets it move, even while the
        // transfer or page load waiting for it holds the clock.
        service::Server* server = m_server.get();
        // Both callbacks keep a plain pointer to the server, so they must be removed before it is
        // destroyed; stop() does this first.
        m_jumpHold = platform::addManualJumpHold([server] { return server->busyCount() > 0 || server->hasPendingWork(); });
        m_jumpRelease = platform::addManualJumpRelease([server] { return server->heldCount() > 0; });
        return true;
    }

    // The program's output goes to a file: a pipe nobody drains would stall it.
    const QString out = m_root.path() + QStringLiteral("/service.out");
    // The output of an earlier run must go first: its "listening" line would be matched below and
    // give the old port.
    QFile::remove(out);
    m_process = std::make_unique<QProcess>();
    m_process->setStandardOutputFile(out);
    m_process->setStandardErrorFile(m_root.path() + QStringLiteral("/service.err"));
    QStringList arguments = {QStringLiteral("--data"), dataDir(), QStringLiteral("--served"), servedDir(),
                             QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--chat-port"), QStringLiteral("0")};
    if (!m_stateDir.isEmpty())
        arguments << QStringLiteral("--state") << m_stateDir;
    // The program is asked for port 0, so the system picks a free one and the fixture can learn it
    // only from the program's output.
    m_process->start(serviceProgram(), arguments);
    if (!m_process->waitForStarted(10000))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(10000);
    // The output file is read again every 5 ms for up to 10 seconds. A program that exits early
    // ends the loop at once instead of using up the time.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        const QRegularExpressionMatch m = listening.match(processOutput());
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return true;
        }
        QThread::msleep(5);
    }
    // Ends a program that runs but never named its port. The process object is kept, so exitCode()
    // and processOutput() can still tell what happened.
    stop();
    return false;
}

void ServiceFixture::stop()
{
    // The clock callbacks go before the server they point to. Setting each id to 0 makes a second
    // stop(), such as the destructor's, skip them.
    if (m_jumpRelease) {
        platform::removeManualJumpRelease(m_jumpRelease);
        m_jumpRelease = 0;
    }
    if (m_jumpHold) {
        platform::removeManualJumpHold(m_jumpHold);
        m_jumpHold = 0;
    }
    if (m_server) {
        m_server->stop();
        m_server.reset();
    }
    if (m_process) {
        // The program gets 10 seconds to end by itself, then it is killed. A killed program did
        // not exit normally, so exitCode() gives -1 for it.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
    }
}

// Reads the whole file from its start, so each call gives all the output so far and not just what
// is new.
QString ServiceFixture::processOutput() const
{
    QFile file(m_root.path() + QStringLiteral("/service.out"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int ServiceFixture::exitCode() const
{
    if (!m_process || m_process->state() != QProcess::NotRunning || m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

service::Server& ServiceFixture::server()
{
    // Callers get a reference, so there is nothing to return in process mode, before start() or
    // after stop(); the exception names the misuse.
    if (!m_server)
        throw std::logic_error("the service does not run in this process");
    return *m_server;
}

void ServiceFixture::addSlowPage(const QString& path, const QByteArray& bytes, int pieces, int pauseMs, bool announce)
{
    server().addPage(path, [bytes, pieces, pauseMs, announce](service::Call& call) {
        // The providers below run after this handler has returned, so they share ownership of the
        // bytes instead of referring to a local.
        auto data = std::make_shared<QByteArray>(bytes);
        // Rounded up by one so that no piece is empty and the rest fits: 1000 bytes in 4 pieces
        // gives 251, 251, 251 and 247. Small bodies can take fewer writes than asked: 10 bytes in
        // 5 pieces go out as 3, 3, 3 and 1. A count of 0 or less is taken as 1.
        const size_t piece = size_t(bytes.size() / std::max(1, pieces) + 1);
        if (announce) {
            // With the length announced, the library calls the provider until that many bytes are
            // out, so no end mark is needed. The last write is cut to what remains.
            call.response().set_content_provider(size_t(data->size()), "image/jpeg",
                                                 [data, piece, pauseMs](size_t offset, size_t, httplib::DataSink& sink) {
                                                     std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                                     sink.write(data->constData() + offset,
                                                                std::min<size_t>(piece, size_t(data->size()) - offset));
                                                     return true;
                                                 });
        } else {
            // Without a length only done() ends the body. It is sent by one more call after the
            // last piece, so 4 pieces take 5 pauses.
            call.response().set_chunked_content_provider("image/jpeg", [data, piece, pauseMs](size_t offset, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                if (offset >= size_t(data->size())) {
                    sink.done();
                    return true;
                }
                sink.write(data->constData() + offset, std::min<size_t>(piece, size_t(data->size()) - offset));
                return true;
            });
        }
    });
}

// Writes all lines anew from memory, so the manifest holds just what was added through this
// fixture.
void ServiceFixture::writeManifest()
{
    QFile file(servedDir() + QStringLiteral("/") + QLatin1String(service::Manifest::FileName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(m_manifestLines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void ServiceFixture::addDownload(const QString& servedName, const QByteArray& bytes, const QString& fileName,
                                 const QString& answerVersion, const QString& fileVersion, qint64 inflatedBytes)
{
    QFile file(servedDir() + QLatin1Char('/') + servedName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    // Without a file name the served name supplies it: "abc.jpg" is listed as "abc.dll", and a
    // name without that ending is used unchanged.
    QString name = fileName;
    if (name.isEmpty()) {
        name = servedName;
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            name = name.left(name.size() - 4) + QStringLiteral(".dll");
    }
    // The wrapped size is taken from the bytes themselves, while the inflated size is whatever the
    // caller gave. Adding the same name twice leaves two lines.
    m_manifestLines << QStringList{name, answerVersion, fileVersion, QString::number(bytes.size()),
                                   QString::number(inflatedBytes), servedName}
                           .join(QLatin1Char('\t'));
    writeManifest();
}

// Sends one switch to the service and waits for the answer. Values are percent-encoded and names
// are not: "hang" with path "/a" and count 2 ends in "hang?path=%2Fa&count=2". A failed request
// and a status other than 200 both give empty bytes.
QByteArray ServiceFixture::control(const QString& action, const QList<QPair<QString, QString>>& args)
{
    QByteArray target = QByteArray(service::Server::ControlPrefix) + action.toLatin1();
    char separator = '?';
    for (const auto& a : args) {
        target += separator + a.first.toLatin1() + '=' + QUrl::toPercentEncoding(a.second);
        separator = '&';
    }
    httplib::Client client("127.0.0.1", m_port);
    client.set_keep_alive(false);
    const httplib::Result result = client.Get(target.toStdString());
    if (!result || result->status != 200)
        return {};
    return QByteArray::fromStdString(result->body);
}

// Like the other switches, this needs a started service: the server object exists from start() to
// stop(), and without it the call goes out over HTTP to the stored port.
void ServiceFixture::failNext(const QString& path, int count, service::FailMode mode)
{
    if (m_server)
        return m_server->failNext(path, count, mode);
    control(QStringLiteral("fail"), {{"path", path},
                                     {"count", QString::number(count)},
                                     {"mode", mode == service::FailMode::Drop ? QStringLiteral("drop") : QStringLiteral("500")}});
}

void ServiceFixture::answerNext(const QString& path, int count, const QString& text)
{
    if (m_server)
        return m_server->answerNext(path, count, text);
    control(QStringLiteral("answer"), {{"path", path}, {"count", QString::number(count)}, {"text", text}});
}

void ServiceFixture::hang(const QString& path, int count, int maxMs)
{
    if (m_server)
        return m_server->hang(path, count, maxMs);
    control(QStringLiteral("hang"), {{"path", path}, {"count", QString::number(count)}, {"ms", QString::number(maxMs)}});
}

void ServiceFixture::release(const QString& path)
{
    if (m_server)
        return m_server->release(path);
    control(QStringLiteral("release"), {{"path", path}});
}

void ServiceFixture::cutNext(const QString& path, qint64 afterBytes, int count)
{
    if (m_server)
        return m_server->cutNext(path, afterBytes, count);
    control(QStringLiteral("cut"), {{"path", path}, {"bytes", QString::number(afterBytes)}, {"count", QString::number(count)}});
}

void ServiceFixture::clearSwitches()
{
    if (m_server)
        return m_server->clearSwitches();
    control(QStringLiteral("clear"));
}

int ServiceFixture::heldCount(const QString& path)
{
    if (m_server)
        return m_server->heldCount(path);
    // A failed control request reads as 0, the same as no held request.
    return control(QStringLiteral("held"), {{"path", path}}).toInt();
}

QList<service::LogEntry> ServiceFixture::requestLog()
{
    if (m_server)
        return m_server->requestLog();
    // An empty or unreadable answer parses to an empty array, so a failed request looks like a log
    // without entries.
    QList<service::LogEntry> entries;
    for (const QJsonValue& v : QJsonDocument::fromJson(control(QStringLiteral("log"))).array())
        entries.append(service::LogEntry::fromJson(v.toObject()));
    return entries;
}

// Fetches the whole log each time and keeps its order; paths match in any case.
QList<service::LogEntry> ServiceFixture::requestsTo(const QString& path)
{
    QList<service::LogEntry> out;
    for (const service::LogEntry& e : requestLog())
        if (e.path.compare(path, Qt::CaseInsensitive) == 0)
            out.append(e);
    return out;
}

void ServiceFixture::clearLog()
{
    if (m_server)
        return m_server->clearLog();
    control(QStringLiteral("clearlog"));
}
