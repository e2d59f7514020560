#include "platform/Timer.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace platform {

namespace {
// A tick of the manual clock, delivered to its timer as an event.
const QEvent::Type kManualTick = QEvent::Type(QEvent::registerEventType());
} // namespace

class ManualTimerScheduler {
public:
    static ManualTimerScheduler& instance()
    {
        static ManualTimerScheduler s;
        return s;
    }
    void add(Timer* t)
    {
        if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end())
            m_timers.push_back(t);
    }
    void remove(Timer* t) { m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), t), m_timers.end()); }
    qint64 nextDeadline() const
    {
        qint64 best = -1;
        for (Timer* t : m_timers)
            if (t->m_enabled && t->m_deadline >= 0 && !t->m_firing && (best < 0 || t->m_deadline < best))
                best = t->m_deadline;
        return best;
    }
    void fireDue()
    {
        ManualClock* mc = manualClock();
        if (!mc)
            return;
        // Fire due timers one at a time, earliest first; a handler may start or stop others.
        for (int guard = 0; guard < 100000; ++guard) {
            const qint64 now = mc->monotonicMs();
            Timer* next = nullptr;
            for (Timer* t : m_timers) {
                if (!t->m_enabled || t->m_firing || t->m_deadline < 0 || t->m_deadline > now)
                    continue;
                if (!next || t->m_deadline < next->m_deadline ||
                    (t->m_deadline == next->m_deadline && t->m_sequence < next->m_sequence))
                    next = t;
            }
            if (!next)
                return;
            // Ticks missed while the clock jumped are not queued up: one tick, then the next interval.
            next->m_due = next->m_deadline;
            next->m_deadline = std::max(next->m_deadline + next->m_interval, now + 1);
            // The tick reaches its timer as an event, as a tick of the real clock does, so that
            // what its handler leaves to the event loop (a window it unloads is deleted later)
            // is done at the next pass, as with the real clock, not only when the program ends.
            if (QCoreApplication::instance()) {
                QEvent tick(kManualTick);
                QCoreApplication::sendEvent(next, &tick);
            } else {
                next->fire();
            }
        }
    }

private:
    std::vector<Timer*> m_timers;
};

namespace {
quint64 g_sequence = 0;
}

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_qtimer.setTimerType(Qt::PreciseTimer);
    connect(&m_qtimer, &QTimer::timeout, this, &Timer::fire);
}

Timer::Timer(int intervalMs, QObject* parent) : Timer(parent) { m_interval = intervalMs; }

Timer::~Timer() { ManualTimerScheduler::instance().remove(this); }

void Timer::setInterval(int ms)
{
    m_interval = ms;
    if (m_enabled)
        restart();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::restart()
{
    m_qtimer.stop();
    ManualTimerScheduler::instance().remove(this);
    m_deadline = -1;
    if (!m_enabled || m_interval <= 0)
        return;
    ManualClock* mc = manualClock();
    m_manual = mc != nullptr;
    if (m_manual) {
        m_deadline = mc->monotonicMs() + m_interval;
        m_sequence = ++g_sequence;
        ManualTimerScheduler::instance().add(this);
    } else {
        m_qtimer.start(m_interval);
    }
}

void Timer::fire()
{
    if (m_firing || !m_enabled)
        return;
    QPointer<Timer> self(this);
    m_firing = true;
    // A tick is timed at its due time (the manual clock's deadline), not when its handler runs.
    const qint64 previous = eventTimeMs();
    setEventTimeMs(m_manual && m_due >= 0 ? m_due : clock().monotonicMs());
    m_due = -1;
    emit timeout();
    setEventTimeMs(previous);
    if (self)
        m_firing = false;
}

bool Timer::event(QEvent* event)
{
    if (event->type() != kManualTick)
        return QObject::event(event);
    fire();
    return true;
}

qint64 nextManualTimerDeadline() { return ManualTimerScheduler::instance().nextDeadline(); }
void fireDueManualTimers() { ManualTimerScheduler::instance().fireDue(); }

} // namespace platform
