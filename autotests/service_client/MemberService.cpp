/*
 * Runs the service inside the test process on a local port and plays its HTTP clients.
 * MemberService starts the server on construction and opens a second view of its database on
 * demand. Each Visitor request passes through finish(), which carries the session cookie from one
 * reply to the next request. A login travels as a scrambled record through coded() and get(), and
 * LoginAnswer::parse() takes the raw answer apart.
 */
#include "MemberService.h"

#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "service/Pages.h"

#include <httplib.h>

MemberService::MemberService() : MemberService(QString()) {}

MemberService::MemberService(const QString& stateDir)
{
    service::ServerOptions options;
    options.servedDir = m_served.path();
    m_stateDir = stateDir.isEmpty() ? m_state.path() : stateDir;
    options.stateDir = m_stateDir;
    m_server = std::make_unique<service::Server>(options);
    service::registerPages(*m_server);
    m_server->start();
}

// Stops the server before the members go; in reverse order the store view closes first and the
// temporary folders are removed last.
MemberService::~MemberService()
{
    m_server->stop();
}

service::Store& MemberService::store()
{
    if (!m_store) {
        // The service opens (and seeds) its database at its first login request.
        Visitor(port()).get(QStringLiteral("/qem/pri/qem_login2005.asp"));
        m_store = std::make_unique<service::Store>();
        m_store->open(m_stateDir + QStringLiteral("/qem-service.sqlite"));
    }
    return *m_store;
}

QString Reply::text() const { return platform::codepage::fromGbk(body); }

QString encoded(const QString& value) { return QString::fromLatin1(platform::codepage::toGbk(value).toPercentEncoding()); }

// The pointer must be to an httplib::Result; void keeps that library out of the header. A failed
// request gives status 0 and leaves the cookie as it was.
Reply Visitor::finish(const void* r)
{
    const auto& result = *static_cast<const httplib::Result*>(r);
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = QByteArray::fromStdString(result->body);
    reply.location = result->get_header_value("Location");
    const std::string cookie = result->get_header_value("Set-Cookie");
    if (!cookie.empty()) {
        m_lastSetCookie = cookie;
        // A cookie that ends now is dropped, as a browser drops it.
        m_cookie = cookie.find("Max-Age=0") != std::string::npos ? std::string() : cookie.substr(0, cookie.find(';'));
    }
    return reply;
}

Reply Visitor::get(const QString& pathAndQuery)
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_keep_alive(false);
    httplib::Headers headers;
    if (!m_cookie.empty())
        headers.emplace("Cookie", m_cookie);
    const httplib::Result result = client.Get(pathAndQuery.toStdString(), headers);
    return finish(&result);
}

Reply Visitor::post(const QString& path, const QByteArray& body, const std::string& contentType)
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_keep_alive(false);
    httplib::Headers headers;
    if (!m_cookie.empty())
        headers.emplace("Cookie", m_cookie);
    const httplib::Result result = client.Post(path.toStdString(), headers, body.constData(), size_t(body.size()), contentType);
    return finish(&result);
}

QString Visitor::login(const QString& name, const QString& password, const QString& agentCode)
{
    QString record = QStringLiteral("<NM>%1</NM><VR>2010</VR><PW>%2</PW>").arg(name, password);
    // Null, not empty, selects the member form: an empty but non-null code still goes to the agent
    // form with an empty AG field.
    if (!agentCode.isNull())
        record += QStringLiteral("<AG>%1</AG>").arg(agentCode);
    return coded(agentCode.isNull() ? QStringLiteral("/qem/pri/qem_login2005.asp") : QStringLiteral("/qem/adv/user_login.asp"),
                 record, QStringLiteral("&a=0&v=2010"))
        .text();
}

Reply Visitor::coded(const QString& path, const QString& record, const QString& extraQuery)
{
    return get(path + QStringLiteral("?code=") + common::CyptSimple(record) + extraQuery);
}

// Cuts the answer by lengths counted from the '#'. With 22 characters after it, the last 8 are the
// list number and the other 14 the stamp; the filler is then the first 14 characters, and the
// scrambled member text runs from there to the '#'.
LoginAnswer LoginAnswer::parse(const QString& a)
{
    LoginAnswer r;
    const qsizetype hash = a.indexOf(QLatin1Char('#'));
    if (hash < 0 || a.contains(QLatin1Char(' ')) || a.size() - hash - 1 < 8)
        return r;
    const QString s = a.mid(hash + 1);
    r.listNumber = s.right(8);
    r.stamp = s.left(s.size() - 8);
    r.filler = a.left(r.stamp.size());
    r.member = common::DeCyptSimple(a.mid(r.stamp.size(), hash - r.stamp.size())).left(1500);
    r.wellFormed = true;
    return r;
}
