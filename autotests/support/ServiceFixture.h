#pragma once

#include "service/Server.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The stand-in service for a test: in the test's own process (the rule for end-to-end tests)
// or as the qem-service program, on a free loopback port with temporary data and served
// folders, stopped when the fixture ends. Switches and the request log work in both modes.
class ServiceFixture {
public:
    enum class Mode { InProcess, Process };

    explicit ServiceFixture(Mode mode = Mode::InProcess);
    ~ServiceFixture();
    ServiceFixture(const ServiceFixture&) = delete;
    ServiceFixture& operator=(const ServiceFixture&) = delete;

    // The folder of the member database (before start); by default a fresh temporary one
    // that nobody else sees. A test that opens the database itself names one.
    void setStateDir(const QString& dir) { m_stateDir = dir; }
    // A second listener with the same pages and sessions (before start; in-process mode only),
    // so that a client can reach the service by two bases.
    void enableSecondPort() { m_secondPort = true; }
    QString secondBaseUrl() const; // "http://127.0.0.1:port2"; empty without one

    // Starts the service with every page registered; false when it did not come up.
    bool start();
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString baseUrl() const;                          // "http://127.0.0.1:port"
    QString url(const QString& pathAndQuery) const;   // baseUrl() + pathAndQuery
    QString dataDir() const;
    QString servedDir() const;

    // Puts a file into the served folder and lists it in the manifest, downloadable at
    // "/qem/dll/dl/" + servedName.
    void addDownload(const QString& servedName, const QByteArray& bytes, const QString& fileName = {},
                     const QString& answerVersion = QStringLiteral("1.0.0"),
                     const QString& fileVersion = QStringLiteral("1.0.0.0"), qint64 inflatedBytes = 0);

    // The server itself, to add pages or read sessions (in-process mode only).
    service::Server& server();
    // A page that sends `bytes` slowly, in `pieces` parts `pauseMs` apart; with `announce`
    // false it names no length (in-process mode only).
    void addSlowPage(const QString& path, const QByteArray& bytes, int pieces, int pauseMs, bool announce = true);

    void failNext(const QString& path, int count, service::FailMode mode = service::FailMode::ServerError);
    void answerNext(const QString& path, int count, const QString& text);
    void hang(const QString& path, int count = -1, int maxMs = 60000);
    void release(const QString& path);
    void cutNext(const QString& path, qint64 afterBytes, int count = 1);
    void clearSwitches();
    int heldCount(const QString& path = {});
    QList<service::LogEntry> requestLog();
    QList<service::LogEntry> requestsTo(const QString& path);
    void clearLog();

    // The program's standard output so far, and its exit code once stopped (process mode;
    // -1 while it runs or when it crashed).
    QString processOutput() const;
    int exitCode() const;

private:
    QByteArray control(const QString& action, const QList<QPair<QString, QString>>& args = {});
    void writeManifest();

    Mode m_mode;
    QTemporaryDir m_root;
    quint16 m_port = 0;
    int m_jumpHold = 0;    // keeps a manual clock still while the service works on a request
    int m_jumpRelease = 0; // lets it move while the service holds a request on purpose
    std::unique_ptr<service::Server> m_server;
    std::unique_ptr<QProcess> m_process;
    QStringList m_manifestLines;
    QString m_stateDir;
    bool m_secondPort = false;
};
