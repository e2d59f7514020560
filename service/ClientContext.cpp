/*
 * Holds what the main client's page handlers share and turns a request's session into a member and
 * a template into an answer. The constructor settles the state folder and loads the sample
 * content, while the database waits for the first store() call. signIn writes the member's index
 * into the session as decimal text; member() reads it back and looks the record up in the store,
 * and endOtherSessions matches on the same text. Page text runs from page() through answerPage to
 * the call.
 */
#include "service/ClientContext.h"

#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "platform/Clock.h"

#include <QDir>

#include <httplib.h>

namespace service {

ClientContext::ClientContext(const ServerOptions& options) : m_data(options.dataDir)
{
    m_stateFolder = options.stateDir;
    if (m_stateFolder.isEmpty()) {
        // QTemporaryDir deletes its folder when destroyed; m_temporary is declared before m_store,
        // so the store is destroyed first and its folder outlives it.
        m_temporary = std::make_unique<QTemporaryDir>();
        m_stateFolder = m_temporary->path();
    }
    QDir().mkpath(m_stateFolder);
    m_data.load(&m_problem);
}

Store& ClientContext::store()
{
    // Concurrent first callers wait here until the opening is done. openStore returns normally
    // even when it fails, so a failed opening is logged once and not tried again.
    std::call_once(m_opened, [this] { openStore(); });
    return m_store;
}

void ClientContext::openStore()
{
    QString problem;
    if (!m_store.open(QDir(m_stateFolder).filePath(QStringLiteral("qem-service.sqlite")), &problem))
        qWarning("qem-service: the member database cannot be opened: %s", qPrintable(problem));
    else if (m_store.isNew() && !m_data.seed(m_store))
        qWarning("qem-service: the sample members could not be stored");
}

QByteArray ClientContext::catalogueFile(bool agent)
{
    std::lock_guard<std::mutex> lock(m_catalogueMutex);
    QByteArray& file = m_catalogueFiles[agent ? 1 : 0];
    // An empty entry means not composed yet; the lock keeps two requests from composing the same
    // file at once.
    if (file.isEmpty())
        file = common::deflateZlib(platform::codepage::toGbk(m_data.fileStamp() + m_data.catalogueText(agent)));
    return file;
}

QDateTime ClientContext::now() { return platform::clock().now(); }

QString ClientContext::nowText() { return now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString ClientContext::today() { return now().toString(QStringLiteral("yy-MM-dd")); }

QString ClientContext::sessionValue(Call& call, const QString& key) const
{
    const QString session = call.existingSession();
    if (session.isEmpty())
        return {};
    return call.server().sessionValue(session, key);
}

std::optional<MemberRecord> ClientContext::member(Call& call)
{
    bool ok = false;
    const qint64 index = sessionValue(call, QStringLiteral("member")).toLongLong(&ok);
    // Without a session or a stored index the text is empty, which does not parse, so the caller
    // gets no member and the store is not opened.
    if (!ok)
        return std::nullopt;
    return store().memberByIndex(index);
}

void ClientContext::signIn(Call& call, const MemberRecord& member)
{
    // A new login starts without the pieces of an earlier one.
    const QString old = call.existingSession();
    // The pieces are filed under the old session id, so they are cleared before renewSession
    // replaces it.
    if (!old.isEmpty())
        for (const char* kind : {"result", "log", "agentlog"})
            store().clearPieces(old, QLatin1String(kind));
    call.renewSession();
    call.setSessionValue(QStringLiteral("member"), QString::number(member.index));
}

void ClientContext::signOut(Call& call)
{
    call.endSession();
}

void ClientContext::endOtherSessions(Call& call, qint64 member)
{
    const QString index = QString::number(member);
    // The request's own session is passed as the exception, so whoever makes the change stays
    // signed in.
    call.server().endSessionsWhere(QStringLiteral("member"), index, call.existingSession());
    call.server().endSessionsWhere(QStringLiteral("sisterMember"), index, call.existingSession());
}

QString ClientContext::code(const Call& call) { return common::DeCyptSimple(call.query(QStringLiteral("code"))); }

QString ClientContext::postField(const Call& call, const QString& key)
{
    if (call.method() != QLatin1String("POST"))
        return {};
    return call.form(key).remove(QChar(0));
}

QString ClientContext::field(const Call& call, const QString& key)
{
    QString value = call.form(key);
    // The fallback is decided before zero characters are removed: a body value of only zero
    // characters gives an empty result, not the query's value.
    if (value.isEmpty())
        value = call.query(key);
    return value.remove(QChar(0));
}

QString ClientContext::escape(const QString& text) { return text.toHtmlEscaped(); }

QString ClientContext::page(const QString& templateName, const QString& title, const Values& values) const
{
    QString body = m_data.pageTemplate(templateName);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        body.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    QString layout = m_data.pageTemplate(QStringLiteral("layout.htm"));
    if (!layout.isEmpty()) {
        layout.replace(QStringLiteral("{{title}}"), escape(title));
        // The body goes in after the title, so a "{{title}}" inside the body stays as it is.
        layout.replace(QStringLiteral("{{body}}"), body);
    } else {
        layout = body;
    }
    // Like every answer of the service, a page ends without a line break.
    while (layout.endsWith(QLatin1Char('\n')) || layout.endsWith(QLatin1Char('\r')))
        layout.chop(1);
    return layout;
}

void ClientContext::answerPage(Call& call, const QString& templateName, const QString& title, const Values& values) const
{
    call.answer(page(templateName, title, values));
}

void ClientContext::redirect(Call& call, const QString& location)
{
    call.setStatus(302);
    call.response().set_header("Location", location.toUtf8().toStdString());
    call.answer(QString());
}

} // namespace service
