/*
 * Turns a picture by working out where its corners land and letting a parallelogram blit draw it.
 * DrawingToPicture prepares a box that has only been drawn on, so that its drawing can serve as
 * the source.
 */
#include "tests/engine/PicRotate.h"

#include "common/Numeric.h"
#include "platform/PictureBox.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace qemtest {

namespace {

// The constant as the task's drawings were made with, not the full-precision pi.
constexpr double kPi = 3.14159265358979;

double whole(double v) { return common::num::roundHalfEven(v); }

// The centring shift along one axis: half the free room (rounded, then halved towards zero)
// less the smallest coordinate.
double shift(double room, double minimum, double maximum)
{
    // With room 100 and coordinates from -20 to 31, 49 pixels are free, half is 24, and the shift
    // of 44 puts the smallest coordinate at 24. A picture too large gives a negative half and
    // overhangs on both sides.
    const qint64 free = qint64(whole(room - (maximum - minimum)));
    return double(free / 2) - minimum;
}

} // namespace

void PicRotate(platform::PictureBox* source, platform::PictureBox* target, qint32 angle)
{
    if (!source || !target)
        return;
    // Pixels are needed because the corners are computed from the picture's pixel size and
    // compared with the target's ScaleWidth and ScaleHeight.
    source->setScaleMode(platform::ScaleMode::Pixels);
    target->setScaleMode(platform::ScaleMode::Pixels);
    target->Cls();

    const QSize size = source->pictureSize();
    const double w = size.width();
    const double h = size.height();
    if (w > 0 && h > 0) {
        const double t = angle * kPi / 180.0;
        // The turned upper left, upper right and lower left corners, the last being the fixed
        // point. A 40 x 30 picture at 90 degrees gives (30, 30), (30, 70) and (0, 30). The fourth
        // corner, here (0, 70), serves only the bounding box, as the blit needs three.
        QPointF p1(whole(h * std::sin(t)), whole(h - h * std::cos(t)));
        QPointF p2(whole(p1.x() + w * std::cos(t)), whole(p1.y() + w * std::sin(t)));
        QPointF p3(0, h);
        const QPointF p4(whole(w * std::cos(t)), whole(h + w * std::sin(t)));

        const double xs[] = {p1.x(), p2.x(), p3.x(), p4.x()};
        const double ys[] = {p1.y(), p2.y(), p3.y(), p4.y()};
        const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
        const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
        const QPointF d(shift(target->ScaleWidth(), *minX, *maxX), shift(target->ScaleHeight(), *minY, *maxY));
        p1 += d;
        p2 += d;
        p3 += d;
        target->PlgBlt(source->image(), QRect(0, 0, int(w), int(h)), p1, p2, p3);
    }
    target->Refresh();
    source->setScaleMode(platform::ScaleMode::Twips);
    target->setScaleMode(platform::ScaleMode::Twips);
}

void DrawingToPicture(platform::PictureBox* box)
{
    if (!box)
        return;
    // Copied before Cls, which would wipe the drawing.
    const QImage drawing = box->image().copy();
    box->Cls();
    box->setPicture(drawing);
}

} // namespace qemtest
