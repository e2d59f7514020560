// Prints, for a first install from the stand-in service on loopback, the time of each stage of
// each component (fetch, unpack, inflate, verify, register), and the inflating throughput of
// FileDeCompress beside plain zlib on the same file in the same run.
#include "common/Inflate.h"
#include "launcher/ComponentFiles.h"
#include "launcher/ErrReport.h"
#include "launcher/Main.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "service/Manifest.h"
#include "service/Pages.h"
#include "service/Server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Copies the served files of several folders into one, with one merged manifest.
bool mergeServed(const QStringList& folders, const QString& into)
{
    QDir().mkpath(into);
    // Keyed by lower-cased file name, so a component listed in several folders ends up with one
    // line, the one from the last folder in the list.
    QMap<QString, QString> lines;
    for (const QString& folder : folders) {
        QFile manifest(QDir(folder).filePath(QLatin1String(service::Manifest::FileName)));
        if (!manifest.open(QIODevice::ReadOnly))
            return false;
        for (const service::ManifestEntry& e : service::Manifest::parse(manifest.readAll())) {
            // QFile::copy refuses to overwrite, so a file already copied from an earlier folder
            // under the same served name has to go first.
            QFile::remove(QDir(into).filePath(e.servedName));
            if (!QFile::copy(QDir(folder).filePath(e.servedName), QDir(into).filePath(e.servedName)))
                return false;
            lines[e.fileName.toLower()] = QStringList{e.fileName, e.answerVersion, e.fileVersion, QString::number(e.wrappedBytes),
                                                      QString::number(e.inflatedBytes), e.servedName}
                                              .join('\t');
        }
    }
    QFile out(QDir(into).filePath(QLatin1String(service::Manifest::FileName)));
    return out.open(QIODevice::WriteOnly) && out.write((lines.values().join('\n') + '\n').toUtf8()) > 0;
}

const char* stageName(launcher::Stage s)
{
    // The table in main casts the numbers 0 to 4 to Stage to get its column titles, so the
    // enumerators have to keep those values for titles and sums to match.
    switch (s) {
    case launcher::Stage::Fetch: return "fetch";
    case launcher::Stage::Unpack: return "unpack";
    case launcher::Stage::Inflate: return "inflate";
    case launcher::Stage::Verify: return "verify";
    case launcher::Stage::Register: return "register";
    }
    return "?";
}

