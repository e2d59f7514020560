// Drawing on picture boxes: exact pixels for everything but text.
#include "platform/Form.h"
#include "platform/PictureBox.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

const QColor kBack(10, 20, 30);
const QColor kPen(200, 100, 50);

// A picture box of w x h pixels on a grey back colour, drawing in pixels.
std::unique_ptr<PictureBox> box(int w = 40, int h = 30, ScaleMode mode = ScaleMode::Pixels)
{
    auto b = std::make_unique<PictureBox>();
    b->resize(w, h);
    b->setBackColor(kBack);
    b->setScaleMode(mode);
    return b;
}

// The pixels of the image that differ from the back colour.
QList<QPoint> drawnPixels(const QImage& img)
{
    QList<QPoint> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) != kBack)
                out.append(QPoint(x, y));
    return out;
}

QImage checker(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(40 * x + 1, 40 * y + 1, 99));
    return img;
}

} // namespace

TEST(SurfaceDrawing, LinesBoxesAndFilledBoxesCoverExactlyTheirPixels)
{
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        LineKind kind;
        ScaleMode mode;
        QRect covered;  // bounding box of the drawn pixels
        int count;      // how many pixels
    };
    const Case cases[] = {
        {"horizontal line, both ends drawn", 2, 3, 9, 3, LineKind::Line, ScaleMode::Pixels, QRect(2, 3, 8, 1), 8},
        {"vertical line drawn upwards", 5, 12, 5, 4, LineKind::Line, ScaleMode::Pixels, QRect(5, 4, 1, 9), 9},
        {"single point line", 7, 7, 7, 7, LineKind::Line, ScaleMode::Pixels, QRect(7, 7, 1, 1), 1},
        {"box outline", 2, 2, 11, 7, LineKind::Box, ScaleMode::Pixels, QRect(2, 2, 10, 6), 2 * 10 + 2 * 4},
        {"box given corner to corner backwards", 11, 7, 2, 2, LineKind::Box, ScaleMode::Pixels, QRect(2, 2, 10, 6), 28},
        {"filled box", 3, 4, 8, 6, LineKind::FilledBox, ScaleMode::Pixels, QRect(3, 4, 6, 3), 18},
        {"filled box in twips", 45, 60, 120, 90, LineKind::FilledBox, ScaleMode::Twips, QRect(3, 4, 6, 3), 18},
        {"line in twips", 0, 150, 150, 150, LineKind::Line, ScaleMode::Twips, QRect(0, 10, 11, 1), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = box(40, 30, c.mode);
        b->Line(c.x1, c.y1, c.x2, c.y2, kPen, c.kind);
        const QList<QPoint> px = drawnPixels(b->image());
        QRect bounds;
        for (const QPoint& p : px) {
            bounds = bounds.united(QRect(p, QSize(1, 1)));
            EXPECT_EQ(QColor(b->image().pixel(p)), kPen);
        }
        EXPECT_EQ(bounds, c.covered);
        EXPECT_EQ(px.size(), c.count);
        EXPECT_EQ(b->currentX(), c.x2);
        EXPECT_EQ(b->currentY(), c.y2);
    }
}

TEST(SurfaceDrawing, BoxOutlineTakesTheFillWhenTheFillStyleIsSolid)
{
    auto b = box();
    const QColor fill(0, 200, 0);
    b->setFillColor(fill);
    b->setFillStyle(FillStyle::Solid);
    b->Line(2, 2, 10, 8, kPen, LineKind::Box);
    EXPECT_EQ(b->Point(2, 2), kPen);
    EXPECT_EQ(b->Point(10, 8), kPen);
    EXPECT_EQ(b->Point(6, 5), fill);
    EXPECT_EQ(b->Point(3, 3), fill);
    EXPECT_EQ(b->Point(11, 8), kBack);
    // A filled box ignores the fill: all of it takes the line's colour.
    b->Line(20, 2, 25, 8, kPen, LineKind::FilledBox);
    EXPECT_EQ(b->Point(22, 5), kPen);
}

