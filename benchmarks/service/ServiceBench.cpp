// Prints figures of the qem-service program on loopback:
//  - requests per second, median and 99th percentile latency of the catalogue and the login,
//    with 1, 8 and 64 clients, each on new connections and on kept-alive ones;
//  - its resident memory idle, after a 200 MB POST and after 20,000 anonymous requests;
//  - how long a normal request takes while 16 slow connections trickle requests;
//  - how fast a large component is served on loopback, beside reading the same file;
//  - password digests per second on one core, the service's derivation beside Qt's own
//    derivation of the same digest (most of a login's work).
// Every loop is bounded in count and in time, and all traffic goes to 127.0.0.1.
#include "common/Scrambler.h"
#include "service/PasswordDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The resident and peak resident memory of a process, in KiB.
struct Memory {
    long rss = 0;
    long peak = 0;
};

// Reads the figures from the kernel's status text. Both labels are six characters long, so mid(6)
// leaves the padded number and its unit: "VmRSS:    5120 kB" gives 5120. If the process has gone,
// both figures stay 0.
Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            m.rss = line.mid(6).trimmed().split(' ').first().toLong();
        else if (line.startsWith("VmHWM:"))
            m.peak = line.mid(6).trimmed().split(' ').first().toLong();
    }
    return m;
}

struct Figures {
    double perSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    int failures = 0;
};

// `clients` threads send GETs of `target` until `total` requests are done or `maxMs` passed.
Figures load(int port, const std::string& target, int clients, bool keepAlive, int total, int maxMs)
{
    // Shared by the threads as a ticket counter: fetch_add gives each request number to one
    // thread, so the clients together send no more than total requests, however unevenly they
    // progress.
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    // One list per thread, sized before the threads start, so each thread appends to its own list
    // without a lock.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    const auto start = Clock::now();
    const auto stopAt = start + std::chrono::milliseconds(maxMs);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(keepAlive);
            client.set_read_timeout(10, 0);
            // The deadline is checked only between requests. A request begun just before it still
            // runs to its answer or its timeout, so a load can last somewhat longer than maxMs.
            while (next.fetch_add(1) < total && Clock::now() < stopAt) {
                const auto t0 = Clock::now();
                const httplib::Result r = client.Get(target);
                const auto t1 = Clock::now();
                if (!r || r->status != 200)
                    ++failures;
                // Failed requests are timed as well, so they count in the rate and the
                // percentiles; the failures figure tells how many they were.
                latencies[size_t(c)].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Taken after the joins, so the rate covers the time until the slowest client was done.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    Figures f;
    f.failures = failures;
    // Without any request there is no element to index below; the figures stay 0.
    if (all.empty())
        return f;
    std::sort(all.begin(), all.end());
    f.perSecond = double(all.size()) / seconds;
    f.medianMs = all[all.size() / 2];
    // With 6000 latencies this takes index 5940 of the sorted list; the min keeps the index inside
    // the list.
    f.p99Ms = all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
    return f;
}

// Returns a connected socket that the caller has to close, or -1 with nothing left open.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A POST of `bytes` sent in pieces from one small buffer; the answer's status line.
std::string bigPost(int port, qint64 bytes, int maxMs)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return "no connection";
    // With these one-second limits a send or recv that makes no progress returns with an error, so
    // a service that stops reading cannot hold the bench for good.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The full length is announced before any of the body goes out, so the service can answer
    // early, while the body is still being sent.
    const std::string head = "POST /qem/pri/qem_error.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                             "Content-Length: " + std::to_string(bytes) + "\r\n\r\n";
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string piece(64 * 1024, 'p');
    const auto stopAt = Clock::now() + std::chrono::milliseconds(maxMs);
    qint64 sent = 0;
    while (sent < bytes && Clock::now() < stopAt) {
        // The last piece is cut to what is left, so the body never exceeds the announced length.
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the bench.
        const ssize_t n = ::send(fd, piece.data(), size_t(std::min<qint64>(qint64(piece.size()), bytes - sent)), MSG_NOSIGNAL);
        // A closed connection or a timed-out send ends the body, but not the function: an answer
        // may already be waiting and is still read below.
        if (n <= 0)
            break;
        sent += n;
    }
    char answer[256] = {};
    const ssize_t got = ::recv(fd, answer, sizeof answer - 1, 0);
    ::close(fd);
    const std::string text = got > 0 ? std::string(answer, size_t(got)) : std::string("(no answer)");
    // Only the status line is kept; without a carriage return, as in "(no answer)", find gives
    // npos and the whole text stays. The megabytes are whole ones, rounded down.
    return text.substr(0, text.find('\r')) + " after " + std::to_string(sent / (1024 * 1024)) + " MB sent";
}

} // namespace

