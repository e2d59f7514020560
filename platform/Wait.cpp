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
#include <vector>

namespace platform {

namespace {

int g_quietMs = 150;
QList<QPair<int, std::function<bool()>>> g_holds;
QList<QPair<int, std::function<bool()>>> g_releases;
QList<std::function<bool(int)>> g_activityHolds;
int g_nextHold = 1;
// How long in real time work in flight may stand still before it no longer holds the clock.
constexpr int kActivityMs = 3000;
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
        moving = moving || a(kActivityMs);
        fresh = fresh || a(kFreshActivityMs);
    }
    return fresh || (moving && !released());
}
std::vector<qint64> g_waitDeadlines; // deadlines of the waits running now, innermost last

bool processOnce(bool mayBlock)
{
    bool any = false;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        // Before a blocking pass the dispatcher delivers posted events itself and returns after
        // them: delivered here, a handler among them could run nested waits that use up the
        // caller's wake-up, and the blocking pass would then sleep with nothing left to wake it.
        if (!mayBlock)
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

void pump() { processOnce(false); }

bool waitUntil(const std::function<bool()>& condition, qint64 timeoutMs)
{
    const qint64 start = clock().monotonicMs();
    const qint64 deadline = start + std::max<qint64>(0, timeoutMs);
    DeadlineScope scope(deadline);
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        if (condition && condition())
            return true;
        if (clock().monotonicMs() >= deadline)
            return false;
        ManualClock* mc = manualClock();
        if (!mc) {
            // Real time: block for events, but wake for the deadline.
            const qint64 left = deadline - clock().monotonicMs();
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(int(std::min<qint64>(left, 50)));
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

void pumpFor(qint64 ms) { waitUntil({}, ms); }

} // namespace platform
