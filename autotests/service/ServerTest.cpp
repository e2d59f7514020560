// The stand-in service on its own: decoding, switches, log, sessions, downloads, lifecycle.
#include "service/Manifest.h"
#include "service/Pages.h"
#include "service/Server.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <httplib.h>

#include <future>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using service::Call;
using service::FailMode;
using service::LogEntry;
using service::Server;

namespace {

// A plain blocking client, independent of the program's own transfer control.
httplib::Result get(quint16 port, const std::string& target, const httplib::Headers& headers = {})
{
    // The client lives for this one call and asks for no keep-alive, so two calls never share a
    // connection and none stays open behind a test.
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(false);
    // Long enough to sit through the short holds the tests set up, so a request under a hang
    // switch waits for its answer instead of giving up first.
    client.set_read_timeout(20, 0);
    return client.Get(target, headers);
}

// Turns a transfer that failed without any HTTP answer into 0, which no real status uses. A test
// can thus tell "refused, dropped or cut" from an error page with one comparison.
int status(const httplib::Result& r) { return r ? r->status : 0; }

// Linux lists one directory per thread under /proc/self/task, so this counts the threads of the
// whole process, those of the test runner and client included. Only the difference between two
// counts means something.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
// QDir::System is needed because entries for sockets and pipes are links to targets that do not
// exist as files, and QDir leaves such links out otherwise. A descriptor opened for the listing
// itself weighs the same on each count.
int fdCount() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()); }

// Polls every 2 ms and looks at the condition before the clock, so a condition that already holds
// returns at once, and one that comes true during the last sleep still counts.
bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

// Each row goes through both functions: decodeFields must give the real values in their order, and
// maskedText must give the same fields as text fit for a log.
TEST(ServiceDecoding, QueriesAndFormsDecodeFromCodePage936WithSecretsMasked)
{
    // The first row shows two rules. %D5%C5%C8%FD is four bytes but two characters, and only the
    // first "=" of a field separates, so "code=QUJD=" has the value "QUJD=" with its padding kept.
    struct Case {
        QByteArray encoded;
        // Decides what "+" means. In a query "1+2" stays "1+2"; in a form "%C0%EE+%CB%C4" gets a
        // space in the middle, while an escaped %2B still comes out as a plus sign.
        bool form;
        // Names keep the case they were sent in: "CODE" stays "CODE" here, although masking
        // matches it without regard to case. A malformed escape such as "%zz" is kept as it
        // stands, and a bare "c" becomes a field with an empty value.
        QList<QPair<QString, QString>> fields;
        // The masked form puts nothing in that was not sent: the bare "c" gets no "=" added.
        // Values to hide become three stars whatever their length.
        QString masked;
    } cases[] = {
        {"un=%D5%C5%C8%FD&code=QUJD=&v=12", false,
         {{"un", QStringLiteral("张三")}, {"code", "QUJD="}, {"v", "12"}}, QStringLiteral("un=张三&code=***&v=12")},
        // Raw code page 936 bytes, as a client that encodes nothing sends them.
        {QByteArray("nm=") + QByteArray::fromHex("C0EE") + "&CODE=x", false, {{"nm", QStringLiteral("李")}, {"CODE", "x"}},
         QStringLiteral("nm=李&CODE=***")},
        {"a=1+2&b=%zz&c", false, {{"a", "1+2"}, {"b", "%zz"}, {"c", ""}}, "a=1+2&b=%zz&c"},
        {"nm=%C0%EE+%CB%C4&fee=12.50&code=a%2Bb", true, {{"nm", QStringLiteral("李 四")}, {"fee", "12.50"}, {"code", "a+b"}},
         QStringLiteral("nm=李 四&fee=12.50&code=***")},
        // The password fields of the registration, password, card and portal forms.
        {"name=li&password=s3cret&password2=s3cret&old=o1d&new=n3w&new2=n3w", true,
         {{"name", "li"}, {"password", "s3cret"}, {"password2", "s3cret"}, {"old", "o1d"}, {"new", "n3w"}, {"new2", "n3w"}},
         "name=li&password=***&password2=***&old=***&new=***&new2=***"},
        {"", false, {}, ""},
    };
    for (const Case& c : cases) {
        // Printing the encoded input tells which row of the table failed.
        EXPECT_EQ(service::decodeFields(c.encoded, c.form), c.fields) << c.encoded.constData();
        EXPECT_EQ(service::maskedText(c.encoded, c.form), c.masked) << c.encoded.constData();
    }
}

