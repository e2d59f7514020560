#pragma once

#include "tests/speeded/FigurePuzzle.h"

namespace qemtest {

// The figure puzzles of tests 248 to 256: the practice sheet and one formal sheet of 24
// puzzles, cut by the window's own table of ends, six candidates, always the standard layout.
class FrmTest248 : public FigurePuzzleWindow {
    Q_OBJECT
public:
    FrmTest248();

protected:
    QList<qint64> pictureEnds() override;
};

} // namespace qemtest
