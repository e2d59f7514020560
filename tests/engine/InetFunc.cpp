#include "tests/engine/InetFunc.h"

#include "tests/engine/ErrReport.h"

namespace qemtest {

bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool stripLineBreaks, bool moreRetries,
              bool ownerEnabled, const QString& method, int timeoutSeconds)
{
    Q_UNUSED(url) Q_UNUSED(owner) Q_UNUSED(stripLineBreaks) Q_UNUSED(moreRetries) Q_UNUSED(ownerEnabled)
    Q_UNUSED(method) Q_UNUSED(timeoutSeconds)
    takeReportFlag();
    answer.clear();
    return false;
}

} // namespace qemtest
