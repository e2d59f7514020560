// Prints the peak memory (RSS and PSS, summed over the process and all its helper processes)
// of the client's end-to-end road test run offscreen, beside the reference window's against a
// service program, in interleaved rounds, as medians. The road test's own process is the
// client's process, and also runs the stand-in service it talks to (its HTTP workers, member
// store and served files) and the test harness: they count in its figure, which is printed
// apart from the browser engine's helper processes.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

bench::TreeMemory measure(const QString& program, const QStringList& arguments, const QString& home, bool* ok)
{
    QProcess p;
    p.setProcessEnvironment(bench::headlessEnvironment(home));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        *ok = false;
        return {};
    }
    const bench::TreeMemory peak = bench::sampleTreeUntilFinished(p, 600000);
    *ok = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(10000);
    }
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> reference = bench::runReferenceIfAsked(argc, argv))
        return *reference;
#ifndef QEM_ROAD_TEST_PROGRAM
    std::fprintf(stderr, "memory_bench: built without the tests, so there is no road to measure\n");
    return 1;
#else
    const int rounds = bench::roundsFrom(argc, argv, 3);
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    bench::ServiceProcess service;
    if (!service.start(root.path() + "/service"))
        return 1;
    const QString referenceUrl = service.referencePage();
    std::vector<double> roadRss, roadPss, refRss, refPss, roadMain, refMain, roadHelpers, refHelpers;
    int roadProcesses = 0, refProcesses = 0;
    for (int i = 0; i < rounds; ++i) {
        bool ok = false;
        const bench::TreeMemory road = measure(QStringLiteral(QEM_ROAD_TEST_PROGRAM), {QStringLiteral("--gtest_filter=MainRoad.*")},
                                               root.path() + QStringLiteral("/road%1").arg(i), &ok);
        if (!ok) {
            std::fprintf(stderr, "memory_bench: the road test failed\n");
            return 1;
        }
        const bench::TreeMemory ref = measure(QCoreApplication::applicationFilePath(), bench::referenceArguments(referenceUrl),
                                              root.path() + QStringLiteral("/ref%1").arg(i), &ok);
        if (!ok) {
            std::fprintf(stderr, "memory_bench: the reference window failed\n");
            return 1;
        }
        roadRss.push_back(road.peakRssKb / 1024.0);
        roadPss.push_back(road.peakPssKb / 1024.0);
        refRss.push_back(ref.peakRssKb / 1024.0);
        refPss.push_back(ref.peakPssKb / 1024.0);
        roadMain.push_back(road.mainPssAtPeakKb / 1024.0);
        refMain.push_back(ref.mainPssAtPeakKb / 1024.0);
        roadHelpers.push_back((road.peakPssKb - road.mainPssAtPeakKb) / 1024.0);
        refHelpers.push_back((ref.peakPssKb - ref.mainPssAtPeakKb) / 1024.0);
        roadProcesses = std::max(roadProcesses, road.peakProcesses);
        refProcesses = std::max(refProcesses, ref.peakProcesses);
    }
    const double rss = bench::median(roadRss), pss = bench::median(roadPss);
    const double rrss = bench::median(refRss), rpss = bench::median(refPss);
    std::printf("Peak memory of the process tree, medians of %d interleaved rounds:\n", rounds);
    std::printf("  %-28s %8.1f MB RSS %8.1f MB PSS  (%d processes at most)\n", "road test (offscreen)", rss, pss, roadProcesses);
    std::printf("  %-28s %8.1f MB RSS %8.1f MB PSS  (%d processes at most)\n", "reference window", rrss, rpss, refProcesses);
    std::printf("  %-28s %8.2f x RSS   %8.2f x PSS  (target PSS <= 1.50 x)%s\n", "ratio", rss / rrss, pss / rpss,
                pss / rpss <= 1.5 ? "" : "  OVER");
    const double main = bench::median(roadMain), rmain = bench::median(refMain);
    const double helpers = bench::median(roadHelpers), rhelpers = bench::median(refHelpers);
    std::printf("At the peak, PSS of the process itself / of the browser engine's helper processes:\n");
    std::printf("  %-28s %8.1f MB        %8.1f MB  (the client, with the in-process service and the test harness)\n",
                "road test", main, helpers);
    std::printf("  %-28s %8.1f MB        %8.1f MB\n", "reference window", rmain, rhelpers);
    return 0;
#endif
}
