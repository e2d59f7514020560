/*
 * Computes the biorhythm curves and turns single values into text and chart positions. The table
 * takes nothing but a day count, so rhythmDays comes first, and rhythmChartDrawn tells whether to
 * draw.
 */
#include "assistant/core/BodyRhythm.h"

#include "common/Numeric.h"

#include <cmath>

namespace pilo {

namespace {
constexpr double kTwoPi = 6.28318530717958;
}

qint64 rhythmDays(const QDate& birthday, const QDate& today) { return birthday.daysTo(today); }

bool rhythmChartDrawn(qint64 days) { return days > 365; }

RhythmTable rhythmTable(qint64 days)
{
    RhythmTable t{};
    for (int c = 0; c < 3; ++c) {
        const int period = kRhythmPeriods[size_t(c)];
        for (int i = 1; i <= kRhythmColumns; ++i) {
            // The phase within the period, kept in 1..P as the chart counts it (sin is periodic).
            qint64 phase = (days + i - kRhythmToday) % period;
            // The remainder keeps the dividend's sign: day 0 at column 1 gives -9 % 23 = -9, made
            // 14 here.
            if (phase < 0)
                phase += period;
            t[size_t(c)][size_t(i - 1)] = std::sin(kTwoPi * double(phase) / period);
        }
    }
    for (int i = 0; i < kRhythmColumns; ++i)
        t[3][size_t(i)] = (t[0][size_t(i)] + t[1][size_t(i)] + t[2][size_t(i)]) / 3.0;
    return t;
}

QString rhythmValueText(double value)
{
    const double rounded = common::num::roundHalfEven(value * 100.0) / 100.0;
    QString text = QString::number(rounded, 'g', 15);
    // A tiny negative such as -0.004 rounds to minus zero, which would otherwise read "-0.00".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".00");
    text.replace(QStringLiteral("-."), QStringLiteral("-0."));
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    return text;
}

double rhythmY(double value) { return 7700.0 - 1760.0 * (2.0 + value); }

// The step from column 8 to 9 is narrower: 2385 to 2640 is 255 twips, not 270.
int rhythmColumnLeft(int column) { return column <= 8 ? 495 + 270 * (column - 1) : 2640 + 270 * (column - 9); }

} // namespace pilo
