#include "tests/speeded/FrmTest248.h"

#include "common/FigurePuzzlePack.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest248, qemtest::FrmTest248)

namespace qemtest {

namespace {

FigurePuzzleDesign design248()
{
    FigurePuzzleDesign d;
    d.formalItems = 24;
    d.formalPerPicture = 24;
    d.candidates = 6;
    d.practiceRight[0] = d.practiceRight[1] = d.practiceRight[2] = d.practiceRight[3] = 6;
    d.alwaysOrientationOne = true;
    d.endText = QStringLiteral("Item: Ending ...");
    return d;
}

} // namespace

FrmTest248::FrmTest248()
    : FigurePuzzleWindow(QStringLiteral("FrmTest248"), design248())
{
}

QList<qint64> FrmTest248::pictureEnds()
{
    // The item texts are not read: the practice sheet ends at the shared end, the formal
    // sheet at the test's own.
    return {common::kFigurePuzzlePracticeEnd, common::figurePuzzleFormalEnd(runState().TestIndex)};
}

} // namespace qemtest
