#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace service {

class Call;
class Server;

// Registers the pages of every area on a server. Each area keeps its pages in a module of its
// own with one registration function, called from here.
void registerPages(Server& server);

// The components and files the launcher and the download library fetch.
void registerDownloadPages(Server& server);
// Serves the files the manifest lists under `prefix` + their served name, and nothing else.
void addServedFilesPrefix(Server& server, const QString& prefix);

// The main client's side: login, catalogue, accounts, payments, results, reports and the
// agent, partner and sister sites, over the member storage and the sample content.
void registerClientPages(Server& server);
// The launcher's pages: server pair, version answer, error report, download and uninstall pages.
void registerLauncherPages(Server& server);
// The version answer as the service composes it now.
QString versionAnswer(const Server& server);
// The fields of every launcher error report received, decoded, oldest first.
QList<QList<QPair<QString, QString>>> launcherErrorReports(const Server& server);

// An error page that keeps the fields of every report it receives, decoded from code page 936
// ("+" read as a blank with plusIsBlank), and prints them with the label when the log is echoed.
void addErrorReportPage(Server& server, const QString& path, bool plusIsBlank, const QString& label);
// The same with a reader of its own that turns a request into the report's fields.
using ReportReader = std::function<QList<QPair<QString, QString>>(Call& call)>;
void addErrorReportPage(Server& server, const QString& path, ReportReader reader, const QString& label);
// The reports an error page of the server received, oldest first.
QList<QList<QPair<QString, QString>>> errorReports(const Server& server, const QString& path);

// The second line's probe and version pages.
void registerSecondLinePages(Server& server);

// The assistant's pages: its error report.
void registerAssistantPages(Server& server);
// The chat web base pages and the public room's posts.
void registerChatPages(Server& server);
struct ChatRoomLine {
    QString member; // the member index of the session that posted it
    int channel = 0;
    QString topic;
    QString text;
    QString name;   // the member's chat name
    QDateTime time; // on the service's clock
    qint64 sequence = 0;
};
QList<ChatRoomLine> chatRoomLines(const Server& server);
// The fields of every assistant error report received, decoded, oldest first.
QList<QList<QPair<QString, QString>>> assistantErrorReports(const Server& server);

// The second line's pages: its version answer, its error report and the setup program of its
// stand-alone program.
void registerSecondLinePages(Server& server);
// The second line's questionnaire and self-evaluation posts before a test's items.
void registerSecondLineExpPages(Server& server);
// The fields of every second-line error report received, decoded, in the record's order.
QList<QList<QPair<QString, QString>>> secondLineErrorReports(const Server& server);

} // namespace service
