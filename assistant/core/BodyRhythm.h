#pragma once

#include <QDate>
#include <QString>

#include <array>

// The biorhythm chart's numbers: the three rhythms and their mean over 39 days around today, the
// texts of today's values and where a value is drawn.
namespace pilo {

inline constexpr int kRhythmColumns = 39;
inline constexpr int kRhythmToday = 10; // column 10 is today
inline constexpr std::array<int, 3> kRhythmPeriods{23, 28, 33};

// values[c][i]: curve c (0 physical, 1 emotional, 2 intellectual, 3 mean) at column i + 1.
using RhythmTable = std::array<std::array<double, kRhythmColumns>, 4>;

// Whole days from the birthday to today; the chart is drawn only above 365.
qint64 rhythmDays(const QDate& birthday, const QDate& today);
bool rhythmChartDrawn(qint64 days);
// The table for that many days since birth; curve 4 is the plain mean of the three rhythms.
RhythmTable rhythmTable(qint64 days);
// Today's value as text: rounded to hundredths (halves to even), ".00" added to a whole number,
// "0" in front of a bare point (0.5 -> "0.5", -0.25 -> "-0.25", 1 -> "1.00", 0 -> "0.00").
QString rhythmValueText(double value);
// The chart's y in twips for a value: +1 at 2420, 0 at 4180, -1 at 5940.
double rhythmY(double value);
// The left of a column (1 to 39) in twips.
int rhythmColumnLeft(int column);

} // namespace pilo
