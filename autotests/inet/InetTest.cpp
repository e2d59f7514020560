// The transfer control against the real stand-in service on a loopback port.
#include "platform/CodePage.h"
#include "platform/CookieStore.h"
#include "platform/Inet.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::Inet;
using platform::waitUntil;
using service::Call;

namespace {

// What one Execute gave, read the way the programs' transfer windows read it: on state 12,
// pieces until an empty one, pumping the window messages once after each piece.
struct Transfer {
    // States in order of arrival; an error that follows a completed answer shows up as a second
    // entry.
    QList<int> states;
    QByteArray body;
    int largestPiece = 0;
    int pieces = 0;
    // Taken right after the read loop ends. It stays 0 when no completed state came, so a failure
    // before the answer has to be read from the Inet object itself.
    int readError = 0;
    QString contentLength;
    // What run waits on: set after the read loop, or by an error that no completed state preceded.
    bool done = false;
};

// Starts one request, gathers everything inside the StateChanged handler while waiting for done,
// and returns the result. The Inet object belongs to the caller, who can still ask it for outcome
// and headers afterwards.
Transfer run(Inet& inet, const QString& url, const QString& verb = QStringLiteral("GET"), const QByteArray& data = {},
             const QString& headers = {}, int pieceSize = 1024)
{
    Transfer t;
    const QMetaObject::Connection c = QObject::connect(&inet, &Inet::StateChanged, [&](int state) {
        t.states << state;
        // An error after a completed state is only recorded. The pump in the read loop may deliver
        // one while pieces are still being taken, and done must not be set before that loop has
        // finished.
        if (state == Inet::StateError && !t.states.contains(Inet::StateResponseCompleted))
            t.done = true;
        if (state != Inet::StateResponseCompleted)
            return;
        t.contentLength = inet.GetHeader(QStringLiteral("Content-length"));
        for (;;) {
            const QByteArray piece = inet.GetChunk(pieceSize);
            // Lets further data and events in between two pieces. The handler can be entered again
            // from here, so states may grow while the loop runs.
            platform::pump();
            if (piece.isEmpty())
                break;
            t.body += piece;
            // std::max needs both arguments of one type, hence the cast to int.
            t.largestPiece = std::max(t.largestPiece, int(piece.size()));
            ++t.pieces;
        }
        // An empty piece ends the loop for a finished answer and for a failed read alike; the
        // error number tells the two apart.
        t.readError = inet.errorNumber();
        t.done = true;
    });
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // Transfer cannot do. A refused request therefore still goes into the wait below.
    EXPECT_TRUE(inet.Execute(url, verb, data, headers));
    EXPECT_TRUE(waitUntil([&] { return t.done; }, 120000)) << qPrintable(url);
    // Events that follow the answer (an error after a cut answer) arrive too.
    platform::pumpFor(0);
    platform::pump();
    // The handler holds references to this call's locals, while the Inet object lives on in the
    // caller. A later event would otherwise write into a result that is already gone.
    QObject::disconnect(c);
    return t;
}

// The fixed seed gives the same bytes for the same length on every run, so a failing comparison
// can be repeated.
QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char& b : bytes)
        b = char(rng.bounded(256));
    return bytes;
}

class InetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cookies outlive a single Inet object, so a session left by an earlier test would
        // otherwise be sent along here.
        platform::cookieStore()->clear();
        ASSERT_TRUE(service.start());
        // The answer is the same whatever was sent; what a request carried is checked through the
        // service's log.
        service.server().addPage(QStringLiteral("/echo"), [](Call& call) { call.answer(QStringLiteral("OK.")); });
    }
    ServiceFixture service;
};

} // namespace

