// Error reports and requests of the test library against the stand-in service on loopback.
#include "EngineFixture.h"

#include "support/ServiceFixture.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/InetFunc.h"

#include <QSet>
#include <mutex>

using namespace qemtest;

namespace {

const QString kErrorPage = QStringLiteral("/qem/pri/qem_error.asp");
const QString kLogPage = QStringLiteral("/qem/pri/log/savelog.asp");

class Reports : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A wait moves the manual clock only after the service had a real moment to answer.
        ASSERT_TRUE(service.start());
        service.server().addPage(kLogPage, [](service::Call& call) { call.answer(QStringLiteral("OK.\r\n")); });
        resetRunState();
        rs().WebBase = service.baseUrl();
        rs().ErrorPath = kErrorPage;
        rs().TestName = QStringLiteral("Probe test");
        rs().TestIndex = 21;
        rs().LoginName = QStringLiteral("member01");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
    }
    QList<service::LogEntry> reports() { return service.requestsTo(kErrorPage); }
    // Transfers to a page: the network layer may send a dropped request again by itself, under
    // the same request id.
    int transfers(const QString& page)
    {
        QSet<QString> ids;
        for (const service::LogEntry& e : service.requestsTo(page))
            ids.insert(e.header(QString::fromLatin1(service::Server::RequestIdHeader)));
        return int(ids.size());
    }

    ServiceFixture service;
};

} // namespace

TEST_F(Reports, ReachTheServiceInTheLibrarysFormOncePerNumberAnd999EveryTime)
{
    clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)));
    ErrReport(QStringLiteral("ItemCreate"), 5, QStringLiteral("Invalid procedure call"), QStringLiteral("list & end"));
    ErrReport(QStringLiteral("ItemCreate"), 5, QStringLiteral("Invalid procedure call"), QString());
    ASSERT_EQ(reports().size(), 1);
    const service::LogEntry first = reports().at(0);
    EXPECT_EQ(first.method, QStringLiteral("GET"));
    EXPECT_EQ(first.query, QStringLiteral("func=DLL_ItemCreate&errnum=5&errdes=Invalid_procedure_call&details=list_&_end"
                                          "[2026-04-03_14:05:09]Probe_test,21&name=member01&ver=0"));
    EXPECT_EQ(first.header(QStringLiteral("User-Agents")), QStringLiteral("QEM/0b."));

    ErrReport(QStringLiteral("Probe"), 999, QStringLiteral("GetDone False/3"), QString());
    ErrReport(QStringLiteral("Probe"), 999, QStringLiteral("GetDone False/3"), QString());
    EXPECT_EQ(reports().size(), 3);

    // A detail holding an address stays one field: it neither cuts the report nor adds fields.
    std::mutex mutex;
    QString details, name;
    service.server().addPage(kErrorPage, [&](service::Call& call) {
        std::lock_guard<std::mutex> lock(mutex);
        details = call.query(QStringLiteral("details"));
        name = call.query(QStringLiteral("name"));
        call.answer(QStringLiteral("OK."));
    });
    ErrReport(QStringLiteral("Probe"), 6, QStringLiteral("Overflow"), QStringLiteral("a.asp?x=1&name=forged#top+1"));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(details, QStringLiteral("a.asp?x=1&name=forged#top+1[2026-04-03_14:05:09]Probe_test,21"));
    EXPECT_EQ(name, QStringLiteral("member01"));
}

TEST_F(Reports, AFailedLogRequestTriesThreeTimesAndIsReportedOnceWithoutItsCode)
{
    service.failNext(kLogPage, 3, service::FailMode::Drop);
    const QString url = service.url(kLogPage + QStringLiteral("?id=21&code=U0VDUkVUTE9H"));
    QString answer = QStringLiteral("unchanged");
    const qint64 before = clock().monotonicMs();
    EXPECT_FALSE(InetFunc(url, answer, nullptr, true, false, false, QStringLiteral("GET"), 25));
    EXPECT_EQ(transfers(kLogPage), 3);
    // Three attempts of 25 seconds, 8 seconds apart.
    EXPECT_GE(clock().monotonicMs() - before, 3 * 25000 + 2 * 8000);
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().at(0).query.startsWith(QStringLiteral("func=DLL_InetFunc&errnum=999&errdes=GetDone_False/3&details=")));
    for (const service::LogEntry& e : service.requestLog())
        EXPECT_FALSE(e.line().contains(QStringLiteral("U0VDUkVUTE9H")));

    // The next request of the same kind goes through.
    EXPECT_TRUE(InetFunc(url, answer, nullptr, true, false, false, QStringLiteral("GET"), 25));
    EXPECT_EQ(answer, QStringLiteral("OK."));
}

TEST_F(Reports, AReportThatCannotBeDeliveredIsNotReportedAgain)
{
    service.failNext(kErrorPage, -1, service::FailMode::Drop);
    ErrReport(QStringLiteral("SaveMyData"), 9, QStringLiteral("Subscript out of range"), QString());
    // Six attempts, then silence: no report about the report.
    EXPECT_EQ(transfers(kErrorPage), 6);
    for (const service::LogEntry& e : reports())
        EXPECT_TRUE(e.query.startsWith(QStringLiteral("func=DLL_SaveMyData&"))) << e.query.toStdString();
    EXPECT_EQ(rs().LastErrorNumber, 9);
}
