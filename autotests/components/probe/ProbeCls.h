#pragma once

#include "common/MemberTable.h"

#include <QString>

namespace probe {

// A test component with the kinds of members the system's components have: properties,
// a read-only state, by-reference arguments, a failing member, and a write that runs a
// pumped wait (as a download runs inside its token write).
class ProbeCls : public common::MemberTable {
public:
    ProbeCls();
    ~ProbeCls() override;

private:
    QString m_name;
    QString m_state;
    QString m_destroyMarker;
    int m_writes = 0;
    int m_stepMs = 250;
};

} // namespace probe
