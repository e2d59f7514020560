/*
 * Converts whole texts between Unicode and the GBK or Big5 code pages, and single characters to
 * and from numbers built from their GBK bytes. charFromCode reverses charCode and relies on toGbk
 * to confirm its result.
 */
#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::codepage {

namespace {

QByteArray encode(const char* name, const QString& text)
{
    QStringEncoder enc(name, QStringConverter::Flag::Stateless);
    Q_ASSERT(enc.isValid());
    return enc.encode(text);
}

QString decode(const char* name, const QByteArray& bytes)
{
    QStringDecoder dec(name, QStringConverter::Flag::Stateless);
    Q_ASSERT(dec.isValid());
    return dec.decode(bytes);
}

} // namespace

QByteArray toGbk(const QString& text) { return text.isEmpty() ? QByteArray() : encode("GBK", text); }
QString fromGbk(const QByteArray& bytes) { return bytes.isEmpty() ? QString() : decode("GBK", bytes); }
QByteArray toBig5(const QString& text) { return text.isEmpty() ? QByteArray() : encode("Big5", text); }
QString fromBig5(const QByteArray& bytes) { return bytes.isEmpty() ? QString() : decode("Big5", bytes); }

int charCode(QChar c)
{
    const QByteArray b = toGbk(QString(c));
    if (b.size() == 1)
        return quint8(b[0]);
    // The first byte is the high one and the result is signed: 啊 has the bytes B0 A1, so 0xB0A1
    // becomes -20319.
    if (b.size() >= 2)
        return qint16(quint16((quint8(b[0]) << 8) | quint8(b[1])));
    return 0;
}

// Writes to out only when it returns true.
bool charFromCode(int code, QChar* out)
{
    QByteArray bytes;
    if (code >= 0 && code <= 0x7F) {
        *out = QChar(char16_t(code));
        return true;
    }
    if (code >= 0x80 && code <= 0xFF) {
        bytes.append(char(code));
    } else if (code >= -32768 && code <= 0xFFFF) {
        // Signed and unsigned forms of a code meet here: -20319 and 45217 both become 0xB0A1.
        const quint16 v = quint16(code);
        bytes.append(char(v >> 8));
        bytes.append(char(v & 0xFF));
    } else {
        return false;
    }
    QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
    const QString s = dec.decode(bytes);
    // One code must give exactly one UTF-16 unit, since out holds a single QChar.
    if (dec.hasError() || s.size() != 1 || s[0] == QChar::ReplacementCharacter)
        return false;
    // A character that does not encode back to the same bytes is no character of the code page.
    if (toGbk(s) != bytes)
        return false;
    *out = s[0];
    return true;
}

} // namespace platform::codepage
