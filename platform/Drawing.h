#pragma once

#include "platform/Surface.h"

#include <QBrush>
#include <QImage>
#include <QRect>

// Pixel work of the drawing surfaces that the painter does not do the classic way: picture
// transfers with raster operations, mirrored by signed sizes, and the hatch fills.
namespace platform {

// Copies the source rectangle onto the target rectangle of `target`, stretched or shrunk by
// taking for each target pixel the source pixel under its centre, and combined with what is
// there by `op` on the colour bits (copy, AND, OR, XOR; the result stays opaque). A negative
// width (height) of the target rectangle mirrors the picture left to right (top to bottom): it
// then covers x + width .. x - 1, as the classic transfers with a negative size did. Pixels
// outside either image are skipped.
void rasterBlit(QImage& target, const QRect& targetRect, const QImage& source, const QRect& sourceRect, BlitOp op);

// The brush of a fill style in a colour: solid, none (transparent), or one of the six hatches
// (2 horizontal, 3 vertical, 4 upward diagonal "/", 5 downward diagonal "\", 6 cross, 7
// diagonal cross) as lines one pixel wide every 8 pixels, fixed to the surface's own pixel
// grid, with the gaps transparent.
QBrush fillBrush(FillStyle style, const QColor& color);

// Whether hatch `style` sets the pixel (x, y) of a surface (what fillBrush paints).
bool hatchCovers(FillStyle style, int x, int y);

} // namespace platform
