#pragma once

#include <QString>

#include <optional>

// Help requests: the 30-minute spacing of the user's own requests (on the monotonic clock, so
// midnight and clock changes do not matter), the relayed request's fields, and the messages it
// becomes. The fields come from the server and are escaped in the messages.
namespace pilo::help {

class RequestGate {
public:
    // True when no request was sent in the last 30 minutes (always for the first).
    bool allowed(qint64 nowMs) const { return m_lastMs < 0 || nowMs - m_lastMs >= 30LL * 60 * 1000; }
    void sent(qint64 nowMs) { m_lastMs = nowMs; }

private:
    qint64 m_lastMs = -1;
};

struct Request {
    QString sender;
    QString title;
    QString page;
    QString id;
    QString place;
};
// sender#title#page#id#place; nothing without "#" or with an id that is not a number.
std::optional<Request> parse(const QString& payload);

// The message the user gets about his own request, and the one others get.
QString ownMessage(const Request& r, const QString& base);
QString othersMessage(const Request& r, const QString& base);

} // namespace pilo::help
