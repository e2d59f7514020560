#pragma once

#include "common/ComponentFiles.h"
#include "platform/Component.h"

#include <QByteArray>
#include <QString>

namespace launcher {

// The component files of the program folder.
inline constexpr const char* kDecompressFile = "KODeCompress2010.dll";
inline constexpr const char* kLanguageFile = "QEML2010.dll";
inline constexpr const char* kDownloadFile = "qemd2010.dll";
inline constexpr const char* kClientFile = "QEMM2010.dll";

// A file of the program folder, with doubled separators made single.
QString programPath(const QString& fileName);

// The shared routines on component files, in the launcher's form.
using common::CompareVersion;
using common::DLL_REG;
using common::FileVerInfo;
using common::GetInfo_DLL;
using common::JpgFileClean;
using common::RegisterComponent;
using common::VerSplit;

// False, and the file deleted, when the file carries no version information.
inline bool GetFileVerInfo(const QString& path, FileVerInfo& info) { return common::GetFileVerInfo(path, info, true); }

// Inflates with the launcher's cap on what zlib in this process may produce.
bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip);

// Fetches one wrapped file straight from the download base and unpacks it; three tries.
void GetQEMDLFile(const QString& fileName);
// Makes sure the download library file is present and current: up to four passes.
void DL_DLL_CHK();

using common::setStageObserver;
using common::Stage;
using common::StageObserver;
using common::StageScope;

} // namespace launcher