TEST(ServiceManifest, ReadsTheComponentLinesAndPassesOverTheRest)
{
    // Only two of these lines count as entries. The heading and the "not-a-number" line have six
    // columns but no number where a byte count belongs; another line has too few columns. Line
    // ends are mixed, and the last line has none at all.
    const QByteArray text = "fileName\tanswerVersion\tfileVersion\twrappedBytes\tinflatedBytes\tservedName\n"
                            "# written by the packaging tool\r\n"
                            "QEMM2010.dll\t1.0.25\t1.0.0.25\t81920\t204800\tQEMM2010.jpg\r\n"
                            "\n"
                            "broken line\twith\tthree\n"
                            "QEML2010.dll\t1.0.3\t1.0.0.3\tnot-a-number\t1\tQEML2010.jpg\n"
                            "KODeCompress2010.dll\t1.0.2\t1.0.0.2\t4096\t10240\tKODeCompress2010.jpg";
    const QList<service::ManifestEntry> entries = service::Manifest::parse(text);
    // Asserted rather than expected, because the checks below index into the list.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].fileName, QStringLiteral("QEMM2010.dll"));
    EXPECT_EQ(entries[0].answerVersion, QStringLiteral("1.0.25"));
    EXPECT_EQ(entries[0].fileVersion, QStringLiteral("1.0.0.25"));
    EXPECT_EQ(entries[0].wrappedBytes, 81920);
    EXPECT_EQ(entries[0].inflatedBytes, 204800);
    // This line ended in \r\n, so the comparison also shows that the carriage return does not
    // stick to the last column.
    EXPECT_EQ(entries[0].servedName, QStringLiteral("QEMM2010.jpg"));
    EXPECT_EQ(entries[1].servedName, QStringLiteral("KODeCompress2010.jpg"));
}

TEST(ServiceDownloads, ServesWhatTheManifestListsWithItsLength)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    // The size comes back three times below: as the announced length, as the body, and as the
    // wrappedBytes of the manifest entry.
    const QByteArray component(70000, 'c');
    fixture.addDownload(QStringLiteral("QEMM2010.jpg"), component, QStringLiteral("QEMM2010.dll"), QStringLiteral("1.0.25"),
                        QStringLiteral("1.0.0.25"), 204800);
    // A file in the served folder that the manifest does not list.
    QFile stray(fixture.servedDir() + QStringLiteral("/stray.jpg"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("x");
    stray.close();

    const httplib::Result r = get(fixture.port(), "/qem/dll/dl/QEMM2010.jpg");
    ASSERT_EQ(status(r), 200);
    EXPECT_EQ(r->get_header_value("Content-Length"), "70000");
    EXPECT_TRUE(QByteArray::fromStdString(r->body) == component);
    // Paths match without regard to case, down to the file name, though the download was added as
    // "QEMM2010.jpg".
    EXPECT_EQ(status(get(fixture.port(), "/QEM/DLL/DL/qemm2010.JPG")), 200);
    // The manifest's component name is no address: just the served name ending in .jpg can be
    // fetched.
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEMM2010.dll")), 404);
    // Lying in the served folder is not enough; without a manifest line the answer is 404, also
    // when the path goes round through "..".
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/stray.jpg")), 404);
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/../served/stray.jpg")), 404);
    // The same request succeeds further down once the download is added, so this 404 shows that
    // the addition is what makes the difference.
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEML2010.jpg")), 404);

    // A component wrapped while the service runs is served at once.
    fixture.addDownload(QStringLiteral("QEML2010.jpg"), QByteArray(5000, 'l'));
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEML2010.jpg")), 200);
    // The lookup goes by the component's file name, not its served name, and ignores case.
    const std::optional<service::ManifestEntry> entry = fixture.server().manifestEntry(QStringLiteral("qemm2010.DLL"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->answerVersion, QStringLiteral("1.0.25"));
    EXPECT_EQ(entry->wrappedBytes, 70000);
    // The two downloads added so far; the stray file has not found its way into the list.
    EXPECT_EQ(fixture.server().manifest().size(), 2);

    // A large component goes out in pieces: every byte in its place, and a cut breaks it off
    // after the announced bytes.
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The first term alone repeats every 256 bytes, which would hide a piece sent twice or in the
    // wrong place. The second shifts the pattern every 4093 bytes: byte 0 is 0, but byte 4096 is
    // (28672 + 1) & 0xff = 1.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7 + i / 4093) & 0xff);
    fixture.addDownload(QStringLiteral("QEMD2010.jpg"), large);
    const httplib::Result whole = get(fixture.port(), "/qem/dll/dl/QEMD2010.jpg");
    ASSERT_EQ(status(whole), 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(large.size()));
    EXPECT_TRUE(QByteArray::fromStdString(whole->body) == large);
    fixture.cutNext(QStringLiteral("/qem/dll/dl/QEMD2010.jpg"), 1500000);
    std::string received;
    httplib::Client client("127.0.0.1", fixture.port());
    // A receiver collects the bytes as they come in, since a transfer that breaks off returns no
    // response to read a body from. The call itself has to fail, because fewer bytes came than
    // were announced.
    EXPECT_FALSE(client.Get("/qem/dll/dl/QEMD2010.jpg", [&](const char* data, size_t length) {
        received.append(data, length);
        return true;
    }));
    EXPECT_TRUE(QByteArray::fromStdString(received) == large.left(1500000));
}

// Switches are counted per request and used up in order, and the request log must tell the same
// story as the client saw.
TEST(ServiceSwitches, FailCountsDownThenPagesAnswerAgain)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.server().addPage(QStringLiteral("/qem/pri/qem_nowmoney.asp"), [](Call& call) { call.answer(QStringLiteral("120")); });
    const std::string page = "/qem/pri/qem_nowmoney.asp";

    // The switch is set with "/QEM" and the page was added with "/qem": switches ignore case just
    // as pages do. A count of 2 fails two requests and lets the third through.
    fixture.failNext(QStringLiteral("/QEM/pri/qem_nowmoney.asp"), 2);
    EXPECT_EQ(status(get(fixture.port(), page)), 500);
    EXPECT_EQ(status(get(fixture.port(), page)), 500);
    const httplib::Result ok = get(fixture.port(), page);
    ASSERT_EQ(status(ok), 200);
    EXPECT_EQ(ok->body, "120"); // no line break after the answer

    // "*" stands for every path; -1 keeps the switch on until cleared.
    fixture.failNext(QStringLiteral("*"), -1, FailMode::Drop);
    for (int i = 0; i < 3; ++i) {
        const httplib::Result dropped = get(fixture.port(), page);
        // A dropped request has no status at all, so the result itself is empty, unlike the 500
        // that the default mode gives.
        EXPECT_FALSE(dropped) << i;
    }
    fixture.clearSwitches();
    EXPECT_EQ(status(get(fixture.port(), page)), 200);

    QList<int> statuses;
    QStringList faults;
    for (const LogEntry& e : fixture.requestLog()) {
        statuses << e.status;
        faults << e.fault;
    }
    // Seven requests in order: two failed, one answered, three dropped, one answered after the
    // switches were cleared. A drop is logged with status 0 because no answer was sent.
    EXPECT_EQ(statuses, (QList<int>{500, 500, 200, 0, 0, 0, 200}));
    // Under load the label of a dropped request can be written after the connection went; the
    // status of every entry is what matters to the programs.
    EXPECT_EQ(faults.mid(0, 4), (QStringList{"fail", "fail", "", "drop"}));
}

// A held request can end in three ways, tried in turn: released by hand, let go when its own time
// is up, or ended by stopping the server.
TEST(ServiceSwitches, HangHoldsARequestUntilReleasedTimedOutOrStopped)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.server().addPage(QStringLiteral("/slow"), [](Call& call) { call.answer(QStringLiteral("late")); });
    const quint16 port = fixture.port();

    fixture.hang(QStringLiteral("/slow"));
    // The request runs on a thread of its own because get() blocks until the hold ends, and this
    // thread has to do the releasing.
    auto first = std::async(std::launch::async, [port] { return get(port, "/slow"); });
    // Waiting for the count makes sure the request has reached the server; a release sent earlier
    // would find nothing to let go.
    ASSERT_TRUE(waitFor([&] { return fixture.heldCount(QStringLiteral("/slow")) == 1; }));
    // Still waiting after 100 ms, so the request is truly held and not just slow to be counted.
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    fixture.release(QStringLiteral("/slow"));
    const httplib::Result released = first.get();
    ASSERT_EQ(status(released), 200);
    // The hold only delays: once let go, the page runs and gives its usual answer.
    EXPECT_EQ(released->body, "late");
    EXPECT_EQ(fixture.heldCount(), 0);

    // The wait is bounded even when nobody releases it.
    fixture.hang(QStringLiteral("/slow"), 1, 150);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(status(get(port, "/slow")), 200);
    // Ten milliseconds of slack under the 150, for timers that round differently.
    EXPECT_GE(t.elapsed(), 140);
    EXPECT_EQ(status(get(port, "/slow")), 200); // the count is used up

    // Stopping releases every held request at once.
    fixture.hang(QStringLiteral("/slow"), -1, 60000);
    auto a = std::async(std::launch::async, [port] { return get(port, "/slow"); });
    // A query does not keep a request from matching: the switch looks at the path alone.
    auto b = std::async(std::launch::async, [port] { return get(port, "/slow?x=2"); });
    ASSERT_TRUE(waitFor([&] { return fixture.heldCount() == 2; }));
    t.restart();
    fixture.stop();
    EXPECT_LT(t.elapsed(), 2000);
    // How a stopped server ends the request is left open, as an error status or a closed
    // connection; it just must not look like a normal answer.
    EXPECT_NE(status(a.get()), 200);
    EXPECT_NE(status(b.get()), 200);
}

