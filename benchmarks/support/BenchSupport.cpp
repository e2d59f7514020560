/*
 * Gives the benches their statistics, a bare web view to compare with, and the means to run and
 * measure other programs. The statistics take plain lists of figures and reduce them to a median
 * with quartiles, directly or as ratios of paired rounds. A bench can start itself again with the
 * reference arguments; runReferenceIfAsked, called before the bench makes its own application,
 * then loads the page and ends the process. ServiceProcess runs the service on a free port and
 * learns its address from its output. The memory sampler follows a running process and its
 * descendants through /proc until it ends or the time is up.
 */
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Takes a copy, so sorting leaves the caller's round order alone. An even count gives the mean of
// the middle two: 3, 1, 2, 10 gives 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Interpolates between the two nearest ranks: for 10, 20, 30, 40 and p = 0.25 the position is
// 0.75, which gives 17.5. At p = 1 there is no rank above, so the last value stands for both.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = std::clamp(p, 0.0, 1.0) * double(v.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - double(below));
}

Spread spreadOf(const std::vector<double>& values)
{
    return {median(values), percentile(values, 0.25), percentile(values, 0.75)};
}

// Divides round by round before taking the spread, so a slowdown that hits both sides of a round
// largely cancels out. Rounds without a partner or with a reference of 0 are left out.
Spread pairedRatios(const std::vector<double>& ours, const std::vector<double>& reference)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i)
        if (reference[i] > 0)
            ratios.push_back(ours[i] / reference[i]);
    return spreadOf(ratios);
}

int roundsFrom(int argc, char** argv, int fallback)
{
    // Text that is no number reads as 0 and becomes one round; any other form of the arguments
    // gives the fallback.
    return argc == 3 && QByteArray(argv[1]) == "--rounds" ? std::max(1, QByteArray(argv[2]).toInt()) : fallback;
}

QStringList referenceArguments(const QString& url) { return {QStringLiteral("--reference"), url}; }

std::optional<int> runReferenceIfAsked(int argc, char** argv)
{
    // Both are set for the bench's own run too, and before any application exists; the final 0
    // keeps a value the user has already set.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc != 3 || QByteArray(argv[1]) != "--reference")
        return std::nullopt;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowFlags(Qt::FramelessWindowHint);
    // The process ends with code 0 whether or not the page loaded, since the result is ignored.
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool) { QCoreApplication::exit(0); });
    view.resize(640, 480);
    view.show();
    view.load(QUrl(QString::fromLocal8Bit(argv[2])));
    return QApplication::exec();
}

QProcessEnvironment headlessEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // A platform chosen by the user is kept and offscreen is only the default, whereas the sandbox
    // setting below is always overwritten.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after five seconds; the last wait collects the killed process
    // before the member is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool ServiceProcess::start(const QString& root, const QString& sampleData)
{
    const QString data = sampleData.isEmpty() ? root + QStringLiteral("/data") : sampleData;
    QDir().mkpath(root);
    QDir().mkpath(data);
    const QString out = root + QStringLiteral("/service.out");
    // Each start empties this file, so an address left by an earlier run cannot be taken for the
    // new one.
    m_process.setStandardOutputFile(out);
    m_process.setStandardErrorFile(root + QStringLiteral("/service.err"));
    m_process.start(QStringLiteral(QEM_SERVICE_PROGRAM),
                    {QStringLiteral("--data"), data, QStringLiteral("--served"),
                     QStringLiteral(QEM_SERVED_DIR), QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QStringLiteral("0"), QStringLiteral("--chat-port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(10000)) {
        std::fprintf(stderr, "the service program did not start\n");
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    // Polls for about ten seconds, 2000 times 5 ms, and gives up at once if the service exits.
    for (int i = 0; i < 2000 && m_process.state() == QProcess::Running; ++i) {
        QFile f(out);
        if (f.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(f.readAll()));
            if (m.hasMatch()) {
                m_base = m.captured(1);
                return true;
            }
        }
        QThread::msleep(5);
    }
    std::fprintf(stderr, "the service program did not start\n");
    return false;
}

namespace {

// The process and its descendants now.
QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const qsizetype close = line.lastIndexOf(')');
        // Counting from the last parenthesis, "42 (my (x) app) S 7" leaves S as field 0 and the
        // parent, 7, as field 1.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QList<qint64> tree{root};
    // The list grows while it is walked, so children of children are reached too; an index stays
    // valid where an iterator might not.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    return tree;
}

// Rss and Pss of one process in kilobytes (0 when it has gone).
std::pair<qint64, qint64> processMemory(qint64 pid)
{
    // Pss splits each shared page among the processes using it, so it can be summed over a tree,
    // while summed Rss counts such a page once per process.
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    qint64 rss = 0, pss = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Rss:")
            rss = parts[1].toLongLong();
        else if (parts[0] == "Pss:")
            pss = parts[1].toLongLong();
    }
    return {rss, pss};
}

} // namespace

TreeMemory sampleTreeUntilFinished(QProcess& process, int timeoutMs, int everyMs)
{
    TreeMemory peak;
    QElapsedTimer t;
    t.start();
    const qint64 root = process.processId();
    while (process.state() == QProcess::Running && t.elapsed() < timeoutMs) {
        qint64 rss = 0, pss = 0, mainPss = 0;
        const QList<qint64> tree = processTree(root);
        for (qint64 pid : tree) {
            const auto [r, p] = processMemory(pid);
            rss += r;
            pss += p;
            if (pid == root)
                mainPss = p;
        }
        peak.peakRssKb = std::max(peak.peakRssKb, rss);
        // The main process's share is stored from the same sample as the total, so the two can be
        // set against each other; the Rss peak may come from another sample.
        if (pss > peak.peakPssKb) {
            peak.peakPssKb = pss;
            peak.mainPssAtPeakKb = mainPss;
        }
        peak.peakProcesses = std::max(peak.peakProcesses, int(tree.size()));
        // Serves as the pause between samples and returns early when the process ends. On a
        // timeout the process is left running for the caller.
        process.waitForFinished(everyMs);
    }
    return peak;
}

} // namespace bench
