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

// Lets the wait that is running a handler see at once what the handler has made true: the
// pass of the event loop it is in returns instead of blocking until the next event.
void wakeWaits();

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

// The hold a layer of this process keeps while its own work is in flight and moving (a
// transfer, a page load: Inet and WebPane register theirs once, themselves): it holds only
// while the work has moved within the last few real seconds, and lets go while a peer says it
// keeps a request waiting on purpose (a release below), since that work will not move; work that
// moved within the last half second holds even then (a request just sent may not be there yet).
void addActivityHold(std::function<bool(int withinMs)> moving);
// While a release returns true (a peer holds a request on purpose), activity holds let go.
int addManualJumpRelease(std::function<bool()> release);
void removeManualJumpRelease(int id);

} // namespace platform