// A file that compresses about as well as a component: runs of text and numbers and noise.
QByteArray sampleFile(qint64 size)
{
    QByteArray data;
    data.reserve(size);
    // The fixed seed gives the same bytes on every run, which keeps the compressed size and the
    // timings comparable.
    QRandomGenerator rng(17);
    while (data.size() < size) {
        // About one pass in four adds 64 random bytes, the others 24 to 28 bytes of text, so a
        // little over two fifths of the data is noise that hardly compresses.
        if (rng.bounded(4) == 0) {
            for (int i = 0; i < 64; ++i)
                data.append(char(rng.bounded(256)));
        } else {
            data.append("qem component section ");
            data.append(QByteArray::number(rng.bounded(100000)));
            data.append(' ');
        }
    }
    // The last append can run past the end, by up to 63 bytes after a noise block; this cuts the
    // data to exactly the size asked for.
    data.resize(size);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller has already chosen. Qt reads the variable
    // when QApplication is built, so it has to be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Config and data folders move into the temporary home before Qt starts, so the run begins
    // with empty ones and they vanish with it.
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    QDir().mkpath(home.path() + "/runtime");
    // The XDG rules want the runtime folder open to its owner alone, and Qt complains about wider
    // permissions.
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit().constData(), 1);
    // Qt takes this attribute into account only when it is set before the application object
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    service::ServerOptions options;
    options.dataDir = home.path() + "/service-data";
    options.servedDir = home.path() + "/served";
    QDir().mkpath(options.dataDir);
    // The order of the folders matters: where both list the same file name, the entry of the
    // second one wins.
    if (!mergeServed({QStringLiteral(QEM_SERVED_DIR), QStringLiteral(QEM_STANDIN_SERVED_DIR)}, options.servedDir)) {
        std::fprintf(stderr, "launcher_bench: the served components are missing; build everything first\n");
        return 1;
    }
    service::Server server(options);
    service::registerPages(server);
    if (!server.start())
        return 1;

    const QString program = home.path() + "/program";
    platform::setSetting("ProgramFolder", program);
    platform::setSetting("Launcher/BaseAddress1", server.baseUrl() + "/b1/");
    for (int i = 2; i <= 9; ++i)
        platform::setSetting(QStringLiteral("Launcher/BaseAddress%1").arg(i), QString());
    platform::setSetting("StandInClient/EndAfterMs", 0);

    // Stage times, summed per component (a check verifies and registers a file each time).
    struct Sum {
        qint64 ns = 0;
        int count = 0;
    };
    // File name first, then stage number. QMap keeps its keys sorted, so the table's rows come out
    // in name order.
    QMap<QString, QMap<int, Sum>> sums;
    QMap<QString, QElapsedTimer> running;
    launcher::setStageObserver([&](launcher::Stage stage, const QString& file, bool begin) {
        // Stage and file together make the key, as in "2|name", so one stage's clock can run
        // inside another's, or for two files at once, without disturbing it.
        const QString key = QString::number(int(stage)) + '|' + file;
        if (begin) {
            running[key].start();
            return;
        }
        Sum& s = sums[file][int(stage)];
        s.ns += running[key].nsecsElapsed();
        ++s.count;
    });

    launcher::installLauncherReporter();
    QElapsedTimer total;
    total.start();
    launcher::Main(QString());
    qint64 handOverMs = -1;
    // The condition is polled, so the hand-over time is that of the first poll that finds the
    // client's log, not the exact moment the file appeared. The wait gives up after 120 seconds.
    platform::waitUntil([&] {
        if (handOverMs < 0 && QFile::exists(program + "/standin-client.log"))
            handOverMs = total.elapsed();
        return launcher::hasEnded();
    }, 120000);
    // The observer holds references to sums and running, locals of this function, so it is taken
    // off as soon as the install is over.
    launcher::setStageObserver({});
    if (!launcher::hasEnded() || handOverMs < 0) {
        std::fprintf(stderr, "launcher_bench: the first install did not complete\n");
        return 1;
    }

    std::printf("First install from %s (debug or release as built)\n\n", qPrintable(server.baseUrl()));
    std::printf("%-22s", "component");
    for (int s = 0; s < 5; ++s)
        std::printf(" %11s", qPrintable(QString::fromLatin1(stageName(launcher::Stage(s))) + " ms"));
    std::printf("\n");
    double column[5] = {0, 0, 0, 0, 0};
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        std::printf("%-22s", qPrintable(it.key()));
        for (int s = 0; s < 5; ++s) {
            // value() yields an empty Sum for a stage this component never went through, which
            // prints as 0.00 x0.
            const Sum sum = it.value().value(s);
            column[s] += sum.ns / 1e6;
            std::printf(" %7.2f x%-2d", sum.ns / 1e6, sum.count);
        }
        std::printf("\n");
    }
    std::printf("%-22s", "all (ms)");
    for (double c : column)
        std::printf(" %11.2f", c);
    std::printf("\n\nhand-over after %lld ms (with the poller's and the timers' waits), end after %lld ms\n\n",
                handOverMs, total.elapsed());

    // Inflating: FileDeCompress (the decompression component, installed now) against plain zlib
    // on the same wrapped file.
    const QByteArray plain = sampleFile(qint64(32) << 20);
    // The wrapped form is a head of kPictureHeadBytes followed by a zlib stream; the plain zlib
    // run below relies on that layout.
    const QByteArray wrapped = common::wrapForDownload(plain);
    const QString path = program + "/throughput.dll";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(wrapped) != wrapped.size())
            return 1;
    }
    const double mb = plain.size() / 1048576.0;
    // Returns the shortest time in nanoseconds, since other load on the machine can only lengthen
    // a run, or -1 as soon as one run fails. Both returns have to be qint64 for the lambda's
    // return type to be deduced.
    auto best = [](int rounds, const std::function<bool()>& run) {
        qint64 bestNs = -1;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            if (!run())
                return qint64(-1);
            const qint64 ns = t.nsecsElapsed();
            bestNs = bestNs < 0 ? ns : std::min(bestNs, ns);
        }
        return bestNs;
    };
    QByteArray out;
    // The result goes to out and the file has to stay wrapped, because each repeat and the zlib
    // runs after it read the same path again.
    const qint64 viaFileDeCompress = best(3, [&] { return launcher::FileDeCompress(path, {}, &out, false, true) && out == plain; });
    const qint64 viaZlib = best(3, [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray in = f.readAll().mid(common::kPictureHeadBytes);
        QByteArray result(plain.size(), Qt::Uninitialized);
        // Goes in as the room in the buffer and comes back as the bytes written, so comparing it
        // with the sample's size catches a short result.
        uLongf length = uLongf(result.size());
        return uncompress(reinterpret_cast<Bytef*>(result.data()), &length, reinterpret_cast<const Bytef*>(in.constData()),
                          uLong(in.size())) == Z_OK &&
               qint64(length) == plain.size();
    });
    if (viaFileDeCompress < 0 || viaZlib < 0) {
        std::fprintf(stderr, "launcher_bench: inflating failed\n");
        return 1;
    }
    std::printf("Inflating a wrapped file of %.1f MB (%.1f MB compressed), file read included, best of 3:\n", mb,
                wrapped.size() / 1048576.0);
    // Nanoseconds over 1e6 are milliseconds, over 1e9 seconds: the 32 MB sample inflated in 160 ms
    // gives 32 / 0.16 = 200 MB/s. The size counted is the inflated one.
    std::printf("  FileDeCompress  %8.1f ms  %8.1f MB/s\n", viaFileDeCompress / 1e6, mb / (viaFileDeCompress / 1e9));
    std::printf("  plain zlib      %8.1f ms  %8.1f MB/s\n", viaZlib / 1e6, mb / (viaZlib / 1e9));
    server.stop();
    return 0;
}
