// Kept results sent again before their test starts again: whose file it is, stale and broken
// records, a re-upload that fails again, and a record a client left while it was sending.
#include "ResultFixture.h"

#include "client/core/HandOver.h"
#include "client/core/TestDataReLoad.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/WindowSeams.h"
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
        const QString path = ready ? readyFilePath(stem(304)) : failFilePath(stem(304));
        writePendingFile(path, common::CyptSimple(record));
        return path;
    }
    QString fileName(const QString& ending) const { return stem(304).section(QLatin1Char('/'), -1) + ending; }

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
    ASSERT_EQ(pendingFileStem(other.UserIndex, 4, QStringLiteral("0")), stem(304));

    struct Case {
        const char* what;
        QString record;
        qint16 result;
        bool kept;
        bool stored;
    };
    ResultFields noNumber = memberRecord();
    ResultFields shortNumber = memberRecord();
    shortNumber.ListNumber = listNumber.left(7);
    ResultFields stale = memberRecord();
    stale.ListNumber = ahead;
    ResultFields old = memberRecord();
    old.ListNumber = older;
    QString withoutNt = buildResultRec(noNumber, false);
    withoutNt.remove(QStringLiteral("<NT>") + listNumber + QStringLiteral("</NT>"));
    const Case cases[] = {
        {"another member's record under the same name", buildResultRec(other, false), 0, true, false},
        {"a record without a list number", withoutNt, 0, false, false},
        {"a list number of seven digits", buildResultRec(shortNumber, false), 0, false, false},
        {"a list number ahead of the member's", buildResultRec(stale, false), 0, false, false},
        {"not a record at all", QStringLiteral("garbage"), 0, false, false},
        {"an older list number", buildResultRec(old, false), 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep(c.record);
        EXPECT_EQ(TestDataReLoad(304), c.result);
        EXPECT_EQ(pendingFiles(), c.kept ? QStringList{fileName(QStringLiteral(".fail.atd"))} : QStringList());
        EXPECT_EQ(store().resultCount(memberIndex(), 304), c.stored ? 1 : 0);
        for (const QString& f : pendingFiles())
            QFile::remove(m_dir.path() + QLatin1Char('/') + f);
    }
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
