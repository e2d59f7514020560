/*
 * Merges runs of item texts into screens, draws shuffled orders, and shares a measured time among
 * items. Both shuffles redraw until a number is new, keeping the used ones as text with a space on
 * either side, so that 1 is not found inside 10.
 */
#include "tests/selfreport/ItemGroups.h"

#include "common/Numeric.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QStringList>

namespace qemtest {

QVector<StemScreen> groupScreens(const QVector<QString>& texts, int first, int last)
{
    QVector<StemScreen> screens;
    QString stem;
    QStringList options;
    // Writes the collected stem and options into the last screen. It must run before the next
    // screen is appended and once more after the loop, or a screen would keep an empty text.
    auto close = [&] {
        if (screens.isEmpty() || screens.last().lines == 0)
            return;
        screens.last().text = stem + QLatin1Char('#') + options.join(QLatin1Char('#'));
    };
    for (int i = first; i <= last && i < texts.size(); ++i) {
        const QString& t = texts.at(i);
        if (!t.endsWith(QLatin1Char('#')) || screens.isEmpty()) {
            close();
            const qsizetype hash = t.indexOf(QLatin1Char('#'));
            StemScreen s;
            s.first = i;
            screens.append(s);
            if (t.endsWith(QLatin1Char('#'))) {
                // A list that opens with a continuation: a screen without a stem.
                stem.clear();
                options = QStringList{t.left(t.size() - 1)};
            } else {
                stem = hash < 0 ? QString() : t.mid(hash + 1);
                options = QStringList{hash < 0 ? t : t.left(hash)};
            }
        } else {
            options << t.left(t.size() - 1);
        }
        screens.last().lines += 1;
    }
    close();
    return screens;
}

QVector<int> drawScreenOrder(int count)
{
    QVector<int> order;
    QString used = QStringLiteral(" 0 ");
    // Starting at 0, which is listed as used, forces a draw for the first position.
    int candidate = 0;
    for (int j = 1; j <= count; ++j) {
        while (used.contains(QLatin1Char(' ') + QString::number(candidate) + QLatin1Char(' ')))
            candidate = GetRndNum(count);
        used += QLatin1Char(' ') + QString::number(candidate) + QLatin1Char(' ');
        order << candidate;
    }
    return order;
}

QVector<int> drawPartOrder(const QVector<int>& sizes)
{
    QVector<int> order(1, 0);
    // Declared outside the parts' loop so that it carries over. With sizes 3 and 2, a first part
    // ending on 2 makes the second open with 2 + 3 = 5, while one ending on 3 is redrawn because 3
    // exceeds 2.
    int value = 0;
    int offset = 0;
    for (int size : sizes) {
        QString taken = QStringLiteral(" 0 ");
        for (int j = 1; j <= size; ++j) {
            while (value > size || taken.contains(QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ')))
                value = GetRndNum(size);
            taken += QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ');
            order << value + offset;
        }
        offset += size;
    }
    return order;
}

qint32 shareOfTime(qint32 ms, int lines)
{
    return lines > 0 ? qint32(common::num::roundHalfEven(double(ms) / lines)) : ms;
}

} // namespace qemtest
