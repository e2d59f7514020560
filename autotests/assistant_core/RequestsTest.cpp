// The assistant's requests and form navigations against the stand-in service on loopback, with
// the manual clock.
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QMutex>
#include <gtest/gtest.h>

using namespace pilo;

namespace {

// Runs the requests against a local service with two base addresses, one for the main pages and
// one for the chat web.
class AssistantRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        resetGlobals();
        // The second port has to be enabled before the start, as its address is read right after
        // it.
        m_service.enableSecondPort();
        ASSERT_TRUE(m_service.start());
        globals().BaseURL = m_service.baseUrl();
        globals().ChatWebURL = m_service.secondBaseUrl();
        // With equal bases, the case for the shorter chat web time-out would prove nothing.
        ASSERT_NE(globals().ChatWebURL, globals().BaseURL);
        // A page that keeps the raw bytes of every body posted to it.
        m_service.server().addPage(QStringLiteral("/echo.asp"), [this](service::Call& call) {
            // The page handler and the test body both use the list of bodies, so each access takes
            // the lock; bodies() hands out a copy made under it.
            QMutexLocker lock(&m_mutex);
            m_bodies.append(call.body());
            call.answer(QStringLiteral("<html><body>echo</body></html>"));
        });
    }
    void TearDown() override
    {
        // The handler uses the mutex and the list, which are declared after the service and so
        // destroyed before it. Stopping here keeps a late call from reaching them.
        m_service.stop();
        resetGlobals();
    }
    QList<QByteArray> bodies()
    {
        QMutexLocker lock(&m_mutex);
        return m_bodies;
    }
    qint64 now() { return platform::clock().monotonicMs(); }

    ScopedManualClock m_clock;
    ServiceFixture m_service;
    QMutex m_mutex;
    QList<QByteArray> m_bodies;
};

TEST_F(AssistantRequests, AHangingPageGivesUpAfterItsAttemptsAndPauses)
{
    struct Case {
        bool persistent;
        bool chatWeb;
        int asked;
        int attempts;
        qint64 seconds; // attempts x time-out + pauses of 3 seconds
    };
    // The pauses fall between attempts, so there is one fewer than attempts: 3 x 10 + 2 x 3 = 36
    // seconds, 6 x 10 + 5 x 3 = 75 for a persistent request, and 3 x 5 + 2 x 3 = 21 on the chat
    // web base although 25 was asked.
    const Case cases[] = {
        {false, false, 10, 3, 3 * 10 + 2 * 3},
        {true, false, 10, 6, 6 * 10 + 5 * 3},
        // The chat web base gives each attempt 5 seconds, whatever was asked.
        {false, true, 25, 3, 3 * 5 + 2 * 3},
    };
    for (const Case& c : cases) {
        m_service.clearLog();
        m_service.hang(QStringLiteral("/hang.asp"), -1, 60000);
        const QString base = c.chatWeb ? globals().ChatWebURL : globals().BaseURL;
        QString answer = QStringLiteral("old");
        const qint64 start = now();
        EXPECT_FALSE(InetFunc(base + QStringLiteral("/hang.asp"), answer, nullptr, true, c.persistent, true, QStringLiteral("GET"),
                              c.asked));
        const qint64 took = now() - start;
        EXPECT_GE(took, c.seconds * 1000) << c.attempts;
        // The margin of 2 seconds is shorter than one pause, so an extra pause or attempt would
        // fail the test.
        EXPECT_LT(took, (c.seconds + 2) * 1000) << c.attempts;
        m_service.clearSwitches();
        EXPECT_EQ(m_service.requestsTo(QStringLiteral("/hang.asp")).size(), c.attempts);
    }
}

