#pragma once

#include <QByteArray>
#include <QStringList>

namespace tools {

// What in a library would make the loader look for code outside the checked file: a search
// path of its own (RPATH, RUNPATH) or a needed library named by a path. One text for each,
// empty for a clean library; a file that is no 64-bit little-endian ELF library is one problem.
QStringList libraryLoadPathProblems(const QByteArray& file);

} // namespace tools
