// Pixel transfers with raster operations and signed sizes, hatch fills, dotted lines and
// circles, and turned text on picture boxes: exact pixels where no text is drawn.
#include "platform/Drawing.h"
#include "platform/PictureBox.h"

#include <QtMath>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

const QColor kBack(10, 20, 30);

std::unique_ptr<PictureBox> box(int w, int h, const QColor& back = kBack)
{
    auto b = std::make_unique<PictureBox>();
    b->resize(w, h);
    b->setScaleMode(ScaleMode::Pixels);
    b->setBackColor(back);
    return b;
}

// A picture whose every pixel is different: column x, row y.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(30 * x + 5, 30 * y + 7, 77));
    return img;
}

QRgb at(const PictureBox& b, int x, int y) { return b.image().pixel(x, y) & 0xFFFFFF; }
QRgb rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST(RasterBlit, XorOntoBlackShowsThePictureAndASecondXorRestoresTheBackground)
{
    const QImage pic = picture(4, 3);
    auto black = box(10, 10, Qt::black);
    black->PaintPicture(pic, 2, 3, -1, -1, 0, 0, -1, -1, BlitOp::SrcInvert);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(*black, 2 + x, 3 + y), rgb(pic, x, y)) << x << "," << y;
    EXPECT_EQ(at(*black, 1, 3), 0u);
    EXPECT_EQ(at(*black, 6, 3), 0u);

    auto grey = box(10, 10, QColor(0x55, 0xAA, 0x0F));
    const QImage before = grey->image().copy();
    grey->PaintPicture(pic, 2, 3, -1, -1, 0, 0, -1, -1, BlitOp::SrcInvert);
    EXPECT_EQ(at(*grey, 2, 3), (0x55AA0Fu ^ rgb(pic, 0, 0)));
    grey->PaintPicture(pic, 2, 3, -1, -1, 0, 0, -1, -1, BlitOp::SrcInvert);
    EXPECT_EQ(grey->image().convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(qAlpha(grey->image().pixel(x, 4)), 255) << "an XOR left a pixel see-through";
}

TEST(RasterBlit, MaskThenSpriteKeepsTheBackgroundAroundTheFigure)
{
    // A 3 x 3 figure: a red plus on a see-through ground. The mask is black on the figure and
    // white around it; the sprite carries the figure on black.
    QImage mask(3, 3, QImage::Format_RGB32), sprite(3, 3, QImage::Format_RGB32);
    mask.fill(Qt::white);
    sprite.fill(Qt::black);
    for (const QPoint p : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 1), QPoint(1, 2)}) {
        mask.setPixel(p, qRgb(0, 0, 0));
        sprite.setPixel(p, qRgb(220, 0, 0));
    }
    const QImage ground = picture(8, 8);
    auto b = box(8, 8);
    b->PaintPicture(ground, 0, 0);
    b->PaintPicture(mask, 4, 4, -1, -1, 0, 0, -1, -1, BlitOp::SrcAnd);
    b->PaintPicture(sprite, 4, 4, -1, -1, 0, 0, -1, -1, BlitOp::SrcPaint);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool figure = x >= 4 && y >= 4 && x < 7 && y < 7 && mask.pixel(x - 4, y - 4) == qRgb(0, 0, 0);
            EXPECT_EQ(at(*b, x, y), figure ? 0xDC0000u : rgb(ground, x, y)) << x << "," << y;
        }
}

