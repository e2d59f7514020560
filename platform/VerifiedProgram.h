#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The one way to start a downloaded program: only when its code signature holds, made
// executable for its owner, detached, with the program folder as its working folder.
bool startVerifiedProgram(const QString& path, const QStringList& arguments = {});

} // namespace platform
