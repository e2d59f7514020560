/*
 * Collects the body of a completed transfer in pieces and turns it into text in one go. The
 * transfer's state signal drives onState, which sets the answer before the done flag, so whoever
 * sees the flag finds the text in place.
 */
#include "common/InetAttempt.h"

#include "common/ErrorReport.h"
#include "platform/CodePage.h"

#include <QPointer>

namespace common {

InetAttempt::InetAttempt() : InetAttempt(Rules{}) {}

InetAttempt::InetAttempt(Rules rules) : inet(new platform::Inet(this)), m_rules(std::move(rules))
{
    connect(inet, &platform::Inet::StateChanged, this, [this](int state) { onState(state); });
}

void InetAttempt::onState(int state)
{
    // m_reading is never reset, so a completion signalled again, even during GetChunk, starts no
    // second read.
    if (state != platform::Inet::StateResponseCompleted || m_reading)
        return;
    m_reading = true;
    QPointer<InetAttempt> self(this);
    QByteArray bytes;
    bool repeated = false;
    for (;;) {
        const QByteArray piece = inet->GetChunk(1023);
        if (!self)
            return;
        if (piece.isEmpty()) {
            // One repeat for the whole answer, not one per piece.
            if (m_rules.retryTimedOutRead && inet->errorNumber() == platform::Inet::TimeoutError && !repeated) {
                repeated = true;
                continue;
            }
            // A failed read ends the reading; what came so far is the answer.
            break;
        }
        bytes += piece;
    }
    if (!m_rules.incompleteReportWhere.isEmpty() && inet->outcome() == platform::Inet::Outcome::Incomplete)
        errReport(m_rules.incompleteReportWhere, err::Custom, inet->errorText(), inet->url());
    answer = platform::codepage::fromGbk(bytes);
    done = true;
}

} // namespace common
