/*
 * Copies pictures pixel by pixel with a raster operation and makes the brushes for hatched fills.
 * A blit walks the target's pixels, finds the source pixel for each and merges the two in one
 * helper. The hatch brush is a small tile filled by the same pixel test that callers can use
 * directly, so a painted hatch and a tested one agree.
 */
#include "platform/Drawing.h"

#include <cmath>

namespace platform {

namespace {

QRgb combine(QRgb dst, QRgb src, BlitOp op)
{
    // Alpha is cut off first and set to opaque at the end; XOR of two opaque pixels would
    // otherwise leave alpha 0.
    const quint32 d = dst & 0xFFFFFF;
    const quint32 s = src & 0xFFFFFF;
    quint32 r = s;
    switch (op) {
    case BlitOp::SrcCopy: r = s; break;
    case BlitOp::SrcAnd: r = s & d; break;
    case BlitOp::SrcPaint: r = s | d; break;
    case BlitOp::SrcInvert: r = s ^ d; break;
    }
    return 0xFF000000u | r;
}

} // namespace

void rasterBlit(QImage& target, const QRect& targetRect, const QImage& source, const QRect& sourceRect, BlitOp op)
{
    if (target.isNull() || source.isNull() || targetRect.width() == 0 || targetRect.height() == 0
        || sourceRect.width() <= 0 || sourceRect.height() <= 0)
        return;
    // The loop below works on 32-bit pixels, so any other target is converted in place: the
    // caller's image changes its format for good.
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const QImage src = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    // A negative size runs from the given edge backwards: the picture comes out mirrored.
    const bool flipX = targetRect.width() < 0;
    const bool flipY = targetRect.height() < 0;
    const int w = std::abs(targetRect.width());
    const int h = std::abs(targetRect.height());
    // With x = 10 and width = -4 this gives 6, so columns 6 to 9 are painted, the first from
    // source column 3 of 4.
    const int left = flipX ? targetRect.x() + targetRect.width() : targetRect.x();
    const int top = flipY ? targetRect.y() + targetRect.height() : targetRect.y();
    const double sx = double(sourceRect.width()) / w;
    const double sy = double(sourceRect.height()) / h;
    for (int j = 0; j < h; ++j) {
        const int ty = top + j;
        if (ty < 0 || ty >= target.height())
            continue;
        const int row = flipY ? h - 1 - j : j;
        // The half picks the pixel's centre. Shrinking 4 rows to 2 gives sy = 2: rows 0 and 1 read
        // source rows 1 and 3.
        const int srcY = sourceRect.y() + int(std::floor((row + 0.5) * sy));
        if (srcY < 0 || srcY >= src.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(srcY));
        // When source and target are one image, src still shares the old pixels; scanLine detaches
        // the target, so reading goes on from unchanged data.
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(ty));
        for (int i = 0; i < w; ++i) {
            const int tx = left + i;
            if (tx < 0 || tx >= target.width())
                continue;
            const int col = flipX ? w - 1 - i : i;
            const int srcX = sourceRect.x() + int(std::floor((col + 0.5) * sx));
            if (srcX < 0 || srcX >= src.width())
                continue;
            out[tx] = combine(out[tx], in[srcX], op);
        }
    }
}

bool hatchCovers(FillStyle style, int x, int y)
{
    // In C++ the remainder keeps the sign: -3 % 8 is -3, and the added 8 makes it 5, so the
    // pattern runs on unbroken left of and above the origin.
    const int mx = ((x % 8) + 8) % 8;
    const int my = ((y % 8) + 8) % 8;
    const bool horizontal = my == 0;
    const bool vertical = mx == 0;
    const bool upward = (mx + my) % 8 == 7;   // "/": x up as y goes down
    const bool downward = mx == my;            // "\"
    switch (style) {
    case FillStyle::HorizontalLine: return horizontal;
    case FillStyle::VerticalLine: return vertical;
    case FillStyle::UpwardDiagonal: return upward;
    case FillStyle::DownwardDiagonal: return downward;
    case FillStyle::Cross: return horizontal || vertical;
    case FillStyle::DiagonalCross: return upward || downward;
    case FillStyle::Solid: return true;
    case FillStyle::Transparent: return false;
    }
    return false;
}

QBrush fillBrush(FillStyle style, const QColor& color)
{
    if (style == FillStyle::Transparent)
        return QBrush();
    if (style == FillStyle::Solid)
        return QBrush(color);
    // The tile is as large as the pattern's period, so copies join without a seam. The colour's
    // own alpha is dropped: lines are opaque.
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (hatchCovers(style, x, y))
                tile.setPixel(x, y, color.rgb() | 0xFF000000u);
    return QBrush(tile);
}

} // namespace platform
