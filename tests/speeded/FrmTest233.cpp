/*
 * Sets up the figure puzzle window with 36 formal items at six a picture, so six formal pictures
 * and the practice one match the seven ends that pictureEnds() takes.
 */
#include "tests/speeded/FrmTest233.h"

#include "tests/engine/PicturePack.h"

QEM_TEST_WINDOW(FrmTest233, qemtest::FrmTest233)

namespace qemtest {

namespace {

FigurePuzzleDesign design233()
{
    FigurePuzzleDesign d;
    d.formalItems = 36;
    d.formalPerPicture = 6;
    d.candidates = 8;
    d.endText = QStringLiteral("Ending ...");
    return d;
}

} // namespace

FrmTest233::FrmTest233()
    : FigurePuzzleWindow(QStringLiteral("FrmTest233"), design233())
{
}

QList<qint64> FrmTest233::pictureEnds()
{
    // Sheets 0 to 6 end where item texts 1 to 7 say.
    return takePictureEnds(1, 7);
}

} // namespace qemtest
