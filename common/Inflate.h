#pragma once

#include <QByteArray>

namespace common {

// Inflating and deflating zlib streams (the wrapped files, item files and the catalogue).
enum class InflateResult {
    Ok,
    Damaged,  // not a zlib stream, a corrupt or truncated one, or an empty input
    TooLarge, // the stream inflates to more than the cap
};

// Inflates a zlib stream into `out`, refusing to produce more than `cap` bytes, so that a
// hostile stream cannot exhaust memory. Bytes after the end of the stream are ignored. On
// failure `out` is empty.
InflateResult inflateZlib(const QByteArray& in, QByteArray* out, qint64 cap);

// A zlib stream of the bytes (level 0-9, -1 for zlib's default).
QByteArray deflateZlib(const QByteArray& in, int level = 9);

// The wrapped download format: a picture head of 2,700 bytes (thrown away by the receiver)
// followed by a zlib stream of the file.
constexpr int kPictureHeadBytes = 2700;
// The head the service writes: the start of a JPEG picture padded with a comment.
QByteArray pictureHead();
QByteArray wrapForDownload(const QByteArray& file);

} // namespace common
