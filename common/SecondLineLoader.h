#pragma once

#include "common/ComponentFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class ObjectRef;
}

// The procedures of a loader of the second line, the same in every deliverable that starts it:
// the server probe, the version query, the hand-over of the start values to a new second-line
// object and the reading of its state. The deliverable gives its own request routine.
namespace common::loader {

inline constexpr const char* kSecondLineClass = "ZUB.ZUB_DLL";
inline constexpr const char* kSecondLineFile = "ZUB_DLL.DLL";
inline constexpr int kProbeBaseCount = 9;

// One request of the deliverable's request routine ("GET" or "POST"); true with the answer.
using Request = std::function<bool(const QString& address, const QString& method, const QString& body, int seconds,
                                   QString& answer)>;

// The nine probe bases: settings "SecondLine/ProbeBase1" to "9", by default the given service
// base with "/zb1" to "/zb9".
QStringList probeBases(const QString& serviceBase);

// A base an answer names: only "http://" or "https://", a host and an optional port (a path or
// anything else after the host does not count); empty otherwise.
QString validBase(const QString& text);

struct ProbeResult {
    bool ok = false;
    QString host; // the base of the version query
};
// Asks each base in order (10 seconds each) until one answers with "INFO" 1 and a valid "HOST".
ProbeResult probe(const QStringList& bases, const Request& request);

struct VersionResult {
    bool ok = false;
    QString answer;       // the whole answer, handed to the second line
    QString downloadBase; // "URL"
    QString serverTime;   // "NTM"
    CompFileInfo library; // from the "DLL" block
};
// Posts "ver=" + the version (25 seconds); an answer without "INFO" is asked again, three
// answers in all; a failed request fails at once. The library's local path lies in the folder
// and must be a plain file name there, else the query fails.
VersionResult queryVersion(const QString& host, const QString& version, const QString& folder, const Request& request);

// True when the library file must be fetched: missing, or older than the answer's version.
bool libraryNeeded(const CompFileInfo& library);

// The start values of the second line, written in this order: AL token, nl caller value, HL the
// caller's version, vL the version answer, TL the server time.
struct HandOver {
    QString token, callerValue, callerVersion, versionAnswer, serverTime;
};
// Releases the previous object, creates the second line and writes the values; false with the
// reason when it cannot be created or refuses a value.
bool handOver(platform::ObjectRef& object, const HandOver& values, QString* why = nullptr);

// What a tick of the state poll does.
enum class PollAction { None, Restore, HideOnce };
// "END." restores the caller; the first "TEST." hides the loader (hiddenOnce remembers it).
PollAction pollAction(const QString& state, bool& hiddenOnce);

// Hand-over attempts since the last success: false from the fourth on (the caller gives up).
bool attemptAllowed(int& attempts);

} // namespace common::loader