TEST(ServiceSwitches, CutAnnouncesTheFullLengthAndBreaksOff)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.addDownload(QStringLiteral("qemd2010.jpg"), QByteArray(100000, 'd'));
    fixture.cutNext(QStringLiteral("/qem/dll/dl/qemd2010.jpg"), 3000);

    std::string received;
    std::string announced;
    httplib::Client client("127.0.0.1", fixture.port());
    // The first handler sees the head before any body arrives, the only chance to read the
    // announced length, since the failed transfer gives no response back.
    const httplib::Result cut = client.Get(
        "/qem/dll/dl/qemd2010.jpg",
        [&](const httplib::Response& response) {
            announced = response.get_header_value("Content-Length");
            return true;
        },
        [&](const char* data, size_t length) {
            received.append(data, length);
            return true;
        });
    EXPECT_FALSE(cut);
    EXPECT_EQ(announced, "100000");
    // Exactly the 3000 bytes asked for, neither fewer because of a lost buffer nor more.
    EXPECT_EQ(received, std::string(3000, 'd'));

    // A request sent again under the same id is the same transfer: cut again, count kept.
    fixture.cutNext(QStringLiteral("/qem/dll/dl/qemd2010.jpg"), 10, 1);
    // Both requests carry the same id. The first takes the single count of the switch, and the
    // second is cut as well without needing another.
    const httplib::Headers sameTransfer{{Server::RequestIdHeader, "7f3a"}};
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", sameTransfer));
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", sameTransfer));

    // A new id is a new transfer, and the count is used up, so this one arrives whole.
    const httplib::Result whole = get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", {{Server::RequestIdHeader, "7f3b"}});
    ASSERT_EQ(status(whole), 200);
    EXPECT_EQ(whole->body.size(), 100000u);
    QStringList faults;
    for (const LogEntry& e : fixture.requestLog())
        faults << e.fault;
    // Each request has its own log entry, the repeated one too: one cut without an id, two under
    // the same id, then the whole one with an empty label.
    EXPECT_EQ(faults, (QStringList{"cut", "cut", "cut", ""}));
}

