// Prints the launcher's figures against a qem-service process, each beside its reference
// measured in the same run, in interleaved rounds, as medians:
//  - a start on an empty program folder (first install) and a start with everything current
//    (second start), each until the login window, beside a frameless window with one web
//    view that ends when its page has loaded (this program, run with --reference);
//  - unpacking, inflating and checking the signature of the four components beside zlib's
//    inflate of the same bytes;
//  - the download library fetching the main client over loopback beside a plain HTTP GET.
#include "BenchSupport.h"
#include "common/CallerToken.h"
#include "common/Inflate.h"
#include "launcher/ComponentFiles.h"
#include "launcher/ErrReport.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "platform/Signature.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kComponents[] = {"qemd2010", "KODeCompress2010", "QEML2010", "QEMM2010"};

// A home of its own for one program run: settings that point the launcher at the service.
void writeSettings(const QString& home, const QString& base)
{
    QSettings s(home + "/config/qem/qem.ini", QSettings::IniFormat);
    s.setValue("ProgramFolder", home + "/program");
    s.setValue("Launcher/BaseAddress1", base + "/b1/");
    for (int i = 2; i <= 9; ++i)
        s.setValue(QStringLiteral("Launcher/BaseAddress%1").arg(i), QString());
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = bench::headlessEnvironment(home);
    // The client says on its log when its start-up has reached the login window.
    env.insert("QT_LOGGING_RULES", "qem.client.info=true");
    return env;
}

