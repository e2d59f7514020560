#pragma once

#include <QByteArray>
#include <QRect>
#include <QVector>

namespace service {

// A small RGB picture the service draws its sample pictures on and writes as PNG, so that the
// service needs no GUI library.
class Raster {
public:
    Raster(int width, int height, quint32 fill);

    // 0xRRGGBB from hue (0..359), saturation and value (0..255).
    static quint32 fromHsv(int hue, int saturation, int value);

    // Filled shapes with a one-pixel outline, the outline on the rectangle's edge.
    void drawRect(const QRect& rect, quint32 fill, quint32 outline);
    void drawEllipse(const QRect& rect, quint32 fill, quint32 outline);

    quint32 pixel(int x, int y) const;
    QByteArray png() const;

private:
    void set(int x, int y, quint32 rgb);

    int m_width;
    int m_height;
    QVector<quint32> m_pixels;
};

} // namespace service