TEST(SurfaceDrawing, WideFlatBoxOfNoHeightStillShowsItsDrawWidth)
{
    // A title underline: a filled box from (x1, y) to (x2, y) drawn four pixels wide.
    auto b = box();
    b->setDrawWidth(4);
    b->Line(5, 10, 30, 10, kPen, LineKind::FilledBox);
    int rows = 0;
    for (int y = 0; y < 30; ++y)
        rows += b->Point(15, y) == kPen;
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(b->Point(15, 10), kPen);
    EXPECT_EQ(b->Point(15, 14), kBack);
    EXPECT_EQ(b->Point(15, 6), kBack);
}

TEST(SurfaceDrawing, RasterOperationsCombinePenAndPicture)
{
    const QColor pen(0xF0, 0x0F, 0x55);
    const QRgb back = kBack.rgb() & 0xFFFFFF, p = pen.rgb() & 0xFFFFFF;
    struct Case {
        DrawMode mode;
        QRgb expected;
    } cases[] = {
        {DrawMode::CopyPen, p},
        {DrawMode::XorPen, p ^ back},
        {DrawMode::NotXorPen, ~(p ^ back) & 0xFFFFFF},
        {DrawMode::Invert, ~back & 0xFFFFFF},
        {DrawMode::MergePen, p | back},
        {DrawMode::MaskPen, p & back},
        {DrawMode::NotCopyPen, ~p & 0xFFFFFF},
        {DrawMode::Blackness, 0},
        {DrawMode::Whiteness, 0xFFFFFF},
        {DrawMode::Nop, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto b = box();
        b->setDrawMode(c.mode);
        b->Line(1, 1, 20, 1, pen);
        b->Line(1, 3, 6, 6, pen, LineKind::FilledBox);
        b->PSet(30, 20, pen);
        b->Line(10, 10, 19, 15, pen, LineKind::Box);
        EXPECT_EQ(b->image().pixel(10, 1) & 0xFFFFFF, c.expected);
        // Every pixel of a box outline once, its corners too.
        for (const QPoint& corner : {QPoint(10, 10), QPoint(19, 10), QPoint(10, 15), QPoint(19, 15), QPoint(14, 10), QPoint(19, 12)})
            EXPECT_EQ(b->image().pixel(corner) & 0xFFFFFF, c.expected) << corner.x() << "," << corner.y();
        EXPECT_EQ(b->image().pixel(14, 12) & 0xFFFFFF, back);
        EXPECT_EQ(b->image().pixel(4, 5) & 0xFFFFFF, c.expected);
        EXPECT_EQ(b->image().pixel(30, 20) & 0xFFFFFF, c.expected);
        EXPECT_EQ(b->image().pixel(30, 21) & 0xFFFFFF, back);
    }
}

TEST(SurfaceDrawing, XorDrawnTwiceRestoresThePicture)
{
    auto b = box(60, 40);
    b->PaintPicture(checker(60, 40), 0, 0);
    const QImage before = b->image().copy();
    b->setDrawMode(DrawMode::XorPen);
    b->setFillStyle(FillStyle::Solid);
    b->setFillColor(QColor(1, 2, 3));
    for (int pass = 0; pass < 2; ++pass) {
        b->Line(0, 0, 59, 39, kPen);
        b->Line(5, 5, 30, 20, kPen, LineKind::Box);
        b->Line(40, 2, 50, 12, kPen, LineKind::FilledBox);
        b->Circle(20, 25, 8, kPen);
        b->PSet(55, 35, kPen);
        if (pass == 0) {
            EXPECT_NE(b->image(), before);
        }
    }
    EXPECT_EQ(b->image(), before);
}

TEST(SurfaceDrawing, CircleTouchesItsRadiusAndFillsWithTheFillColour)
{
    auto b = box(40, 40);
    b->Circle(20, 20, 8, kPen);
    EXPECT_EQ(b->Point(28, 20), kPen);
    EXPECT_EQ(b->Point(12, 20), kPen);
    EXPECT_EQ(b->Point(20, 12), kPen);
    EXPECT_EQ(b->Point(20, 28), kPen);
    EXPECT_EQ(b->Point(29, 20), kBack);
    EXPECT_EQ(b->Point(20, 20), kBack); // transparent fill by default
    EXPECT_EQ(b->currentX(), 20);

    const QColor fill(0, 0, 250);
    b->setFillStyle(FillStyle::Solid);
    b->setFillColor(fill);
    b->Circle(20, 20, 8, kPen);
    EXPECT_EQ(b->Point(20, 20), fill);
    EXPECT_EQ(b->Point(26, 20), fill);

    // An aspect below 1 keeps the radius across and flattens the height.
    auto e = box(40, 40);
    e->Circle(20, 20, 10, kPen, 0.5);
    EXPECT_EQ(e->Point(30, 20), kPen);
    EXPECT_EQ(e->Point(20, 15), kPen);
    EXPECT_EQ(e->Point(20, 10), kBack);
}

TEST(SurfaceDrawing, PointsAreSetAndReadBackInTheCurrentScale)
{
    auto b = box(20, 20, ScaleMode::Twips);
    b->PSet(45, 60, kPen);
    EXPECT_EQ(QColor(b->image().pixel(3, 4)), kPen);
    EXPECT_EQ(b->Point(45, 60), kPen);
    EXPECT_FALSE(b->Point(-15, 0).isValid());
    EXPECT_FALSE(b->Point(300, 0).isValid());
    b->setDrawWidth(3);
    b->PSet(150, 150, kPen);
    EXPECT_EQ(b->Point(150, 150), kPen);
    EXPECT_EQ(b->Point(165, 150), kPen);
    EXPECT_EQ(b->Point(180, 150), kBack);
}

TEST(SurfaceDrawing, PaintPictureStretchesAndCutsTheSource)
{
    const QImage src = checker(2, 2);
    auto b = box();
    b->PaintPicture(src, 4, 6, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b->image().pixel(4 + x, 6 + y), src.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(QColor(b->image().pixel(8, 6)), kBack);

    // A source region in twips of the target's scale: the lower-right pixel only, made 3 x 3.
    auto t = box(20, 20, ScaleMode::Twips);
    t->PaintPicture(src, 15, 15, 45, 45, 15, 15, 15, 15);
    EXPECT_EQ(t->image().pixel(1, 1), src.pixel(1, 1));
    EXPECT_EQ(t->image().pixel(3, 3), src.pixel(1, 1));
    EXPECT_EQ(QColor(t->image().pixel(4, 4)), kBack);
}

TEST(SurfaceDrawing, ParallelogramBlitTurnsAPictureAQuarterClockwise)
{
    // A 3 x 2 picture turned about its lower-left corner: its upper-left corner lands where
    // the lower-left was, so the left column becomes the top row.
    const QImage src = checker(3, 2);
    auto b = box(10, 10);
    b->PlgBlt(src, QRect(0, 0, 3, 2), QPointF(4, 1), QPointF(4, 4), QPointF(2, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(b->image().pixel(2 + x, 1 + y), src.pixel(y, 1 - x)) << x << "," << y;
    EXPECT_EQ(drawnPixels(b->image()).size(), 6);

    // Unturned, it is a plain copy.
    auto c = box(10, 10);
    c->PlgBlt(src, QRect(0, 0, 3, 2), QPointF(5, 5), QPointF(8, 5), QPointF(5, 7));
    EXPECT_EQ(c->image().copy(5, 5, 3, 2), src);
}

TEST(SurfaceDrawing, PrintMovesTheCurrentPositionLikeTheClassicPrint)
{
    auto b = box(200, 100, ScaleMode::Twips);
    b->setForeColor(Qt::white);
    b->setFontSize(12);
    const double lineHeight = b->TextHeight("Ag");
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(b->TextHeight("a\r\nb"), 2 * lineHeight);
    EXPECT_GT(b->TextWidth("Item: Ready."), b->TextWidth("Item"));
    EXPECT_EQ(b->TextWidth("ab\r\nabcd"), b->TextWidth("abcd"));

    b->setCurrentX(150);
    b->setCurrentY(300);
    b->Print("Ready");
    EXPECT_EQ(b->currentX(), 0);
    EXPECT_EQ(b->currentY(), 300 + lineHeight);
    b->setCurrentX(150);
    b->Print("Go", false);
    EXPECT_EQ(b->currentX(), 150 + b->TextWidth("Go"));
    EXPECT_EQ(b->currentY(), 300 + lineHeight);
    // The text landed in the fore colour somewhere below and right of where it started.
    bool white = false;
    for (const QPoint& p : drawnPixels(b->image())) {
        EXPECT_GE(p.x(), 10);
        EXPECT_GE(p.y(), 20);
        white = white || QColor(b->image().pixel(p)) == Qt::white;
    }
    EXPECT_TRUE(white);
}

TEST(SurfaceDrawing, DrawingPersistsThroughRepaintAndGrowthAndClsRestoresThePicture)
{
    auto b = box(30, 20);
    const QImage pic = checker(4, 4);
    b->setPicture(pic);
    EXPECT_EQ(b->image().copy(0, 0, 4, 4), pic);
    b->Line(10, 10, 20, 10, kPen);
    EXPECT_EQ(b->grab().toImage().convertToFormat(QImage::Format_RGB32), b->image());
    b->resize(50, 40);
    EXPECT_EQ(b->Point(15, 10), kPen);
    EXPECT_EQ(b->Point(45, 35), kBack);
    b->setCurrentX(99);
    b->Cls();
    EXPECT_EQ(b->Point(15, 10), kBack);
    EXPECT_EQ(b->image().copy(0, 0, 4, 4), pic);
    EXPECT_EQ(b->currentX(), 0);
    // A new back colour clears the drawing as well.
    b->Line(10, 10, 20, 10, kPen);
    b->setBackColor(Qt::white);
    EXPECT_EQ(b->Point(15, 10), QColor(Qt::white));
}

TEST(SurfaceDrawing, AClearedSurfaceShowsItsColourAndPictureCutToItsSizesSinceTheClearing)
{
    // Cleared at 6 x 4 with a larger picture, then grown: the picture stays cut to 6 x 4, on
    // the screen and in the drawing read back, as when the drawing is kept.
    auto b = box(6, 4);
    const QImage pic = checker(10, 8);
    b->setPicture(pic);
    b->resize(12, 10);
    QImage expected(12, 10, QImage::Format_RGB32);
    expected.fill(kBack);
    {
        QPainter p(&expected);
        p.drawImage(0, 0, pic.copy(0, 0, 6, 4));
    }
    EXPECT_EQ(b->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(b->Point(3, 2), QColor(pic.pixel(3, 2)));
    EXPECT_EQ(b->Point(8, 2), kBack);
    EXPECT_EQ(b->image(), expected);

    // Given back while nothing is drawn, then made again the same; a drawn surface keeps its
    // drawing.
    b->setDrawingAside();
    EXPECT_EQ(b->heldDrawingBytes(), 0);
    EXPECT_EQ(b->image(), expected);
    b->Line(0, 9, 11, 9, kPen);
    b->setDrawingAside();
    EXPECT_EQ(b->Point(5, 9), kPen);
    EXPECT_EQ(b->Point(3, 2), QColor(pic.pixel(3, 2)));
}

TEST(SurfaceDrawing, ADrawingSetAsideIsPackedWhenThatPaysAndComesBackPixelForPixel)
{
    // Boxes, lines and text on a plain colour pack well; every later use sees the same pixels.
    auto drawn = [] {
        auto b = box(300, 200);
        b->Line(10, 10, 290, 190, kPen, LineKind::FilledBox);
        b->Line(20, 20, 280, 180, QColor(90, 117, 181), LineKind::Box);
        b->Line(0, 199, 299, 0, Qt::white);
        b->setCurrentX(30);
        b->setCurrentY(40);
        b->Print(QStringLiteral("Aa 测评"));
        return b;
    };
    auto b = drawn();
    const QImage before = b->image().copy();
    b->setDrawingAside();
    EXPECT_GT(b->heldDrawingBytes(), 0);
    EXPECT_LE(b->heldDrawingBytes(), before.sizeInBytes() / 4);
    EXPECT_EQ(b->Point(299, 199), QColor(before.pixel(299, 199)));
    EXPECT_EQ(b->image(), before);
    EXPECT_EQ(b->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    // Drawn on after being set aside: the same as drawing on the kept drawing.
    b->setDrawingAside();
    b->Line(5, 5, 100, 5, Qt::green);
    auto kept = drawn();
    kept->Line(5, 5, 100, 5, Qt::green);
    EXPECT_EQ(b->image(), kept->image());
    // Cleared while set aside: only the back colour.
    b->setDrawingAside();
    b->Cls();
    EXPECT_EQ(b->heldDrawingBytes(), 0);
    EXPECT_EQ(b->Point(150, 100), kBack);

    // A drawing with no runs to speak of is kept as it is.
    QImage noise(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 29) % 256, (x ^ y) % 256));
    auto n = box(300, 200);
    n->PaintPicture(noise, 0, 0);
    const QImage noisy = n->image().copy();
    n->setDrawingAside();
    EXPECT_EQ(n->heldDrawingBytes(), noisy.sizeInBytes());
    EXPECT_EQ(n->image(), noisy);
}

TEST(SurfaceDrawing, AShownWindowPacksItsRestingDrawingAndShowsItFromTheRuns)
{
    auto b = box(300, 200);
    b->Line(10, 10, 290, 190, kPen, LineKind::FilledBox);
    b->Line(0, 199, 299, 0, Qt::white);
    b->setCurrentX(30);
    b->setCurrentY(40);
    b->Print(QStringLiteral("Aa 测评"));
    const QImage before = b->image().copy();
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->heldDrawingBytes() <= before.sizeInBytes() / 4; },
                                Surface::kRestingMs * 5));

    // Shown from the runs: the whole window, and parts that start and end inside runs and lines.
    EXPECT_EQ(b->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    for (const QRect part : {QRect(5, 7, 120, 33), QRect(289, 0, 11, 200), QRect(0, 199, 300, 1)}) {
        QImage shown(b->size(), QImage::Format_RGB32);
        shown.fill(Qt::magenta);
        b->render(&shown, part.topLeft(), QRegion(part), QWidget::RenderFlags());
        QImage expected(b->size(), QImage::Format_RGB32);
        expected.fill(Qt::magenta);
        QPainter(&expected).drawImage(part.topLeft(), before, part);
        EXPECT_EQ(shown, expected) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
    EXPECT_LE(b->heldDrawingBytes(), before.sizeInBytes() / 4) << "showing it does not unpack it";
    // Points are read from the runs: first and last of a line, inside runs, on the text.
    for (const QPoint at : {QPoint(0, 0), QPoint(299, 0), QPoint(10, 10), QPoint(150, 100), QPoint(299, 199),
                            QPoint(33, 47), QPoint(0, 199)})
        EXPECT_EQ(b->Point(at.x(), at.y()), QColor(before.pixel(at))) << at.x() << "," << at.y();
    EXPECT_FALSE(b->Point(300, 5).isValid());
    EXPECT_FALSE(b->Point(5, -1).isValid());
    EXPECT_LE(b->heldDrawingBytes(), before.sizeInBytes() / 4) << "reading points does not unpack it";

    // Drawn on again: the same pixels as on a drawing never packed, and packed again once it rests.
    b->Line(5, 5, 100, 5, Qt::green);
    QImage kept = before.copy();
    {
        QPainter p(&kept);
        p.setPen(Qt::green);
        p.drawLine(5, 5, 100, 5);
    }
    EXPECT_EQ(b->image(), kept);
    EXPECT_GE(b->heldDrawingBytes(), kept.sizeInBytes());
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->heldDrawingBytes() <= kept.sizeInBytes() / 4; }, Surface::kRestingMs * 5));
    EXPECT_EQ(b->Point(50, 5), QColor(Qt::green));
}

