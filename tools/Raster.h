#pragma once

#include <QByteArray>
#include <QRect>
#include <QVector>

namespace tools {

// A small RGB picture the sample pictures are drawn on and written as PNG, so that neither the
// service nor the picture-pack builder needs a GUI library.
class Raster {
public:
    Raster(int width, int height, quint32 fill);

    // 0xRRGGBB from hue (0..359), saturation and value (0..255).
    static quint32 fromHsv(int hue, int saturation, int value);

    // Filled shapes with a one-pixel outline, the outline on the rectangle's edge.
    void drawRect(const QRect& rect, quint32 fill, quint32 outline);
    void drawEllipse(const QRect& rect, quint32 fill, quint32 outline);

    quint32 pixel(int x, int y) const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The picture turned over left to right.
    Raster mirrored() const;
    QByteArray png() const;

private:
    void set(int x, int y, quint32 rgb);

    int m_width;
    int m_height;
    QVector<quint32> m_pixels;
};

} // namespace tools
