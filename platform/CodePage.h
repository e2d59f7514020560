#pragma once

#include <QByteArray>
#include <QString>

namespace platform::codepage {

// Code page 936 (GBK): the bytes of texts on the wire, in scrambled texts, hashes and files.
// Characters the code page cannot hold become "?", as the system's own conversion does.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// Big5 (traditional Chinese).
QByteArray toBig5(const QString& text);
QString fromBig5(const QByteArray& bytes);

// "The system code page": 936 here, for every library alike.
inline QByteArray toSystem(const QString& text) { return toGbk(text); }
inline QString fromSystem(const QByteArray& bytes) { return fromGbk(bytes); }

// The code of one character in code page 936: its byte (0-255) when it takes one byte, the
// signed 16-bit value of its two bytes (lead byte high) when it takes two.
int charCode(QChar c);
// The character of such a code; false when the code page holds no character for it.
bool charFromCode(int code, QChar* out);

} // namespace platform::codepage
