#pragma once

#include "service/Server.h"
#include "service/Store.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

// The stand-in service with every page, the repository's sample content and a fresh member
// database in a temporary folder, which a test can also open itself.
class MemberService {
public:
    MemberService();
    ~MemberService();

    // A service over an existing member database folder, as a restart finds it.
    explicit MemberService(const QString& stateDir);

    quint16 port() const { return m_server->port(); }
    service::Server& server() { return *m_server; }
    QString servedDir() const { return m_served.path(); }
    // A second view of the member database, to check what a request stored.
    service::Store& store();

private:
    QTemporaryDir m_state;
    QTemporaryDir m_served;
    QString m_stateDir;
    std::unique_ptr<service::Server> m_server;
    std::unique_ptr<service::Store> m_store;
};

struct Reply {
    int status = 0;
    QByteArray body;
    std::string location;
    QString text() const; // the body decoded from code page 936
};

// One client of the service with its own session cookie, over plain HTTP.
class Visitor {
public:
    explicit Visitor(quint16 port) : m_port(port) {}

    Reply get(const QString& pathAndQuery);
    Reply post(const QString& path, const QByteArray& body, const std::string& contentType);
    bool hasSession() const { return !m_cookie.empty(); }
    // The "name=value" of the session cookie this visitor sends, and the last Set-Cookie it got.
    const std::string& cookie() const { return m_cookie; }
    void setCookie(const std::string& cookie) { m_cookie = cookie; }
    const std::string& lastSetCookie() const { return m_lastSetCookie; }

    // Logs in by the member form (or the agent form with a service code); the raw answer.
    QString login(const QString& name, const QString& password, const QString& agentCode = {});
    // A request whose "code" is the scrambled record.
    Reply coded(const QString& path, const QString& record, const QString& extraQuery = {});

private:
    Reply finish(const void* result);
    quint16 m_port;
    std::string m_cookie;
    std::string m_lastSetCookie;
};

// The parts of a login answer as the client reads them.
struct LoginAnswer {
    bool wellFormed = false;
    QString filler;
    QString member; // the unscrambled member text
    QString stamp;
    QString listNumber;
    static LoginAnswer parse(const QString& answer);
};

// A query value as clients send it: code page 936 bytes, percent-encoded.
QString encoded(const QString& value);