// Digests per second of one derivation over a fixed time on this thread.
template <typename Derive>
double digestsPerSecond(Derive derive)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    int count = 0;
    const auto t0 = Clock::now();
    auto elapsed = std::chrono::duration<double>(0);
    // The clock is read after each digest, so at least one is made and the division below never
    // has a zero count. The count also goes into the password, which makes each input different.
    while (elapsed.count() < 1.0) {
        derive(QStringLiteral("zw2024pass%1").arg(count), salt);
        ++count;
        elapsed = Clock::now() - t0;
    }
    return count / elapsed.count();
}

void printDigestRates()
{
    // Both derivations get the same salt and the same 1000 rounds, and each runs for about a
    // second on this thread, so their rates can be compared directly.
    const double qt = digestsPerSecond([](const QString& password, const QByteArray& salt) {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 1000, 32);
    });
    const double ours =
        digestsPerSecond([](const QString& password, const QByteArray& salt) { return service::passwordDigest(password, salt, 1000); });
    std::printf("password digests (1000 rounds, one core): Qt derivation %.0f/s, service derivation %.0f/s (%.2f x)\n\n", qt, ours,
                ours / qt);
}

// Bytes per second of one download of `target`, read to the end and dropped.
double downloadRate(int port, const std::string& target, qint64* received)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    qint64 bytes = 0;
    const auto t0 = Clock::now();
    // The receiver only counts the bytes, so the client's memory stays small whatever the file's
    // size; returning true lets the download go on.
    const httplib::Result r = client.Get(target, [&](const char*, size_t length) {
        bytes += qint64(length);
        return true;
    });
    // The caller gets the byte count for a 200 answer and -1 for anything else, so a refused
    // download shows up in the printed line.
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    *received = (r && r->status == 200) ? bytes : -1;
    return bytes / seconds;
}

