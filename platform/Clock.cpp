#include "platform/Clock.h"

#include <ctime>

namespace platform {

Clock::~Clock() = default;

quint32 Clock::multimediaMs() const { return quint32(quint64(monotonicMs())); }

double Clock::secondsSinceMidnight() const
{
    const QTime t = now().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

qint64 RealClock::monotonicMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QDateTime RealClock::now() const { return QDateTime::currentDateTime(); }

quint32 RealClock::multimediaMs() const
{
    // CLOCK_MONOTONIC counts from boot on Linux, as the multimedia clock does.
    return quint32(quint64(monotonicMs()));
}

ManualClock::ManualClock(const QDateTime& start) : m_start(start) {}

QDateTime ManualClock::now() const { return m_start.addMSecs(m_ms + m_wallOffsetMs); }

void ManualClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    m_ms += ms;
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto& l : listeners)
        l.second(m_ms);
}

void ManualClock::setNow(const QDateTime& when)
{
    m_wallOffsetMs = m_start.msecsTo(when) - m_ms;
}

void ManualClock::setMultimediaMs(quint32 value)
{
    m_multimediaBase = quint64(value) - quint64(m_ms);
}

int ManualClock::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.append({id, std::move(listener)});
    return id;
}

void ManualClock::removeListener(int id)
{
    for (int i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i].first == id) {
            m_listeners.removeAt(i);
            return;
        }
    }
}

namespace {
RealClock g_realClock;
Clock* g_clock = &g_realClock;
} // namespace

Clock& clock() { return *g_clock; }

Clock* installClock(Clock* c)
{
    Clock* previous = g_clock == &g_realClock ? nullptr : g_clock;
    g_clock = c ? c : &g_realClock;
    return previous;
}

ManualClock* manualClock() { return g_clock->isManual() ? static_cast<ManualClock*>(g_clock) : nullptr; }

namespace {
qint64 g_eventTimeMs = -1;
qint64 g_eventSetAt = 0;
} // namespace

qint64 eventTimeMs()
{
    if (g_eventTimeMs < 0)
        return -1;
    // Nothing marks the end of an event's handling: a stamp holds only while the handling can
    // still be going on (a manual clock that has not moved, or a short real moment).
    const Clock& c = clock();
    const qint64 since = c.monotonicMs() - g_eventSetAt;
    if (c.isManual() ? since != 0 : (since < 0 || since > 1000))
        return -1;
    return g_eventTimeMs;
}

void setEventTimeMs(qint64 ms)
{
    g_eventTimeMs = ms;
    g_eventSetAt = clock().monotonicMs();
}

} // namespace platform