TEST_F(InetTest, GetAndPostCarryTheirHeadersQueryAndBody)
{
    // Two different header names that differ by one letter; both have to arrive, neither replacing
    // the other. Each header line ends with its own CR LF.
    const QString headers = QStringLiteral("User-Agent: Microsoft URL Control QEM/1234b.\r\nUser-Agents: QEM/7b.\r\n");
    struct Case {
        const char* verb;
        QByteArray data;
        // The query and body as the log should show them: decoded to readable text, with the value
        // of code replaced by three asterisks.
        const char* query;
        const char* body;
    } cases[] = {
        {"GET", {}, "un=张三&code=***&v=1234", ""},
        {"POST", {}, "un=张三&code=***&v=1234", ""},
        {"POST", platform::codepage::toGbk(QStringLiteral("myindex=7&fee=12.50&nm=李 四&code=secret")),
         "un=张三&code=***&v=1234", "myindex=7&fee=12.50&nm=李 四&code=***"},
    };
    for (const Case& c : cases) {
        // Leaves one entry per case, so that log[0] below belongs to the request just made.
        service.clearLog();
        Inet inet;
        const Transfer t =
            run(inet, service.url(QStringLiteral("/echo?un=张三&code=Q2xpZW50U2VjcmV0&v=1234")), QString::fromLatin1(c.verb), c.data, headers);
        EXPECT_EQ(t.body, "OK.") << c.verb;
        EXPECT_EQ(inet.outcome(), Inet::Outcome::Completed);
        EXPECT_EQ(inet.responseCode(), 200);
        const QList<service::LogEntry> log = service.requestsTo(QStringLiteral("/echo"));
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].method, QLatin1String(c.verb));
        EXPECT_EQ(log[0].query, QString::fromUtf8(c.query));
        // The third case sends code page 936 bytes, yet the log is compared as plain text: the
        // name reads as typed and code=secret appears as code=***.
        EXPECT_EQ(log[0].body, QString::fromUtf8(c.body));
        // Asked for in lower case although it was sent as User-Agent: the log's lookup ignores
        // case.
        EXPECT_EQ(log[0].header(QStringLiteral("user-agent")), QStringLiteral("Microsoft URL Control QEM/1234b."));
        EXPECT_EQ(log[0].header(QStringLiteral("User-Agents")), QStringLiteral("QEM/7b."));
        EXPECT_FALSE(log[0].line().contains(QLatin1String("Q2xpZW50U2VjcmV0")));
        // The headers passed in hold no content type, so the control adds the form type itself,
        // for the POST without data as well.
        if (QByteArray(c.verb) == "POST") {
            EXPECT_EQ(log[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
        }
    }
}

TEST_F(InetTest, RefusesABadAddressAndASecondRequestWhileBusy)
{
    Inet inet;
    // A refusal shows at once in the return value, so there is no event to wait for.
    EXPECT_FALSE(inet.Execute(QStringLiteral("no address at all")));
    EXPECT_EQ(inet.outcome(), Inet::Outcome::InvalidRequest);
    EXPECT_FALSE(inet.Execute(QStringLiteral("ftp://127.0.0.1/x")));

    // An unanswered request keeps the object busy, which the next checks depend on.
    service.hang(QStringLiteral("/echo"));
    ASSERT_TRUE(inet.Execute(service.url(QStringLiteral("/echo"))));
    EXPECT_TRUE(inet.stillExecuting());
    EXPECT_FALSE(inet.Execute(service.url(QStringLiteral("/echo"))));
    // OpenURL has no flag to return, so a busy object shows as an empty text.
    EXPECT_TRUE(inet.OpenURL(service.url(QStringLiteral("/echo"))).isEmpty());
    // Cancelling ends the transfer without a further event.
    int events = 0;
    QObject::connect(&inet, &Inet::StateChanged, [&] { ++events; });
    inet.Cancel();
    EXPECT_FALSE(inet.stillExecuting());
    EXPECT_EQ(inet.outcome(), Inet::Outcome::Cancelled);
    // Gives an event that was already queued the time to arrive before the count is checked.
    platform::pumpFor(50);
    EXPECT_EQ(events, 0);
    service.release(QStringLiteral("/echo"));
}

TEST_F(InetTest, ReadsALargeDownloadInPiecesWithItsLength)
{
    // 3146245 bytes: 3072 full pieces of 1024 and a rest of 517, so the last piece cannot be a
    // full one.
    const QByteArray file = randomBytes(3 * 1024 * 1024 + 517);
    service.addDownload(QStringLiteral("QEMM2010.jpg"), file);
    const QString url = service.url(QStringLiteral("/qem/dll/dl/QEMM2010.jpg"));

    Inet inet;
    const Transfer t = run(inet, url);
    EXPECT_EQ(t.contentLength, QString::number(file.size()));
    EXPECT_EQ(inet.GetHeader(QStringLiteral("CONTENT-LENGTH")), QString::number(file.size()));
    EXPECT_EQ(inet.contentLength(), file.size());
    // A piece holds what has arrived, at most the size asked for: a piece read while the answer
    // is still arriving may be shorter, never longer.
    EXPECT_EQ(t.largestPiece, 1024);
    // Division rounded up: (3146245 + 1023) / 1024 = 3073, the fewest pieces possible. Short
    // pieces only raise the count, hence a lower bound.
    EXPECT_GE(t.pieces, (file.size() + 1023) / 1024);
    // Compared inside EXPECT_TRUE so that a failure does not print two arrays of three megabytes.
    EXPECT_TRUE(t.body == file);
    EXPECT_EQ(inet.outcome(), Inet::Outcome::Completed);
    EXPECT_EQ(inet.bytesReceived(), file.size());
    EXPECT_EQ(t.states, QList<int>{Inet::StateResponseCompleted});

    Inet fetcher;
    // The blocking call gathers the whole file itself, without a StateChanged handler.
    EXPECT_TRUE(fetcher.OpenURLBytes(url) == file);
}

