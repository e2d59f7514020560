// The pages the launcher calls: the server pair on every base path, the version answer
// composed from the manifest, the error report, and the download and uninstall pages it opens
// in the browser.
#include "service/Pages.h"
#include "service/Server.h"

#include <QDir>
#include <QHash>
#include <QSettings>

#include <cstdio>
#include <mutex>

namespace service {

namespace {

constexpr const char* kPairPage = "group/private/xw/qemto2013.asp";
// The base paths that reach the server-pair page besides the root, so that the launcher's
// nine base addresses can all point at one service.
constexpr int kBasePaths = 9;
constexpr qsizetype kReportsKept = 1000;

// The service's launcher settings in the data folder, read at every request so that a run
// (or a test) can change them while the service runs.
QVariant launcherSetting(const Server& server, const QString& key)
{
    if (server.options().dataDir.isEmpty())
        return {};
    QSettings s(QDir(server.options().dataDir).filePath(QStringLiteral("launcher.ini")), QSettings::IniFormat);
    const QVariant v = s.value(key);
    // An unquoted value with a comma reads as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v;
}

std::mutex g_reportsMutex;
// The reports each error page of each server received, by the page's path.
QHash<const Server*, QHash<QString, QList<QList<QPair<QString, QString>>>>> g_reports;

constexpr const char* kLauncherErrorPage = "/qem/pri/qem_error.asp";

void serverPair(Call& call, const QString& base)
{
    const QString special = launcherSetting(call.server(), QStringLiteral("PairAnswers/") + base).toString();
    if (!special.isEmpty()) {
        call.answer(special);
        return;
    }
    // The hosts a client reaches this service by, unless the settings name others.
    QString main = launcherSetting(call.server(), QStringLiteral("ServerPair/MainHost")).toString();
    QString assistant = launcherSetting(call.server(), QStringLiteral("ServerPair/AssistantHost")).toString();
    if (main.isEmpty())
        main = call.host();
    if (assistant.isEmpty())
        assistant = main;
    call.answer(assistant + QLatin1Char(',') + main);
}

QString block(const Server& server, const QString& tag, const QString& fileName)
{
    const std::optional<ManifestEntry> e = server.manifestEntry(fileName);
    const QString length = e ? QString::number(e->wrappedBytes) : QString();
    const QString version = e ? e->answerVersion : QString();
    return QStringLiteral("<%1><B>%2</B><V>%3</V></%1>").arg(tag, length, version);
}

} // namespace

QString versionAnswer(const Server& server)
{
    QString first = launcherSetting(server, QStringLiteral("Version/FirstCharacter")).toString();
    if (first.isEmpty())
        first = launcherSetting(server, QStringLiteral("Version/NewerLauncher")).toBool() ? QStringLiteral("0") : QStringLiteral("1");
    // B is the length of the file as served (wrapped), the length a download is measured by.
    return first + block(server, QStringLiteral("LANG"), QStringLiteral("QEML2010.dll")) +
           block(server, QStringLiteral("MC"), QStringLiteral("KODeCompress2010.dll")) +
           block(server, QStringLiteral("DL"), QStringLiteral("qemd2010.dll")) +
           block(server, QStringLiteral("QEM"), QStringLiteral("QEMM2010.dll")) +
           block(server, QStringLiteral("XW"), QStringLiteral("DLL_PILO2010.dll"));
}

QList<QList<QPair<QString, QString>>> errorReports(const Server& server, const QString& path)
{
    std::lock_guard<std::mutex> lock(g_reportsMutex);
    return g_reports.value(&server).value(path.toLower());
}

QList<QList<QPair<QString, QString>>> launcherErrorReports(const Server& server)
{
    return errorReports(server, QLatin1String(kLauncherErrorPage));
}

void addErrorReportPage(Server& server, const QString& path, bool plusIsBlank, const QString& label)
{
    addErrorReportPage(
        server, path, [plusIsBlank](Call& call) { return decodeFields(call.rawQuery(), plusIsBlank); }, label);
}

void addErrorReportPage(Server& server, const QString& path, ReportReader reader, const QString& label)
{
    {
        std::lock_guard<std::mutex> lock(g_reportsMutex);
        g_reports[&server].remove(path.toLower());
    }
    server.addPage(path, [path = path.toLower(), reader = std::move(reader), label](Call& call) {
        const QList<QPair<QString, QString>> fields = reader(call);
        {
            std::lock_guard<std::mutex> lock(g_reportsMutex);
            // The newest reports are kept: a client that reports without end cannot fill the memory.
            auto& reports = g_reports[&call.server()][path];
            reports.append(fields);
            while (reports.size() > kReportsKept)
                reports.removeFirst();
        }
        if (call.server().options().echoLog) {
            QStringList parts;
            for (const auto& f : fields)
                parts << f.first + QLatin1Char('=') + f.second;
            printLine(label + QStringLiteral(": ") + parts.join(QStringLiteral("; ")));
        }
        call.answer(QStringLiteral("OK"));
    });
}

void registerLauncherPages(Server& server)
{
    server.addPage(QLatin1Char('/') + QLatin1String(kPairPage), [](Call& call) { serverPair(call, QStringLiteral("root")); });
    for (int i = 1; i <= kBasePaths; ++i) {
        const QString base = QStringLiteral("b%1").arg(i);
        server.addPage(QLatin1Char('/') + base + QLatin1Char('/') + QLatin1String(kPairPage),
                       [base](Call& call) { serverPair(call, base); });
    }

    server.addPage(QStringLiteral("/qem/pri/qem_ver2010.asp"), [](Call& call) { call.answer(versionAnswer(call.server())); });

    // One error page takes the reports of the launcher, the main client and the test library.
    addErrorReportPage(server, QLatin1String(kLauncherErrorPage), false, QStringLiteral("error report"));

    server.addPage(QStringLiteral("/qem/download.asp"), [](Call& call) {
        call.answer(QStringLiteral("<html><head><title>Download</title></head><body><h1>The newest launcher</h1>"
                                   "<p>Download the newest version of the program here.</p></body></html>"));
    });
    server.addPage(QStringLiteral("/test/2008/uninstall.asp"), [](Call& call) {
        call.answer(QStringLiteral("<html><head><title>Uninstall</title></head><body><h1>The program was removed</h1>"
                                   "<p>Version ") +
                    call.query(QStringLiteral("Ver")).toHtmlEscaped() + QStringLiteral("</p></body></html>"));
    });
}

} // namespace service
