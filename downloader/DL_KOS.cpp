#include "downloader/DL_KOS.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "downloader/FrmInetB.h"
#include "platform/Clock.h"
#include "platform/Inet.h"
#include "platform/MessageBox.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace downloader {

namespace {

// The unit the progress counts in: the answer is measured in chunks of 1 KB.
constexpr int kChunk = 1024;
// The most one read takes: whatever has arrived, up to this, is read and written at once, so
// the job keeps pace with a fast peer instead of turning the event loop once per kilobyte.
constexpr int kReadPiece = 1024 * 1024;
// Chunks expected when the answer announces no length.
constexpr double kUnknownLength = 8000000.0;
constexpr qint64 kNoLimitMs = 24LL * 3600 * 1000;

struct JobFlags {
    bool abort = false;
    bool done = false;
    bool received = false;   // an answer arrived in this try
    bool completed = false;  // this try brought the whole file and it replaced the target
    bool cancel = false;     // the window's cancel flag, seen by the response handler
};

JobFlags g_flags;
QPointer<FrmInetB> g_window;
// The transfer of the running job and the temporary file its answer is written to.
platform::Inet* g_inet = nullptr;
QSaveFile* g_file = nullptr;

void discardFile()
{
    if (g_file) {
        g_file->cancelWriting();
        delete g_file;
        g_file = nullptr;
    }
}

// True when the answer that just ended is the whole file: the transfer ended normally with
// success, and it brought what the answer announced (or, without an announced length, at
// least the length the caller expects).
bool answerComplete(const platform::Inet& inet, qint64 written)
{
    if (inet.outcome() != platform::Inet::Outcome::Completed || inet.responseCode() != 200)
        return false;
    const qint64 announced = inet.contentLength();
    if (announced >= 0)
        return written == announced;
    return job().fileLen <= 0 || written >= job().fileLen;
}

// The response handler: writes the answer piece by piece as it arrives while the window shows
// the progress.
void onResponse(platform::Inet& inet)
{
    // The job's wait sees the end of the answer as soon as the handler returns.
    struct WakeAtEnd {
        ~WakeAtEnd() { platform::wakeWaits(); }
    } wakeAtEnd;
    g_flags.received = true;
    QPointer<FrmInetB> w = g_window;
    QPointer<platform::Inet> transfer(&inet);
    try {
        if (w) {
            w->stopWatch().Reset();
            w->startFigures();
        }
        g_flags.cancel = false;
        bool ok = false;
        const qint64 announced = inet.GetHeader(QStringLiteral("Content-length")).trimmed().toLongLong(&ok);
        const double lengthForChunks = ok && announced > 0 ? double(announced) : kUnknownLength;
        QByteArray chunk = inet.GetChunk(kReadPiece);
        platform::pump();
        if (!transfer)
            return;

        discardFile();
        g_file = new QSaveFile(job().fileName);
        // The old file stays where it is until the new one is complete.
        g_file->setDirectWriteFallback(false);
        if (!g_file->open(QIODevice::WriteOnly))
            common::raise(75, QStringLiteral("Path/File access error"));

        const double expectedChunks = common::num::roundHalfEven(lengthForChunks / kChunk);
        qint64 receivedKb = 0;
        double position = 0;
        qint64 written = 0;
        // The bar and its tip are drawn again only when the percentage they show changes.
        int drawnPercent = -1;
        for (;;) {
            if (g_flags.cancel) {
                discardFile();
                g_flags.done = true;
                return;
            }
            if (g_file->write(chunk) != chunk.size())
                common::raise(75, QStringLiteral("Path/File access error"));
            written += chunk.size();

            QString timeLeft;
            const qint64 elapsedMs = w ? w->stopWatch().Elapsed() : 0;
            const double elapsed = common::num::roundHalfEven(elapsedMs / 1000.0);
            if (position > 0)
                timeLeft = FrmInetB::minutesSeconds(
                    qint64(common::num::roundHalfEven(elapsed * (FrmInetB::kFrameWidth - position) / position)));
            // The 1 KB chunks received so far, the last one counted even when short.
            receivedKb = (written + kChunk - 1) / kChunk;
            const double speed =
                common::num::roundHalfEven(double(receivedKb) * 10 / ((double(elapsedMs) + 1) / 1000.0)) / 10.0;
            if (w)
                w->showFigures(timeLeft, speed, receivedKb);
            if (position < FrmInetB::kFrameWidth) {
                if (double(receivedKb) > expectedChunks) {
                    if (w)
                        w->stopClock();
                    position = FrmInetB::kFrameWidth;
                } else {
                    position = common::num::roundHalfEven(double(receivedKb) * FrmInetB::kFrameWidth / expectedChunks);
                }
            }
            const int percent = int(common::num::roundHalfEven(position * 100 / FrmInetB::kFrameWidth));
            jobState() = QString::number(percent);
            if (w && percent != drawnPercent) {
                drawnPercent = percent;
                w->PBs(percent, QString::number(percent) + QStringLiteral("% ") + job().lblTip);
            }

            chunk = inet.GetChunk(kReadPiece);
            platform::pump();
            if (!transfer || !g_file) {
                g_flags.done = true;
                return;
            }
            if (chunk.isEmpty()) {
                // The transfer's read waits for the next piece by itself, so an empty piece
                // means the answer has ended (or stalled past the time-out): finish.
                if (answerComplete(inet, written) && !g_flags.cancel) {
                    g_flags.completed = g_file->commit();
                    delete g_file;
                    g_file = nullptr;
                } else {
                    discardFile();
                }
                g_flags.done = true;
                return;
            }
        }
    } catch (const common::Error&) {
    }
    discardFile();
    g_flags.done = true;
}

void setPointer(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void closeWindow()
{
    if (g_window) {
        g_window->hide();
        g_window->Unload();
    }
}

} // namespace

JobSettings& job()
{
    static JobSettings settings;
    return settings;
}

QString& jobState()
{
    static QString state;
    return state;
}

void ProAbort(bool ask)
{
    if (ask) {
        const int answer = platform::msgBox(QStringLiteral("是否要中断正在进行的下载服务？"),
                                            platform::mb::YesNo | platform::mb::Question | platform::mb::DefaultButton2 |
                                                platform::mb::SystemModal,
                                            QStringLiteral("提示"));
        if (answer != platform::mb::Yes)
            return;
    }
    g_flags.abort = true;
    g_flags.cancel = true;
    g_flags.done = true;
    if (g_inet)
        g_inet->Cancel();
    closeWindow();
    jobState() = QStringLiteral("ABORT.");
}

void DownloadJob()
{
    g_flags = JobFlags();
    try {
        if (!g_window) {
            g_window = new FrmInetB;
            QObject::connect(g_window, &platform::Form::unloaded, [] {
                discardFile();
                g_flags.done = true;
            });
        }
        g_window->Load();
        g_window->Move(120, 120);
        platform::RemoveTitleBar(g_window);
        g_window->PBs(0, job().lblTip);
        if (job().show) {
            if (job().ani) {
                int step = 15;
                platform::FormFadeNoPump(g_window, true, step, 0, 255, true);
            } else {
                g_window->Show();
            }
        }
        platform::SetFormTopmost(g_window, true);
    } catch (...) {
        jobState() = QStringLiteral("ERROR.");
        return;
    }

    // The transfer belongs to the job, so that closing the window never pulls it away from
    // under the response handler.
    auto inet = std::make_unique<platform::Inet>();
    g_inet = inet.get();
    inet->setRequestTimeout(kNoAnswerSeconds);
    inet->setProxy(job().proxyIp + QLatin1Char(':') + job().proxyPort);
    QObject::connect(inet.get(), &platform::Inet::StateChanged, inet.get(), [raw = inet.get()](int state) {
        if (state == platform::Inet::StateResponseCompleted && !g_flags.received)
            onResponse(*raw);
    });

    int tries = 0;
    for (;;) {
        setPointer(true);
        g_flags.abort = g_flags.done = g_flags.received = g_flags.completed = false;
        if (inet->stillExecuting())
            inet->Cancel();
        const bool started = inet->Execute(job().httpName, QStringLiteral("GET"));
        if (started) {
            // Until an answer arrives a try waits 15 seconds; once one has, it waits for the
            // handler however long the transfer takes.
            const bool answered = platform::waitUntil([] { return g_flags.done || g_flags.received; },
                                                      qint64(kNoAnswerSeconds) * 1000);
            if (answered || g_flags.received)
                platform::waitUntil([] { return g_flags.done; }, kNoLimitMs);
        }
        if (g_flags.abort) {
            setPointer(false);
            closeWindow();
            jobState() = QStringLiteral("ABORT.");
            break;
        }
        setPointer(false);
        if (inet->stillExecuting())
            inet->Cancel();
        discardFile();
        if (g_flags.completed) {
            jobState() = QStringLiteral("END.");
            break;
        }
        if (tries < 2) {
            ++tries;
            continue;
        }
        closeWindow();
        jobState() = QStringLiteral("ERROR.");
        break;
    }
    g_inet = nullptr;
}

} // namespace downloader
