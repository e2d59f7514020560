/*
 * Sizes a row of tab headers by dropping one at a time and recomputing the width.
 */
#include "assistant/core/TabRow.h"

#include "common/Numeric.h"

#include <algorithm>
#include <cmath>

namespace pilo {

TabRow layoutTabRow(const QList<int>& visible, int current, double rightEdge)
{
    TabRow row;
    row.inRow = visible;
    double width = 0;
    for (;;) {
        const qsizetype j = row.inRow.size();
        if (j == 0)
            return row;
        // With rightEdge 10000, seven tabs give 1086, so one leaves; six give 1277, which becomes
        // 1290 below. A lone tab is accepted even under 1200.
        width = common::num::roundHalfEven((rightEdge - 60.0 * double(j) - 240 - 1740) / double(j));
        if (width >= 1200 || j == 1)
            break;
        // The current tab keeps its place: the first header leaves instead.
        if (row.inRow.last() == current)
            row.inRow.removeFirst();
        else
            row.inRow.removeLast();
    }
    width = std::min(width, 2400.0);
    if (std::fmod(width, 30.0) != 0)
        width = common::num::roundHalfEven(width / 30.0) * 30.0;
    row.width = int(width);
    return row;
}

} // namespace pilo
