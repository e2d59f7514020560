// The pending file on a disk that fails: a write, rename or removal that fails loses no record,
// leaves the file where a later step finds it, and is reported to the service.
#include "ResultFixture.h"

#include "client/core/TestDataReLoad.h"
#include "client/core/WindowSeams.h"
#include "common/Scrambler.h"

#include <QFile>

using namespace qemm;

namespace {

// The real file operations, but for the kinds of step told to fail.
class FailingFiles : public PendingFiles {
public:
    bool failWrite = false;
    bool failRename = false;
    bool failRemove = false;

    bool write(const QString& path, const QByteArray& bytes) override
    {
        return !failWrite && PendingFiles::write(path, bytes);
    }
    bool rename(const QString& from, const QString& to) override { return !failRename && PendingFiles::rename(from, to); }
    bool remove(const QString& path) override { return !failRemove && PendingFiles::remove(path); }
};

class PendingFile : public ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        loginZhang();
        member().AssignedTests = 1; // no wait for the analysis
        m_row = road::addTestRow(304);
        installPendingFiles(&m_files);
    }
    void TearDown() override
    {
        installPendingFiles(nullptr);
        ResultTest::TearDown();
    }

    QString record(const QString& answers = QStringLiteral("123412"))
    {
        ResultFields f;
        f.UserName = member().UserName;
        f.TestId = 304;
        f.ListNumber = QString::number(member().ListNumber);
        f.UserIndex = member().UserIndex;
        f.Answers = answers;
        f.Times = QStringLiteral("900.800.700.600.500.400.");
        return common::CyptSimple(buildResultRec(f, false));
    }
    int faultReports() { return int(reportsOf(QStringLiteral("PendingResult")).size()); }

    FailingFiles m_files;
    int m_row = 0;
};

} // namespace

TEST_F(PendingFile, AFailedWriteKeepsTheOlderRecordWholeAndIsReported)
{
    PendingResult p = pending(304);
    ASSERT_TRUE(p.keep(record(QStringLiteral("111111"))));
    m_files.failWrite = true;
    EXPECT_FALSE(p.keep(record(QStringLiteral("222222"))));
    EXPECT_EQ(faultReports(), 1);
    EXPECT_EQ(PendingResult::read(p.readyPath()), record(QStringLiteral("111111")));
    // No half-written file is left beside it.
    EXPECT_EQ(pendingFiles(), QStringList{p.readyPath().section(QLatin1Char('/'), -1)});
}

TEST_F(PendingFile, FailedRenamesAndRemovalsLoseNothingAndAreReported)
{
    PendingResult p = pending(304);

    // A refused upload whose rename fails: the record stays as ".ready.atd", which the next
    // opening of the test sends.
    ASSERT_TRUE(p.keep(record()));
    m_files.failRename = true;
    EXPECT_FALSE(p.refused());
    EXPECT_EQ(faultReports(), 1);
    EXPECT_TRUE(QFile::exists(p.readyPath()));

    // The reload cannot rename it either: nothing is sent and nothing goes.
    EXPECT_EQ(TestDataReLoad(304), 0);
    EXPECT_EQ(faultReports(), 2);
    EXPECT_TRUE(QFile::exists(p.readyPath()));
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);

    // An accepted upload whose removal fails: reported, and the file that stays is reconciled
    // at the next opening (the service answers with the stored id; the file goes).
    m_files.failRename = false;
    m_files.failRemove = true;
    EXPECT_EQ(TestDataReLoad(304), 1);
    EXPECT_EQ(faultReports(), 3);
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    EXPECT_EQ(pendingFiles(), QStringList{p.readyPath().section(QLatin1Char('/'), -1)});
    m_files.failRemove = false;
    EXPECT_EQ(TestDataReLoad(304), 1);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
}

TEST_F(PendingFile, ARecordThatCannotBeSetAsideStaysWhereItWas)
{
    PendingResult p = pending(304);
    ASSERT_TRUE(p.keep(common::CyptSimple(QStringLiteral("not a record"))));
    ASSERT_EQ(pendingFiles().size(), 1);
    m_files.failRename = true;
    EXPECT_EQ(TestDataReLoad(304), 0);
    EXPECT_TRUE(QFile::exists(p.readyPath()));
    EXPECT_EQ(faultReports(), 2); // set aside, then the rename that failed
}