TEST(ServiceSessions, ACookieNamesTheSessionAndAnUnknownOneGetsANewSession)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    // Storing a value needs a session, so this page makes one for a caller who has none; that is
    // what brings the Set-Cookie.
    fixture.server().addPage(QStringLiteral("/login"), [](Call& call) {
        call.setSessionValue(QStringLiteral("member"), call.query(QStringLiteral("nm")));
        call.answer(QStringLiteral("OK."));
    });
    // Asks for an existing session only, so that merely looking does not create one. The check for
    // a missing Set-Cookie below leans on this.
    fixture.server().addPage(QStringLiteral("/who"), [](Call& call) {
        call.answer(call.existingSession().isEmpty() ? QStringLiteral("nobody") : call.sessionValue(QStringLiteral("member")));
    });

    const httplib::Result login = get(fixture.port(), "/login?nm=%D5%C5%C8%FD");
    ASSERT_EQ(status(login), 200);
    const std::string setCookie = login->get_header_value("Set-Cookie");
    const std::string prefix = std::string(Server::SessionCookie) + "=";
    ASSERT_EQ(setCookie.rfind(prefix, 0), 0u) << setCookie;
    // Only the name=value pair goes back to the server; the attributes after the first semicolon
    // are for the client.
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    EXPECT_EQ(cookie.size(), prefix.size() + 32); // 128 random bits

    // Another cookie stands in front, so the session has to be found by its name and not by its
    // position.
    const httplib::Result who = get(fixture.port(), "/who", {{"Cookie", "other=1; " + cookie}});
    ASSERT_EQ(status(who), 200);
    // Answers leave in code page 936, so the name comes back as the same four bytes that were sent
    // percent-encoded at login.
    EXPECT_EQ(QByteArray::fromStdString(who->body), QByteArray::fromHex("D5C5C8FD"));
    EXPECT_FALSE(who->has_header("Set-Cookie"));

    EXPECT_EQ(get(fixture.port(), "/who")->body, "nobody");
    // The id has the right form, 32 hex digits, but the server never gave it out. It must not be
    // taken over: the caller gets a cookie from the server instead.
    const httplib::Result forged = get(fixture.port(), "/login?nm=x", {{"Cookie", prefix + "0123456789abcdef0123456789abcdef"}});
    ASSERT_EQ(status(forged), 200);
    EXPECT_NE(forged->get_header_value("Set-Cookie").find(prefix), std::string::npos);
    // The first session still holds its own member, though another login has stored "x" in the
    // meantime.
    EXPECT_EQ(QByteArray::fromStdString(get(fixture.port(), "/who", {{"Cookie", cookie}})->body), QByteArray::fromHex("D5C5C8FD"));
}

TEST(ServiceLifecycle, StartsAndStopsAHundredTimesLeavingNoThreadOrPort)
{
    // The first start loads what stays loaded; count from after it.
    {
        Server warmUp;
        ASSERT_TRUE(warmUp.start());
        get(warmUp.port(), "/");
    }
    // Taken after the warm-up server has gone out of scope, so neither count includes anything of
    // a running server.
    const int threadsBefore = threadCount();
    const int fdsBefore = fdCount();
    quint16 lastPort = 0;
    for (int i = 0; i < 100; ++i) {
        service::ServerOptions options;
        // Rounds 9, 19 and so on up to 99 reuse the port of the round before; port 0 lets the
        // system choose a free one.
        options.port = (i % 10 == 9) ? lastPort : 0; // now and then on the port just given up
        Server server(options);
        service::registerPages(server);
        server.addPage(QStringLiteral("/p"), [](Call& call) { call.answer(QStringLiteral("p")); });
        ASSERT_TRUE(server.start()) << i;
        lastPort = server.port();
        // A kept-alive connection stays open over the stop.
        httplib::Client keptAlive("127.0.0.1", server.port());
        // The client is declared inside the loop, so its connection is open while stop() runs and
        // closes only at the end of the round.
        keptAlive.set_keep_alive(true);
        ASSERT_EQ(status(keptAlive.Get("/p")), 200) << i;
        // Declared outside the condition, so that valid() can tell after the stop whether this
        // round held a request.
        std::future<httplib::Result> held;
        // Every fourth round, 25 in all, stops the server while a request is being held.
        if (i % 4 == 0) {
            server.hang(QStringLiteral("/p"));
            // The port is copied so that the other thread never touches the server object while it
            // is being stopped.
            const quint16 port = server.port();
            held = std::async(std::launch::async, [port] { return get(port, "/p"); });
            ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; })) << i;
        }
        server.stop();
        if (held.valid()) {
            EXPECT_NE(status(held.get()), 200);
        }
        EXPECT_FALSE(server.isRunning());
        // Status 0 means that no connection came about, so the port has really been given up.
        EXPECT_EQ(status(get(lastPort, "/p")), 0) << "still listening after stop, round " << i;
    }
    // A thread may take a moment to vanish from /proc after its work is done, hence the wait
    // instead of a single look.
    EXPECT_TRUE(waitFor([&] { return threadCount() == threadsBefore; }, 2000))
        << threadCount() << " threads, " << threadsBefore << " before";
    EXPECT_EQ(fdCount(), fdsBefore);
    // The port is free again for a server (which, as any, lets closed connections linger).
    service::ServerOptions again;
    again.port = lastPort;
    Server rebound(again);
    EXPECT_TRUE(rebound.start());
}

