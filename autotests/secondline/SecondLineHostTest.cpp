// The second line started as its hosts start it: the version answer of the real service, the
// library fetched from the answer's DLL block, created by its identifier, polled every 3 s.
#include "service/Pages.h"
#include "support/ScopedClock.h"
#include "support/SecondLineHost.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>

namespace {

// Builds the whole chain a host goes through before each test. The service must run first, because
// the host needs its base address. The answer then tells where the library is fetched from, and
// the object can be created only after that fetch.
class SecondLineHosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        serveComponents(m_service, servedComponents({QEM_SERVED_DIR}));
        m_host = std::make_unique<SecondLineHost>(m_service.baseUrl());
        m_answer = m_host->queryVersion();
        ASSERT_TRUE(m_answer.contains("<INFO>1</INFO>")) << m_answer.toStdString();
        ASSERT_TRUE(m_host->fetchLibrary(m_answer));
        ASSERT_TRUE(m_host->create());
    }
    void TearDown() override
    {
        // The host goes before the service stops, so it never outlives the service it talks to.
        m_host.reset();
        m_service.stop();
    }
    // Moves the clock by one poll and lets the poll run.
    void nextPoll()
    {
        // The clock is manual, so the 3 s poll becomes due only through this step; the two pump
        // calls then let it run.
        m_clock->advance(3000);
        platform::pumpFor(0);
        platform::pump();
    }

    ScopedManualClock m_clock;
    ServiceFixture m_service;
    std::unique_ptr<SecondLineHost> m_host;
    QString m_answer;
};

} // namespace

TEST_F(SecondLineHosting, TheServicesAnswerNamesEveryBlock)
{
    // Only the opening of each block is checked, for example "<DLL><T>", which also fixes T as the
    // block's first element.
    for (const char* block : {"DLL", "DL", "EXE", "MC", "LANG", "PILOCLASS", "MIDI", "LIST"})
        EXPECT_TRUE(m_answer.contains(QStringLiteral("<%1><T>").arg(QLatin1String(block)))) << block;
    for (const char* tag : {"LOCALHOST", "URL", "BOOK", "NTM"})
        EXPECT_TRUE(m_answer.contains(QStringLiteral("<%1>").arg(QLatin1String(tag)))) << tag;
}

TEST_F(SecondLineHosting, AValidCallerRunsUntilTheHostReleasesIt)
{
    EXPECT_EQ(m_host->start(m_answer), "TEST.");
    nextPoll();
    EXPECT_EQ(m_host->polled(), QStringList({"TEST."}));
    // The host learns of the end only at its next poll: it records "END." and then releases the
    // object.
    m_host->object().set("SL", "END.");
    nextPoll();
    EXPECT_EQ(m_host->polled(), QStringList({"TEST.", "END."}));
    EXPECT_TRUE(m_host->object().isNull());
}

TEST_F(SecondLineHosting, ARefusedCallerEndsWithoutAReport)
{
    // With the default switched off, the empty token really goes out.
    m_host->useDefaultToken = false;
    m_host->token = QString();
    EXPECT_EQ(m_host->start(m_answer), "END.");
    nextPoll();
    EXPECT_TRUE(m_host->object().isNull());
    // Leaves a report 200 ms to arrive; without the wait the two checks below could pass too
    // early.
    platform::pumpFor(200);
    EXPECT_TRUE(service::secondLineErrorReports(m_service.server()).isEmpty());
    EXPECT_TRUE(m_service.requestsTo("/test/2008/error/err.asp").isEmpty());
}
