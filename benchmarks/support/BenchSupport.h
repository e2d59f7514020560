#pragma once

// What the benchmarks that measure whole programs share: the reference window, the service
// program on a free loopback port, the environment of a headless program run, the memory of a
// process tree, and medians.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <vector>

namespace bench {

double median(std::vector<double> values);
// The value below which the fraction `p` (0 to 1) of the values lie, interpolated.
double percentile(std::vector<double> values, double p);
// A figure over many runs: its median and the quartiles around it.
struct Spread {
    double median = 0;
    double low = 0;  // first quartile
    double high = 0; // third quartile
};
Spread spreadOf(const std::vector<double>& values);
// The spread of the ratios of runs made in pairs (ours[i] beside reference[i]): drift of the
// machine between pairs falls out of each ratio.
Spread pairedRatios(const std::vector<double>& ours, const std::vector<double>& reference);
// The number of rounds "--rounds N" asks for, else the fallback.
int roundsFrom(int argc, char** argv, int fallback);

// The reference: a frameless window with one web view that ends when its page has loaded.
// A benchmark runs itself with "--reference URL" to be it: called first in its main, this
// sets up a run without a display and, when the arguments ask for the reference, runs it
// and gives its exit code.
std::optional<int> runReferenceIfAsked(int argc, char** argv);
// The reference as a process of its own, started from this program.
QStringList referenceArguments(const QString& url);

// The environment of a program run without a display in a home of its own.
QProcessEnvironment headlessEnvironment(const QString& home);

// The stand-in service as a program of its own, on a free loopback port, serving the
// build's components; stopped when this object ends.
class ServiceProcess {
public:
    ~ServiceProcess();
    // False, with a word on the error output, when the program did not start. `sampleData`:
    // the folder of sample data it serves (members, pages, tests); none when empty.
    bool start(const QString& root, const QString& sampleData = {});
    QString base() const { return m_base; }
    // A small page of the service for the reference window.
    QString referencePage() const { return m_base + QStringLiteral("/qem/pri/qem_ver2010.asp?v=25"); }

private:
    QProcess m_process;
    QString m_base;
};

// The peak of the memory that a process and all its descendants hold together, sampled until
// the process ends (or the time is up), in kilobytes.
struct TreeMemory {
    qint64 peakRssKb = 0;
    qint64 peakPssKb = 0;
    qint64 mainPssAtPeakKb = 0; // the share of the started process itself at the PSS peak
    int peakProcesses = 0;
};
TreeMemory sampleTreeUntilFinished(QProcess& process, int timeoutMs, int everyMs = 25);

} // namespace bench
