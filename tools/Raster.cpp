#include "tools/Raster.h"

#include <QtEndian>
#include <zlib.h>

#include <cmath>

namespace tools {

Raster::Raster(int width, int height, quint32 fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_pixels(qsizetype(m_width) * m_height, fill)
{
}

quint32 Raster::fromHsv(int hue, int saturation, int value)
{
    const double h = ((hue % 360 + 360) % 360) / 60.0;
    const double s = saturation / 255.0;
    const double v = value / 255.0;
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    const double m = v - c;
    auto byte = [m](double part) { return quint32(std::lround((part + m) * 255)) & 0xff; };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void Raster::set(int x, int y, quint32 rgb)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels[qsizetype(y) * m_width + x] = rgb;
}

quint32 Raster::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[qsizetype(y) * m_width + x];
}

Raster Raster::mirrored() const
{
    Raster out(*this);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.m_pixels[qsizetype(y) * m_width + x] = m_pixels[qsizetype(y) * m_width + (m_width - 1 - x)];
    return out;
}

void Raster::drawRect(const QRect& rect, quint32 fill, quint32 outline)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const bool edge = x == rect.left() || x == rect.right() || y == rect.top() || y == rect.bottom();
            set(x, y, edge ? outline : fill);
        }
}

void Raster::drawEllipse(const QRect& rect, quint32 fill, quint32 outline)
{
    const double cx = rect.left() + (rect.width() - 1) / 2.0;
    const double cy = rect.top() + (rect.height() - 1) / 2.0;
    const double rx = std::max(0.5, (rect.width() - 1) / 2.0);
    const double ry = std::max(0.5, (rect.height() - 1) / 2.0);
    auto inside = [&](double x, double y, double shrink) {
        const double dx = (x - cx) / (rx - shrink);
        const double dy = (y - cy) / (ry - shrink);
        return dx * dx + dy * dy <= 1.0;
    };
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (inside(x, y, 0))
                set(x, y, inside(x, y, 1) ? fill : outline);
}

namespace {

void appendChunk(QByteArray& out, const char type[4], const QByteArray& data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    QByteArray body(type, 4);
    body += data;
    out += body;
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    out.append(crc, 4);
}

} // namespace

QByteArray Raster::png() const
{
    QByteArray rows;
    rows.reserve(qsizetype(m_height) * (1 + 3 * m_width));
    for (int y = 0; y < m_height; ++y) {
        rows.append('\0'); // no filter
        for (int x = 0; x < m_width; ++x) {
            const quint32 p = m_pixels[qsizetype(y) * m_width + x];
            rows.append(char((p >> 16) & 0xff));
            rows.append(char((p >> 8) & 0xff));
            rows.append(char(p & 0xff));
        }
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()),
                  uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.truncate(qsizetype(packedSize));

    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(m_width), header.data());
    qToBigEndian<quint32>(quint32(m_height), header.data() + 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // truecolour
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

} // namespace tools
