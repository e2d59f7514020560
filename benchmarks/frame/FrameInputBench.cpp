// Answer times of the speeded choice window (test 22) and the HTML-stem window (test 167) on
// the real clock: clicks are posted to the event queue at known moments after each item
// appeared, and the bench prints the 50th and 99th percentiles of the recorded time's error
// (recorded minus the true time from the item's stopwatch start to the click being posted) and
// of the delay from an answer to the next item on the screen beyond the window's gap.
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/QEMTESTCLS.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"
#include "common/CallerToken.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qemtest;

namespace {

// Returns when the condition holds or the limit passes, without telling which, so callers that
// care must test again. processEvents does not wait for events here, so the loop spins and notices
// a change quickly.
void pumpUntil(const std::function<bool()>& condition, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size() - 1) + 0.5))];
}

// Runs one test of `items` items, answering each item `delayMs` after it appeared by a click
// posted to box `box`.
void runTest(qint32 testIndex, const QStringList& items, int gapMs, int startMs, const char* label)
{
    platform::ObjectRef cls =
        platform::ObjectRef::fromObject(std::make_unique<QEMTESTCLS>(), QStringLiteral("DLL_QEM.QEMTESTCLS"));
    const QString name = QStringLiteral("Bench");
    cls.set(QStringLiteral("CL"), QString());
    cls.set(QStringLiteral("DL"), QStringLiteral("/qem/pri/qem_error.asp"));
    cls.set(QStringLiteral("EL"), name);
    cls.set(QStringLiteral("GL"), testIndex);
    // Two characters per item: 40 items give 80 zeros.
    cls.set(QStringLiteral("HL"), QString(items.size() * 2, QLatin1Char('0')));
    cls.set(QStringLiteral("il"), int(items.size()));
    // The separator also follows the last item.
    cls.set(QStringLiteral("jl"), items.join(QStringLiteral("@#$@")) + QStringLiteral("@#$@"));
    cls.set(QStringLiteral("LL"), int(items.size()));
    cls.set(QStringLiteral("nl"), QStringLiteral("宋体"));
    // The token is built from the same name as EL and the same text as RL, so these must change
    // together.
    cls.set(QStringLiteral("PL"), common::token::buildTestToken(name, QStringLiteral("bench")));
    cls.set(QStringLiteral("QL"), QStringLiteral("<ID>1</ID><AG>0</AG>"));
    cls.set(QStringLiteral("RL"), QStringLiteral("bench"));
    FrmFace* face = runState().Face.data();
    if (!face) {
        std::printf("%s: the introduction page did not open\n", label);
        return;
    }
    face->CmdStartClick(4);
    TestWindow* w = runState().CurrentTestForm.data();
    if (!w) {
        std::printf("%s: no window\n", label);
        return;
    }
    std::vector<double> errors;
    std::vector<double> delays;
    const platform::Clock& clock = platform::clock();
    // -1 means that nothing has been answered yet, so the first item adds no delay.
    qint64 answeredAt = -1;
    for (int k = 1; k <= items.size(); ++k) {
        // The first item is allowed the start pause on top of the usual 10 s.
        pumpUntil([&] { return w->isItemLive(); }, k == 1 ? startMs + 10000 : 10000);
        if (!w->isItemLive())
            break;
        // Going back from now by the stopwatch's reading keeps the pump's own lag out: at clock
        // 50,020 with 20 ms elapsed, the item started at 50,000.
        const qint64 shownAt = clock.monotonicMs() - TimeSpan(); // the item's stopwatch start
        if (answeredAt >= 0)
            delays.push_back(double(shownAt - answeredAt - gapMs));
        // Delays run from 300 ms (k = 7) to 522 ms (k = 6), so the clicks do not all come at one
        // fixed time.
        const int delay = 300 + 37 * (k % 7);
        pumpUntil([&] { return clock.monotonicMs() - shownAt >= delay; }, delay + 1000);
        QWidget* box = w->PicSel(0);
        const QPoint at(10, 10);
        // Taken before posting, so the time the click spends in the queue counts as error.
        // postEvent takes ownership of both events, which must therefore be on the heap.
        const qint64 postedAt = clock.monotonicMs();
        QCoreApplication::postEvent(box, new QMouseEvent(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(box, new QMouseEvent(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
        const int index = w->itemIndex(k);
        pumpUntil([&] { return !w->isItemLive(); }, 5000);
        answeredAt = postedAt;
        // A positive error means the window recorded too long a time: 340 recorded for a click
        // posted at 337 gives 3.
        errors.push_back(runState().ItemTimes.value(index) - double(postedAt - shownAt));
    }
    std::printf("%-28s items %3zu  recorded-time error p50 %6.1f ms p99 %6.1f ms  next item beyond the gap p50 %6.1f ms "
                "p99 %6.1f ms\n",
                label, errors.size(), percentile(errors, 0.5), percentile(errors, 0.99), percentile(delays, 0.5),
                percentile(delays, 0.99));
    cls.release();
    platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
    // Deferred deletions are not carried out by processEvents outside a running event loop, so
    // they are forced here, before the next run opens its windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Declared before the application object, so the folder is removed after that object is gone.
    // The final 1 below overrides the user's own folders, which keeps the bench's settings and
    // data apart from theirs.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::setSetting(QStringLiteral("ProgramFolder"), home.path());
    const int n = argc > 1 ? std::atoi(argv[1]) : 40;

    // Item 3, for example, becomes "3+3$6#7#8#9#10#11#12".
    QStringList speeded;
    for (int i = 1; i <= n; ++i)
        speeded << QStringLiteral("%1+%1$%2#%3#%4#%5#%6#%7#%8").arg(i).arg(2 * i).arg(2 * i + 1).arg(2 * i + 2).arg(2 * i + 3)
                       .arg(2 * i + 4).arg(2 * i + 5).arg(2 * i + 6);
    // The gap passed here is subtracted from each delay, so it has to equal the window's own gap
    // or the difference shifts the printed figures.
    runTest(22, speeded, 400, 1000, "speeded choice (22)");
    QStringList stems;
    for (int i = 1; i <= n; ++i)
        stems << QStringLiteral("Statement number %1 about daily life.#never#sometimes#often").arg(i);
    runTest(167, stems, 600, 5200, "HTML-stem choice (167)");
    return 0;
}
