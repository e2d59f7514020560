#pragma once

#include <QColor>
#include <QString>
#include <QVector>

class QWidget;

namespace platform {
class Label;
class PictureBox;
} // namespace platform

// What the windows that draw their own stimuli share: the shuffle of their boxes over the
// places, the item area, the place letters and the grey bar.
namespace qemtest {

// A random arrangement of n things over n places, as the task windows shuffle their boxes: for
// each place in turn, GetRndNum(n - 1) is drawn until it gives a thing not placed yet. Element
// i is the thing (0-based) standing at place i.
QVector<int> drawArrangement(int n);

// The item area (PicShow) in the given colour, shown, centred across the screen at `top`.
void placeItemArea(platform::PictureBox* show, const QColor& colour, double width, double height, double top = 2100);
// The full-width letter of place `index` (0 "Ａ", 1 "Ｂ", ...) in the container: the language
// font, bold, at `points`, transparent, sized to its caption and hidden.
platform::Label* addPlaceLetter(QWidget* container, const QString& name, int index, double points);
// The light grey bar, 315 twips high, drawn into the area.
void drawGreyBar(platform::PictureBox* area, double left, double top, double width);

} // namespace qemtest
