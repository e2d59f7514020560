#pragma once

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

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
