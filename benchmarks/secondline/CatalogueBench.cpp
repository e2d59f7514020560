// The second line's catalogue load: the line is started once as its hosts start it, then the
// main window loads its catalogue again round after round; the bench prints the median and
// quartiles of the whole load and of its three parts (reading the test-list library, writing
// the page folder's files, writing the list and main panes).
#include "BenchSupport.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/Windows.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/SecondLineHost.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (const std::optional<int> code = bench::runReferenceIfAsked(argc, argv))
        return *code;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int rounds = bench::roundsFrom(argc, argv, 20);

    ServiceFixture service;
    if (!service.start()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    serveComponents(service, servedComponents({QStringLiteral(QEM_SERVED_DIR)}));
    installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)});
    installServedComponent(QStringLiteral("ZUB_TestList.dll"), {QStringLiteral(QEM_SERVED_DIR)});
    zub::installWindows();
    SecondLineHost host(service.baseUrl());
    const QString answer = host.queryVersion();
    host.object() = platform::ObjectRef::fromObject(std::make_unique<zub::ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
    host.start(answer);
    platform::waitUntil([] { return zub::highestTestId() > 0 && zub::FrmMain::current(); }, 120000);
    zub::FrmMain* main = zub::FrmMain::current();
    if (!main) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }
    std::vector<double> whole, library, files, panes;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        main->GetTestList();
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
        const zub::FrmMain::LoadTimes times = main->lastLoadTimes();
        library.push_back(times.libraryMs);
        files.push_back(times.filesMs);
        panes.push_back(times.panesMs);
    }
    const auto print = [](const char* what, const std::vector<double>& v) {
        const bench::Spread s = bench::spreadOf(v);
        std::printf("%-26s median %8.2f ms  (quartiles %.2f .. %.2f)\n", what, s.median, s.low, s.high);
    };
    std::printf("catalogue load of %d tests, %d rounds\n", zub::highestTestId(), rounds);
    print("whole load", whole);
    print("library read", library);
    print("page folder files written", files);
    print("panes written", panes);
    host.release();
    service.stop();
    return 0;
}
