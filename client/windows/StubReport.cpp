// Placeholders for windows not yet part of this build; each goes when its window comes.
#include "client/windows/WindowSeams.h"

#include "common/ErrorReport.h"

namespace qemm {

void ShowReportWindow()
{
    common::errReport(QStringLiteral("ShowReportWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void StartTestWatch()
{
    common::errReport(QStringLiteral("StartTestWatch"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

qint16 TestDataReLoad(qint32)
{
    common::errReport(QStringLiteral("TestDataReLoad"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
    return 0;
}

} // namespace qemm
