#include "platform/Wait.h"

#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace platform {

namespace {

int g_quietMs = 150;
QList<QPair<int, std::function<bool()>>> g_holds;
QList<QPair<int, std::function<bool()>>> g_releases;
QList<std::function<bool(int)>> g_activityHolds;
int g_nextHold = 1;
// How long in real time work in flight may stand still before it no longer holds the clock: a
// starved machine may keep a renderer or a peer from moving for many seconds.
int g_stalledWorkMs = 60000;
// Work under way by scope: when each began, in real time.
std::vector<std::chrono::steady_clock::time_point> g_workStarts;
// Work that moved this recently holds the clock even while a peer keeps requests waiting on
// purpose: a request just sent may not have reached that peer yet, and a jump now would time it
// out before the peer saw it.
constexpr int kFreshActivityMs = 500;

bool released()
{
    for (const auto& r : g_releases)
        if (r.second && r.second())
            return true;
    return false;
}

bool jumpHeld()
{
    for (const auto& h : g_holds)
        if (h.second && h.second())
            return true;
    bool moving = false;
    bool fresh = false;
    for (const auto& a : g_activityHolds) {
        moving = moving || a(g_stalledWorkMs);
        fresh = fresh || a(kFreshActivityMs);
    }
    const auto now = std::chrono::steady_clock::now();
    for (const auto& started : g_workStarts) {
        const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
        moving = moving || age < g_stalledWorkMs;
        fresh = fresh || age < kFreshActivityMs;
    }
    return fresh || (moving && !released());
}
std::vector<qint64> g_waitDeadlines; // deadlines of the waits running now, innermost last

bool processOnce(bool mayBlock)
{
    bool any = false;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        // Posted events are delivered here, not left to the dispatcher: inside a handler that
        // the dispatcher's own pass for posted events runs, a nested pass of the dispatcher
        // may not deliver the events posted meanwhile (the answers of a transfer read in that
        // handler). A blocking pass wakes on the caller's repeating timer.
        QCoreApplication::sendPostedEvents();
        any = dispatcher->processEvents(mayBlock ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    }
    const qint64 before = nextManualTimerDeadline();
    fireDueManualTimers();
    if (nextManualTimerDeadline() != before)
        any = true;
    return any;
}

struct DeadlineScope {
    explicit DeadlineScope(qint64 d) { g_waitDeadlines.push_back(d); }
    ~DeadlineScope() { g_waitDeadlines.pop_back(); }
};

} // namespace

void setManualQuietMs(int ms) { g_quietMs = std::max(1, ms); }

namespace {

using Predicates = QList<QPair<int, std::function<bool()>>>;

int addPredicate(Predicates& list, std::function<bool()> p)
{
    const int id = g_nextHold++;
    list.append({id, std::move(p)});
    return id;
}

void removePredicate(Predicates& list, int id)
{
    list.removeIf([id](const auto& entry) { return entry.first == id; });
}

} // namespace

int addManualJumpHold(std::function<bool()> hold) { return addPredicate(g_holds, std::move(hold)); }
void removeManualJumpHold(int id) { removePredicate(g_holds, id); }
int addManualJumpRelease(std::function<bool()> release) { return addPredicate(g_releases, std::move(release)); }
void removeManualJumpRelease(int id) { removePredicate(g_releases, id); }
void addActivityHold(std::function<bool(int)> moving) { g_activityHolds.append(std::move(moving)); }

int manualQuietMs() { return g_quietMs; }

int stalledWorkMs() { return g_stalledWorkMs; }
void setStalledWorkMs(int ms) { g_stalledWorkMs = std::max(1, ms); }

WorkUnderWay::WorkUnderWay() { g_workStarts.push_back(std::chrono::steady_clock::now()); }
WorkUnderWay::~WorkUnderWay()
{
    if (!g_workStarts.empty())
        g_workStarts.pop_back();
}

void pump() { processOnce(false); }

bool waitUntil(const std::function<bool()>& condition, qint64 timeoutMs)
{
    const qint64 start = clock().monotonicMs();
    const qint64 deadline = start + std::max<qint64>(0, timeoutMs);
    DeadlineScope scope(deadline);
    QElapsedTimer quiet;
    quiet.start();
    std::unique_ptr<QTimer> wake;
    for (;;) {
        if (condition && condition())
            return true;
        if (clock().monotonicMs() >= deadline)
            return false;
        ManualClock* mc = manualClock();
        if (!mc) {
            // Real time: block for events, but wake for the deadline. The wake-up repeats: a
            // handler run in this pass may pump events itself and take a tick of the timer, and
            // a single-shot wake-up taken so would leave the pass blocked until some unrelated
            // timer fired.
            if (!wake) {
                wake = std::make_unique<QTimer>();
                wake->start(int(std::clamp<qint64>(deadline - clock().monotonicMs(), 1, 50)));
            }
            processOnce(true);
            continue;
        }
        if (processOnce(false)) {
            quiet.restart();
            continue;
        }
        if (quiet.elapsed() < g_quietMs || jumpHeld()) {
            QThread::msleep(1);
            continue;
        }
        // Nothing happened for a while: move the clock to the next deadline.
        qint64 next = deadline;
        const qint64 timerNext = nextManualTimerDeadline();
        if (timerNext >= 0)
            next = std::min(next, timerNext);
        const qint64 now = mc->monotonicMs();
        // An outer wait whose deadline has passed while this one ran ends when this one
        // returns; it must not hold the clock back to a millisecond at a time.
        for (qint64 d : g_waitDeadlines)
            if (d > now)
                next = std::min(next, d);
        mc->advance(std::max<qint64>(next - now, 1));
        quiet.restart();
    }
}

void wakeWaits()
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        dispatcher->wakeUp();
}

void pumpFor(qint64 ms) { waitUntil({}, ms); }

} // namespace platform
