#pragma once

#include <QString>

#include <functional>

namespace platform {
class ObjectRef;
}

// The assistant's downloads through the download library: its own setup program and the second
// line's library, one at a time, followed by a state watch that acts at the download's end.
namespace pilo {

// What the running download is for.
inline constexpr const char* kStepUpdate = "QEM.UPDATE";
inline constexpr const char* kStepSecondLine = "ZUB.";
QString& installStep();

// Starts one download and returns when it has ended: the watch polls the job every 500 ms, an
// address ending in ".dll" (exact case) is fetched under ".jpg", and the download library's
// members are written with its caller token last.
void FileDownload(const QString& proxyAddress, const QString& proxyPort, const QString& localPath, const QString& address,
                  const QString& version, qint32 length, const QString& caption, bool show, bool fade);
platform::ObjectRef& downloadObject();

// What the watch tells the windows: the login strip's percentage during a download and the end
// of a second-line library download (after unpacking and the signature check; `ok` false when
// the file failed and was deleted). After the fourth error it shows the error box itself.
struct DownloadSeams {
    std::function<void(int percent, const QString& text)> loginProgress;
    std::function<void(bool ok)> secondLineFetched;
};
DownloadSeams& downloadSeams();

// One tick of the watch on the job's state text; false when the watch ends with it.
bool onDownloadState(const QString& state);
// Errors since the watch was loaded.
int downloadErrors();

// Installed against expected "a.b.c": 0 when equal, the revision difference when not older,
// -1 when older (each part compared as a number) or when a text is not a version.
qint32 CompareVersion(const QString& installed, const QString& expected);

// The self-update: fetches the service's setup program into the program folder and starts it
// only when its signature holds. False when it is missing, fails the check or cannot start (a
// file that fails the check is deleted).
bool fetchAndStartSetup();
inline constexpr const char* kSetupFile = "pilo_setup.exe";

} // namespace pilo
