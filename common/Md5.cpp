/*
 * Computes a 128-bit digest by running 64-byte blocks through a mixing step and printing the four
 * state words as hex. A computation has a fixed order: MD5Init sets the state, MD5Update takes
 * consecutive pieces of input, MD5Final pads and closes, and GetValues reads the result. m_count
 * and m_buffer carry a partly filled block from one update to the next, so how the input is cut
 * into pieces does not change the digest. The string and file methods run the whole sequence
 * themselves; md5Hex does so on a local object.
 */
#include "common/Md5.h"

#include "common/ErrorReport.h"
#include "platform/CodePage.h"

#include <QFile>
#include <cstring>

namespace common {

namespace {

// transform picks one constant per step by its step number, so the order matters as much as the
// values.
constexpr quint32 K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Shifting a 32-bit value by 32 is undefined in C++, so a rotation by 0 returns early; n must be 0
// to 31.
inline quint32 rotl(quint32 v, int n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }

} // namespace

void Cls_Md5::MD5Init()
{
    m_count = 0;
    m_state = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    m_buffer.fill(0);
}

void Cls_Md5::transform(const quint8* block)
{
    quint32 x[16];
    // Bytes are joined low byte first whatever the machine's byte order: 01 02 03 04 becomes
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = quint32(block[i * 4]) | (quint32(block[i * 4 + 1]) << 8) | (quint32(block[i * 4 + 2]) << 16) |
               (quint32(block[i * 4 + 3]) << 24);
    quint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        quint32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const quint32 tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + K[i] + x[g], S[i]);
        a = tmp;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Cls_Md5::MD5Update(qint32 inputLen, const QByteArray& inputBuffer)
{
    if (inputLen <= 0)
        return;
    // The stated length is cut to what the array holds, so nothing past its end is read.
    const quint32 len = quint32(qMin<qsizetype>(inputLen, inputBuffer.size()));
    const auto* in = reinterpret_cast<const quint8*>(inputBuffer.constData());
    quint32 fill = m_count % 64;
    m_count += len;
    quint32 i = 0;
    if (fill) {
        const quint32 take = qMin(64 - fill, len);
        std::memcpy(m_buffer.data() + fill, in, take);
        i = take;
        fill += take;
        // The block is still short and all input is stored; going on would transform an incomplete
        // block.
        if (fill < 64)
            return;
        transform(m_buffer.data());
    }
    for (; i + 64 <= len; i += 64)
        transform(in + i);
    if (i < len)
        std::memcpy(m_buffer.data(), in + i, len - i);
}

void Cls_Md5::MD5Final()
{
    // Taken before padding, because MD5Update counts the padding bytes too.
    const quint64 bits = quint64(m_count) * 8;
    const quint32 fill = m_count % 64;
    // Brings the total to 56 modulo 64, which leaves room for the 8 length bytes. With 3 bytes in
    // the block the padding is 53 long; with 60 the length no longer fits, so the padding is 60
    // and runs into a second block.
    const quint32 padLen = fill < 56 ? 56 - fill : 120 - fill;
    QByteArray pad(int(padLen), '\0');
    pad[0] = char(0x80);
    QByteArray lengthBytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = char((bits >> (8 * i)) & 0xFF);
    const quint32 savedCount = m_count;
    MD5Update(qint32(pad.size()), pad);
    MD5Update(8, lengthBytes);
    m_count = savedCount;
}

QString Cls_Md5::GetValues() const
{
    QString out;
    out.reserve(32);
    // Each word is printed low byte first, so 0x67452301 reads 01234567.
    for (quint32 word : m_state)
        for (int i = 0; i < 4; ++i)
            out += QStringLiteral("%1").arg((word >> (8 * i)) & 0xFF, 2, 16, QChar('0')).toUpper();
    return out;
}

QString Cls_Md5::Md5_String_Calc(const QString& sourceString)
{
    MD5Init();
    const QByteArray bytes = platform::codepage::toSystem(sourceString);
    MD5Update(qint32(bytes.size()), bytes);
    MD5Final();
    return GetValues();
}

QString Cls_Md5::Md5_File_Calc(const QString& inFile)
{
    QFile f(inFile);
    if (!f.open(QIODevice::ReadOnly))
        raise(err::FileNotFound, "File not found");
    MD5Init();
    while (!f.atEnd()) {
        const QByteArray block = f.read(1 << 16);
        if (block.isEmpty())
            break;
        MD5Update(qint32(block.size()), block);
    }
    MD5Final();
    return GetValues();
}

qint32 Cls_Md5::LongLeftRotate(qint32 value, qint32 bits)
{
    // The count is taken modulo 32 as unsigned, so -1 rotates left by 31, which is one to the
    // right.
    return qint32(rotl(quint32(value), int(quint32(bits) % 32)));
}

QString md5Hex(const QByteArray& bytes)
{
    Cls_Md5 md5;
    md5.MD5Update(qint32(bytes.size()), bytes);
    md5.MD5Final();
    return md5.GetValues();
}

} // namespace common
