// The loader procedures of the second line against the stand-in service, through the
// assistant's request routine: the probe of nine bases, the version query and its retries, the
// bases an answer may name, the state poll and the attempts.
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/SecondLineLoader.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common::loader;

namespace {

class SecondLineLoader : public ::testing::Test {
protected:
    // If the service does not start, the fatal assertion keeps the test body from running;
    // TearDown still runs.
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        pilo::resetGlobals();
        ASSERT_TRUE(m_service.start());
        platform::setManualQuietMs(300);
    }
    // The quiet time is set through a free function and outlives the fixture, so 150 is put back
    // here for the tests that follow.
    void TearDown() override
    {
        m_service.stop();
        platform::setManualQuietMs(150);
        QFile::remove(platform::settingsFile());
    }
    // Adapts the loader's callback to InetFunc, which takes the answer second and the body last.
    // The lambda captures nothing, so it may outlive the test object.
    static Request request()
    {
        return [](const QString& address, const QString& method, const QString& body, int seconds, QString& answer) {
            return pilo::InetFunc(address, answer, nullptr, true, false, true, method, seconds, body);
        };
    }
    // Rewrites the whole file, so a second call replaces the first choice. The file closes on
    // return, before the caller's probe can start.
    void answering(const QString& bases)
    {
        QFile f(QDir(m_service.dataDir()).filePath("secondline.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Probe]\nAnswering=\"" + bases.toUtf8() + "\"\n");
    }

    // Declared before the service and therefore destroyed after it: the manual clock is in force
    // for the service's whole life.
    ScopedManualClock m_clock;
    ServiceFixture m_service;
};

TEST_F(SecondLineLoader, OnlyTheNinthBaseAnswers)
{
    answering("9");
    const QStringList bases = probeBases(m_service.baseUrl());
    ASSERT_EQ(bases.size(), 9);
    // The first base fails outright; the others answer without "INFO" 1.
    m_service.failNext("/zb1/test/2008/zubto.asp", 3);
    const ProbeResult r = probe(bases, request());
    ASSERT_TRUE(r.ok);
    // The host is the one named in the answer: the request went to a path below /zb9, yet the bare
    // service address comes back.
    EXPECT_EQ(r.host, m_service.baseUrl());
    // Base 1 is left out of the count, because it was given three failures instead of an answer.
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(m_service.requestsTo(QStringLiteral("/zb%1/test/2008/zubto.asp").arg(i)).size(), 1) << i;

    // No base has the number 0, so all nine are asked in vain and the probe fails.
    answering("0");
    EXPECT_FALSE(probe(bases, request()).ok);
}

TEST_F(SecondLineLoader, AHostMustBeABase)
{
    // The second column is the base expected back, empty for a refusal. A port is kept and a
    // closing slash dropped; a path with a query, another scheme, a missing scheme and a user name
    // are each refused.
    const struct {
        const char* text;
        const char* base;
    } cases[] = {
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"https://zub.example.com/", "https://zub.example.com"},
        {"http://zub.example.com/evil?x=1", ""},
        {"file:///etc/passwd", ""},
        {"zub.example.com", ""},
        {"http://user@host", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validBase(c.text), c.base) << c.text;
    // An answer naming no valid base does not count: the probe goes on to the next base.
    m_service.answerNext("/zb1/test/2008/zubto.asp", 1, "<INFO>1</INFO><HOST>http://x/y</HOST>");
    const ProbeResult r = probe(probeBases(m_service.baseUrl()), request());
    ASSERT_TRUE(r.ok);
    // Base 1 said INFO 1 but named a host with a path, so base 2 had to be asked, once.
    EXPECT_EQ(m_service.requestsTo("/zb2/test/2008/zubto.asp").size(), 1);
}

TEST_F(SecondLineLoader, TheVersionQueryTakesTheThirdAnswer)
{
    QTemporaryDir folder;
    // Two answers without INFO use up two tries; the third request gets the service's own answer.
    m_service.answerNext("/test/2008/version2010.asp", 2, "<URL>nothing</URL>");
    const VersionResult r = queryVersion(m_service.baseUrl(), "1.0.12", folder.path(), request());
    ASSERT_TRUE(r.ok);
    const auto posts = m_service.requestsTo("/test/2008/version2010.asp");
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts[2].method, "POST");
    EXPECT_TRUE(posts[2].body.startsWith("ver=1.0.12"));
    EXPECT_EQ(r.library.FileName, "ZUB_DLL.DLL");
    EXPECT_EQ(r.library.LocalPath, folder.path() + "/ZUB_DLL.DLL");
    EXPECT_EQ(r.downloadBase, m_service.baseUrl());
    EXPECT_EQ(r.library.RemoteAddress.toStdString(), (m_service.baseUrl() + "/qem/dll/dl/ZUB_DLL.jpg").toStdString());
    EXPECT_EQ(r.serverTime, "2026-03-02 10:00:00");
    // A missing library is fetched.
    EXPECT_TRUE(libraryNeeded(r.library));

    // Three bad answers end the query. A fourth try would have reached the service's good answer
    // and made this succeed.
    m_service.answerNext("/test/2008/version2010.asp", 3, "<URL>nothing</URL>");
    EXPECT_FALSE(queryVersion(m_service.baseUrl(), "1.0.12", folder.path(), request()).ok);
    // A file name that leaves the program folder fails the query.
    m_service.answerNext("/test/2008/version2010.asp", 1, "<INFO>1</INFO><DLL><V>1.0.1</V><T>../x.so</T></DLL>");
    // One scripted answer is enough here: the bad file name ends the query at once, since a
    // further try would have met the good answer.
    EXPECT_FALSE(queryVersion(m_service.baseUrl(), "1.0.12", folder.path(), request()).ok);
}

// Needs no service: both functions keep their state in variables of the caller, passed by
// reference and changed by the call.
TEST(SecondLineLoaderState, TestHidesOnceEndRestoresAndTheFourthAttemptGivesUp)
{
    // The first "TEST." sets this, which is why the second one gives None. Another text in
    // between, such as "busy", does not disturb the later restore.
    bool hidden = false;
    EXPECT_EQ(pollAction("TEST.", hidden), PollAction::HideOnce);
    EXPECT_EQ(pollAction("TEST.", hidden), PollAction::None);
    EXPECT_EQ(pollAction("busy", hidden), PollAction::None);
    EXPECT_EQ(pollAction("END.", hidden), PollAction::Restore);
    // Counts the attempts across calls: three are allowed and the fourth is refused.
    int attempts = 0;
    EXPECT_TRUE(attemptAllowed(attempts));
    EXPECT_TRUE(attemptAllowed(attempts));
    EXPECT_TRUE(attemptAllowed(attempts));
    EXPECT_FALSE(attemptAllowed(attempts));
}

} // namespace
