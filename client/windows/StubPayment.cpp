// Placeholders for windows not yet part of this build; each goes when its window comes.
#include "client/windows/WindowSeams.h"

#include "common/ErrorReport.h"

namespace qemm {

void NeedMoney(const QString&, platform::Form*)
{
    common::errReport(QStringLiteral("NeedMoney"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

} // namespace qemm
