// Placeholders for windows not yet part of this build; each goes when its window comes.
#include "client/windows/WindowSeams.h"

#include "common/ErrorReport.h"

namespace qemm {

void SelectedItemRefresh()
{
    common::errReport(QStringLiteral("SelectedItemRefresh"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void ShowMyTests()
{
    common::errReport(QStringLiteral("ShowMyTests"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

} // namespace qemm
