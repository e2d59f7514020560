#pragma once

#include <QString>

namespace platform {
class ObjectRef;
}

namespace common {

// The state of a download job as the download library tells it through its "AG" member:
// "DOING." while starting, percentage digits while receiving, then "END." (the file is in
// place), "ERROR." or "ABORT."; "UNLOAD." while its window goes.
struct DownloadState {
    enum class Kind { Empty, Doing, Percent, End, Error, Abort, Unload, Other };
    Kind kind = Kind::Empty;
    QString text;
    double percent = 0;
};

DownloadState downloadState(const QString& text);

// Reads a job's state. A missing job reads as empty, or with `missingIsError` is an "Object
// variable not set" run-time error; a failed read is a run-time error with its own number.
DownloadState readDownloadState(platform::ObjectRef& job, bool missingIsError);

} // namespace common
