#include "common/Scrambler.h"

#include "common/ErrorReport.h"
#include "platform/CodePage.h"

namespace common {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QString stripCrLf(QString s)
{
    s.remove(QStringLiteral("\r\n"));
    return s;
}

// Base64 in one run, both remainders padded with "==".
QByteArray encodeRun(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4 + 1);
    const auto* p = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8) | p[i + 2];
        out.append(kAlphabet[(v >> 18) & 63]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]);
        out.append(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        const quint32 v = quint32(p[i]) << 16;
        out.append(kAlphabet[(v >> 18) & 63]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (n - i == 2) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8);
        out.append(kAlphabet[(v >> 18) & 63]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]);
        out.append("==");
    }
    return out;
}

QByteArray cutLines(const QByteArray& run)
{
    int lineLength = 60;
    // A last line of "=" alone is avoided by cutting in shorter lines.
    while (lineLength > 4 && run.size() % lineLength == 1 && run.endsWith('='))
        lineLength -= 4;
    QByteArray out;
    out.reserve(run.size() + run.size() / lineLength * 2 + 2);
    for (qsizetype i = 0; i < run.size(); i += lineLength) {
        out.append(run.mid(i, lineLength));
        out.append("\r\n");
    }
    return out;
}

} // namespace

QByteArray basse64Bytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    return cutLines(encodeRun(bytes));
}

QByteArray dbasse64Bytes(const QString& text)
{
    QString s = stripCrLf(text).trimmed();
    if (s.isEmpty())
        return {};
    if (s.endsWith('='))
        s.chop(1);
    if (s.endsWith('='))
        s.chop(1);
    QByteArray out;
    out.reserve(s.size() * 3 / 4 + 1);
    quint32 acc = 0;
    int bits = 0;
    // Only characters of the alphabet count; any other character, whatever its bytes, adds nothing.
    for (QChar ch : std::as_const(s)) {
        const int idx = ch.unicode() < 128 ? alphabetIndex(char(ch.unicode())) : -1;
        if (idx < 0)
            continue;
        acc = (acc << 6) | quint32(idx);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            const char byte = char((acc >> bits) & 0xFF);
            if (byte != 0)
                out.append(byte);
        }
    }
    return out;
}

QString Basse64(const QString& text)
{
    return QString::fromLatin1(basse64Bytes(platform::codepage::toGbk(text)));
}

QString DBasse64(const QString& text) { return platform::codepage::fromGbk(dbasse64Bytes(text)); }

QString CyptSimple(const QString& text)
{
    const QString s = stripCrLf(Basse64(text));
    const qsizetype n = s.size();
    if (n == 0)
        return {};
    QString blocks;
    blocks.reserve(n + 2);
    // The two-character blocks from the start, in reverse order.
    const qsizetype whole = n - (n % 2);
    for (qsizetype i = whole - 2; i >= 0; i -= 2)
        blocks.append(s.mid(i, 2));
    const QString t = (n % 2 == 0) ? QStringLiteral("#") + blocks : QString(s.back()) + QStringLiteral("#") + blocks;
    QString u = stripCrLf(Basse64(t));
    u.replace('+', '.');
    return u;
}

QString DeCyptSimple(const QString& text)
{
    const QString t = stripCrLf(DBasse64(text));
    QString r;
    r.reserve(t.size());
    qsizetype end = t.size();
    while (end >= 2) {
        r.append(t.mid(end - 2, 2));
        end -= 2;
    }
    if (end == 1)
        r.append(t[0]);
    if (r.size() >= 2 && r[1] == '#')
        r.remove(1, 1);
    return DBasse64(r);
}

QString GetBase(const QString& bits)
{
    if (bits.size() < 6) {
        errReport("GetBase", err::InvalidCall, "Invalid procedure call or argument", "s@" + bits);
        return {};
    }
    int v = 0;
    for (int i = 0; i < 6; ++i) {
        const QChar c = bits[i];
        if (c != '0' && c != '1') {
            errReport("GetBase", err::TypeMismatch, "Type mismatch", "s@" + bits);
            return {};
        }
        v = v * 2 + (c == '1' ? 1 : 0);
    }
    return QString(QChar(kAlphabet[v]));
}

QString GetBaseD(QChar c)
{
    const int idx = c.unicode() < 128 ? alphabetIndex(char(c.unicode())) : -1;
    if (idx < 0)
        return {};
    QString out(6, '0');
    for (int i = 0; i < 6; ++i)
        if (idx & (32 >> i))
            out[i] = '1';
    return out;
}

} // namespace common