// Another socket already listens on the port, so start() has to report false and leave the server
// as not running.
TEST(ServiceLifecycle, StartFailsOnABusyPort)
{
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost));
    service::ServerOptions options;
    options.port = busy.serverPort();
    Server server(options);
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.isRunning());
}

TEST(ServiceProgram, RunsAsAProcessWithSwitchesAndALogThatHidesCodes)
{
    // The same fixture calls drive a separate process here, so the switches and the log have to
    // work from outside it.
    ServiceFixture fixture(ServiceFixture::Mode::Process);
    fixture.addDownload(QStringLiteral("QEMM2010.jpg"), QByteArray(4096, 'm'));
    ASSERT_TRUE(fixture.start()) << qPrintable(fixture.processOutput());
    EXPECT_TRUE(fixture.processOutput().startsWith(QStringLiteral("qem-service listening on http://127.0.0.1:%1").arg(fixture.port())));

    const httplib::Result download = get(fixture.port(), "/qem/dll/dl/QEMM2010.jpg");
    ASSERT_EQ(status(download), 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), "4096");

    fixture.failNext(QStringLiteral("/qem/pri/qem_login2005.asp"), 1);
    // The code in the query is what the later checks look for in the log, and %D6%D0 is one
    // character in code page 936.
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_login2005.asp?code=U2VjcmV0Q29kZQ==&a=0&v=%D6%D0")), 500);
    // The page answers once the switch is used up.
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_login2005.asp?code=U2VjcmV0Q29kZQ==&a=0&v=%D6%D0")), 200);
    fixture.cutNext(QStringLiteral("/qem/dll/dl/QEMM2010.jpg"), 100);
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/QEMM2010.jpg"));
    fixture.hang(QStringLiteral("/qem/pri/qem_nowmoney.asp"), 1, 100);
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_nowmoney.asp")), 200);

    const QList<LogEntry> log = fixture.requestLog();
    // One entry per request, in order: the download, the failed login page, the same page
    // answered, the cut download and the held page. The indexes below rely on this order.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[1].path, QStringLiteral("/qem/pri/qem_login2005.asp"));
    EXPECT_EQ(log[1].query, QStringLiteral("code=***&a=0&v=中"));
    EXPECT_EQ(log[1].fault, QStringLiteral("fail"));
    EXPECT_EQ(log[2].status, 200);
    EXPECT_EQ(log[3].fault, QStringLiteral("cut"));
    EXPECT_EQ(log[4].fault, QStringLiteral("hang"));
    fixture.clearLog();
    EXPECT_TRUE(fixture.requestLog().isEmpty());

    // The output is read only after the stop, when the process has ended and written all it had to
    // say.
    fixture.stop();
    const QString output = fixture.processOutput();
    EXPECT_TRUE(output.contains(QStringLiteral("GET /qem/pri/qem_login2005.asp?code=***&a=0&v=中 -> 500 [fail]"))) << qPrintable(output);
    // Looks for the encoded code without its padding, so that a changed ending would not hide a
    // leak.
    EXPECT_FALSE(output.contains(QStringLiteral("U2VjcmV0Q29kZQ")));
    EXPECT_EQ(fixture.exitCode(), 0);
}

