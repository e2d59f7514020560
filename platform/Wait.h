#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// Processes pending events once (timers due on the manual clock fire here too).
void pump();

// Processes events until the condition holds (true) or the time-out on the installed clock
// passes (false). Timers fire inside; waits nest. With a manual clock, a wait that sees no
// event for a short real moment moves the clock to the next deadline (a timer's or a
// wait's), so a test neither sleeps through nor hangs on a time-out.
bool waitUntil(const std::function<bool()>& condition, qint64 timeoutMs);

// Waits the given time while processing events.
void pumpFor(qint64 ms);

// How long, in real milliseconds, a manual-clock wait must see no event before it moves the
// clock on. Longer values give real peers (sockets on loopback) time to answer.
void setManualQuietMs(int ms);
int manualQuietMs();

// While a hold returns true (a peer in this process is still working on a request), a
// manual-clock wait does not move the clock on, however long it sees no event. Returns an id
// for removing the hold.
int addManualJumpHold(std::function<bool()> hold);
void removeManualJumpHold(int id);

} // namespace platform
