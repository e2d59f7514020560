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

// What a download job is given before its caller token starts it.
struct DownloadJob {
    QString proxyAddress, proxyPort, localPath, address, version;
    qint32 length = 0;
    bool show = false, fade = false;
    QString caption;    // shown as it is given
    QString callerName; // the member, or the site while nobody has logged in
};
// Writes the job's members into a new download object, in the order the library reads them; a
// refused write is a run-time error of the object's own number.
void writeDownloadJob(platform::ObjectRef& job, const DownloadJob& values);

} // namespace common
