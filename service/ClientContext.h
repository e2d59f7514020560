#pragma once

#include "service/SampleData.h"
#include "service/Server.h"
#include "service/Store.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <optional>

namespace service {

// What the pages of the main client's side share: the storage, the sample content, the
// member of a request's session, the page templates and the clock.
class ClientContext {
public:
    explicit ClientContext(const ServerOptions& options);

    // False (with a reason) when the sample content could not be read.
    bool isReady() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    // The storage, opened (and seeded when new) on first use, so that a service whose member
    // pages are never asked for costs nothing to start.
    Store& store();
    const SampleData& data() const { return m_data; }
    // The served catalogue file (a bare zlib stream of stamp and pieces), composed once: the
    // sample content does not change while the service runs.
    QByteArray catalogueFile(bool agent);
    QString stateFolder() const { return m_stateFolder; }

    // The service's clock is the installed one, so that a test's manual clock moves it too.
    static QDateTime now();
    static QString nowText();   // "yyyy-MM-dd hh:mm:ss"
    static QString today();     // "yy-MM-dd", the done list's date

    // The member signed in on the request's session (by the login, or by the partner portal).
    std::optional<MemberRecord> member(Call& call);
    // A login gives the session a new id; a logout ends it.
    void signIn(Call& call, const MemberRecord& member);
    void signOut(Call& call);
    // After a password change: every other session of the member ends.
    void endOtherSessions(Call& call, qint64 member);
    // A value of the request's own session without creating one; empty when there is none.
    QString sessionValue(Call& call, const QString& key) const;

    // The record of a request's "code" value, unscrambled.
    static QString code(const Call& call);
    // A form field from the body, or from the query when the form came by GET. Zero bytes, which
    // a browser pane's form text may carry at its end, are dropped.
    static QString field(const Call& call, const QString& key);
    // A form field of a POST body alone: what changes an account never comes from an address,
    // which a link or a picture on another site can make a browser request.
    static QString postField(const Call& call, const QString& key);

    using Values = QHash<QString, QString>;
    // A page: the template's body with its "{{name}}" places filled (the values are HTML
    // already; escape() what comes from outside), inside the common layout.
    QString page(const QString& templateName, const QString& title, const Values& values = {}) const;
    void answerPage(Call& call, const QString& templateName, const QString& title, const Values& values = {}) const;
    static QString escape(const QString& text);
    // A redirect to another path of the service.
    static void redirect(Call& call, const QString& location);

private:
    void openStore();

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_stateFolder;
    std::once_flag m_opened;
    Store m_store;
    SampleData m_data;
    std::mutex m_catalogueMutex;
    QByteArray m_catalogueFiles[2];
    QString m_problem;
};

// The area modules of the main client's side; registerClientPages (Pages.h) calls them.
void registerLoginPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerAccountPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerResultPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerAgentPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerPartnerPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerSisterPages(Server& server, const std::shared_ptr<ClientContext>& context);
void registerAssistantLoginPages(Server& server, const std::shared_ptr<ClientContext>& context);
// The card provider's stand-in, the month credit, the savers' pages and the web windows' pages.
void registerAssistantWebPages(Server& server, const std::shared_ptr<ClientContext>& context);

} // namespace service