// Milliseconds from the start of the launcher to its login window; -1 when it never came.
double startToLogin(const QString& home)
{
    QProcess qem;
    qem.setProcessEnvironment(programEnvironment(home));
    QByteArray log;
    QElapsedTimer t;
    t.start();
    qem.start(QStringLiteral(QEM_LAUNCHER_PROGRAM), QStringList());
    if (!qem.waitForStarted(10000))
        return -1;
    double ms = -1;
    while (t.elapsed() < 120000 && qem.state() == QProcess::Running) {
        qem.waitForReadyRead(20);
        log += qem.readAllStandardError();
        if (log.contains("reached the login step")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    qem.kill();
    qem.waitForFinished(10000);
    if (ms < 0)
        std::fprintf(stderr, "launcher_install_bench: no login window; the launcher said:\n%s\n", log.constData());
    return ms;
}

double referenceRun(const QString& url)
{
    QProcess ref;
    ref.setProcessEnvironment(bench::headlessEnvironment(QDir::tempPath()));
    QElapsedTimer t;
    t.start();
    ref.start(QCoreApplication::applicationFilePath(), bench::referenceArguments(url));
    if (!ref.waitForFinished(60000) || ref.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Unpacking, inflating and checking the four wrapped components in a fresh folder (a start
// checks each file once), against zlib inflating the same bytes read from the same files.
bool unpackRound(const QString& folder, double* ours, double* zlibMs)
{
    QDir().mkpath(folder);
    platform::setSetting("ProgramFolder", folder);
    qint64 oursNs = 0;
    qint64 zlibNs = 0;
    for (const char* name : kComponents) {
        const QString served = QStringLiteral(QEM_SERVED_DIR) + '/' + name + ".jpg";
        const QString path = folder + '/' + name + ".dll";
        QFile::remove(path);
        if (!QFile::copy(served, path))
            return false;
        QElapsedTimer t;
        t.start();
        const bool ok = launcher::FileDeCompress(path, {}, nullptr, true, true) && platform::verifyFileSignature(path);
        oursNs += t.nsecsElapsed();
        if (!ok)
            return false;

        t.restart();
        QFile f(served);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray in = f.readAll().mid(common::kPictureHeadBytes);
        QByteArray out(QFileInfo(path).size(), Qt::Uninitialized);
        uLongf length = uLongf(out.size());
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(in.constData()),
                                  uLong(in.size()));
        zlibNs += t.nsecsElapsed();
        if (rc != Z_OK || qint64(length) != out.size())
            return false;
    }
    *ours = oursNs / 1e6;
    *zlibMs = zlibNs / 1e6;
    return true;
}

// The download library fetching the wrapped main client, as the launcher has it do.
double libraryDownload(platform::ObjectRef& dl, const QString& url, const QString& target, qint32 length)
{
    QFile::remove(target);
    const QString caption = QStringLiteral("Updating ...");
    const QString token = common::token::buildDownloadToken(caption, target);
    QElapsedTimer t;
    t.start();
    dl.set("AL", QString());
    dl.set("BL", QString());
    dl.set("CL", target);
    dl.set("DL", url);
    dl.set("EL", length);
    dl.set("FL", QString());
    dl.set("GL", false);
    dl.set("HL", false);
    dl.set("LL", QStringLiteral("qem downloading"));
    dl.set("ML", caption);
    dl.set("nl", QStringLiteral("127.0.0.1"));
    dl.set("OL", token);
    const double ms = t.nsecsElapsed() / 1e6;
    return dl.get("AG").toString() == QLatin1String("END.") && QFileInfo(target).size() == length ? ms : -1;
}

double plainGet(QNetworkAccessManager& manager, const QString& url, qint64 length)
{
    QElapsedTimer t;
    t.start();
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QByteArray body;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { body += reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    body += reply->readAll();
    const double ms = t.nsecsElapsed() / 1e6;
    reply->deleteLater();
    return body.size() == length ? ms : -1;
}

// One figure beside its reference: the medians with their quartiles, and the median of the
// ratios of the runs made in pairs.
void printRow(const char* what, const std::vector<double>& ours, const std::vector<double>& reference,
              const char* referenceName, double limit)
{
    const bench::Spread o = bench::spreadOf(ours);
    const bench::Spread r = bench::spreadOf(reference);
    const bench::Spread ratio = bench::pairedRatios(ours, reference);
    std::printf("  %-34s %8.1f ms [%7.1f-%7.1f]   %-16s %8.1f ms [%7.1f-%7.1f]   %5.2f x [%4.2f-%4.2f] (target <= %.2f x)%s\n",
                what, o.median, o.low, o.high, referenceName, r.median, r.low, r.high, ratio.median, ratio.low, ratio.high,
                limit, ratio.median <= limit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> reference = bench::runReferenceIfAsked(argc, argv))
        return *reference;
    // "--unpack-only": many rounds of the unpacking figure alone (the quickest to compare).
    const bool unpackOnly = argc == 2 && QByteArray(argv[1]) == "--unpack-only";
    const int rounds = unpackOnly ? 0 : bench::roundsFrom(argc, argv, 5);

    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", (root.path() + "/bench-config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (root.path() + "/bench-data").toLocal8Bit().constData(), 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    bench::ServiceProcess service;
    if (!unpackOnly && !service.start(root.path() + "/service"))
        return 1;
    const QString referenceUrl = unpackOnly ? QString() : service.referencePage();

    // Starts: reference, first install, reference, second start, interleaved.
    std::vector<double> refFirst, first, refSecond, second;
    for (int i = 0; i < rounds; ++i) {
        const QString home = root.path() + QStringLiteral("/home%1").arg(i);
        writeSettings(home, service.base());
        refFirst.push_back(referenceRun(referenceUrl));
        first.push_back(startToLogin(home));
        refSecond.push_back(referenceRun(referenceUrl));
        second.push_back(startToLogin(home));
        if (first.back() < 0 || second.back() < 0 || refFirst.back() < 0 || refSecond.back() < 0) {
            std::fprintf(stderr, "launcher_install_bench: a start failed\n");
            return 1;
        }
    }

    // In this process: unpacking and checking, and the download.
    launcher::installLauncherReporter();
    // The figures measured in this process are cheap and short, so noisy: many more rounds.
    const int quickRounds = unpackOnly ? 300 : std::max(40, rounds * 8);
    std::vector<double> unpack, inflate;
    for (int i = 0; i < quickRounds; ++i) {
        double ours = 0, z = 0;
        if (!unpackRound(root.path() + QStringLiteral("/unpack%1").arg(i), &ours, &z)) {
            std::fprintf(stderr, "launcher_install_bench: unpacking failed\n");
            return 1;
        }
        unpack.push_back(ours);
        inflate.push_back(z);
        // Each round starts from the same disk: the folders of earlier rounds do not pile up.
        QDir(root.path() + QStringLiteral("/unpack%1").arg(i)).removeRecursively();
    }
    if (unpackOnly) {
        printRow("unpack + verify, four components", unpack, inflate, "zlib inflate", 1.25);
        return 0;
    }

    const QString program = root.path() + "/download";
    QDir().mkpath(program);
    platform::setSetting("ProgramFolder", program);
    QFile::copy(QStringLiteral(QEM_SERVED_DIR) + "/qemd2010.dll", program + "/qemd2010.dll");
    platform::registerComponent(program + "/qemd2010.dll");
    QString why;
    platform::ObjectRef dl = platform::createObject("DLL_DOWNLOAD.DLL_DL", &why);
    if (!dl) {
        std::fprintf(stderr, "launcher_install_bench: no download library: %s\n", qPrintable(why));
        return 1;
    }
    const QString clientUrl = service.base() + "/qem/dll/dl/QEMM2010.jpg";
    const qint64 clientBytes = QFileInfo(QStringLiteral(QEM_SERVED_DIR) + "/QEMM2010.jpg").size();
    QNetworkAccessManager manager;
    std::vector<double> viaLibrary, viaGet;
    // A few unmeasured rounds first: the first transfers open connections and fill caches.
    for (int i = 0; i < 3; ++i) {
        plainGet(manager, clientUrl, clientBytes);
        libraryDownload(dl, clientUrl, program + "/QEMM2010.dll", qint32(clientBytes));
    }
    for (int i = 0; i < quickRounds; ++i) {
        // Which of the two goes first changes every round, so neither always meets a warmer machine.
        const auto get = [&] { viaGet.push_back(plainGet(manager, clientUrl, clientBytes)); };
        const auto library = [&] {
            viaLibrary.push_back(libraryDownload(dl, clientUrl, program + "/QEMM2010.dll", qint32(clientBytes)));
        };
        if (i % 2) {
            library();
            get();
        } else {
            get();
            library();
        }
        if (viaGet.back() < 0 || viaLibrary.back() < 0) {
            std::fprintf(stderr, "launcher_install_bench: a download failed\n");
            return 1;
        }
    }
    dl.release();

    std::printf("Launcher against %s, medians [quartiles] of interleaved rounds: %d starts, %d unpacks, %d downloads\n",
                qPrintable(service.base()), rounds, int(unpack.size()), int(viaLibrary.size()));
    printRow("second start to login window", second, refSecond, "reference window", 1.0);
    printRow("first install to login window", first, refFirst, "reference window", 1.3);
    printRow("unpack + verify, four components", unpack, inflate, "zlib inflate", 1.25);
    printRow(qPrintable(QStringLiteral("download of the main client (%1 KB)").arg(clientBytes / 1024)), viaLibrary, viaGet,
             "plain HTTP GET", 3.0);
    return 0;
}
