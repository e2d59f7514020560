// The stand-in service on its own: decoding, switches, log, sessions, downloads, lifecycle.
#include "service/Manifest.h"
#include "service/Pages.h"
#include "service/Server.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <httplib.h>

#include <future>

using service::Call;
using service::FailMode;
using service::LogEntry;
using service::Server;

namespace {

// A plain blocking client, independent of the program's own transfer control.
httplib::Result get(quint16 port, const std::string& target, const httplib::Headers& headers = {})
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(false);
    client.set_read_timeout(20, 0);
    return client.Get(target, headers);
}

int status(const httplib::Result& r) { return r ? r->status : 0; }

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
int fdCount() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()); }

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

TEST(ServiceDecoding, QueriesAndFormsDecodeFromCodePage936WithCodesMasked)
{
    struct Case {
        QByteArray encoded;
        bool form;
        QList<QPair<QString, QString>> fields;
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
        {"", false, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service::decodeFields(c.encoded, c.form), c.fields) << c.encoded.constData();
        EXPECT_EQ(service::maskedText(c.encoded, c.form), c.masked) << c.encoded.constData();
    }
}

TEST(ServiceManifest, ReadsTheComponentLinesAndPassesOverTheRest)
{
    const QByteArray text = "fileName\tanswerVersion\tfileVersion\twrappedBytes\tinflatedBytes\tservedName\n"
                            "# written by the packaging tool\r\n"
                            "QEMM2010.dll\t1.0.25\t1.0.0.25\t81920\t204800\tQEMM2010.jpg\r\n"
                            "\n"
                            "broken line\twith\tthree\n"
                            "QEML2010.dll\t1.0.3\t1.0.0.3\tnot-a-number\t1\tQEML2010.jpg\n"
                            "KODeCompress2010.dll\t1.0.2\t1.0.0.2\t4096\t10240\tKODeCompress2010.jpg";
    const QList<service::ManifestEntry> entries = service::Manifest::parse(text);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].fileName, QStringLiteral("QEMM2010.dll"));
    EXPECT_EQ(entries[0].answerVersion, QStringLiteral("1.0.25"));
    EXPECT_EQ(entries[0].fileVersion, QStringLiteral("1.0.0.25"));
    EXPECT_EQ(entries[0].wrappedBytes, 81920);
    EXPECT_EQ(entries[0].inflatedBytes, 204800);
    EXPECT_EQ(entries[0].servedName, QStringLiteral("QEMM2010.jpg"));
    EXPECT_EQ(entries[1].servedName, QStringLiteral("KODeCompress2010.jpg"));
}

TEST(ServiceDownloads, ServesWhatTheManifestListsWithItsLength)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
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
    EXPECT_EQ(status(get(fixture.port(), "/QEM/DLL/DL/qemm2010.JPG")), 200);
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEMM2010.dll")), 404);
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/stray.jpg")), 404);
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/../served/stray.jpg")), 404);
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEML2010.jpg")), 404);

    // A component wrapped while the service runs is served at once.
    fixture.addDownload(QStringLiteral("QEML2010.jpg"), QByteArray(5000, 'l'));
    EXPECT_EQ(status(get(fixture.port(), "/qem/dll/dl/QEML2010.jpg")), 200);
    const std::optional<service::ManifestEntry> entry = fixture.server().manifestEntry(QStringLiteral("qemm2010.DLL"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->answerVersion, QStringLiteral("1.0.25"));
    EXPECT_EQ(entry->wrappedBytes, 70000);
    EXPECT_EQ(fixture.server().manifest().size(), 2);
}

TEST(ServiceSwitches, FailCountsDownThenPagesAnswerAgain)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.server().addPage(QStringLiteral("/qem/pri/qem_nowmoney.asp"), [](Call& call) { call.answer(QStringLiteral("120")); });
    const std::string page = "/qem/pri/qem_nowmoney.asp";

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
    EXPECT_EQ(statuses, (QList<int>{500, 500, 200, 0, 0, 0, 200}));
    // Under load the label of a dropped request can be written after the connection went; the
    // status of every entry is what matters to the programs.
    EXPECT_EQ(faults.mid(0, 4), (QStringList{"fail", "fail", "", "drop"}));
}

