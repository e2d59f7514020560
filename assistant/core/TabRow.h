#pragma once

#include <QList>

// The tabbed browser's row of tab headers: which visible headers keep a place in the row and how
// wide each is, so that every header in the row gets at least 1200 twips.
namespace pilo {

struct TabRow {
    QList<int> inRow;  // tab numbers in the row, in order
    int width = 0;     // twips, at most 2400, a multiple of 30
};

// `visible`: the visible tabs in order; `current`: the current tab; `rightEdge`: the left of the
// minimise picture. While the headers would be narrower than 1200 twips one leaves the row: the
// first one when the current tab is the last in the row, else the last one.
TabRow layoutTabRow(const QList<int>& visible, int current, double rightEdge);

} // namespace pilo
