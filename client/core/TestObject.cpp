#include "client/core/TestObject.h"

#include "client/core/ClientActions.h"

namespace qemm {

namespace {

TestRunData g_run;
AgentValues g_agent;

void releaseTestObject() { testObject().release(); }

} // namespace

platform::ObjectRef& testObject()
{
    static platform::ObjectRef object;
    // ReleaseAll ends the running test too.
    static const bool installed = (setTestObjectRelease(&releaseTestObject), true);
    Q_UNUSED(installed)
    return object;
}

TestRunData& testRun() { return g_run; }
AgentValues& agentValues() { return g_agent; }

void resetTestRun()
{
    testObject().release();
    g_run = TestRunData();
    g_agent = AgentValues();
}

} // namespace qemm
