#pragma once

#include <QString>

// The agent edition's values about the client a test is run for: the option letters and the
// client record number taken from the agent's test link, the service code typed at login, and
// the test name of the last test information page. The hand-over to the test library reads
// them.
namespace qemm {

struct TestUserInfo {
    QString OP;    // option letters
    qint32 OI = 0; // client record number
    qint32 GI = 0; // the service code of the login
};

TestUserInfo& testUserInfo();
// The test name for the test library: the text after "&tname=" of the last test information
// page; emptied when any page of the agent window completes.
QString& agentTestName();
void resetTestUserInfo();

} // namespace qemm
