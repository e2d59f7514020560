#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

// The program pilo: the launcher's start-up (server choice, version answer, the download,
// decompression and language libraries), then the assistant library from the version answer's
// "XW" block in place of the main client, created as a stand-alone assistant.
namespace pilo::host {

inline constexpr const char* kAssistantFile = "DLL_PILO2010.dll";
inline constexpr const char* kAssistantClass = "PILOHELPER.PILOCLS";
inline constexpr int kPollMs = 3000;

// Makes the launcher of this process hand over to the assistant.
void install();

// The values written to the assistant, in order, with what the library kept of each.
struct Write {
    QString member;
    QString written;
    QString readBack;
};
const QList<Write>& writes();

// The host's answer to a termination request: reads the assistant's CG first (which ends its
// windows), then ends. False when no assistant was running.
bool terminate();

} // namespace pilo::host
