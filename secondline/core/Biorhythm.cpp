/*
 * Turns the days since birth into sine curves and gives their places on the page. For each cycle
 * the days are reduced to a phase, and the columns are filled outward from today's. The average
 * and the index texts come last because they read the finished rows.
 */
#include "secondline/core/Biorhythm.h"

#include "common/Numeric.h"

#include <cmath>

namespace zub::bio {

qint64 daysLived(const QDate& birth, const QDate& today) { return birth.isValid() ? birth.daysTo(today) : 0; }

bool opens(const QString& name, qint64 days) { return !name.isEmpty() && days > 365; }

Chart compute(qint64 days)
{
    Chart chart;
    for (int row = 0; row < 3; ++row) {
        const int period = kPeriods[row];
        const int p = int(days % period);
        auto value = [period](int phase) { return std::sin(2 * M_PI * phase / period); };
        chart.values[row][kToday] = value(p);
        int phase = p;
        // With 400 days and a period of 23 today's phase is 9: columns 9 to 2 get phases 8 to 1,
        // and column 1 wraps to 23.
        for (int col = kToday - 1; col >= 1; --col) {
            phase -= 1;
            if (phase < 1)
                phase += period; // a phase of 1 is followed by P (and 0 by P - 1)
            chart.values[row][col] = value(phase);
        }
        phase = p;
        for (int col = kToday + 1; col <= kColumns; ++col) {
            phase += 1;
            if (phase > period)
                phase = 1;
            chart.values[row][col] = value(phase);
        }
    }
    for (int col = 1; col <= kColumns; ++col)
        chart.values[3][col] = (chart.values[0][col] + chart.values[1][col] + chart.values[2][col]) / 3;
    for (int row = 0; row < 4; ++row)
        chart.todayIndex[row] = indexText(chart.values[row][kToday]);
    return chart;
}

QString indexText(double v)
{
    const double index = common::num::roundHalfEven(100 * (1 + v) / 2, 2);
    // Always two decimals, so the four numbers line up under their headings.
    return QString::number(index, 'f', 2);
}

// The step from column 8 (2385) to column 9 (2640) is 255 twips, not 270.
int columnLeft(int column) { return column <= 8 ? 495 + 270 * (column - 1) : 2640 + 270 * (column - 9); }

// Larger values lie higher on the page: 1 gives 2420, 0 gives 4180 and -1 gives 5940.
double valueY(double v) { return 7700 - 1760 * (2 + v); }

} // namespace zub::bio
