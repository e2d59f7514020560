/*
 * Keeps one shared record and one shared test name, handed out by reference and reset together.
 */
#include "client/core/TestUserInfo.h"

namespace qemm {

namespace {
TestUserInfo g_info;
QString g_testName;
} // namespace

TestUserInfo& testUserInfo() { return g_info; }
QString& agentTestName() { return g_testName; }

void resetTestUserInfo()
{
    g_info = TestUserInfo();
    g_testName.clear();
}

} // namespace qemm
