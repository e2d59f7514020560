#pragma once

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

// The record of one component file (filled by a loader from a version answer).
struct CompFileInfo {
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Revision = 0;
    qint32 Length = 0;
    QString FileName;
    QString RemoteAddress;
    QString LocalPath;
    QString Version; // "a.b.c"
};

// Job words of the poller FrmDllState_Other.
inline constexpr const char* kJobList = "LIST.";
inline constexpr const char* kJobItem = "ITEM.";
inline constexpr const char* kJobUpdate = "QEM.UPDATE.";

// The values of a file's version block.
struct FileVerInfo {
    QString FileType, FileSubtype, TargetSystem, Flags, ProductVersion, FileVersion, StructVersion;
};

// Reads the version block of a component file; false when the file has none (the file is left
// in place) or cannot be read (reported as "GetFileVerInfo").
bool GetFileVerInfo(const QString& path, FileVerInfo& info);

// Checks a component file: present, with a version block and a valid code signature, and
// registers it (".dll" files are registered at every check). A file without a version block
// or with a failing signature is deleted and counts as missing.
bool GetInfo_DLL(const QString& path, QString& version, qint32& length);

// The installed version "a.b.c.d" against an expected "a.b.c": 0 or the revision difference
// when current or newer, -1 when older; -1 without a report when either text has no ".".
qint32 CompareVersion(const QString& installed, const QString& expected);

// The bytes of a file from a zero-based offset.
bool JpgFileClean(const QString& path, qint64 offset, QByteArray& output);
// Inflates a file (behind its picture head when `strip`) or the given bytes with the
// decompression component (zlib in process when the component cannot be created), writing the
// result back over the file when `save`. False when the data does not inflate.
bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray& output, bool save, bool strip);

// Fetches one wrapped file straight from the download base into the program folder and
// unpacks it.
void GetQEMDLFile(const QString& fileName);

// Makes sure the download library file is present and current.
void DL_DLL_CHK();

// The start-up checks of the decompression component and the language library: true when the
// file is present and valid, fetched directly when it is not (four fetches at most).
bool KODeCompress_CHK();
bool LANG_CHK();

// The hidden poller of the client's downloads other than test libraries. Loading it clears its
// tick and error counts; it unloads itself when the job has ended.
class FrmDllState_Other : public platform::Form {
    Q_OBJECT
public:
    FrmDllState_Other();

    platform::Timer* TmrState() const { return m_tmrState; }
    int ticks() const { return m_ticks; }
    int errors() const { return m_errors; }

    // The loaded poller, loaded first when needed.
    static FrmDllState_Other* instance();

private:
    void TmrState_Timer();

    platform::Timer* m_tmrState = nullptr;
    int m_ticks = 0;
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