// A served folder with one large component listed in its manifest.
bool writeLargeComponent(const QString& folder, qint64 bytes)
{
    QFile file(folder + QStringLiteral("/QEMBIG.jpg"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file is written in whole blocks of 1 MiB, so bytes has to be a multiple of that for the
    // file to match the size in the manifest. The 256 MiB asked for in main is exactly 256 blocks.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block);
    file.close();
    QFile manifest(folder + QStringLiteral("/manifest.tsv"));
    return manifest.open(QIODevice::WriteOnly) &&
           manifest.write(QStringLiteral("QEMBIG.dll\t1.0.0\t1.0.0.0\t%1\t0\tQEMBIG.jpg\n").arg(bytes).toUtf8()) > 0;
}

void printFileRates(int port, const QString& folder)
{
    const QString path = folder + QStringLiteral("/QEMBIG.jpg");
    double best = 0;
    qint64 received = 0;
    // The best of five rounds is kept for the download and the plain read alike, which leaves out
    // rounds slowed by other work on the machine. The received count is that of the last download.
    for (int round = 0; round < 5; ++round)
        best = std::max(best, downloadRate(port, "/qem/dll/dl/QEMBIG.jpg", &received));
    double readBest = 0;
    for (int round = 0; round < 5; ++round) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            break;
        // Allocated before the clock starts, so the read figure holds no allocation time.
        std::vector<char> buffer(1 << 20);
        const auto t0 = Clock::now();
        qint64 total = 0;
        for (qint64 n; (n = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
            total += n;
        readBest = std::max(readBest, total / std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::printf("large component (%lld bytes received): served %.0f MB/s on loopback; the same file read %.0f MB/s\n\n",
                static_cast<long long>(received), best / 1e6, readBest / 1e6);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Measured before the service is started, so the two do not compete for a core.
    printDigestRates();
    QTemporaryDir served;
    if (!served.isValid() || !writeLargeComponent(served.path(), 256LL * 1024 * 1024)) {
        std::fprintf(stderr, "service_bench: cannot write the served folder\n");
        return 1;
    }
    QProcess service;
    service.setProgram(QStringLiteral(QEM_SERVICE_PROGRAM));
    // The port is asked for as 0 and then learned from the line the service prints, so the bench
    // needs no fixed free port.
    service.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"), QStringLiteral("0"),
                          QStringLiteral("--quiet"), QStringLiteral("--served"), served.path()});
    // Only the error channel is passed through to the bench's own; standard output stays readable
    // here, which the search for the listening line needs.
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start();
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(10000)) {
        std::fprintf(stderr, "service_bench: qem-service did not start\n");
        return 1;
    }
    const QRegularExpressionMatch listening =
        QRegularExpression(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)")).match(QString::fromLocal8Bit(service.readAll()));
    // From here on an early return still ends the service, as QProcess kills a running child when
    // it is destroyed.
    if (!listening.hasMatch())
        return 1;
    const int port = listening.captured(1).toInt();
    const qint64 pid = service.processId();
    printFileRates(port, served.path());
    const std::string catalogue = "/qem/pri/jpg/qem_listtest2006.jpg";
    // The member fields are scrambled first and percent-encoded second, so that characters with a
    // meaning in a query survive the trip.
    const std::string login = "/qem/pri/qem_login2005.asp?code=" +
                              QString::fromLatin1(QUrl::toPercentEncoding(common::CyptSimple(
                                  QStringLiteral("<NM>zhangwei</NM><VR>2010</VR><PW>zw2024pass</PW>"))))
                                  .toStdString() +
                              "&a=0&v=2010";
    // Warm up: the database is opened and seeded at the first member request.
    load(port, login, 1, true, 20, 5000);
    load(port, catalogue, 1, true, 20, 5000);
    QThread::msleep(300);
    // The base of the ratios below. It is read after the warm-up and a short pause, so what the
    // first requests set up counts as idle memory and not as growth.
    const Memory idle = memoryOf(pid);

    std::printf("qem-service memory (KiB): idle %ld\n", idle.rss);
    const std::string refusal = bigPost(port, 200LL * 1024 * 1024, 20000);
    // The peak is the highest of the service's whole life, so it also covers the large downloads
    // and the warm-up before the POST.
    const Memory afterPost = memoryOf(pid);
    std::printf("  200 MB POST: %s; resident %ld, peak %ld (%.2f x idle)\n", refusal.c_str(), afterPost.rss, afterPost.peak,
                double(afterPost.peak) / double(idle.rss));
    const Figures anonymous = load(port, "/qem/pri/qem_nowmoney.asp", 8, true, 20000, 60000);
    // This peak can't be lower than the one after the POST, as the kernel's high mark only rises;
    // the resident figure shows what is held now.
    const Memory afterMany = memoryOf(pid);
    std::printf("  20,000 anonymous requests (%.0f/s, %d failed): resident %ld, peak %ld (%.2f x idle)\n", anonymous.perSecond,
                anonymous.failures, afterMany.rss, afterMany.peak, double(afterMany.peak) / double(idle.rss));

    std::printf("\nqem-service load (%u cores)\n", std::thread::hardware_concurrency());
    std::printf("%-10s %-5s %7s %10s %10s %10s %8s\n", "page", "conn", "clients", "req/s", "median ms", "p99 ms", "failed");
    // Two pages, two kinds of connection and three client counts give twelve rows. Each row stops
    // at its request total or after four seconds, whichever comes first.
    for (const auto& [name, target, total] : {std::tuple{"catalogue", catalogue, 6000}, std::tuple{"login", login, 3000}})
        for (const bool keepAlive : {false, true})
            for (const int clients : {1, 8, 64}) {
                // QEM_BENCH_PAGE names one page to measure alone (for a profiler).
                const QByteArray only = qgetenv("QEM_BENCH_PAGE");
                if (!only.isEmpty() && only != name)
                    continue;
                const Figures f = load(port, target, clients, keepAlive, total, 4000);
                std::printf("%-10s %-5s %7d %10.0f %10.2f %10.2f %8d\n", name, keepAlive ? "kept" : "new", clients, f.perSecond,
                            f.medianMs, f.p99Ms, f.failures);
                // Shows each row as soon as it is measured, even when the output goes to a file or
                // a pipe.
                std::fflush(stdout);
            }

    // Sixteen connections that trickle a request, a byte every 200 ms, while one normal
    // request is timed.
    std::vector<int> slow;
    // The 35 bytes are the request line alone. No blank line follows, so the service sees a
    // request whose headers are still unfinished.
    for (int i = 0; i < 16; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0 && ::send(fd, "GET /qem/pri/qem_faq.asp HTTP/1.1\r\n", 35, MSG_NOSIGNAL) > 0)
            slow.push_back(fd);
    }
    std::atomic<bool> trickle{true};
    std::thread trickler([&] {
        // Fifty rounds of 200 ms bound the trickling to about ten seconds, even if the normal
        // request takes longer.
        for (int round = 0; round < 50 && trickle; ++round) {
            for (int fd : slow)
                ::send(fd, "X", 1, MSG_NOSIGNAL);
            QThread::msleep(200);
        }
    });
    // Gives the trickler time for its first rounds, so the slow connections are already active
    // when the timing starts.
    QThread::msleep(500);
    const auto t0 = Clock::now();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const httplib::Result normal = client.Get(catalogue);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    trickle = false;
    // The thread has to end before the sockets are closed; otherwise it could write to a
    // descriptor that is closed or already used for something else.
    trickler.join();
    for (int fd : slow)
        ::close(fd);
    std::printf("\nnormal request while %zu slow connections are open: status %d in %.1f ms\n", slow.size(), normal ? normal->status : 0, ms);

    service.terminate();
    service.waitForFinished(10000);
    return 0;
}