TEST_F(InetTest, DecodesACodePage936AnswerAsAWhole)
{
    // Double-byte characters straddle the piece boundaries of 1023 and 1024 bytes.
    QString text = QString(1022, QLatin1Char('a')) + QStringLiteral("中文答案，测试");
    // A line takes 20 bytes for its characters plus one to three for the number. Lines of odd
    // length, such as the 21 bytes of number 0, move the following characters between even and odd
    // positions, so piece ends fall differently along the text.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("第%1项：心理测验结果。").arg(i);
    service.server().addPage(QStringLiteral("/text"), [text](Call& call) { call.answer(text); });
    const QString url = service.url(QStringLiteral("/text"));

    Inet bytesReader;
    // The 1022 letters fill bytes 0 to 1021 and the first Chinese character bytes 1022 and 1023,
    // so a piece of 1023 bytes ends in the middle of it.
    const Transfer t = run(bytesReader, url, QStringLiteral("GET"), {}, {}, 1023);
    EXPECT_TRUE(t.body == platform::codepage::toGbk(text)); // as given, no line break added
    // Decoded only after joining; decoding piece by piece would spoil a character whose two bytes
    // lie in different pieces.
    EXPECT_EQ(platform::codepage::fromGbk(t.body), text);

    // The joined text must be the same for all sizes, so a character touched by a piece boundary
    // may be neither lost nor garbled.
    for (int pieceSize : {1, 2, 1023, 1024}) {
        Inet textReader;
        QString joined;
        bool done = false;
        QObject::connect(&textReader, &Inet::StateChanged, [&](int state) {
            if (state != Inet::StateResponseCompleted)
                return;
            for (QString piece = textReader.GetChunkText(pieceSize); !piece.isEmpty(); piece = textReader.GetChunkText(pieceSize))
                joined += piece;
            done = true;
        });
        ASSERT_TRUE(textReader.Execute(url));
        ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
        EXPECT_EQ(joined, text) << pieceSize;
    }

    Inet opener;
    EXPECT_EQ(opener.OpenURL(url), text);
}

TEST_F(InetTest, KeepsTheSessionCookieBetweenRequests)
{
    // A new session has no n, which reads as 0, so its first answer is 1. The number therefore
    // tells how many requests shared the session.
    service.server().addPage(QStringLiteral("/count"), [](Call& call) {
        const int n = call.sessionValue(QStringLiteral("n")).toInt() + 1;
        call.setSessionValue(QStringLiteral("n"), QString::number(n));
        call.answer(QString::number(n));
    });
    const QString url = service.url(QStringLiteral("/count"));
    // A new transfer object for every request, as the programs make one per try.
    for (const char* expected : {"1", "2", "3"}) {
        Inet inet;
        EXPECT_EQ(run(inet, url).body, expected);
    }
    {
        Inet opener;
        EXPECT_EQ(opener.OpenURL(url), QStringLiteral("4"));
    }
    const QList<service::LogEntry> log = service.requestsTo(QStringLiteral("/count"));
    ASSERT_EQ(log.size(), 4);
    EXPECT_FALSE(log[0].session.isEmpty());
    // OpenURL's request is included: both ways of fetching send the same cookie.
    for (const service::LogEntry& e : log)
        EXPECT_EQ(e.session, log[0].session);

    // Without its cookie the next request opens a new session and gets 1; with it the answer would
    // be 5.
    platform::cookieStore()->clear();
    Inet fresh;
    EXPECT_EQ(fresh.OpenURL(url), QStringLiteral("1"));
}

