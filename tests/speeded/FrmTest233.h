#pragma once

#include "tests/speeded/FigurePuzzle.h"

namespace qemtest {

// The figure puzzles of tests 233 and 234: seven sheets (the practice sheet and six formal
// sheets of six puzzles each), their ends named by item texts 1 to 7, eight candidates, any of
// the eight orientations before 21:00 and before the last sheet.
class FrmTest233 : public FigurePuzzleWindow {
    Q_OBJECT
public:
    FrmTest233();

protected:
    QList<qint64> pictureEnds() override;
};

} // namespace qemtest
