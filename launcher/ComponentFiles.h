#pragma once

#include "platform/Component.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace launcher {

// The component files of the program folder.
inline constexpr const char* kDecompressFile = "KODeCompress2010.dll";
inline constexpr const char* kLanguageFile = "QEML2010.dll";
inline constexpr const char* kDownloadFile = "qemd2010.dll";
inline constexpr const char* kClientFile = "QEMM2010.dll";

// A file of the program folder, with doubled separators made single.
QString programPath(const QString& fileName);

// The version information of a component file, read from the record it carries.
struct FileVerInfo {
    QString fileType;
    QString fileSubtype;
    QString targetSystem;
    QString flags;
    QString productVersion; // "a.b.c.d"
    QString fileVersion;
    QString structVersion;
};
// False (and the file deleted) when the file carries no version information.
bool GetFileVerInfo(const QString& path, FileVerInfo& info);

// True when the file exists, carries its version and a valid signature; registers it again.
// A file without version or with a bad signature is deleted and counts as missing.
bool GetInfo_DLL(const QString& path, QString& version, qint32& length);

// An installed "a.b.c.d" against an expected "a.b.c": -1 when the installed file is older or
// the texts cannot be compared, else 0 or the revision difference (installed d minus expected
// c). Major and minor parts compare as numbers; a higher one makes the file current.
qint32 CompareVersion(const QString& installed, const QString& expected);

// Major, minor and revision of a version text (a text without "." leaves major and minor and
// is read whole as the revision).
void VerSplit(const QString& version, int& major, int& minor, int& revision);

// The file's bytes from a zero-based offset.
bool JpgFileClean(const QString& path, int offset, QByteArray& out);

// Inflates a file (from the end of its picture head with `strip`) or the given bytes through
// the decompression component, or with zlib in this process while the component cannot be
// created; with `save` the inflated bytes replace the file. False when inflating failed.
bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip);

// Fetches one wrapped file straight from the download base and unpacks it; three tries.
void GetQEMDLFile(const QString& fileName);
// Makes sure the download library file is present and current: up to four passes.
void DL_DLL_CHK();

// Registers (or unregisters) a component; false with the failure text otherwise.
bool DLL_REG(const QString& path, QString& failureText, bool doRegister);
// Registration codes of the platform layer, mode 1 registering and 2 unregistering; no code of
// the file runs.
int RegisterComponent(const QString& path, int mode);

// Stages of a component's installation, told to an observer (the benchmark) as they begin
// and end.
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

} // namespace launcher
