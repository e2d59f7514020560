#pragma once

#include <QString>
#include <QVector>

// How the questionnaire windows merge items into screens and groups and draw their orders.
namespace qemtest {

// One screen of a window that merges items into screens: the stem and its options as
// "stem#option#option...", the first item it stands for and how many.
struct StemScreen {
    QString text;
    int first = 0;
    int lines = 0;
};

// Groups the item texts first..last (1-based into `texts`): an item whose text does not end in
// "#" starts a screen and carries its first option, "#" and the stem; each directly following
// item ending in "#" adds one option. "A1#S", "A2#", "A3#" make "S#A1#A2#A3" with three lines.
QVector<StemScreen> groupScreens(const QVector<QString>& texts, int first, int last);
// A random order of 1..count (GetRndNum drawn again while the number is taken or 0).
QVector<int> drawScreenOrder(int count);
// The order of consecutive parts of the given sizes, each shuffled within itself (1-based;
// index 0 unused): each part draws GetRndNum(size) until the value is new, and the value drawn
// last carries into the next part, whose first position takes it without a new draw.
QVector<int> drawPartOrder(const QVector<int>& sizes);
// A screen's or group's time shared by its items: round(ms / lines), halves to even.
qint32 shareOfTime(qint32 ms, int lines);

} // namespace qemtest