TEST_F(InetTest, TimesOutWithError35761AgainstAHangingEndpoint)
{
    // The timeouts run on this clock, so 25 and 8 seconds can pass in far less real time; the real
    // timer checks that at the end.
    ScopedManualClock clock;
    QElapsedTimer real;
    real.start();
    service.hang(QStringLiteral("/echo"));

    Inet inet;
    // The timeout is given in seconds, the clock is read in milliseconds: 25 here is 25000 below.
    inet.setRequestTimeout(25);
    const qint64 t0 = clock->monotonicMs();
    const Transfer t = run(inet, service.url(QStringLiteral("/echo")));
    // No completed state came, so run never entered its read loop and the error alone ended its
    // wait.
    EXPECT_EQ(t.states, QList<int>{Inet::StateError});
    EXPECT_EQ(inet.errorNumber(), Inet::TimeoutError);
    EXPECT_EQ(inet.outcome(), Inet::Outcome::TimedOut);
    EXPECT_GE(clock->monotonicMs() - t0, 25000);
    EXPECT_LT(clock->monotonicMs() - t0, 30000);

    Inet opener;
    opener.setRequestTimeout(8);
    const qint64 t1 = clock->monotonicMs();
    EXPECT_TRUE(opener.OpenURL(service.url(QStringLiteral("/echo"))).isEmpty());
    EXPECT_EQ(opener.errorNumber(), Inet::TimeoutError);
    EXPECT_GE(clock->monotonicMs() - t1, 8000);
    // Both requests did reach the service and were held there, so the errors come from waiting and
    // not from a failed connection.
    EXPECT_EQ(service.heldCount(QStringLiteral("/echo")), 2);
    EXPECT_LT(real.elapsed(), 10000);
}

TEST_F(InetTest, ReadFailsWithError35761WhenTheAnswerStalls)
{
    ScopedManualClock clock;
    // The peer stands still on purpose: the stalled transfer no longer holds the clock after a
    // moment.
    StalledWorkLimit stalled(500);
    // Set by the test and read on a service thread, hence atomic. It is shared because the page's
    // handler stays registered in the service after this function's locals are gone.
    auto released = std::make_shared<std::atomic<bool>>(false);
    service.server().addPage(QStringLiteral("/stall"), [released](Call& call) {
        // Announces 5000 bytes, of which 1500 are sent, so the reader keeps expecting 3500 more.
        call.response().set_content_provider(
            5000, "text/plain", [released](size_t offset, size_t, httplib::DataSink& sink) {
                // The provider is called again with the offset reached so far: 0 sends the first
                // part, 1500 falls through to the waiting loop.
                if (offset == 0) {
                    sink.write(std::string(1500, 'x').data(), 1500);
                    return true;
                }
                // The rest never comes, until the test lets the page go.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // Measured on the real clock, which the manual one does not move; the limit frees
                // the service thread even if the flag is never set.
                while (!*released && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return false;
            });
    });

    Inet inet;
    inet.setRequestTimeout(25);
    const qint64 t0 = clock->monotonicMs();
    const Transfer t = run(inet, service.url(QStringLiteral("/stall")));
    *released = true;
    // The body is filled only after a completed state, so that state came while data was still
    // outstanding. The read loop took the 1500 bytes, then its next read timed out and gave an
    // empty piece.
    EXPECT_EQ(t.body.size(), 1500);
    EXPECT_EQ(t.readError, Inet::TimeoutError);
    EXPECT_EQ(inet.outcome(), Inet::Outcome::TimedOut);
    EXPECT_GE(clock->monotonicMs() - t0, 25000);
}

TEST_F(InetTest, RefusedConnectionFailsAtOnce)
{
    // Borrows a free port from the system and closes it again, which leaves an address where
    // nothing listens.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/echo").arg(probe.serverPort());
    probe.close();

    ScopedManualClock clock;
    Inet inet;
    inet.setRequestTimeout(25);
    const Transfer t = run(inet, url);
    EXPECT_EQ(t.states, QList<int>{Inet::StateError});
    EXPECT_EQ(inet.outcome(), Inet::Outcome::ConnectionFailed);
    // A refused connection has no error number of its own; only the outcome tells it from success.
    EXPECT_EQ(inet.errorNumber(), 0);
    EXPECT_LT(clock->monotonicMs(), 25000);

    Inet opener;
    EXPECT_TRUE(opener.OpenURLBytes(url).isEmpty());
    EXPECT_EQ(opener.outcome(), Inet::Outcome::ConnectionFailed);
}

TEST_F(InetTest, CutDownloadIsSeenAsIncomplete)
{
    const QByteArray file = randomBytes(200000);
    service.addDownload(QStringLiteral("QEML2010.jpg"), file);
    const QString path = QStringLiteral("/qem/dll/dl/QEML2010.jpg");
    // The header still announces 200000 bytes but the connection ends after 50000; that difference
    // is what marks the answer as incomplete.
    service.cutNext(path, 50000);

    Inet inet;
    const Transfer t = run(inet, service.url(path));
    EXPECT_EQ(t.contentLength, QStringLiteral("200000"));
    EXPECT_EQ(t.body.size(), 50000);
    EXPECT_TRUE(t.body == file.left(50000));
    EXPECT_EQ(inet.outcome(), Inet::Outcome::Incomplete);
    EXPECT_TRUE(inet.isIncomplete());
    EXPECT_EQ(inet.bytesReceived(), 50000);
    // The bytes that did arrive are offered first and the error follows, so a window that stops at
    // the completed state has to check isIncomplete.
    EXPECT_EQ(t.states, (QList<int>{Inet::StateResponseCompleted, Inet::StateError}));

    // A fetch that breaks off gives nothing rather than a damaged file.
    service.cutNext(path, 1000);
    Inet opener;
    EXPECT_TRUE(opener.OpenURLBytes(service.url(path)).isEmpty());
    EXPECT_TRUE(opener.isIncomplete());
    // The cut is used up, and the same object can fetch again after a failure.
    EXPECT_TRUE(opener.OpenURLBytes(service.url(path)) == file);

    // The network layer may send a request again by itself when its connection closes early;
    // the repeat meets the same cut, so each switch use is one whole transfer.
    const QList<service::LogEntry> log = service.requestsTo(path);
    // Two cut transfers and a whole one make three entries; automatic repeats can only add further
    // cut ones before the last.
    ASSERT_GE(log.size(), 3);
    for (qsizetype i = 0; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i].fault, QStringLiteral("cut")) << i;
    EXPECT_EQ(log.last().fault, QString());
}

