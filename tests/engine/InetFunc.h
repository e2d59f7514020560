#pragma once

#include <QString>

class QWidget;

// The test library's HTTP request: one GET or POST with retries, through a hidden transfer
// window made anew for every attempt.
namespace qemtest {

// Requests the address and waits (pumping) for the answer: up to 6 attempts 5 seconds apart
// with moreRetries, else 3 attempts 8 seconds apart, each given timeoutSeconds. True with the
// answer (CR LF removed when stripLineBreaks); False after the last attempt, reported as
// "InetFunc" (except for an error report's own request). The owner is enabled as asked during
// the request and enabled again after it.
bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool stripLineBreaks, bool moreRetries,
              bool ownerEnabled, const QString& method, int timeoutSeconds);

} // namespace qemtest
