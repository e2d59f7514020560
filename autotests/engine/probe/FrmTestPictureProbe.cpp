#include "FrmTestPictureProbe.h"

#include "platform/PictureBox.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"

// In a test build the probe is the window of test index 60 (a test of no sample pack, so that the test serves its own).
QEM_TEST_WINDOW_ROW(FrmTestPictureProbe, FrmTestPictureProbe, 60)

FrmTestPictureProbe::FrmTestPictureProbe()
    : qemtest::TestWindow(QStringLiteral("FrmTestPictureProbe"))
{
}

void FrmTestPictureProbe::loadWindow()
{
    addPicturePackBar();
    for (int i = 0; i < 2; ++i)
        addSelButton(i, QStringLiteral("Option %1").arg(QChar('A' + i)), 600 + i * 2600, 4600, 2400, 700);
    clearItem();
}

bool FrmTestPictureProbe::startsWithPicturePack()
{
    ++m_started;
    fetchPicturePack();
    return true;
}

bool FrmTestPictureProbe::drawItem(const QString& text)
{
    m_shown = text;
    const int index = itemIndex(qemtest::runState().CurrentItem);
    PicShow()->Cls();
    if (index >= 1 && index < Img().size())
        PicShow()->PaintPicture(Img().at(index), 600, 600);
    for (int i = 0; i < selCount(); ++i) {
        PicSel(i)->show();
        PicSel(i)->setEnabled(true);
        qemtest::PicSelDraw(i, qemtest::look::Normal, PicSel(i), lblSel(i), true);
    }
    return true;
}
