#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The file-level routines every deliverable uses on component files: the version record a file
// carries, the check that registers a present file, version comparison, unpacking of the
// wrapped download format and registration. Failures go to the library's error report.
namespace common {

// The record of one component file, filled by a loader from a version answer.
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

// The values of a file's version block.
struct FileVerInfo {
    QString FileType, FileSubtype, TargetSystem, Flags, ProductVersion, FileVersion, StructVersion;
};

// Reads the version block of a component file; false when the file is missing or carries none.
// With `deleteWithoutVersion` a present file without a block is deleted (errors ignored).
bool GetFileVerInfo(const QString& path, FileVerInfo& info, bool deleteWithoutVersion);

// How a library's check of a present component file behaves.
struct FileCheckRules {
    // A file without a readable version block stays in place (it is deleted otherwise).
    bool keepUnreadable = false;
    // A failed registration makes the check fail (it is only reported otherwise).
    bool failOnRegistration = false;
    // The path is lower-cased before use.
    bool lowerCasePath = false;
};

// Checks a component file: present, with a version block and a valid code signature, and
// registers it again when it is a ".dll" or ".ocx" (a failed registration is reported as
// "GetInfo_DLL" without an error number, every time). A file that fails the code check is
// deleted and counts as missing. Doubled separators of the path are made single.
bool GetInfo_DLL(const QString& path, QString& version, qint32& length, const FileCheckRules& rules = {});

// The two version layouts the version answers use.
enum class VersionForm {
    // An installed "a.b.c.d" against an expected "a.b.c": the installed fourth part pairs with
    // the expected third.
    InstalledFourParts,
    // Both "a.b.c".
    ThreeParts,
};

struct VersionRules {
    VersionForm form = VersionForm::InstalledFourParts;
    // A text without "." gives -1 without a report (it is reported otherwise).
    bool quietWithoutDot = false;
    // The report's details name the expected text first.
    bool expectedFirst = false;
};

// 0 for equal texts; otherwise -1 when the installed major or minor part is below the expected
// one, else the revision difference when the installed revision is not below the expected one,
// else -1. Every part compares as a whole number; a part that is none (or a missing ".") is a
// failure, reported as "CompareVersion", and gives -1.
qint32 CompareVersion(const QString& installed, const QString& expected, const VersionRules& rules = {});

// Major, minor and revision of a version text: the numbers before the first ".", between the
// first and second ".", and after the last "."; a text without "." is read whole as the
// revision and leaves major and minor.
void VerSplit(const QString& version, qint32& major, qint32& minor, qint32& revision);
void VerSplit(const QString& version, CompFileInfo& record);

// The bytes of a file from a zero-based offset; `skipped`, when given, receives those before it.
bool JpgFileClean(const QString& path, qint64 offset, QByteArray& output, QByteArray* skipped = nullptr);

// Inflates a file (behind its picture head when `strip`) or, with an empty or missing path, the
// given bytes through the decompression component; while the component cannot be created (a
// first start) zlib in this process takes its place, inflating at most `inflateCap` bytes.
// With `save` the inflated bytes replace the file. False when the data does not inflate.
bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip,
                    qint64 inflateCap);

// Registration codes of the platform layer, mode 1 registering and 2 unregistering; no code of
// the file runs.
int RegisterComponent(const QString& path, int mode);
// Registers (or unregisters) a component; false with the failure text otherwise.
bool DLL_REG(const QString& path, QString& failureText, bool doRegister);

// Stages of a component's installation, told to an observer (a benchmark) as they begin and
// end.
enum class Stage { Fetch, Unpack, Inflate, Verify, Register };
using StageObserver = std::function<void(Stage stage, const QString& file, bool begin)>;
void setStageObserver(StageObserver observer);

// Marks a stage from construction to destruction.
class StageScope {
public:
    StageScope(Stage stage, const QString& file);
    ~StageScope();
    StageScope(const StageScope&) = delete;
    StageScope& operator=(const StageScope&) = delete;

private:
    Stage m_stage;
    QString m_file;
};

struct Error;

// What a library brings to the direct fetch of a component file, and the points in which its
// fetch differs.
struct DirectFetch {
    // The bytes at an address (the library's hidden transfer window); may raise common::Error.
    std::function<QByteArray(const QString& address)> openUrlBytes;
    // Strips the picture head of the file, inflates it and writes it back; false when it does
    // not inflate.
    std::function<bool(const QString& path)> inflate;
    // Reports a failure under "GetQEMDLFile" with the file name as details.
    std::function<void(const Error& error, const QString& fileName)> report;
    // A ".dll" name is asked for under its ".jpg" name; this says whether ".DLL" counts too.
    bool dllAnyCase = true;
    // Whether a failure to delete the old file ends the fetch (else the write is tried anyway).
    bool oldFileMustGo = false;
};

// Fetches one wrapped file from `downloadBase` straight into `target` and unpacks it. Fewer than
// 1,001 bytes raise 35761 "cannotdownload.", which repeats the whole fetch up to the third
// attempt; any other failure, or the third, is reported and ends the routine. The file is
// replaced whole (written beside, renamed over); a file that does not inflate is removed, so
// the caller's check counts it as missing and fetches again.
void GetQEMDLFile(const QString& fileName, const QString& downloadBase, const QString& target, const DirectFetch& how);

} // namespace common
