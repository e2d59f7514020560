// Kept results sent again before their test starts again: whose file it is, stale and broken
// records, a re-upload that fails again, and a record a client left while it was sending.
#include "ResultFixture.h"

#include "client/core/HandOver.h"
#include "client/core/TestDataReLoad.h"
#include "client/core/Payment.h"
#include "client/windows/FrmIntro.h"
#include "client/core/WindowSeams.h"
#include "common/Scrambler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace qemm;

namespace {

const QString kUploadPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");

} // namespace

class Reload : public ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        loginZhang();
        member().AssignedTests = 1; // no wait for the analysis
        road::addTestRow(304);
    }

    ResultFields memberRecord()
    {
        ResultFields f;
        f.UserName = member().UserName;
        f.TestId = 304;
        f.ListNumber = QString::number(member().ListNumber);
        f.UserIndex = member().UserIndex;
        f.Answers = QStringLiteral("123412");
        f.Times = QStringLiteral("900.800.700.600.500.400.");
        return f;
    }

    // Keeps a record in the member's file of test 304, as a failed upload leaves it.
    QString keep(const QString& record, bool ready = false)
    {
        PendingResult p = pending(304);
        EXPECT_TRUE(p.keep(common::CyptSimple(record)));
        if (!ready)
            EXPECT_TRUE(qemm::pendingFiles().rename(p.readyPath(), p.failPath()));
        return ready ? p.readyPath() : p.failPath();
    }
    QString fileName(const QString& ending) const { return stem(304).section(QLatin1Char('/'), -1) + ending; }
    // The files set aside, with their folder.
    QStringList asideFiles() const
    {
        const QDir aside(m_dir.path() + QLatin1Char('/') + QLatin1String(kAsideFolder));
        QStringList out;
        for (const QString& f : aside.entryList(QDir::Files, QDir::Name))
            out << aside.filePath(f);
        return out;
    }

    // Starts a separate client process that takes the test and holds its commit at the service
    // until the process has reached it (real time: the other process runs on the real clock).
    void runClientUntilItsCommitIsHeld(QProcess& client, const QString& commit)
    {
        m_service.hang(commit, 1, 120000);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QStringLiteral(QEM_ROAD_PROGRAM), {m_service.baseUrl()});
        ASSERT_TRUE(client.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (m_service.heldCount(commit) < 1 && waited.elapsed() < 90000 && client.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_EQ(m_service.heldCount(commit), 1);
    }
};

