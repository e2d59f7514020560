// A client of its own for the tests that break a run off with a real kill: it logs the sample
// member in at the service given as its argument, lets the stand-in test library end a run of
// test 304 and follows the result road until the watch has released the test. Settings (the
// program folder, the sites) come from the starting test's configuration folder.
#include "ClientRoad.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/TestObject.h"
#include "client/core/TestTable.h"
#include "client/core/WindowSeams.h"
#include "platform/Wait.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString base = app.arguments().value(1);
    if (base.isEmpty())
        return 2;
    qemm::resetClientLibrary();
    if (!road::login(base, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")))
        return 3;
    qemm::member().AssignedTests = 1;
    const int row = road::addTestRow(304);
    road::prepareRun(row);
    auto run = road::installStandIn();
    run->shown = 6;
    run->answers = road::answerString({1, 2, 3, 4, 1, 2});
    run->times = road::timeString({900, 800, 700, 600, 500, 400});
    run->state = QStringLiteral("END.");
    qemm::StartTestWatch();
    return platform::waitUntil([] { return qemm::testObject().isNull(); }, 600000) ? 0 : 4;
}