TEST(ServiceSwitches, HangHoldsARequestUntilReleasedTimedOutOrStopped)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.server().addPage(QStringLiteral("/slow"), [](Call& call) { call.answer(QStringLiteral("late")); });
    const quint16 port = fixture.port();

    fixture.hang(QStringLiteral("/slow"));
    auto first = std::async(std::launch::async, [port] { return get(port, "/slow"); });
    ASSERT_TRUE(waitFor([&] { return fixture.heldCount(QStringLiteral("/slow")) == 1; }));
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    fixture.release(QStringLiteral("/slow"));
    const httplib::Result released = first.get();
    ASSERT_EQ(status(released), 200);
    EXPECT_EQ(released->body, "late");
    EXPECT_EQ(fixture.heldCount(), 0);

    // The wait is bounded even when nobody releases it.
    fixture.hang(QStringLiteral("/slow"), 1, 150);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(status(get(port, "/slow")), 200);
    EXPECT_GE(t.elapsed(), 140);
    EXPECT_EQ(status(get(port, "/slow")), 200); // the count is used up

    // Stopping releases every held request at once.
    fixture.hang(QStringLiteral("/slow"), -1, 60000);
    auto a = std::async(std::launch::async, [port] { return get(port, "/slow"); });
    auto b = std::async(std::launch::async, [port] { return get(port, "/slow?x=2"); });
    ASSERT_TRUE(waitFor([&] { return fixture.heldCount() == 2; }));
    t.restart();
    fixture.stop();
    EXPECT_LT(t.elapsed(), 2000);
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
    EXPECT_EQ(received, std::string(3000, 'd'));

    // A request sent again under the same id is the same transfer: cut again, count kept.
    fixture.cutNext(QStringLiteral("/qem/dll/dl/qemd2010.jpg"), 10, 1);
    const httplib::Headers sameTransfer{{Server::RequestIdHeader, "7f3a"}};
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", sameTransfer));
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", sameTransfer));

    const httplib::Result whole = get(fixture.port(), "/qem/dll/dl/qemd2010.jpg", {{Server::RequestIdHeader, "7f3b"}});
    ASSERT_EQ(status(whole), 200);
    EXPECT_EQ(whole->body.size(), 100000u);
    QStringList faults;
    for (const LogEntry& e : fixture.requestLog())
        faults << e.fault;
    EXPECT_EQ(faults, (QStringList{"cut", "cut", "cut", ""}));
}

