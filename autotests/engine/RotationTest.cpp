// Picture rotation: the turned picture's pixels land exactly where the corner formulas and the
// centring put them.
#include "EngineFixture.h"

#include "platform/PictureBox.h"
#include "tests/engine/PicRotate.h"

#include <functional>

using namespace qemtest;

namespace {

// A 6 x 3 picture whose every pixel differs, shown by a box that draws it.
platform::PictureBox* sourceBox(QWidget* parent, int w = 6, int h = 3)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(40 * x + 10, 80 * y + 20, 200));
    auto* box = new platform::PictureBox(parent);
    box->Move(0, 0, 20 * 15, 20 * 15);
    box->setBackColor(Qt::white);
    box->setPicture(img);
    return box;
}

platform::PictureBox* targetBox(QWidget* parent, int w, int h)
{
    auto* box = new platform::PictureBox(parent);
    box->Move(0, 0, w * 15, h * 15);
    box->setBackColor(Qt::white);
    box->Line(0, 0, w * 15, h * 15, Qt::red, platform::LineKind::FilledBox); // cleared by the turn
    return box;
}

// Where source pixel (x, y) must land, or nothing.
using Mapping = std::function<QPoint(int x, int y)>;

// Every pixel of the target: the mapped source pixels in their colours, the rest white.
void expectPixels(const platform::PictureBox& source, const platform::PictureBox& target, const Mapping& map)
{
    const QImage src = source.picture();
    const QImage out = target.image();
    QImage expected(out.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QPoint p = map(x, y);
            if (expected.rect().contains(p))
                expected.setPixel(p, src.pixel(x, y));
        }
    int wrong = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (QColor(out.pixel(x, y)) != QColor(expected.pixel(x, y)) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << QColor(out.pixel(x, y)).name().toStdString()
                              << ", not " << QColor(expected.pixel(x, y)).name().toStdString();
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(Rotation, TurnedPicturesLandWhereTheCornersAndTheCentringPutThem)
{
    QWidget parent;
    // A 6 x 3 picture in a 20 x 20 target. Angle 0: centred, shift (7, 8).
    // 90: turned a quarter clockwise about its lower-left corner; the bounds are x 0..3 and
    // y 3..9, so the shift is (8, 4): upper left lands at (11, 7), the left edge runs left.
    // 180: bounds x -6..0, y 3..6: shift (13, 5). -90: bounds x -3..0, y -3..3: shift (11, 10).
    const struct {
        int angle;
        Mapping map;
    } cases[] = {
        {0, [](int x, int y) { return QPoint(7 + x, 8 + y); }},
        {90, [](int x, int y) { return QPoint(10 - y, 7 + x); }},
        {180, [](int x, int y) { return QPoint(12 - x, 10 - y); }},
        {-90, [](int x, int y) { return QPoint(8 + y, 12 - x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        platform::PictureBox* source = sourceBox(&parent);
        platform::PictureBox* target = targetBox(&parent, 20, 20);
        PicRotate(source, target, c.angle);
        expectPixels(*source, *target, c.map);
        EXPECT_EQ(source->scaleMode(), platform::ScaleMode::Twips);
        EXPECT_EQ(target->scaleMode(), platform::ScaleMode::Twips);
    }

    // A target smaller than the turned picture: the shift goes negative and the edges are cut.
    platform::PictureBox* source = sourceBox(&parent);
    platform::PictureBox* small = targetBox(&parent, 4, 2);
    PicRotate(source, small, 0); // shift (-1, 0): picture column 0 falls off the left
    expectPixels(*source, *small, [](int x, int y) { return QPoint(x - 1, y); });

    // No picture: nothing is drawn, but the target is still cleared.
    auto* empty = new platform::PictureBox(&parent);
    empty->Move(0, 0, 150, 150);
    platform::PictureBox* cleared = targetBox(&parent, 8, 8);
    PicRotate(empty, cleared, 45);
    expectPixels(*empty, *cleared, [](int, int) { return QPoint(-1, -1); });
}

TEST(Rotation, ADrawingBecomesThePictureThatIsTurned)
{
    QWidget parent;
    auto* face = new platform::PictureBox(&parent);
    face->Move(0, 0, 4 * 15, 2 * 15);
    face->setBackColor(Qt::white);
    face->Line(0, 0, 15, 15, Qt::blue, platform::LineKind::FilledBox); // the left 2 x 2 pixels
    const QImage drawn = face->image().copy();
    DrawingToPicture(face);
    EXPECT_EQ(face->pictureSize(), QSize(4, 2));
    EXPECT_EQ(face->picture(), drawn);
    EXPECT_EQ(face->image(), drawn);

    platform::PictureBox* view = targetBox(&parent, 6, 6);
    PicRotate(face, view, 90); // bounds x 0..2, y 2..6: shift (2, -1)
    expectPixels(*face, *view, [](int x, int y) { return QPoint(3 - y, 1 + x); });
}
