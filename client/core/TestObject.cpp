/*
 * Holds the one test object and the run data that the rest of the client shares, and resets both.
 */
#include "client/core/TestObject.h"

#include "client/core/ClientActions.h"

namespace qemm {

namespace {

TestRunData g_run;

void releaseTestObject() { testObject().release(); }

} // namespace

platform::ObjectRef& testObject()
{
    // The first call also registers the release hook, once; later calls only return the object.
    static platform::ObjectRef object;
    // ReleaseAll ends the running test too.
    static const bool installed = (setTestObjectRelease(&releaseTestObject), true);
    Q_UNUSED(installed)
    return object;
}

TestRunData& testRun() { return g_run; }

void resetTestRun()
{
    // Released first, so the test has ended before its arrays are emptied.
    testObject().release();
    g_run = TestRunData();
}

} // namespace qemm
