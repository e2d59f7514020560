#pragma once

#include "tools/Raster.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tools {

// One picture of a pack as the window shows it.
struct PackPicture {
    Raster picture{1, 1, 0};
    // The window paints it turned over left to right, so the pack stores it turned over.
    bool mirrored = false;
    // The 1-based position of the picture's last byte in the pack; 0 ends the picture where its
    // image data ends. A larger end pads the picture with zero bytes behind its image data.
    qint64 end = 0;
};

// A built pack: the pictures joined end to end, and where each one ends (1-based).
struct BuiltPicturePack {
    QByteArray bytes;
    QList<qint64> ends;
};

// Composes a picture pack: each picture written as PNG (turned over where asked), padded to its
// end, joined end to end. Nothing, with a reason, when a picture does not fit before its end or
// the ends do not rise.
std::optional<BuiltPicturePack> buildPicturePack(const QList<PackPicture>& pictures, QString* error = nullptr);

// The item texts with the picture ends written in front: the end of picture i, "$", then text i.
QStringList itemTextsWithEnds(const QList<qint64>& ends, const QStringList& texts);

// The pack wrapped as the service serves it (picture head and deflated stream).
QByteArray wrapPicturePack(const QByteArray& pack);

} // namespace tools
