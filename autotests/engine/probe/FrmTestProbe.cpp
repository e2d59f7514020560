#include "FrmTestProbe.h"

#include "tests/engine/TestRunState.h"

// In a test build the probe is the window of test index 21.
QEM_TEST_WINDOW_ROW(FrmTestProbe, FrmTestProbe, 21)

FrmTestProbe::FrmTestProbe()
    : ProbeWindow(QStringLiteral("FrmTestProbe"), {4, QStringLiteral("Option"), 600, 2600, 4200})
{
}

void FrmTestProbe::loadWindow()
{
    qemtest::runState().CharsPerRow = 16;
    qemtest::runState().RowGap = 260;
    ProbeWindow::loadWindow();
}
