#pragma once

class QEvent;

namespace platform {

// Stamps every mouse and key event with the monotonic time at which it reached the program
// (eventTimeMs while it is handled): the event's own time where it runs on the same clock,
// else the moment the event was taken from the queue, before any handler. Scripted input on
// the manual clock carries the manual time. Installing twice does nothing.
void installInputStamps();

// Stamps one input event now unless it has been stamped already (an application filter that
// handles keys before the stamping filter calls it first); other events are left alone.
void stampInput(const QEvent* event);

} // namespace platform
