#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// True for the notices the browser engine prints when it starts without a graphics backend
// (its context report, "No suitable graphics backend found" and the like): it then draws in
// software, and its pages show as ever, so they are no error.
bool isEngineStartUpNotice(QtMsgType type, const char* category, const QString& message);

// Keeps those notices out of the process's log; every other message goes on to the handler
// that was in place. Called before the engine starts; once is enough.
void quietEngineStartUpNotices();

} // namespace platform
