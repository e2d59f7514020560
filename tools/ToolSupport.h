#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

// What the packaging tools share: their failure message and their file reading.
namespace tools {

// Prints "<tool>: <message>" on standard error; the tool's exit code.
inline int fail(const char* tool, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, qPrintable(message));
    return 1;
}

inline bool readFile(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

} // namespace tools
