#pragma once

#include <QString>

// The text encoders every deliverable carries: Base64 of a text's code page 936 bytes in
// CR LF-terminated lines, and the keyless scrambler built on it. Tokens, credentials, records
// and item files travel in these forms.
namespace common {

QString Basse64(const QString& text);
QString DBasse64(const QString& text);
QString CyptSimple(const QString& text);
QString DeCyptSimple(const QString& text);
// Six binary digits ("010011") to their alphabet character.
QString GetBase(const QString& bits);
// An alphabet character to its six binary digits; the empty text for any other character.
QString GetBaseD(QChar c);

// Byte forms of the same encodings, for callers that hold bytes rather than text.
QByteArray basse64Bytes(const QByteArray& bytes);
QByteArray dbasse64Bytes(const QString& text);

} // namespace common