TEST_F(Reload, WhatIsKeptIsCheckedBeforeItIsSent)
{
    const QString listNumber = QString::number(member().ListNumber);
    ASSERT_EQ(listNumber.size(), 8);
    const int last = listNumber.right(4).toInt();
    const QString ahead = listNumber.left(4) + QStringLiteral("%1").arg(last + 11, 4, 10, QLatin1Char('0'));
    const QString older = listNumber.left(4) + QStringLiteral("%1").arg(std::max(last - 500, 0), 4, 10, QLatin1Char('0'));
    ASSERT_LE(last, 9988);

    // A name that collides: member index + "304" + "0" equals this other member's index + "4" + "0".
    ResultFields other;
    other.UserName = QStringLiteral("wangfang");
    other.UserIndex = member().UserIndex + QStringLiteral("30");
    other.TestId = 4;
    other.ListNumber = listNumber;
    ASSERT_EQ(PendingResult(other.UserIndex, 4, QStringLiteral("0")).stem(), stem(304));

    struct Case {
        const char* what;
        QString record;
        qint16 result;
        bool kept;     // still in the program folder
        bool setAside; // moved to the folder of files set aside, with a report
        bool stored;
    };
    ResultFields noNumber = memberRecord();
    ResultFields longNumber = memberRecord();
    longNumber.ListNumber = listNumber + QStringLiteral("0");
    ResultFields stale = memberRecord();
    stale.ListNumber = ahead;
    ResultFields old = memberRecord();
    old.ListNumber = older;
    QString withoutNt = buildResultRec(noNumber, false);
    withoutNt.remove(QStringLiteral("<NT>") + listNumber + QStringLiteral("</NT>"));
    const Case cases[] = {
        {"another member's record under the same name", buildResultRec(other, false), 0, true, false, false},
        {"a record without a list number", withoutNt, 0, false, true, false},
        {"a list number of nine digits", buildResultRec(longNumber, false), 0, false, true, false},
        {"a list number ahead of the member's", buildResultRec(stale, false), 0, false, true, false},
        {"not a record at all", QStringLiteral("garbage"), 0, false, true, false},
        {"an older list number", buildResultRec(old, false), 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int reportsBefore = int(reportsOf(QStringLiteral("PendingResult")).size());
        keep(c.record);
        EXPECT_EQ(TestDataReLoad(304), c.result);
        EXPECT_EQ(pendingFiles(), c.kept ? QStringList{fileName(QStringLiteral(".fail.atd"))} : QStringList());
        EXPECT_EQ(asideFiles().size(), c.setAside ? 1 : 0);
        EXPECT_EQ(int(reportsOf(QStringLiteral("PendingResult")).size()) - reportsBefore, c.setAside ? 1 : 0);
        EXPECT_EQ(store().resultCount(memberIndex(), 304), c.stored ? 1 : 0);
        for (const QString& f : pendingFiles())
            QFile::remove(m_dir.path() + QLatin1Char('/') + f);
        for (const QString& f : asideFiles()) {
            // What was set aside is the record itself, whole.
            EXPECT_EQ(PendingResult::read(f), common::CyptSimple(c.record));
            QFile::remove(f);
        }
    }
}

TEST_F(Reload, AListNumberWithALeadingZeroIsSentNotLost)
{
    // The list number of a login in 2009 begins with "09": the record carries it as a plain
    // number of seven digits.
    m_clock->setNow(QDateTime(QDate(2009, 3, 2), QTime(10, 0, 0)));
    loginZhang();
    member().AssignedTests = 1;
    ASSERT_LT(member().ListNumber, 10000000);
    ASSERT_EQ(QString::number(member().ListNumber).size(), 7);
    keep(buildResultRec(memberRecord(), false));
    EXPECT_EQ(TestDataReLoad(304), 1);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);

    EXPECT_EQ(recordListNumber(QStringLiteral("<NT>9030001</NT>")), QStringLiteral("09030001"));
    EXPECT_EQ(recordListNumber(QStringLiteral("<NT>26030007</NT>")), QStringLiteral("26030007"));
    EXPECT_EQ(recordListNumber(QStringLiteral("<NT>2603x007</NT>")), QString());
    EXPECT_EQ(recordListNumber(QStringLiteral("<NT>-1</NT>")), QString());
}

TEST_F(Reload, AKeptRecordOfADeletedResultNeverTakesANewPayment)
{
    // The member pays for a charged test and takes it; the service stores the result, but the
    // client ends before it removes its kept file.
    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
    const int row = road::addTestRow(302);
    ASSERT_TRUE(PayForTest(row, nullptr));
    ResultFields f = memberRecord();
    f.TestId = 302;
    f.Answers = QStringLiteral("012301"); // four options an item
    const QString record = buildResultRec(f, false);
    ASSERT_TRUE(SaveToMDB(row, common::CyptSimple(record), false));
    ASSERT_EQ(testTable()[row].UsedState, 1);
    PendingResult kept = pending(302);
    ASSERT_TRUE(kept.keep(common::CyptSimple(record)));

    // Opening the used test reconciles the kept record: the service knows it, the file goes.
    FrmIntro* intro = openIntroduction(302);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 302), 1);

    // A kept file that is still there when the member deletes the result goes with it.
    ASSERT_TRUE(kept.keep(common::CyptSimple(record)));
    ASSERT_TRUE(intro->DelTestOut(302, intro, member().UserName, member().UserIndex));
    EXPECT_TRUE(pendingFiles().isEmpty());
    intro->Unload();

    // The member pays again; the old record, sent again from anywhere, is refused and leaves the
    // new payment unused.
    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"))
        .answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    ASSERT_TRUE(PayForTest(row, nullptr));
    EXPECT_FALSE(SaveToMDB(row, common::CyptSimple(record), false));
    EXPECT_EQ(store().resultCount(memberIndex(), 302), 0);
    const std::optional<service::DoneRow> done = store().doneRow(memberIndex(), 302);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->used, 0);
    EXPECT_GT(done->paid, 0);
    EXPECT_EQ(store().memberByIndex(memberIndex())->balance, 80);
}

