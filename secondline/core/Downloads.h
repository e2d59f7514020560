#pragma once

#include "secondline/core/ZubGlobals.h"
#include "platform/Component.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {
class Timer;
}

// The second line's component files: whether a resource library's file is present and
// current, its download through the download library watched by a hidden poller, and the direct
// fetch of the download library itself. Every fetched file is checked against its code
// signature before it is registered; one that fails counts as not downloaded.
namespace zub {

// The job kinds of the poller.
inline constexpr const char* kJobExeUpdate = "EXE_UPDATE";
inline constexpr const char* kJobList = "LIST";
inline constexpr const char* kJobTest = "TEST";
inline constexpr const char* kJobBook = "BOOK";
inline constexpr const char* kJobPiloClass = "PILOCLASS";
inline constexpr const char* kJobMidi = "MIDI";

// The one download job of the library.
struct DownloadJob {
    QString DownloadKind;
    QString DownloadFile;
    platform::ObjectRef DownloadObject;
    qint32 testIndex = 0;
    qint32 tuneNumber = 0;
};
DownloadJob& downloadJob();

// The step a kind takes once its file is in place and inflated ("EXE_UPDATE": once it is in
// place). The modules that start a kind's downloads install its step.
using NextStep = std::function<void()>;
void setNextStep(const QString& kind, NextStep step);
NextStep nextStep(const QString& kind);

// The hidden window that watches the running download: each tick reads the job's state, moves
// the main window's progress bar, and at the end inflates the file and runs the kind's next
// step. It unloads itself at every end state, which enables the main window again.
class FrmDllState : public QObject {
    Q_OBJECT
public:
    FrmDllState();
    ~FrmDllState() override;

    // The loaded poller, loaded first when needed; null when none is loaded.
    static FrmDllState* instance();
    static FrmDllState* loaded();

    platform::Timer* TmrState() const { return m_tmrState; }
    int ticks() const { return m_ticks; }
    // The hidden progress bar, in percent.
    int progress() const { return m_progress; }
    // One tick of the state timer.
    void TmrState_Timer();
    // Unloads the poller (deleted later); `enableMain` gives the main window back.
    void unload(bool enableMain = true);
    // Stops the download under way (the line is closing): the download is told to abort and the
    // poller goes without a box and without a next step.
    static void abortPending();

private:
    platform::Timer* m_tmrState = nullptr;
    int m_ticks = 0;
    int m_progress = 0;
    bool m_unloaded = false;
};

// The boxes and numbers of the poller, for its callers and tests.
inline constexpr int kTicksBeforeAbort = 600;
// The main progress bar for a download percentage: the nearest whole number to 5 + 0.15 x percent.
int mainProgressFor(double percent);

// The file name a fetched file is kept under: lower case, as every reader asks for it.
QString localComponentPath(const QString& fileName);

// Present, signed, registered and of a version the expected one does not exceed; the path's
// file name is read in lower case. A file without a readable version stays in place.
bool GetInfo_DLL(const QString& path, QString& version, qint32& length);
// The installed "a.b.c.d" against the expected "a.b.c" (each part a whole number).
qint32 CompareVersion(const QString& installed, const QString& expected);
// Major, minor and revision from "a.b.c".
void SetVersionLong(const QString& version, CompRecord& record);
// The proxy of the system, read once at start.
void GetproxySetting();

// True when the record's file is usable (or its definition is already at hand); otherwise its
// download starts and the answer is false.
bool TestDLL_CHK(CompRecord& record);
// Starts the record's download, twice at most; the third request only shows the warning.
void GetTestDllFile(CompRecord& record);
// Fetches a record's file straight from its address (".dll" asked for as ".jpg"), unpacked and
// inflated in place; a fetch of under 1000 bytes is tried once more.
bool GetQEMDLFile(CompRecord& record);
// Makes sure the download library is present and current: up to four passes.
void QEMD_CHK();

// Starts one download job through the download library, with the poller as owner.
void FileDownload(FrmDllState* owner, const QString& proxyAddress, const QString& proxyPort, const QString& localPath,
                  const QString& address, const QString& version, qint32 length, const QString& caption, bool show, bool fade);

// The largest a downloaded file may inflate to.
inline constexpr qint64 kInflateCap = qint64(256) * 1024 * 1024;

} // namespace zub