TEST(SurfaceDrawing, ControlsAreMovedInTheirContainersScale)
{
    Form form("FrmGeometry");
    form.Move(1500, 750, 6000, 4500);
    EXPECT_EQ(form.geometry(), QRect(100, 50, 400, 300));
    EXPECT_EQ(form.Width(), 6000);
    EXPECT_EQ(form.ScaleWidth(), 6000);
    auto* pic = new PictureBox(&form, "PicShow");
    pic->Move(300, 150, 1500, 750);
    EXPECT_EQ(pic->geometry(), QRect(20, 10, 100, 50));
    EXPECT_EQ(pic->Left(), 300);
    pic->setWidth(5415);
    EXPECT_EQ(pic->width(), 361);
    EXPECT_EQ(pic->Width(), 5415);
    // Once the container draws in pixels, its controls are placed in pixels too.
    form.setScaleMode(ScaleMode::Pixels);
    pic->Move(7, 8, 9, 10);
    EXPECT_EQ(pic->geometry(), QRect(7, 8, 9, 10));
    EXPECT_EQ(form.ScaleWidth(), 400);
    EXPECT_EQ(colorNumber(QColor(131, 130, 131)), 131 + 130 * 256 + 131 * 65536);
    EXPECT_EQ(colorFromNumber(colorNumber(QColor(1, 2, 3))), QColor(1, 2, 3));
}
