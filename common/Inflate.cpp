#include "common/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace common {

namespace {
constexpr qint64 kChunk = 256 * 1024;
// zlib counts in 32-bit units; feed and take at most this much per call.
constexpr qint64 kMaxStep = std::numeric_limits<uInt>::max() / 2;
} // namespace

InflateResult inflateZlib(const QByteArray& in, QByteArray* out, qint64 cap)
{
    out->clear();
    cap = std::max<qint64>(cap, 0);
    if (in.isEmpty())
        return InflateResult::Damaged;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::Damaged;
    // Room for what such streams usually inflate to from the start: growing the buffer step by
    // step would copy what it holds again and again. Pages never written cost nothing.
    const qint64 guess = std::max(kChunk, qint64(in.size()) * 4);
    QByteArray buffer(cap < guess ? cap + 1 : guess, Qt::Uninitialized);
    qint64 produced = 0;
    qint64 consumed = 0;
    InflateResult result = InflateResult::Damaged;
    for (;;) {
        if (zs.avail_in == 0) {
            const qint64 step = std::min<qint64>(qint64(in.size()) - consumed, kMaxStep);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData() + consumed));
            zs.avail_in = uInt(step);
            consumed += step;
        }
        // Room for one more byte than the cap allows, so that reaching it is told apart from
        // passing it.
        const qint64 room = std::min<qint64>(kChunk, cap + 1 - produced);
        if (buffer.size() < produced + room)
            buffer.resize(std::max(produced + room, std::min(cap + 1, qint64(buffer.size()) * 2)));
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (produced > cap) {
            result = InflateResult::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = InflateResult::Ok;
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed >= in.size())
            break; // the input ended inside the stream
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&zs);
    if (result == InflateResult::Ok) {
        buffer.resize(produced);
        *out = std::move(buffer);
    }
    return result;
}

QByteArray deflateZlib(const QByteArray& in, int level)
{
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        return {};
    QByteArray out;
    qint64 consumed = 0;
    int rc = Z_OK;
    do {
        if (zs.avail_in == 0 && consumed < in.size()) {
            const qint64 step = std::min<qint64>(qint64(in.size()) - consumed, kMaxStep);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData() + consumed));
            zs.avail_in = uInt(step);
            consumed += step;
        }
        const int flush = consumed >= in.size() ? Z_FINISH : Z_NO_FLUSH;
        const qint64 before = out.size();
        out.resize(before + kChunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = uInt(kChunk);
        rc = deflate(&zs, flush);
        out.resize(before + kChunk - zs.avail_out);
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray pictureHead()
{
    // Start of image, a JFIF application segment, then one comment segment filling the rest.
    QByteArray head = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    const int commentLength = kPictureHeadBytes - int(head.size()) - 2; // with its length field
    head += char(0xff);
    head += char(0xfe);
    head += char(commentLength >> 8);
    head += char(commentLength & 0xff);
    const QByteArray text = "qem wrapped file ";
    while (head.size() < kPictureHeadBytes)
        head += text.at(head.size() % text.size());
    return head;
}

QByteArray wrapForDownload(const QByteArray& file) { return pictureHead() + deflateZlib(file); }

} // namespace common
