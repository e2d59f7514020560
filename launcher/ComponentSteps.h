#pragma once

#include <QString>

class QWidget;

namespace launcher {

class FrmDllState_Other;

// Step names while a step's download runs.
inline constexpr const char* kStepDecompress = "MC.";
inline constexpr const char* kStepLanguage = "LANG.";
inline constexpr const char* kStepClient = "QEM.";

// One entry into the decompression-component step ("MC.") or the language-library step
// ("LANG."): a current file passes on to the next step, a missing or older one is downloaded.
void KODeCompress_CHK(const QString& version, const QString& length);
void LANG_CHK(const QString& version, const QString& length);
// The main-client step: downloads the library when it is missing or older, else hands over
// to the main client. True when a download was started or the hand-over was made.
bool QEM_DLL_CHK();

// Starts one download through the download library, watched by the poller window; with
// `ensure` the download library itself is made present and current first.
void FileDownload(FrmDllState_Other* owner, const QString& proxyAddress, const QString& proxyPort,
                  const QString& localPath, QString address, const QString& version, const QString& length,
                  const QString& caption, bool show, bool fade, bool ensure);

// The notice after the last attempt of a step.
void InitFailMsg();

// The launcher's progress while a step's download stands at `percent`.
int stepProgress(const QString& stepName, double percent);
QString stepProgressText(const QString& stepName);

} // namespace launcher
