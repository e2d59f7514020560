#pragma once

#include "platform/Clock.h"

// Installs a manual clock for the life of a test and restores the real one after.
class ScopedManualClock {
public:
    explicit ScopedManualClock(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)))
        : m_clock(start)
    {
        platform::installClock(&m_clock);
    }
    ~ScopedManualClock() { platform::installClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    platform::ManualClock& operator*() { return m_clock; }
    platform::ManualClock* operator->() { return &m_clock; }

private:
    platform::ManualClock m_clock;
};