TEST_F(InetTest, FailedRequestsAnswer500OrDropTheConnection)
{
    const QString url = service.url(QStringLiteral("/echo"));
    service.failNext(QStringLiteral("/echo"), 1);
    {
        Inet inet;
        const Transfer t = run(inet, url);
        EXPECT_EQ(inet.responseCode(), 500);
        EXPECT_EQ(inet.outcome(), Inet::Outcome::Completed); // an answer, though an error page
        EXPECT_FALSE(t.body.isEmpty());
    }
    {
        Inet inet;
        // The failure was ordered for one request, so the next is answered normally.
        EXPECT_EQ(run(inet, url).body, "OK.");
    }
    service.failNext(QStringLiteral("/echo"), 1, service::FailMode::Drop);
    {
        Inet inet;
        const Transfer t = run(inet, url);
        EXPECT_EQ(t.states, QList<int>{Inet::StateError});
        // A dropped connection brings no status at all, unlike the 500 above, which counts as a
        // completed answer.
        EXPECT_EQ(inet.outcome(), Inet::Outcome::ConnectionFailed);
    }
    service.failNext(QStringLiteral("/echo"), 1, service::FailMode::Drop);
    {
        Inet opener;
        EXPECT_TRUE(opener.OpenURL(url).isEmpty());
        EXPECT_EQ(opener.outcome(), Inet::Outcome::ConnectionFailed);
    }
    Inet inet;
    EXPECT_EQ(inet.OpenURL(url), QStringLiteral("OK."));

    // The network layer sends a request again by itself when its connection closed before any
    // answer; the repeats are dropped too.
    QStringList faults;
    // Joins fault and status: a failed request reads fail:500, a dropped one drop:0, and a normal
    // one has no fault and reads :200.
    for (const service::LogEntry& e : service.requestsTo(QStringLiteral("/echo")))
        faults << e.fault + QLatin1Char(':') + QString::number(e.status);
    ASSERT_GE(faults.size(), 5);
    EXPECT_EQ(faults.first(), QStringLiteral("fail:500"));
    EXPECT_EQ(faults[1], QStringLiteral(":200"));
    // Starts after the two fixed entries and leaves out the last; everything between belongs to
    // the two dropped requests and their repeats.
    for (qsizetype i = 2; i + 1 < faults.size(); ++i)
        EXPECT_EQ(faults[i], QStringLiteral("drop:0"));
    EXPECT_EQ(faults.last(), QStringLiteral(":200"));
}

