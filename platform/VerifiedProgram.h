#pragma once

#include "platform/CheckedFile.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The one way to start a downloaded program: only when its code signature holds, detached,
// with the program folder as its working folder. What runs is the checked copy itself, never
// the file on disk again, so a file swapped after the check runs nothing.
bool startVerifiedProgram(const QString& path, const QStringList& arguments = {});

// Starts a copy that checkFile passed; `path` only names the program to itself (its first
// argument). False when the copy could not be started.
bool startCheckedProgram(const CheckedFile& checked, const QString& path, const QStringList& arguments = {});

} // namespace platform
