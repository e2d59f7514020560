// Prints the peak memory (RSS and PSS, summed over the process and all its helper processes)
// of the client while a member takes a test offscreen, beside the reference window's, against
// the service program, in interleaved rounds, as medians.
//
// Two roads are measured when the build has them:
//  - the client program's road: the launcher program, fresh program folder, installs the
//    components and hands over to the main client, whose run-only scripted member (a build with
//    QEM_RUN_DRIVER) logs in, pays for and takes the sample questionnaire and reads its report.
//    The service is a program of its own: the tree measured is the client's alone.
//  - the road test: the same road in the end-to-end test program, whose process also runs the
//    stand-in service it talks to (its HTTP workers, member store and served files) and the test
//    harness; they count in its figure.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

struct Figures {
    std::vector<double> rss, pss, main, helpers;
    int processes = 0;

    void add(const bench::TreeMemory& m)
    {
        rss.push_back(m.peakRssKb / 1024.0);
        pss.push_back(m.peakPssKb / 1024.0);
        main.push_back(m.mainPssAtPeakKb / 1024.0);
        helpers.push_back((m.peakPssKb - m.mainPssAtPeakKb) / 1024.0);
        processes = std::max(processes, m.peakProcesses);
    }
    bool empty() const { return pss.empty(); }
};

// Runs the program to its end, sampling its tree; `ok` tells whether it ended well and, when
// `mustSay` is given, said so on its error output.
bench::TreeMemory measure(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                          const QString& log, const QByteArray& mustSay, bool* ok)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(log.isEmpty() ? QProcess::nullDevice() : log);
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
    if (*ok && !mustSay.isEmpty()) {
        QFile f(log);
        *ok = f.open(QIODevice::ReadOnly) && f.readAll().contains(mustSay);
    }
    return peak;
}

#ifdef QEM_RUN_DRIVER_BUILT
// The launcher's settings for a home of its own: its base addresses and the client's hosts on
// the service, a fresh program folder.
void writeSettings(const QString& home, const QString& base)
{
    QSettings s(home + QStringLiteral("/config/qem/qem.ini"), QSettings::IniFormat);
    const QString host = QUrl(base).authority();
    s.setValue(QStringLiteral("ProgramFolder"), home + QStringLiteral("/program"));
    // The sample data has the first base address answer badly; the launcher goes on to the next.
    for (int i = 1; i <= 9; ++i)
        s.setValue(QStringLiteral("Launcher/BaseAddress%1").arg(i), base + QStringLiteral("/b%1/").arg(i));
    s.setValue(QStringLiteral("Launcher/MainHost"), host);
    s.setValue(QStringLiteral("Launcher/AssistantHost"), host);
    s.setValue(QStringLiteral("Launcher/UninstallSite"), base);
}

bench::TreeMemory measureProgramRoad(const QString& home, const QString& base, bool* ok)
{
    QDir().mkpath(home);
    writeSettings(home, base);
    QProcessEnvironment env = bench::headlessEnvironment(home);
    env.insert(QStringLiteral("QEM_RUN_LOGIN"), QStringLiteral("zhangwei:zw2024pass"));
    env.insert(QStringLiteral("QEM_RUN_ROAD"), QStringLiteral("road"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qem.client.info=true"));
    const QString log = home + QStringLiteral("/qem.log");
    const bench::TreeMemory peak =
        measure(QStringLiteral(QEM_LAUNCHER_PROGRAM), {}, env, log, "the run's member reached the report", ok);
    if (!*ok) {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "memory_bench: the client program's road did not reach the report; it said:\n%s\n",
                     f.readAll().right(4000).constData());
    }
    return peak;
}
#endif

void printRow(const char* what, const Figures& f)
{
    std::printf("  %-30s %8.1f MB RSS %8.1f MB PSS  (%d processes at most)\n", what, bench::median(f.rss), bench::median(f.pss),
                f.processes);
}

void printRatio(const char* what, const Figures& ours, const Figures& ref)
{
    const double rss = bench::median(ours.rss) / bench::median(ref.rss);
    const double pss = bench::median(ours.pss) / bench::median(ref.pss);
    std::printf("  %-30s %8.2f x RSS   %8.2f x PSS  (target PSS <= 1.50 x)%s\n", what, rss, pss, pss <= 1.5 ? "" : "  OVER");
}

void printShares(const char* what, const Figures& f, const char* note)
{
    std::printf("  %-30s %8.1f MB        %8.1f MB  %s\n", what, bench::median(f.main), bench::median(f.helpers), note);
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> reference = bench::runReferenceIfAsked(argc, argv))
        return *reference;
#if !defined(QEM_ROAD_TEST_PROGRAM) && !defined(QEM_RUN_DRIVER_BUILT)
    std::fprintf(stderr, "memory_bench: built without the tests and without the run's scripted member: no road to measure\n");
    return 1;
#else
    const int rounds = bench::roundsFrom(argc, argv, 3);
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    bench::ServiceProcess service;
    if (!service.start(root.path() + "/service", QStringLiteral(QEM_SAMPLE_DATA_DIR)))
        return 1;
    const QString referenceUrl = service.referencePage();
    Figures program, road, reference;
    for (int i = 0; i < rounds; ++i) {
        bool ok = false;
#ifdef QEM_RUN_DRIVER_BUILT
        {
            // A service of its own each round: the sample member takes the test afresh.
            bench::ServiceProcess own;
            if (!own.start(root.path() + QStringLiteral("/service%1").arg(i), QStringLiteral(QEM_SAMPLE_DATA_DIR)))
                return 1;
            program.add(measureProgramRoad(root.path() + QStringLiteral("/program%1").arg(i), own.base(), &ok));
            if (!ok)
                return 1;
        }
#endif
#ifdef QEM_ROAD_TEST_PROGRAM
        road.add(measure(QStringLiteral(QEM_ROAD_TEST_PROGRAM), {QStringLiteral("--gtest_filter=MainRoad.*")},
                         bench::headlessEnvironment(root.path() + QStringLiteral("/road%1").arg(i)), {}, {}, &ok));
        if (!ok) {
            std::fprintf(stderr, "memory_bench: the road test failed\n");
            return 1;
        }
#endif
        reference.add(measure(QCoreApplication::applicationFilePath(), bench::referenceArguments(referenceUrl),
                              bench::headlessEnvironment(root.path() + QStringLiteral("/ref%1").arg(i)), {}, {}, &ok));
        if (!ok) {
            std::fprintf(stderr, "memory_bench: the reference window failed\n");
            return 1;
        }
    }
    std::printf("Peak memory of the process tree while a test runs, medians of %d interleaved rounds:\n", rounds);
    if (!program.empty())
        printRow("client program (launcher)", program);
    if (!road.empty())
        printRow("road test (offscreen)", road);
    printRow("reference window", reference);
    if (!program.empty())
        printRatio("client program / reference", program, reference);
    else
        std::printf("  (the client program's road needs a build with -DQEM_RUN_DRIVER=ON: its scripted member)\n");
    if (!road.empty())
        printRatio("road test / reference", road, reference);
    std::printf("At the peak, PSS of the process itself / of the browser engine's helper processes:\n");
    if (!program.empty())
        printShares("client program", program, "(launcher, main client and test library in one process)");
    if (!road.empty())
        printShares("road test", road, "(the client, with the in-process service and the test harness)");
    printShares("reference window", reference, "");
    return 0;
#endif
}