TEST_F(Reload, AReuploadThatFailsKeepsExactlyOneFile)
{
    keep(buildResultRec(memberRecord(), false));
    m_service.answerNext(kUploadPage, 5, QStringLiteral("NO"));
    m_tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    EXPECT_EQ(TestDataReLoad(304), 2);
    EXPECT_EQ(pendingFiles(), QStringList{fileName(QStringLiteral(".fail.atd"))});
    EXPECT_FALSE(queriesTo(kUploadPage).contains(QStringLiteral("l=0")));

    EXPECT_EQ(TestDataReLoad(304), 1);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
}

TEST_F(Reload, ARecordLeftWhileSendingIsSentOnceEvenWhenTheServiceHadItAlready)
{
    // The client ended after the commit had reached the service but before it removed the
    // file: the record goes again and the service keeps it once.
    const QString record = buildResultRec(memberRecord(), false);
    ASSERT_TRUE(SaveToMDB(1, common::CyptSimple(record), false));
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    keep(record, true);
    EXPECT_EQ(TestDataReLoad(304), 1);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
}

TEST_F(Reload, AClientKilledBeforeTheCommitSendsTheResultOnceOnItsNextStart)
{
    // A separate client process ends its run; the service holds its commit, and it is killed.
    const QString commit = kUploadPage + QStringLiteral("?l=0");
    QProcess client;
    ASSERT_NO_FATAL_FAILURE(runClientUntilItsCommitIsHeld(client, commit));
    EXPECT_EQ(pendingFiles(), QStringList{fileName(QStringLiteral(".ready.atd"))});
    client.kill();
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitStatus(), QProcess::CrashExit);

    // The held commit is answered after all: the service has the result already.
    m_service.release(commit);
    QElapsedTimer waited;
    waited.start();
    while ((m_service.server().busyCount() > 0 || m_service.heldCount() > 0) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);

    // The next start: the member opens the test, its introduction sends the kept record, and the
    // service keeps it once.
    ASSERT_NE(openIntroduction(304), nullptr);
    EXPECT_EQ(queriesTo(kUploadPage).count(QStringLiteral("l=0")), 2);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    EXPECT_EQ(TestDataReLoad(304), 0);
}

TEST_F(Reload, AClientKilledBeforeItsCommitReachedTheServiceSendsTheResultOnItsNextStart)
{
    // The pieces have arrived, the commit never does: the service stores nothing until the
    // next start sends the kept record.
    const QString commit = kUploadPage + QStringLiteral("?l=0");
    QProcess client;
    ASSERT_NO_FATAL_FAILURE(runClientUntilItsCommitIsHeld(client, commit));
    client.kill();
    ASSERT_TRUE(client.waitForFinished(10000));
    // The service is stopped with the commit held (answered 503, nothing stored) and started again.
    m_service.stop();
    ASSERT_TRUE(m_service.start());
    for (const char* key : {"Client/MainSite", "Client/AssistantSite"})
        platform::setSetting(QLatin1String(key), m_service.baseUrl());
    state().MainSite = m_service.baseUrl();
    state().AssistantSite = m_service.baseUrl();
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);

    loginZhang();
    member().AssignedTests = 1;
    // The member opens the test: its introduction sends the kept record.
    ASSERT_NE(openIntroduction(304), nullptr);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    EXPECT_EQ(testTable()[testIndexOf(304)].UsedState, 1);
}
