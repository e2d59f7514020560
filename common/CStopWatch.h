#pragma once

#include "platform/Clock.h"

namespace common {

// A millisecond stopwatch on the 32-bit multimedia clock; the difference wraps with it.
class CStopWatch {
public:
    CStopWatch() { Reset(); }
    void Reset() { m_start = platform::clock().multimediaMs(); }
    qint32 Elapsed() const { return qint32(platform::multimediaSpan(m_start, platform::clock().multimediaMs())); }
    // The multimedia timer's capabilities: 1 ms at best, 1,000,000 ms at most.
    qint32 MinimumResolution() const { return 1; }
    qint32 MaximumResolution() const { return 1000000; }

private:
    quint32 m_start = 0;
};

} // namespace common
