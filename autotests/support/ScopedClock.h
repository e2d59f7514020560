#pragma once

#include "platform/Clock.h"
#include "platform/Wait.h"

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

// Shortens, for a test's life, how long work in flight may stand still before it stops holding
// a manual clock: for tests of a peer that never answers.
class StalledWorkLimit {
public:
    explicit StalledWorkLimit(int ms) : m_old(platform::stalledWorkMs()) { platform::setStalledWorkMs(ms); }
    ~StalledWorkLimit() { platform::setStalledWorkMs(m_old); }
    StalledWorkLimit(const StalledWorkLimit&) = delete;
    StalledWorkLimit& operator=(const StalledWorkLimit&) = delete;

private:
    int m_old;
};
