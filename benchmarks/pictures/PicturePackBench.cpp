// Picture packs on their way into a window: the stand-in service in this process serves the
// sample packs of the photo ranking test (175, sixty photos) and of a figure-puzzle test (254,
// two padded sheets); the bench fetches each over loopback, inflates it in place and cuts it
// into its pictures the way the windows do, and prints the time of each step and the peak
// resident memory after it.
#include "common/FigurePuzzlePack.h"
#include "platform/Settings.h"
#include "service/Pages.h"
#include "service/SampleData.h"
#include "service/Server.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestRunState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray fetch(QNetworkAccessManager& network, const QString& url)
{
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}

void bench(QNetworkAccessManager& network, const QString& base, const QString& folder, qint32 index, int rounds)
{
    using namespace qemtest;
    service::SampleData samples;
    samples.load();
    const std::optional<service::ItemFile> items = samples.itemFile(index);
    double fetchMs = 0, inflateMs = 0, cutMs = 0;
    qint64 wrapped = 0, inflated = 0;
    int pictures = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = fetch(network, base + QStringLiteral("/qem/dll/dl/qem%1_res.jpg").arg(index));
        fetchMs += t.nsecsElapsed() / 1e6;
        wrapped = bytes.size();
        const QString path = folder + QStringLiteral("/qem%1.jpg").arg(index);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();

        t.restart();
        FileDeCompress(path);
        inflateMs += t.nsecsElapsed() / 1e6;
        inflated = QFile(path).size();

        // The cut as the windows do it: the offsets of the item texts, or the window's table.
        TestRunState& s = runState();
        s.TestIndex = index;
        s.ItemCount = items ? int(items->items.size()) : 0;
        s.ItemTexts = QVector<QString>(s.ItemCount + 1);
        for (int i = 1; i <= s.ItemCount; ++i)
            s.ItemTexts[i] = items->items.at(i - 1).text;
        t.restart();
        const QList<qint64> ends = common::figurePuzzleFormalEnd(index) > 0
            ? QList<qint64>{common::kFigurePuzzlePracticeEnd, common::figurePuzzleFormalEnd(index)}
            : takePictureEnds(1, s.ItemCount);
        pictures = int(cutPictures(path, ends).size());
        cutMs += t.nsecsElapsed() / 1e6;
    }
    std::printf("pack %d: %lld bytes wrapped, %lld inflated, %d pictures; mean of %d: fetch %.1f ms, inflate %.1f ms, "
                "cut %.1f ms; peak resident %ld kB\n",
                index, qint64(wrapped), qint64(inflated), pictures, rounds, fetchMs / rounds, inflateMs / rounds, cutMs / rounds,
                peakKb());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    platform::setSetting(QStringLiteral("ProgramFolder"), dir.path());
    service::ServerOptions options;
    options.chatPort = 0;
    service::Server server(options);
    service::registerPages(server);
    if (!server.start()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    QNetworkAccessManager network;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    std::printf("peak resident at the start: %ld kB\n", peakKb());
    bench(network, base, dir.path(), 175, 5);
    bench(network, base, dir.path(), 254, 5);
    platform::setSetting(QStringLiteral("ProgramFolder"), QString());
    return 0;
}
