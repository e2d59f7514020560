#pragma once

#include "common/ComponentFiles.h"
#include "platform/Component.h"
#include "platform/Form.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {
class Timer;
}

// Component files of the main client: the checks of the components the client needs at
// start-up, their direct fetch, the unpacking of wrapped files, and the downloads of later
// steps through the download library, watched by a hidden poller window.
namespace qemm {

using common::CompFileInfo;

// Job words of the poller FrmDllState_Other.
inline constexpr const char* kJobList = "LIST.";
inline constexpr const char* kJobItem = "ITEM.";
inline constexpr const char* kJobUpdate = "QEM.UPDATE.";

// The shared routines on component files, in the client's form.
using common::FileVerInfo;
using common::GetInfo_DLL;
using common::JpgFileClean;

// The most a wrapped file may inflate to without the decompression component.
inline constexpr qint64 kInflateCap = qint64(256) * 1024 * 1024;

// Reads the version block of a component file; a file without one is left in place.
inline bool GetFileVerInfo(const QString& path, FileVerInfo& info) { return common::GetFileVerInfo(path, info, false); }

// The installed version "a.b.c.d" against an expected "a.b.c"; -1 without a report when either
// text has no ".".
inline qint32 CompareVersion(const QString& installed, const QString& expected)
{
    return common::CompareVersion(installed, expected, {common::VersionForm::InstalledFourParts, true, false});
}

inline bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray& output, bool save, bool strip)
{
    return common::FileDeCompress(path, input, &output, save, strip, kInflateCap);
}

// Fetches one wrapped file straight from the download base into the program folder and
// unpacks it.
void GetQEMDLFile(const QString& fileName);

// Makes sure the download library file is present and current.
void DL_DLL_CHK();

// The start-up checks of the decompression component and the language library: true when the
// file is present and valid, fetched directly when it is not (four fetches at most).
bool KODeCompress_CHK();
bool LANG_CHK();

// A hidden poller window of a download job, off screen: its state timer runs at 1000 ms until
// FileDownload sets 100 ms. A tick past the 9,000th unloads it; a stop of the client's
// downloads stops it and brings the hidden windows back.
class DownloadPoller : public platform::Form {
    Q_OBJECT
public:
    platform::Timer* TmrState() const { return m_tmrState; }
    int ticks() const { return m_ticks; }

protected:
    explicit DownloadPoller(const QString& name);
    // Counts the tick and applies the two limits above; false when the tick ends there.
    bool tickGoesOn();

    platform::Timer* m_tmrState = nullptr;

private:
    virtual void TmrState_Timer() = 0;

    int m_ticks = 0;
};

// The hidden poller of the client's downloads other than test libraries. Loading it clears its
// tick and error counts; it unloads itself when the job has ended.
class FrmDllState_Other : public DownloadPoller {
    Q_OBJECT
public:
    FrmDllState_Other();

    int errors() const { return m_errors; }

    // The loaded poller, loaded first when needed.
    static FrmDllState_Other* instance();

private:
    void TmrState_Timer() override;

    int m_errors = 0;
};

// Starts one download through the download library and returns when its job has ended: the
// owner poller's timer is set to 100 ms, the address's last four characters become ".jpg", and
// the library's members are written with its caller token last.
void FileDownload(platform::Form* owner, const QString& proxyAddress, const QString& proxyPort, const QString& localPath,
                  const QString& address, const QString& version, qint32 length, const QString& caption, bool show,
                  bool fade);

// The download object of the running job (null when none), its local path and address.
platform::ObjectRef& downloadObject();
QString downloadLocalPath();
QString downloadAddress();

// What follows "END." for the job words "LIST." and "ITEM.", once the file has inflated; the
// steps that start those jobs install their action (called with the local path).
using JobEndAction = std::function<void(const QString& localPath)>;
void setJobEndAction(const QString& jobWord, JobEndAction action);

} // namespace qemm
