/*
 * Converts query values to percent-encoded code page 936 bytes and back, without any state of its
 * own.
 */
#include "client/core/QueryText.h"

#include "platform/CodePage.h"

#include <QByteArray>

namespace qemm {

QString queryValue(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = platform::codepage::toGbk(text);
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // A plain char may be negative, which would make c >> 4 a wrong index into hex.
        const uchar c = uchar(ch);
        // Tested byte by byte, so "A&b" gives "A%26b", and the bytes 81 41 of one character give
        // "%81A".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

QString queryValueDecoded(const QString& value)
{
    // Such a character cannot occur in percent-encoded text, and toLatin1 below could lose it.
    for (QChar c : value)
        if (c.unicode() > 127)
            return value;
    return platform::codepage::fromGbk(QByteArray::fromPercentEncoding(value.toLatin1()));
}

} // namespace qemm
