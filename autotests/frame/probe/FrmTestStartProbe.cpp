/*
 * Registers the window under its test index and keeps each feedback as code/milliseconds text in
 * order of arrival.
 */
#include "FrmTestStartProbe.h"

QEM_TEST_WINDOW_ROW(FrmTestStartProbe, FrmTestStartProbe, FrmTestStartProbe::kTestIndex)

FrmTestStartProbe::FrmTestStartProbe()
    : ProbeWindow(QStringLiteral("FrmTestStartProbe"), {2, QStringLiteral("Box"), 2000, 4000, 3600})
{
}

void FrmTestStartProbe::showFeedback(int answerCode, qint64 ms)
{
    m_feedback << QStringLiteral("%1/%2").arg(answerCode).arg(ms);
}