namespace {
// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old state is read in the initialiser list, before the body changes the variable.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        // A null array removes the variable, while an empty but non-null one would set it to an
        // empty text.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Tells a variable that was unset from one that was empty, so the exact earlier state
        // comes back.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

TEST_F(InetTest, ChoosesTheProxyFromTheSettingOrTheEnvironment)
{
    ScopedEnv proxyEnv("http_proxy", "http://proxy.example:3128/");
    // Removed so that a value set on the machine running the test cannot decide the result.
    ScopedEnv upperEnv("HTTP_PROXY", QByteArray());
    ScopedEnv noProxyEnv("no_proxy", "internal.example, .corp.example");
    struct Case {
        int accessType;
        // Host and port of the setting. With UseDefault, an empty text, a lone colon or a port
        // that is no number (80x) falls back to the environment; with NamedProxy a lone colon
        // means no proxy.
        const char* proxyText;
        const char* url;
        const char* host; // empty: no proxy
        int port;
    } cases[] = {
        {Inet::UseDefault, ":", "http://qem.example/a", "proxy.example", 3128},
        {Inet::UseDefault, "", "http://qem.example/a", "proxy.example", 3128},
        {Inet::UseDefault, "gate.example:8080", "http://qem.example/a", "gate.example", 8080},
        {Inet::UseDefault, "gate.example:80x", "http://qem.example/a", "proxy.example", 3128},
        {Inet::UseDefault, ":", "http://internal.example/a", "", 0},
        {Inet::UseDefault, ":", "http://www.corp.example/a", "", 0},
        {Inet::UseDefault, "gate.example:8080", "http://127.0.0.1:9/a", "", 0},
        {Inet::UseDefault, ":", "http://localhost:9/a", "", 0},
        {Inet::Direct, "gate.example:8080", "http://qem.example/a", "", 0},
        {Inet::NamedProxy, ":", "http://qem.example/a", "", 0},
        {Inet::NamedProxy, "gate.example:8080", "http://qem.example/a", "gate.example", 8080},
    };
    for (const Case& c : cases) {
        Inet inet;
        inet.setAccessType(c.accessType);
        inet.setProxy(QString::fromLatin1(c.proxyText));
        // Only asks for the choice and sends nothing, so the example hosts need not exist.
        const QNetworkProxy p = inet.proxyFor(QUrl(QString::fromLatin1(c.url)));
        if (*c.host == 0) {
            EXPECT_EQ(p.type(), QNetworkProxy::NoProxy) << c.proxyText << " " << c.url;
        } else {
            EXPECT_EQ(p.type(), QNetworkProxy::HttpProxy) << c.proxyText << " " << c.url;
            EXPECT_EQ(p.hostName(), QLatin1String(c.host));
            EXPECT_EQ(p.port(), c.port);
        }
    }
}

TEST_F(InetTest, SendsRequestsThroughTheProxy)
{
    // The stand-in answers a request for any host that reaches it as a proxy.
    const QByteArray proxy = QByteArray("http://127.0.0.1:") + QByteArray::number(service.port());
    ScopedEnv proxyEnv("http_proxy", proxy);
    // Removed so that no exception list of the machine keeps qem.example away from the proxy.
    ScopedEnv noProxyEnv("no_proxy", QByteArray());
    {
        Inet inet; // the environment's proxy
        EXPECT_EQ(inet.OpenURL(QStringLiteral("http://qem.example/echo?x=中")), QStringLiteral("OK."));
    }
    {
        // Hides the working proxy until this block ends. An answer can then come only through the
        // object's own setting.
        ScopedEnv deadProxy("http_proxy", "http://127.0.0.1:9/");
        Inet inet; // the proxy setting wins
        inet.setProxy(QStringLiteral("127.0.0.1:%1").arg(service.port()));
        EXPECT_EQ(inet.OpenURL(QStringLiteral("http://main.qem.example:8080/echo")), QStringLiteral("OK."));
        // Loopback addresses never go through the proxy, even a dead one.
        Inet local;
        EXPECT_EQ(local.OpenURL(service.url(QStringLiteral("/echo"))), QStringLiteral("OK."));
    }
    const QList<service::LogEntry> log = service.requestsTo(QStringLiteral("/echo"));
    ASSERT_EQ(log.size(), 3);
    // The log keeps the host the request was meant for, not the proxy's address, which shows that
    // the first two requests went through the proxy.
    EXPECT_EQ(log[0].host, QStringLiteral("qem.example"));
    EXPECT_EQ(log[0].query, QStringLiteral("x=中"));
    EXPECT_EQ(log[1].host, QStringLiteral("main.qem.example:8080"));
    EXPECT_EQ(log[2].host, QStringLiteral("127.0.0.1:%1").arg(service.port()));
}