TEST(ServiceSessions, ACookieNamesTheSessionAndAnUnknownOneGetsANewSession)
{
    ServiceFixture fixture;
    ASSERT_TRUE(fixture.start());
    fixture.server().addPage(QStringLiteral("/login"), [](Call& call) {
        call.setSessionValue(QStringLiteral("member"), call.query(QStringLiteral("nm")));
        call.answer(QStringLiteral("OK."));
    });
    fixture.server().addPage(QStringLiteral("/who"), [](Call& call) {
        call.answer(call.existingSession().isEmpty() ? QStringLiteral("nobody") : call.sessionValue(QStringLiteral("member")));
    });

    const httplib::Result login = get(fixture.port(), "/login?nm=%D5%C5%C8%FD");
    ASSERT_EQ(status(login), 200);
    const std::string setCookie = login->get_header_value("Set-Cookie");
    const std::string prefix = std::string(Server::SessionCookie) + "=";
    ASSERT_EQ(setCookie.rfind(prefix, 0), 0u) << setCookie;
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    EXPECT_EQ(cookie.size(), prefix.size() + 32); // 128 random bits

    const httplib::Result who = get(fixture.port(), "/who", {{"Cookie", "other=1; " + cookie}});
    ASSERT_EQ(status(who), 200);
    EXPECT_EQ(QByteArray::fromStdString(who->body), QByteArray::fromHex("D5C5C8FD"));
    EXPECT_FALSE(who->has_header("Set-Cookie"));

    EXPECT_EQ(get(fixture.port(), "/who")->body, "nobody");
    const httplib::Result forged = get(fixture.port(), "/login?nm=x", {{"Cookie", prefix + "0123456789abcdef0123456789abcdef"}});
    ASSERT_EQ(status(forged), 200);
    EXPECT_NE(forged->get_header_value("Set-Cookie").find(prefix), std::string::npos);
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
    const int threadsBefore = threadCount();
    const int fdsBefore = fdCount();
    quint16 lastPort = 0;
    for (int i = 0; i < 100; ++i) {
        service::ServerOptions options;
        options.port = (i % 10 == 9) ? lastPort : 0; // now and then on the port just given up
        Server server(options);
        service::registerPages(server);
        server.addPage(QStringLiteral("/p"), [](Call& call) { call.answer(QStringLiteral("p")); });
        ASSERT_TRUE(server.start()) << i;
        lastPort = server.port();
        // A kept-alive connection stays open over the stop.
        httplib::Client keptAlive("127.0.0.1", server.port());
        keptAlive.set_keep_alive(true);
        ASSERT_EQ(status(keptAlive.Get("/p")), 200) << i;
        std::future<httplib::Result> held;
        if (i % 4 == 0) {
            server.hang(QStringLiteral("/p"));
            const quint16 port = server.port();
            held = std::async(std::launch::async, [port] { return get(port, "/p"); });
            ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; })) << i;
        }
        server.stop();
        if (held.valid()) {
            EXPECT_NE(status(held.get()), 200);
        }
        EXPECT_FALSE(server.isRunning());
        EXPECT_EQ(status(get(lastPort, "/p")), 0) << "still listening after stop, round " << i;
    }
    EXPECT_TRUE(waitFor([&] { return threadCount() == threadsBefore; }, 2000))
        << threadCount() << " threads, " << threadsBefore << " before";
    EXPECT_EQ(fdCount(), fdsBefore);
    // The port is free again for a server (which, as any, lets closed connections linger).
    service::ServerOptions again;
    again.port = lastPort;
    Server rebound(again);
    EXPECT_TRUE(rebound.start());
}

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
    ServiceFixture fixture(ServiceFixture::Mode::Process);
    fixture.addDownload(QStringLiteral("QEMM2010.jpg"), QByteArray(4096, 'm'));
    ASSERT_TRUE(fixture.start()) << qPrintable(fixture.processOutput());
    EXPECT_TRUE(fixture.processOutput().startsWith(QStringLiteral("qem-service listening on http://127.0.0.1:%1").arg(fixture.port())));

    const httplib::Result download = get(fixture.port(), "/qem/dll/dl/QEMM2010.jpg");
    ASSERT_EQ(status(download), 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), "4096");

    fixture.failNext(QStringLiteral("/qem/pri/qem_login2005.asp"), 1);
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_login2005.asp?code=U2VjcmV0Q29kZQ==&a=0&v=%D6%D0")), 500);
    // The page answers once the switch is used up.
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_login2005.asp?code=U2VjcmV0Q29kZQ==&a=0&v=%D6%D0")), 200);
    fixture.cutNext(QStringLiteral("/qem/dll/dl/QEMM2010.jpg"), 100);
    EXPECT_FALSE(get(fixture.port(), "/qem/dll/dl/QEMM2010.jpg"));
    fixture.hang(QStringLiteral("/qem/pri/qem_nowmoney.asp"), 1, 100);
    EXPECT_EQ(status(get(fixture.port(), "/qem/pri/qem_nowmoney.asp")), 200);

    const QList<LogEntry> log = fixture.requestLog();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[1].path, QStringLiteral("/qem/pri/qem_login2005.asp"));
    EXPECT_EQ(log[1].query, QStringLiteral("code=***&a=0&v=中"));
    EXPECT_EQ(log[1].fault, QStringLiteral("fail"));
    EXPECT_EQ(log[2].status, 200);
    EXPECT_EQ(log[3].fault, QStringLiteral("cut"));
    EXPECT_EQ(log[4].fault, QStringLiteral("hang"));
    fixture.clearLog();
    EXPECT_TRUE(fixture.requestLog().isEmpty());

    fixture.stop();
    const QString output = fixture.processOutput();
    EXPECT_TRUE(output.contains(QStringLiteral("GET /qem/pri/qem_login2005.asp?code=***&a=0&v=中 -> 500 [fail]"))) << qPrintable(output);
    EXPECT_FALSE(output.contains(QStringLiteral("U2VjcmV0Q29kZQ")));
    EXPECT_EQ(fixture.exitCode(), 0);
}
