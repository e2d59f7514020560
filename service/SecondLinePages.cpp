// The second line's pages: its version answer composed from the manifest, its error report
// (kept decoded, field by field), the setup program of its stand-alone program, and the server
// probe its loaders call on nine base paths:
//   /zbN/test/2008/zubto.asp  "<INFO>1</INFO><HOST>http://host:port</HOST>" on the answering
//                             bases (secondline.ini, Probe/Answering: base numbers, all by
//                             default), "<INFO>0</INFO>" elsewhere
// and the pages of its main window:
//   /test/2008/exitlogin.asp       the exit request (recorded; answers "True")
//   /test/2008/alive.asp           the heartbeat: "<SCORE>…</SCORE><INFO>…</INFO>" from
//                                  secondline.ini (Alive/Score, Alive/Info; 120 and 0 by default)
//   /test/ursay/zub_say_addnew.asp a member's feedback: "<back>1</back>"
//   /user/msg.asp, score.asp, face.asp, basic.asp, verify.asp, reg.asp, /about/say.asp
//                                  the pages of its browser window, each with a test link
//                                  ("mytestgo.asp?id=7"), a link to an outside host and a plain link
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

const char* const kWindowPages[][2] = {
    {"/user/msg.asp", "站内消息"},   {"/user/score.asp", "我的积分"}, {"/user/face.asp", "我的头像"},
    {"/user/basic.asp", "基本资料"}, {"/user/verify.asp", "邮箱验证"}, {"/user/reg.asp", "新用户注册"},
    {"/about/say.asp", "联系我们"},
};

// A page of the browser window: its title, the query it was asked with, and three links.
QString windowPage(Call& call, const QString& title)
{
    const QString outside = setting(call.server(), QStringLiteral("OutsideLink"), QStringLiteral("http://shop.example.com/Item/Show.asp?id=5"));
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                          "<title>%1</title></head><body><h3 id='title'>%1</h3><p id='query'>%2</p>"
                          "<p><a id='testlink' href='/test/mytestgo.asp?id=7'>开始测验</a></p>"
                          "<p><a id='outside' href='%3'>推荐商品</a></p>"
                          "<p><a id='plain' href='/user/msg.asp?page=2'>更多消息</a></p></body></html>")
        .arg(title, QString::fromLatin1(call.rawQuery()).toHtmlEscaped(), outside.toHtmlEscaped());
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
    server.addPage(QStringLiteral("/test/2008/exitlogin.asp"), [](Call& call) { call.answer(QStringLiteral("True")); });
    server.addPage(QStringLiteral("/test/2008/alive.asp"), [](Call& call) {
        call.answer(tag(QStringLiteral("SCORE"), setting(call.server(), QStringLiteral("Alive/Score"), QStringLiteral("120"))) +
                    tag(QStringLiteral("INFO"), setting(call.server(), QStringLiteral("Alive/Info"), QStringLiteral("0"))));
    });
    server.addPage(QStringLiteral("/test/ursay/zub_say_addnew.asp"), [](Call& call) { call.answer(tag(QStringLiteral("back"), QStringLiteral("1"))); });
    for (const auto& page : kWindowPages) {
        const QString title = QString::fromUtf8(page[1]);
        server.addPage(QLatin1String(page[0]), [title](Call& call) { call.answer(windowPage(call, title)); });
    }
    server.addPage(QLatin1String(kSetupPage), [](Call& call) {
        call.answerFile(setupFile(call.server()), QStringLiteral("application/octet-stream"));
    });
}

} // namespace service