TEST_F(AssistantRequests, HeadersAndPostedBody)
{
    QString answer;
    ASSERT_TRUE(InetFunc(globals().BaseURL + QStringLiteral("/echo.asp?x=1"), answer, nullptr, true, false, true,
                         QStringLiteral("POST"), 25, QStringLiteral("name=张伟")));
    EXPECT_EQ(answer, "<html><body>echo</body></html>");
    const QList<service::LogEntry> log = m_service.requestsTo(QStringLiteral("/echo.asp"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].method, "POST");
    // Direct requests send the name "User-Agents", form navigations "User-Agent"; the two header
    // texts compared at the end of this test differ in just that.
    EXPECT_EQ(log[0].header("User-Agents"), "PILO/" + revision() + "b.");
    EXPECT_EQ(log[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The body travels as GBK bytes with no zero byte after it, unlike the form bytes of WebTo.
    EXPECT_EQ(bodies().value(0), platform::codepage::toGbk(QStringLiteral("name=张伟")));
    EXPECT_EQ(inetHeaders(), "Content-Type: application/x-www-form-urlencoded\r\nUser-Agents: PILO/" + revision() + "b.\r\n");
    EXPECT_EQ(webToHeaders(), "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: PILO/" + revision() + "b.\r\n");
}

// The outer request hangs until the timer fires inside its wait. The handler then runs a whole
// second request and only afterwards releases the first page, so the two overlap and a shared
// answer buffer would mix them up.
TEST_F(AssistantRequests, ARequestStartedDuringAnothersWaitGetsItsOwnAnswer)
{
    m_service.hang(QStringLiteral("/qem/download.asp"), 1, 60000);
    QString inner;
    bool innerDone = false;
    platform::Timer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &platform::Timer::timeout, [&] {
        // Stopped first, because the inner request waits as well and a repeating timer could fire
        // again during that wait.
        timer.stop();
        innerDone = InetFunc(globals().BaseURL + QStringLiteral("/echo.asp"), inner, nullptr, true, false, true,
                             QStringLiteral("GET"), 25);
        m_service.release(QStringLiteral("/qem/download.asp"));
    });
    timer.start();
    QString outer;
    EXPECT_TRUE(InetFunc(globals().BaseURL + QStringLiteral("/qem/download.asp"), outer, nullptr, true, false, true,
                         QStringLiteral("GET"), 25));
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(inner, "<html><body>echo</body></html>");
    EXPECT_TRUE(outer.contains("The newest launcher")) << outer.toStdString();
}

TEST_F(AssistantRequests, WebToPostsTheFormBytesOncePerAddress)
{
    platform::WebPane pane;
    pane.resize(400, 300);
    pane.show();
    // A blank becomes "+", "&" stays as it is, and a zero byte ends the data. The length of 5
    // leaves out the literal's own terminator, so the zero is added explicitly.
    EXPECT_EQ(TextToPostBytes(QStringLiteral("a b&c")), QByteArray("a+b&c", 5) + '\0');
    EXPECT_EQ(TextToPostBytes(QString()), QByteArray(1, '\0'));
    // The Chinese character takes two GBK bytes, so with "+" and "a" there are four before the
    // zero.
    EXPECT_EQ(TextToPostBytes(QStringLiteral("中 a")), QByteArray("\xD6\xD0+a", 4) + '\0');

    const QString address = globals().BaseURL + QStringLiteral("/echo.asp");
    WebTo(address, QStringLiteral("a b&c"), &pane);
    // Waits for the pane to finish loading as well as for the body, so the next call does not meet
    // a navigation still under way.
    ASSERT_TRUE(platform::waitUntil([&] { return bodies().size() == 1 && !pane.isLoading(); }, 30000));
    EXPECT_EQ(bodies().value(0), QByteArray("a+b&c", 5) + '\0');
    const QList<service::LogEntry> log = m_service.requestsTo(QStringLiteral("/echo.asp"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].header("User-Agent"), "PILO/" + revision() + "b.");

    // The same address again does nothing; once the last address is cleared, it posts again.
    WebTo(address, QStringLiteral("again"), &pane);
    // Nothing is expected to happen, so the events are run for a while to give an unwanted second
    // post time to arrive.
    platform::pumpFor(500);
    EXPECT_EQ(bodies().size(), 1);
    globals().lastWebToUrl.clear();
    WebTo(address, QStringLiteral("中文"), &pane);
    ASSERT_TRUE(platform::waitUntil([&] { return bodies().size() == 2; }, 30000));
    EXPECT_EQ(bodies().value(1), platform::codepage::toGbk(QStringLiteral("中文")) + '\0');
}

} // namespace
