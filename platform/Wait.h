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

// The hold a layer of this process keeps while its own work is in flight (a transfer, a page
// load: Inet and WebPane register theirs once, themselves). However slowly a busy machine moves
// that work, the clock waits for it; it lets go only while a peer says it keeps a request waiting
// on purpose (a release below), since that work will not move, or once the work has stood still
// for a whole minute of real time (a peer that never answers). Work that moved within the last
// half second holds even during a release (a request just sent may not be there yet).
void addActivityHold(std::function<bool(int withinMs)> moving);

// Real work this process has asked for and waits on (a script's answer from the browser engine,
// a page printed): while a scope lives, a manual-clock wait does not move the clock on, as for
// an activity hold, so a starved machine cannot make the work look timed out.
class WorkUnderWay {
public:
    WorkUnderWay();
    ~WorkUnderWay();
    WorkUnderWay(const WorkUnderWay&) = delete;
    WorkUnderWay& operator=(const WorkUnderWay&) = delete;
};

// How long, in real milliseconds, work in flight may stand still before it stops holding a
// manual clock. Tests of a peer that never answers may shorten it.
int stalledWorkMs();
void setStalledWorkMs(int ms);
// While a release returns true (a peer holds a request on purpose), activity holds let go.
int addManualJumpRelease(std::function<bool()> release);
void removeManualJumpRelease(int id);

} // namespace platform
