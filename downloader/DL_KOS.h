#pragma once

#include <QString>

namespace downloader {

// The one download job of the process: its settings, written through DLL_DL's members, its
// state word (read through AG), and the job itself, which runs inside the token write.
struct JobSettings {
    QString proxyIp;
    QString proxyPort;
    QString fileName;    // local target path
    QString httpName;    // address of the file
    qint32 fileLen = 0;  // expected length in bytes (the served, wrapped length)
    QString fileVer;
    bool show = false;
    bool ani = false;
    QString title;
    QString lblTip;      // caption shown with the percentage
    QString name;
    QString myName;      // caller token
};

JobSettings& job();
// "" (no job), "0" to "100", "END.", "ERROR.", "ABORT."
QString& jobState();

// Runs the download of the current settings: up to three tries; the target file is written to
// a temporary file beside it and replaces it only when the whole answer arrived. Leaves
// "END.", "ERROR." or "ABORT." in the state.
void DownloadJob();

// Cancels the running job (asking first when `ask`); the state becomes "ABORT.".
void ProAbort(bool ask);

// Owner name of the library's windows, so that its class termination can unload them.
inline constexpr const char* kWindowOwner = "DLL_DOWNLOAD";

// Seconds a try waits for the first answer before it counts as failed.
inline constexpr int kNoAnswerSeconds = 15;

} // namespace downloader
