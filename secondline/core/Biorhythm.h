#pragma once

#include <QColor>
#include <QDate>
#include <QString>

// The biorhythm chart's numbers: the physical (23 days), emotional (28) and intellectual (33)
// cycles over 39 days around today (column 10), their average, and today's index numbers.
namespace zub::bio {

inline constexpr int kColumns = 39;
inline constexpr int kToday = 10;
inline constexpr int kPeriods[3] = {23, 28, 33};
inline const QColor kRowColors[4] = {QColor(0, 121, 201), QColor(148, 118, 15), QColor(199, 0, 36), QColor(15, 161, 60)};

struct Chart {
    // values[row][column], rows physical, emotional, intellectual, average; columns 1..39.
    double values[4][kColumns + 1] = {};
    QString todayIndex[4];
};

// Days from the birth date to today.
qint64 daysLived(const QDate& birth, const QDate& today);
// The chart for the days lived; the average row is the plain mean of the three rhythms.
Chart compute(qint64 daysLived);
// 100 (1 + v) / 2 written with two decimals ("0.50", "50.00").
QString indexText(double v);
// Column geometry in twips: left edges and the vertical scale.
int columnLeft(int column);
double valueY(double v);
// Whether the chart opens at all: a name, and more than 365 days lived.
bool opens(const QString& name, qint64 daysLived);

} // namespace zub::bio
