// The second line's pages: its version answer composed from the manifest, its error report
// (kept decoded, field by field), the setup program of its stand-alone program, and the server
// probe its loaders call on nine base paths:
//   /zbN/test/2008/zubto.asp  "<INFO>1</INFO><HOST>http://host:port</HOST>" on the answering
//                             bases (secondline.ini, Probe/Answering: base numbers, all by
//                             default), "<INFO>0</INFO>" elsewhere
#include "common/Scrambler.h"
#include "service/ClientContext.h"
#include "service/Pages.h"
#include "service/Server.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>


namespace service {

namespace {

constexpr const char* kVersionPage = "/test/2008/version2010.asp";
constexpr const char* kErrorPage = "/test/2008/error/err.asp";
constexpr const char* kSetupPage = "/download/ZUB_setup.exe";
constexpr const char* kDownloadBase = "/qem/dll/dl/";


// The service's settings of the second line in the data folder ("secondline.ini"), read at every
// request so that a test can change them while the service runs.
QString setting(const Server& server, const QString& key, const QString& fallback)
{
    if (server.options().dataDir.isEmpty())
        return fallback;
    QSettings s(QDir(server.options().dataDir).filePath(QStringLiteral("secondline.ini")), QSettings::IniFormat);
    const QString v = s.value(key).toString();
    return v.isEmpty() ? fallback : v;
}

constexpr int kProbeBases = 9;

QStringList answeringBases(const Server& server)
{
    if (server.options().dataDir.isEmpty())
        return {};
    QSettings s(QDir(server.options().dataDir).filePath(QStringLiteral("secondline.ini")), QSettings::IniFormat);
    const QVariant v = s.value(QStringLiteral("Probe/Answering"));
    return v.typeId() == QMetaType::QStringList ? v.toStringList() : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void probe(Call& call, int base)
{
    const QStringList answering = answeringBases(call.server());
    if (!answering.isEmpty() && !answering.contains(QString::number(base))) {
        call.answer(QStringLiteral("<INFO>0</INFO>"));
        return;
    }
    call.answer(QStringLiteral("<INFO>1</INFO><HOST>http://%1</HOST>").arg(call.host()));
}

QString tag(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

// One block: the file name, its served length, its address (absolute with the site in front) and
// its version, from the manifest; a file the service does not serve has an empty length and
// version.
QString block(const Server& server, const QString& outer, const QString& fileName, const QString& site)
{
    const std::optional<ManifestEntry> e = server.manifestEntry(fileName);
    const QString served = e ? e->servedName : QFileInfo(fileName).completeBaseName() + QStringLiteral(".jpg");
    const QString path = QLatin1String(kDownloadBase) + served;
    return tag(outer, tag(QStringLiteral("T"), e ? e->fileName : fileName) +
                          tag(QStringLiteral("B"), e ? QString::number(e->wrappedBytes) : QString()) +
                          tag(QStringLiteral("F"), site.isEmpty() ? path : site + path) +
                          tag(QStringLiteral("V"), e ? e->answerVersion : QString()));
}

QString setupFile(const Server& server) { return QDir(server.options().servedDir).filePath(QStringLiteral("ZUB_setup.exe")); }

QString versionAnswer(Call& call)
{
    const Server& server = call.server();
    const QString host = call.host();
    const QString site = QStringLiteral("http://") + host;
    const QFileInfo setup(setupFile(server));
    const QString exe = tag(QStringLiteral("EXE"), tag(QStringLiteral("T"), QStringLiteral("ZUB_setup.exe")) +
                                                     tag(QStringLiteral("B"), setup.exists() ? QString::number(setup.size()) : QString()) +
                                                     tag(QStringLiteral("F"), site + QLatin1String(kSetupPage)) +
                                                     tag(QStringLiteral("V"), setting(server, QStringLiteral("ExeVersion"), QStringLiteral("1.0.1"))));
    return tag(QStringLiteral("INFO"), QStringLiteral("1")) + tag(QStringLiteral("LOCALHOST"), host) +
           tag(QStringLiteral("URL"), site) +
           tag(QStringLiteral("BOOK"), site + QStringLiteral("/book/")) +
           tag(QStringLiteral("NTM"), ClientContext::nowText()) +
           block(server, QStringLiteral("DLL"), QStringLiteral("ZUB_DLL.DLL"), {}) +
           block(server, QStringLiteral("DL"), QStringLiteral("qemd2010.dll"), site) + exe +
           block(server, QStringLiteral("MC"), QStringLiteral("KODeCompress2010.dll"), {}) +
           block(server, QStringLiteral("LANG"), QStringLiteral("QEML2010.dll"), {}) +
           block(server, QStringLiteral("PILOCLASS"), QStringLiteral("Pilo_Class_DLL.dll"), {}) +
           block(server, QStringLiteral("MIDI"), QStringLiteral("Midi_Res_DLL.dll"), {}) +
           block(server, QStringLiteral("LIST"), QStringLiteral("ZUB_TestList.dll"), {});
}

// The fields of a record: its tags in order.
QList<QPair<QString, QString>> recordFields(const QString& record)
{
    static const QRegularExpression field(QStringLiteral("<([A-Za-z]+)>(.*?)</\\1>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QList<QPair<QString, QString>> fields;
    for (auto it = field.globalMatch(record); it.hasNext();) {
        const auto m = it.next();
        fields.append({m.captured(1), m.captured(2)});
    }
    return fields;
}

} // namespace

QList<QList<QPair<QString, QString>>> secondLineErrorReports(const Server& server)
{
    return errorReports(server, QLatin1String(kErrorPage));
}

void registerSecondLinePages(Server& server)
{
    for (int i = 1; i <= kProbeBases; ++i)
        server.addPage(QStringLiteral("/zb%1/test/2008/zubto.asp").arg(i), [i](Call& call) { probe(call, i); });
    server.addPage(QLatin1String(kVersionPage), [](Call& call) { call.answer(versionAnswer(call)); });
    // The record travels scrambled in "pars": in the body of a POST, in the query of the
    // fallback GET.
    addErrorReportPage(
        server, QLatin1String(kErrorPage),
        ReportReader([](Call& call) {
            QList<QPair<QString, QString>> raw = decodeFields(call.body(), true);
            raw += decodeFields(call.rawQuery(), true);
            QString pars;
            for (const auto& f : raw)
                if (f.first.compare(QLatin1String("pars"), Qt::CaseInsensitive) == 0)
                    pars = f.second;
            return recordFields(common::DeCyptSimple(pars));
        }),
        QStringLiteral("second line error report"));
    server.addPage(QLatin1String(kSetupPage), [](Call& call) {
        call.answerFile(setupFile(call.server()), QStringLiteral("application/octet-stream"));
    });
}

} // namespace service
