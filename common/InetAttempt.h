#pragma once

#include "platform/Inet.h"

#include <QObject>
#include <QString>

namespace common {

// One try of a text request: its own transfer, completion flag and answer, read in code page
// 936 once the answer is complete. A failed transfer never completes: the caller's time-out
// ends the try.
class InetAttempt : public QObject {
public:
    struct Rules {
        bool retryTimedOutRead = false; // a read that timed out is tried once more
        QString incompleteReportWhere;  // where a partly read answer is reported; empty: not reported
    };

    InetAttempt();
    explicit InetAttempt(Rules rules);

    platform::Inet* inet;
    bool done = false;
    QString answer;

private:
    void onState(int state);

    Rules m_rules;
    bool m_reading = false;
};

} // namespace common