TEST(RasterBlit, NegativeSizesMirrorAndLargerOnesStretch)
{
    const QImage pic = picture(4, 2);
    // Left to right: the target runs from x = 5 back to x = 1, so column 0 lands last.
    auto b = box(8, 4);
    b->StretchPicture(pic, 5, 0, -4, 2, 0, 0, 4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(at(*b, 1 + x, y), rgb(pic, 3 - x, y)) << x;
    EXPECT_EQ(at(*b, 0, 0), kBack.rgb() & 0xFFFFFF);
    EXPECT_EQ(at(*b, 5, 0), kBack.rgb() & 0xFFFFFF);
    // Top to bottom.
    auto v = box(4, 4);
    v->StretchPicture(pic, 0, 2, 4, -2, 0, 0, 4, 2);
    EXPECT_EQ(at(*v, 2, 0), rgb(pic, 2, 1));
    EXPECT_EQ(at(*v, 2, 1), rgb(pic, 2, 0));
    // Twice the size: each source pixel covers 2 x 2; a source part alone.
    auto s = box(8, 4);
    s->StretchPicture(pic, 0, 0, 8, 4, 0, 0, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(*s, x, y), rgb(pic, x / 2, y / 2)) << x << "," << y;
    auto part = box(4, 4);
    part->StretchPicture(pic, 0, 0, 2, 2, 2, 0, 1, 1);
    EXPECT_EQ(at(*part, 1, 1), rgb(pic, 2, 0));
    // In twips, with the mirrored XOR a picture window uses on a black box.
    auto t = box(8, 4, Qt::black);
    t->setScaleMode(ScaleMode::Twips);
    t->StretchPicture(pic, 60, 0, -60, 30, 0, 0, 60, 30, BlitOp::SrcInvert);
    EXPECT_EQ(at(*t, 0, 0), rgb(pic, 3, 0));
    EXPECT_EQ(at(*t, 3, 1), rgb(pic, 0, 1));
}

TEST(HatchFill, EachStyleDrawsItsLinesEveryEightPixelsAndLeavesTheGapsAlone)
{
    const QColor ink(0, 0, 200);
    // Which pixels of a 16 x 16 box a style sets, by rule, independently of the drawing code.
    const struct {
        FillStyle style;
        bool (*covers)(int x, int y);
    } cases[] = {
        {FillStyle::HorizontalLine, [](int, int y) { return y % 8 == 0; }},
        {FillStyle::VerticalLine, [](int x, int) { return x % 8 == 0; }},
        {FillStyle::UpwardDiagonal, [](int x, int y) { return (x + y) % 8 == 7; }},
        {FillStyle::DownwardDiagonal, [](int x, int y) { return (x - y + 16) % 8 == 0; }},
        {FillStyle::Cross, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {FillStyle::DiagonalCross, [](int x, int y) { return (x + y) % 8 == 7 || (x - y + 16) % 8 == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        auto b = box(24, 24);
        b->setFillStyle(c.style);
        b->setFillColor(ink);
        b->setDrawStyle(DrawStyle::Transparent); // no outline: the fill alone
        b->Line(0, 0, 23, 23, {}, LineKind::Box);
        int mismatches = 0;
        for (int y = 1; y < 21; ++y)
            for (int x = 1; x < 21; ++x)
                mismatches += (at(*b, x, y) == (ink.rgb() & 0xFFFFFF)) != c.covers(x, y);
        EXPECT_EQ(mismatches, 0);
    }
    // The hatch of a circle and a box stays fixed to the surface, so neighbouring cells join up.
    auto b = box(24, 24);
    b->setFillStyle(FillStyle::VerticalLine);
    b->setFillColor(ink);
    b->Circle(12, 12, 10, kBack);
    EXPECT_EQ(at(*b, 8, 12), ink.rgb() & 0xFFFFFF);
    EXPECT_EQ(at(*b, 9, 12), kBack.rgb() & 0xFFFFFF);
}

TEST(DottedDrawing, DottedLinesAndCirclesLeaveRegularGapsOnTheirPath)
{
    const QColor ink(250, 250, 0);
    auto b = box(60, 60);
    b->setDrawStyle(DrawStyle::Dot);
    b->Line(0, 5, 59, 5, ink);
    QString row;
    for (int x = 0; x < 60; ++x)
        row += at(*b, x, 5) == (ink.rgb() & 0xFFFFFF) ? QLatin1Char('#') : QLatin1Char('.');
    EXPECT_TRUE(row.startsWith(QLatin1Char('#'))) << row.toStdString();
    EXPECT_GT(row.count(QLatin1Char('#')), 10) << row.toStdString();
    EXPECT_GT(row.count(QLatin1Char('.')), 10) << row.toStdString();
    // The same dots all the way: the first period repeats.
    const int period = int(row.indexOf(QLatin1Char('#'), row.indexOf(QLatin1Char('.'))));
    ASSERT_GT(period, 1);
    for (int x = period; x + period < 60; ++x)
        EXPECT_EQ(row.at(x), row.at(x - period)) << row.toStdString();
    for (int y : {4, 6})
        for (int x = 0; x < 60; ++x)
            ASSERT_NE(at(*b, x, y), ink.rgb() & 0xFFFFFF) << "the dotted line is wider than a pixel";

    // A dotted ring: dots on the circle, gaps between them, nothing inside.
    auto solid = box(60, 60), dotted = box(60, 60);
    solid->Circle(30, 30, 20, ink);
    dotted->setDrawStyle(DrawStyle::Dot);
    dotted->Circle(30, 30, 20, ink);
    auto inked = [&](const PictureBox& b, int x, int y) {
        return x >= 0 && y >= 0 && x < 60 && y < 60 && at(b, x, y) == (ink.rgb() & 0xFFFFFF);
    };
    int onSolid = 0, onDotted = 0, stray = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            onSolid += inked(*solid, x, y);
            if (!inked(*dotted, x, y))
                continue;
            ++onDotted;
            // A dot may fall a pixel beside the solid ring, never further.
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || inked(*solid, x + dx, y + dy);
            stray += !near;
        }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(onDotted, onSolid / 4);
    EXPECT_LT(onDotted, onSolid * 3 / 4);
}

TEST(TurnedText, TextRunsAlongItsAngleFromTheCurrentPosition)
{
    // The ink's centre as seen from the current position (text shapes depend on the fonts,
    // its direction does not).
    auto direction = [](double degrees) {
        auto b = box(200, 200, Qt::white);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(14);
        b->setDrawFont(f);
        b->setForeColor(Qt::black);
        b->setCurrentX(100);
        b->setCurrentY(100);
        b->PrintRotated(QStringLiteral("MMMMMMMMMMMM"), degrees);
        EXPECT_EQ(b->currentX(), 100);
        EXPECT_EQ(b->currentY(), 100);
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(b->image().pixel(x, y)) < 128) {
                    sx += x - 100;
                    sy += y - 100;
                    ++n;
                }
        EXPECT_GT(n, 50);
        // Up the screen is a positive angle.
        return n ? qRadiansToDegrees(std::atan2(-sy / n, sx / n)) : 999.0;
    };
    // The text's own height pulls its centre a few degrees clockwise of the baseline.
    for (double angle : {0.0, 45.0, -45.0, 90.0, 30.0}) {
        const double seen = direction(angle);
        EXPECT_LT(seen, angle + 1) << angle;
        EXPECT_GT(seen, angle - 15) << angle;
    }
}
