/*
 * Turns text into code page 936 bytes and escapes them in one shared loop; the public encoders
 * differ only in what they replace beforehand and in the predicate naming the bytes that stay
 * literal. Decoding runs the same conversion backwards.
 */
#include "common/UrlEncode.h"

#include "platform/CodePage.h"

#include <QByteArray>

namespace common::url {

namespace {

template <typename Keep>
QString percentEncoded(const QString& text, Keep keep, bool blankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = platform::codepage::toGbk(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Unsigned, so that bytes above 127 give table indexes 0 to 15: 0xD6 splits into 13 and 6,
        // written "%D6".
        const uchar c = uchar(ch);
        if (blankAsPlus && c == ' ') {
            out += QLatin1Char('+');
        } else if (keep(c)) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

bool alphanumeric(uchar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool unreserved(uchar c) { return alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

} // namespace

QString queryValue(const QString& text) { return percentEncoded(text, unreserved, false); }

QString queryValueDecoded(const QString& value)
{
    // One character above 127 marks the whole value as decoded; toLatin1 below could not carry
    // such characters.
    for (QChar c : value)
        if (c.unicode() > 127)
            return value;
    return platform::codepage::fromGbk(QByteArray::fromPercentEncoding(value.toLatin1()));
}

QString URLEnCode(const QString& text)
{
    QString withoutZero = text;
    withoutZero.remove(QChar(0));
    // A literal "+" becomes "%2B", so it stays distinct from a blank.
    return percentEncoded(
        withoutZero,
        [](uchar c) { return c >= 33 && c <= 126 && !QByteArray("&%+=;:\"[]{}").contains(char(c)); }, true);
}

QString reportValue(QString text)
{
    // Runs before the encoding, whose keep set passes "/" and "_" through; a lone LF still becomes
    // "%0A".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("///")).replace(QLatin1Char(' '), QLatin1Char('_'));
    return percentEncoded(text, [](uchar c) { return unreserved(c) || QByteArray("/:(),@!*$;").contains(char(c)); }, false);
}

} // namespace common::url
