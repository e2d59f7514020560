#pragma once

#include <QString>
#include <QVector>

// The items of the adaptive visual memory test: figures of two to nine coloured squares and
// circles on a 3 x 3 grid, made at random until their predicted difficulty lies close to a
// target ability, and the end of the run that leaves six items out of the estimate.
namespace qemtest {

// The predicted chance of a right answer from an item's features (times in ms).
double visualMemoryP(int parts, int probe, double ms, int study, int delay, int kinds);
// The difficulty of a chance: 6 (0.5 - p), or 999 outside 0 to 1.
double visualMemoryB(double p);

struct VisualMemoryFeatures {
    int parts = 0, probe = 0, study = 0, delay = 0, kinds = 0;
    double tolerance = 0.1;
    double difficulty = 0;
    int draws = 0; // feature draws in all, over every widening of the tolerance
};

// An item text for target θ: study "$" delay "$" probe "$" positions "#" colours "#" shapes (the
// first position is the probe cell; colour 1 dark red, 2 green; shape 1 square, 2 circle). A
// figure already in `used` (each followed by ",") is not made again; the new one is added.
QString FigureCreate(double theta, QString& used, VisualMemoryFeatures* features = nullptr);

struct VisualMemoryItem {
    int study = 0, delay = 0, probe = 0;
    QString positions, colours, shapes;
};
// Reads an item text; false for a text that is not one.
bool visualMemoryItem(const QString& text, VisualMemoryItem& item);

// The end of the run: in each of three passes, from item 1 on, the wrong item with the lowest b
// and the right item with the highest b among those still in leave the estimate (a pass finds
// none of a kind when none is left). The responses, a, b and c (1-based) shrink to the rest.
void leaveOutSix(QString& responses, QVector<double>& a, QVector<double>& b, QVector<double>& c);

} // namespace qemtest