namespace {

// A raw loopback connection, for requests no well-behaved client sends.
class RawConnection {
public:
    // A small receive buffer makes the peer's writes wait for this end's reading; a source
    // address other than 127.0.0.1 makes the connection come from another loopback address.
    explicit RawConnection(quint16 port, int receiveBuffer = 0, const char* source = nullptr)
    {
        // The buffer size is set before connecting because TCP settles its window scaling during
        // the handshake; a later change would not limit the window in the same way.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // Only the address is fixed. The port stays 0, so the system picks a free one for each
        // connection.
        if (source) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &from.sin_addr);
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect leaves -1 behind, which isOpen(), send() and the destructor each check.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    // True only when every byte was taken. MSG_NOSIGNAL matters because some tests keep writing to
    // a connection that the server has closed: without it the signal would end the whole test
    // process.
    bool send(const std::string& bytes) { return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // What arrives within `ms`; `closed` tells whether the server ended the connection.
    std::string receive(int ms, bool* closed = nullptr)
    {
        std::string out;
        QElapsedTimer t;
        t.start();
        bool ended = false;
        // Returns early only when the connection ends. While it stays open the call uses up its
        // whole time even if the answer came at once, which the timings in the tests count on.
        while (!ended && t.elapsed() < ms) {
            pollfd p{m_fd, POLLIN, 0};
            // Waits in slices of 20 ms, so a call with a shorter limit, such as receive(5), can
            // still take about 20.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero is an orderly end and a negative value an error such as a reset; both mean that
            // the server is done with this connection.
            if (n <= 0)
                ended = true;
            else
                out.append(buffer, size_t(n));
        }
        if (closed)
            *closed = ended;
        return out;
    }
    // Up to `bytes` of what has arrived, waiting at most `ms` for the first; -1 once closed.
    qint64 receiveSome(size_t bytes, int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return 0;
        std::string buffer(bytes, '\0');
        const ssize_t n = ::recv(m_fd, buffer.data(), bytes, 0);
        // One read and no loop, so a caller can take an answer in bites. Zero is kept for "nothing
        // came in time", which is why an ended connection needs a value of its own.
        return n <= 0 ? -1 : n;
    }
    int fd() const { return m_fd; }
    // The local port of this end.
    int localPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

private:
    int m_fd = -1;
};

// A server of its own with given limits and one page that echoes the size of what it got.
std::unique_ptr<Server> limitedServer(const std::function<void(service::ServerOptions&)>& limits)
{
    // The callback changes the defaults before the server is built, so a test names just the
    // limits it cares about.
    service::ServerOptions options;
    limits(options);
    auto server = std::make_unique<Server>(options);
    server->addPage(QStringLiteral("/echo"), [](Call& call) { call.answer(QString::number(call.body().size())); });
    // Asking for the session creates one when the caller has none, and the answer is its id; tests
    // use this to make sessions and to learn their ids.
    server->addPage(QStringLiteral("/session"), [](Call& call) { call.answer(call.session()); });
    // At 8 MiB the answer is far larger than the small receive buffer a test sets, so the server
    // has to wait for its reader.
    server->addPage(QStringLiteral("/large"), [](Call& call) { call.answerBytes(QByteArray(8 * 1024 * 1024, 'L')); });
    // A server that cannot start comes back as null, which the ASSERT_TRUE in each test catches.
    if (!server->start())
        return nullptr;
    return server;
}

} // namespace

TEST(ServiceLimits, ABodyOverTheLimitIsRefusedWithoutBeingKept)
{
    auto server = limitedServer([](service::ServerOptions& o) { o.readDeadlineMs = 2000; });
    ASSERT_TRUE(server);
    // A body over the limit is read past, never kept, and refused; its page never runs.
    const std::string over(size_t(server->options().maxBodyBytes) + 1, 'x');
    RawConnection big(server->port());
    // The send blocks until all of it is taken, so it can succeed only if the server reads on past
    // the limit instead of closing at once.
    ASSERT_TRUE(big.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         std::to_string(over.size()) + "\r\n\r\n" + over));
    const std::string refusal = big.receive(3000);
    EXPECT_EQ(refusal.rfind("HTTP/1.1 413", 0), 0u) << refusal;
    EXPECT_TRUE(server->requestLog().isEmpty());
    // One that announces 200 MB and sends them slowly loses its connection at the deadline.
    RawConnection slow(server->port());
    // 209715200 is 200 * 1024 * 1024, of which only 64 KiB ever follow. The request can never
    // become whole, so only the deadline of two seconds ends it.
    ASSERT_TRUE(slow.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 209715200\r\n\r\n" + std::string(65536, 'x')));
    bool closed = false;
    slow.receive(6000, &closed);
    EXPECT_TRUE(closed);
    // A body within the limit reaches its page whole.
    httplib::Client client("127.0.0.1", server->port());
    const std::string body(2 * 1024 * 1024, 'y');
    const httplib::Result within = client.Post("/echo", body, "application/octet-stream");
    ASSERT_EQ(status(within), 200);
    EXPECT_EQ(within->body, std::to_string(body.size()));
}

TEST(ServiceLimits, ManySlowConnectionsFromOneAddressHoldNoWorkersFromOthers)
{
    // The service's own limits: 64 workers, the 10-second read deadline.
    auto server = limitedServer([](service::ServerOptions&) {});
    ASSERT_TRUE(server);
    // Pins the default, because the time limit for the normal requests below is derived from it.
    ASSERT_EQ(server->options().readDeadlineMs, 10000);
    // Two hundred connections from another loopback address trickle their headers.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port(), 0, "127.0.0.2"));
        ASSERT_TRUE(slow.back()->isOpen());
        // No blank line follows, so the request stays unfinished. The result is not checked, since
        // the server may already have closed connections beyond the address limit.
        slow.back()->send("GET /echo HTTP/1.1\r\n");
    }
    // Normal requests from 127.0.0.1 are answered meanwhile, well within the deadline that
    // would free the workers otherwise.
    for (int round = 0; round < 3; ++round) {
        // Another byte on each connection keeps the senders active rather than idle during every
        // round.
        for (auto& c : slow)
            c->send("X");
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(status(get(server->port(), "/echo")), 200);
        std::printf("normal request %d answered in %lld ms beside 200 slow connections\n", round, t.elapsed());
        // Half the deadline is 5 seconds: an answer that had to wait for the deadline to free a
        // worker would come too late.
        EXPECT_LT(t.elapsed(), server->options().readDeadlineMs / 2);
    }
    // The address keeps no more connections than its limit.
    int open = 0;
    for (auto& c : slow) {
        bool closed = false;
        c->receive(5, &closed);
        open += closed ? 0 : 1;
    }
    EXPECT_LE(open, server->options().connectionsPerAddress);
}

