#include "FrmTestProbe.h"

#include "platform/PictureBox.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"

// In a test build the probe is the window of test index 21.
QEM_TEST_WINDOW_ROW(FrmTestProbe, FrmTestProbe, 21)

FrmTestProbe::FrmTestProbe()
    : qemtest::TestWindow(QStringLiteral("FrmTestProbe"))
{
}

void FrmTestProbe::loadWindow()
{
    qemtest::runState().CharsPerRow = 16;
    qemtest::runState().RowGap = 260;
    for (int i = 0; i < 4; ++i)
        addSelButton(i, QStringLiteral("Option %1").arg(QChar('A' + i)), 600 + i * 2600, 4200, 2400, 700);
    clearItem();
}

bool FrmTestProbe::drawItem(const QString& text)
{
    m_shown = text;
    PicShow()->Cls();
    PicShow()->setCurrentX(600);
    PicShow()->setCurrentY(600);
    PicShow()->Print(text);
    for (int i = 0; i < selCount(); ++i) {
        PicSel(i)->show();
        PicSel(i)->setEnabled(true);
        qemtest::PicSelDraw(i, qemtest::look::Normal, PicSel(i), lblSel(i), true);
    }
    return true;
}
