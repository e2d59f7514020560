#pragma once

#include "platform/Signature.h"

#include <QByteArray>

#include <functional>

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

// Takes a stream's output; false when it cannot.
using ByteSink = std::function<bool(const char* bytes, qint64 length)>;

// Inflates a zlib stream of a signed file and checks its signature against the key in force,
// the one unpacking of the components that are run as code. With the file's trailer known
// beforehand (`trailerHint`, as the wrapped download's head carries it) the stream is inflated
// at once into the room the trailer announces, and the output is handed to `sink` (when given)
// on a second thread while the payload is checked; `sunk` then tells whether the sink took it.
// Without the hint, or when the stream outgrows that room, it is inflated step by step and not
// sunk, and checked whole; so is a file that turns out to carry another trailer (though sunk). `check` receives how the check went (Missing for a file without a trailer);
// `checkedWithKey` the key it passed with (empty unless Valid).
InflateResult inflateSigned(const QByteArray& in, QByteArray* out, qint64 cap, const QByteArray& trailerHint,
                            platform::signing::Check* check, QByteArray* checkedWithKey, const ByteSink& sink = {},
                            bool* sunk = nullptr);

// A zlib stream of the bytes (level 0-9, -1 for zlib's default).
QByteArray deflateZlib(const QByteArray& in, int level = 9);

// The wrapped download format: a picture head of 2,700 bytes (thrown away by the receiver)
// followed by a zlib stream of the file.
constexpr int kPictureHeadBytes = 2700;
// The head the service writes: the start of a JPEG picture padded with a comment. The comment
// of a signed file's head begins with the file's trailer in hexadecimal, so that a receiver
// can check the signature while it inflates; a receiver that reads no trailer there ignores it.
QByteArray pictureHead(const QByteArray& trailer = {});
// The trailer a head carries; empty when it carries none.
QByteArray trailerInHead(const QByteArray& head);
QByteArray wrapForDownload(const QByteArray& file);

} // namespace common