TEST(ServiceLimits, SlowSendersLoseTheirConnectionAndStarveNoOne)
{
    // A short deadline keeps the test quick, and the times below are chosen around these 400 ms.
    auto server = limitedServer([](service::ServerOptions& o) { o.readDeadlineMs = 400; });
    ASSERT_TRUE(server);
    // Sixteen connections trickle a request one byte at a time, more than the workers of old.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(slow.back()->send("GET /echo HTTP/1.1\r\n"));
    }
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(status(get(server->port(), "/echo")), 200);
    EXPECT_LT(t.elapsed(), 1000);

    // Each keeps sending, but the request is not whole when its time is up.
    std::vector<bool> closed(slow.size(), false);
    t.restart();
    // Ends as soon as all are closed, or after three seconds so that a failure does not hang the
    // test.
    while (t.elapsed() < 3000 && std::count(closed.begin(), closed.end(), true) < qsizetype(slow.size())) {
        for (size_t i = 0; i < slow.size(); ++i)
            if (!closed[i]) {
                // A byte in every pass shows that the deadline covers the request as a whole; a
                // limit on the silence between two bytes would start afresh each time.
                slow[i]->send("X");
                bool ended = false;
                slow[i]->receive(5, &ended);
                closed[i] = ended;
            }
    }
    EXPECT_EQ(std::count(closed.begin(), closed.end(), true), qsizetype(slow.size()));
    EXPECT_LT(t.elapsed(), 2500);

    // The deadline counts from the last answer on a kept-alive connection: a prompt request
    // after a pause is answered, a second request sent slowly is cut.
    RawConnection kept(server->port());
    ASSERT_TRUE(kept.send("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(kept.receive(100).find("200 OK"), std::string::npos);
    // With the 100 ms that receive() has just used up, about 250 ms lie between the first answer
    // and the next request, still inside the 400.
    QThread::msleep(150);
    ASSERT_TRUE(kept.send("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(kept.receive(100).find("200 OK"), std::string::npos);
    ASSERT_TRUE(kept.send("GET /echo HTTP/1.1\r\n"));
    bool keptClosed = false;
    t.restart();
    while (!keptClosed && t.elapsed() < 3000) {
        kept.send("Y");
        kept.receive(50, &keptClosed);
    }
    EXPECT_TRUE(keptClosed);
}

TEST(ServiceLimits, TheReadDeadlineSparesAnAnswerTakenSlowly)
{
    auto server = limitedServer([](service::ServerOptions& o) { o.readDeadlineMs = 200; });
    ASSERT_TRUE(server);
    // The small buffer fills quickly, so the server is stuck in the middle of writing while the
    // reader pauses.
    RawConnection reader(server->port(), 64 * 1024);
    ASSERT_TRUE(reader.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Far longer than the deadline passes while the answer is being taken in small bites.
    qint64 received = 0;
    QElapsedTimer t;
    t.start();
    while (received < 8 * 1024 * 1024 && t.elapsed() < 20000) {
        const qint64 n = reader.receiveSome(512 * 1024, 1000);
        if (n < 0)
            break;
        received += n;
        QThread::msleep(20);
    }
    // Three times the deadline, which shows that the answer really took long enough for the test
    // to mean something.
    EXPECT_GT(t.elapsed(), 600);
    // The head is counted along with the body, so a whole answer comes to more than 8 MiB.
    EXPECT_GT(received, 8 * 1024 * 1024);
}

TEST(ServiceLimits, LogAndSessionsKeepTheNewestWithinTheirBounds)
{
    auto server = limitedServer([](service::ServerOptions& o) {
        o.logEntries = 50;
        o.maxSessions = 100;
    });
    ASSERT_TRUE(server);
    httplib::Client client("127.0.0.1", server->port());
    std::string firstCookie;
    for (int i = 0; i < 300; ++i) {
        // The client sends no cookie back, so every request makes a new session: 301 in all with
        // the one after the loop.
        const httplib::Result r = client.Get("/session");
        ASSERT_EQ(status(r), 200);
        if (i == 0)
            firstCookie = r->get_header_value("Set-Cookie");
    }
    const std::string lastCookie = client.Get("/session")->get_header_value("Set-Cookie");
    const QList<LogEntry> log = server->requestLog();
    ASSERT_EQ(log.size(), 50);
    // Sequence numbers start at 1 and go on counting when old entries fall out: of 301 requests
    // the last 50 are 252 to 301.
    EXPECT_EQ(log.last().sequence, 301);
    EXPECT_EQ(log.first().sequence, 252);
    EXPECT_LE(server->sessionCount(), 100);
    // The lower bound leaves room for clearing out several old sessions at a time, but not for
    // throwing away most of them.
    EXPECT_GE(server->sessionCount(), 80);
    // The longest unused go first.
    EXPECT_FALSE(server->hasSession(QString::fromStdString(firstCookie.substr(7, 32))));
    EXPECT_TRUE(server->hasSession(QString::fromStdString(lastCookie.substr(7, 32))));
    EXPECT_NE(firstCookie.find("; SameSite=Lax"), std::string::npos);
}

TEST(ServiceLimits, AnswersLeaveWithoutWaitingForThePeer)
{
    auto server = limitedServer([](service::ServerOptions&) {});
    ASSERT_TRUE(server);
    RawConnection client(server->port());
    ASSERT_TRUE(client.send("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_NE(client.receive(500).find("200 OK"), std::string::npos);
    // The service's end of this connection has Nagle's algorithm off.
    int found = 0;
    // Server and client live in the same process, so the server's end of the connection is among
    // this process's own descriptors.
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        // The local port must be the server's and the peer's port this client's. That leaves out
        // the listening socket, which has no peer, and the client's own end, where the two ports
        // are the other way round.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != server->port())
            continue;
        // The call before wrote the size it used into this variable, so it is set again each time.
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || ntohs(peer.sin_port) != client.localPort())
            continue;
        int on = 0;
        length = sizeof on;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length), 0);
        EXPECT_NE(on, 0);
        ++found;
    }
    // Exactly one match, since with none the check inside the loop would never have run and the
    // test would pass without testing anything.
    EXPECT_EQ(found, 1);

    // Head and body of an answer leave together: a client woken by the first bytes finds the
    // whole answer there, every time.
    int whole = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(client.send("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"));
        pollfd p{client.fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        char buffer[4096];
        // A single read right after the wake-up: whatever it misses was not sent together with the
        // head.
        const ssize_t n = ::recv(client.fd(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        std::string answer(buffer, size_t(n));
        // A GET has no body, so the page answers "0". An answer that ends there after its blank
        // line is whole, while a head alone would end in a line break.
        if (answer.size() > 4 && answer.find("\r\n\r\n") != std::string::npos && answer.substr(answer.size() - 1) == "0")
            ++whole;
        else
            answer += client.receive(100); // the rest, so the next answer starts clean
    }
    EXPECT_EQ(whole, 20);
}

TEST(ServiceLog, LinesEscapeLineBreaksAndSessionsAppearAsTags)
{
    auto server = limitedServer([](service::ServerOptions&) {});
    ASSERT_TRUE(server);
    httplib::Client client("127.0.0.1", server->port());
    // Once decoded, the note holds a line break followed by text that looks like a log entry of
    // its own. Written out raw, it would pass for a second request.
    const httplib::Result r = client.Get("/session?note=a%0D%0A1%20GET%20/forged%20-%3E%20200");
    ASSERT_EQ(status(r), 200);
    // The body of the first answer is the session id, so this request runs in the same session.
    const httplib::Result again = client.Get("/echo", {{"Cookie", "QEMSID=" + r->body}});
    ASSERT_EQ(status(again), 200);
    const QList<LogEntry> log = server->requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_FALSE(log[0].line().contains(QLatin1Char('\n')));
    EXPECT_FALSE(log[0].line().contains(QLatin1Char('\r')));
    EXPECT_TRUE(log[0].line().contains(QStringLiteral("a\\r\\n1 GET /forged")));

    // A zero byte and other control bytes in a body keep the line whole, status and all.
    const char raw[] = "note=a\0b\x1b[2J\x7f\x08" "c";
    // The length is given because the zero byte would end the string early; minus one leaves off
    // the terminator that the compiler adds.
    const std::string body(raw, sizeof raw - 1);
    ASSERT_EQ(status(client.Post("/echo", body, "application/x-www-form-urlencoded")), 200);
    const QList<LogEntry> more = server->requestLog();
    ASSERT_EQ(more.size(), 3);
    const QString line = more[2].line();
    for (const QChar c : line)
        EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x7f) << line.toStdString();
    // Line breaks get their short forms and other control bytes become \x and two digits, while
    // the printable "[2J" after the escape byte stays as it is.
    EXPECT_TRUE(line.contains(QStringLiteral("a\\x00b\\x1b[2J\\x7f\\x08c"))) << line.toStdString();
    // The status stands after the body in the line, so finding it at the end shows that the zero
    // byte did not cut the line short.
    EXPECT_TRUE(line.endsWith(QStringLiteral(" -> 200"))) << line.toStdString();
    // The id itself appears nowhere; the tag tells the two requests' session apart from others.
    const QString id = QString::fromStdString(r->body);
    EXPECT_EQ(log[0].session, service::sessionTag(id));
    // Equal tags for the same session let a reader follow it through the log without knowing its
    // id.
    EXPECT_EQ(log[1].session, log[0].session);
    EXPECT_NE(log[0].session, id);
    // The JSON form is checked as well, as it is a second way for an entry to leave the server.
    for (const LogEntry& e : log)
        EXPECT_FALSE(QJsonDocument(e.toJson()).toJson().contains(id.toLatin1()));
}
