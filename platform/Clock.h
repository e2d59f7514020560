#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <functional>

namespace platform {

// The one source of time for every library: a monotonic millisecond clock, the 32-bit
// multimedia clock derived from it, seconds since midnight, and the wall-clock date and time.
class Clock {
public:
    virtual ~Clock();

    // Milliseconds on a monotonic clock; only differences are meaningful.
    virtual qint64 monotonicMs() const = 0;
    // The wall clock, local time.
    virtual QDateTime now() const = 0;
    // True for a clock that tests move by hand.
    virtual bool isManual() const { return false; }

    // Milliseconds since the system started, as the 32-bit value that wraps after ~49.7 days.
    virtual quint32 multimediaMs() const;
    // Seconds since local midnight, with the fraction.
    double secondsSinceMidnight() const;
};

class RealClock final : public Clock {
public:
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    quint32 multimediaMs() const override;
};

// A clock that stands still until a test advances it. Both the monotonic value and the
// wall clock move together; the multimedia value can be placed anywhere in its 32-bit
// range to exercise the wrap.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));

    qint64 monotonicMs() const override { return m_ms; }
    QDateTime now() const override;
    bool isManual() const override { return true; }
    quint32 multimediaMs() const override { return quint32(m_multimediaBase + quint64(m_ms)); }

    void advance(qint64 ms);
    void setNow(const QDateTime& when);          // moves the wall clock only
    void setMultimediaMs(quint32 value);         // the multimedia value seen right now

    // Called after every advance with the new monotonic value (timers listen here).
    using Listener = std::function<void(qint64)>;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    qint64 m_ms = 0;
    QDateTime m_start;
    qint64 m_wallOffsetMs = 0;
    quint64 m_multimediaBase = 0;
    QList<QPair<int, Listener>> m_listeners;
    int m_nextListener = 1;
};

// The installed clock (a RealClock until something else is installed).
Clock& clock();
// Installs a clock; the caller keeps ownership and must uninstall it (nullptr) before
// destroying it. Returns the previously installed one.
Clock* installClock(Clock* clock);
// The installed clock as a ManualClock, or nullptr.
ManualClock* manualClock();

// The monotonic time of the event being handled: the moment an input event reached the
// program, or the due time of a timer tick; -1 outside one. Answer times measure to it, so
// that the time a handler takes to run never counts.
qint64 eventTimeMs();
void setEventTimeMs(qint64 ms);

// The wrapping difference of two multimedia clock values: later - earlier modulo 2^32.
inline quint32 multimediaSpan(quint32 earlier, quint32 later) { return later - earlier; }

} // namespace platform
