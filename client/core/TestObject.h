#pragma once

#include "platform/Component.h"

#include <QString>
#include <QVector>

// The running test as the client keeps it: the test library object that the hand-over creates
// and the test watch polls, and the answer, time and key arrays of the test.
namespace qemm {

// The test library object of the running test (null when none). The hand-over creates it
// (after releasing any earlier one) and starts the test watch; the watch or ReleaseAll releases
// it, which ends the test library's windows.
platform::ObjectRef& testObject();

// The client-wide values of the test of the current run. The arrays are 1-based (element 0 is
// unused) and sized by the hand-over to the row's item count.
struct TestRunData {
    QVector<qint32> Answers; // filled by the test watch from the test object
    QVector<double> Times;   // milliseconds, filled by the test watch
    QVector<qint32> ItemKeys; // the number before the first "." of each item text
    qint32 TestInProgress = 0; // the test id the introduction started
    qint32 ScoringCode = 0;    // header field 7 of the item file: below 2 the client scores
};
TestRunData& testRun();

// Back to a fresh library: the object released, no run.
void resetTestRun();

} // namespace qemm
