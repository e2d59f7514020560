#pragma once

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QElapsedTimer>
#include <functional>

// Moves a manual clock forward, firing every window timer that falls due on the way, in order
// (a handler may start others), so a minute of ticks takes no real time.
inline void advanceClock(platform::ManualClock& clock, qint64 ms)
{
    const qint64 end = clock.monotonicMs() + ms;
    for (;;) {
        platform::pump();
        const qint64 next = platform::nextManualTimerDeadline();
        if (next < 0 || next > end)
            break;
        if (next > clock.monotonicMs())
            clock.advance(next - clock.monotonicMs());
        platform::fireDueManualTimers();
    }
    if (end > clock.monotonicMs())
        clock.advance(end - clock.monotonicMs());
    platform::pump();
}

// Waits (pumping, the manual clock moving a second at most at a time) until the condition
// holds or `realMs` of real time have passed: for what another process (the browser engine)
// brings in its own time, which no manual-clock deadline can bound.
inline bool eventually(const std::function<bool()>& condition, qint64 realMs = 60000)
{
    QElapsedTimer real;
    real.start();
    while (!condition()) {
        if (real.elapsed() > realMs)
            return false;
        platform::waitUntil(condition, 1000);
    }
    return true;
}
