// The result upload: pieces of 1000 characters and the commit, refusals and failures, the wait
// for the analysis, and what a success changes in the client.
#include "ResultFixture.h"

#include "client/core/FrmImgs.h"
#include "client/core/WindowSeams.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/FrmSingleExp.h"
#include "common/Scrambler.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"

using namespace qemm;

namespace {

const QString kPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");

} // namespace

class Upload : public ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
    }

    // A page in place of the service's upload page: pieces and commit answered from lists
    // (the last answer repeats).
    void answerUploads(QStringList pieceAnswers, QStringList commitAnswers)
    {
        auto pieces = std::make_shared<QStringList>(pieceAnswers);
        auto commits = std::make_shared<QStringList>(commitAnswers);
        m_service.server().addPage(kPage, [pieces, commits](service::Call& call) {
            QStringList& list = call.query(QStringLiteral("l")) == QLatin1String("0") ? *commits : *pieces;
            call.answer(list.size() > 1 ? list.takeFirst() : list.first());
        });
    }

    // The once-scrambled record of the member's answers to a row's test.
    QString recordFor(int row, const QString& answers, const QString& times)
    {
        const TestRec& rec = testTable()[row];
        ResultFields f;
        f.UserName = member().UserName;
        f.TestId = rec.TestId;
        f.ListNumber = QString::number(member().ListNumber);
        f.UserIndex = member().UserIndex;
        f.Answers = answers;
        f.Times = times;
        return common::CyptSimple(buildResultRec(f, false));
    }

    qint64 now() { return platform::clock().monotonicMs(); }
};

TEST_F(Upload, TheRecordGoesInPiecesOf1000CharactersAndACommit)
{
    answerUploads({QStringLiteral("OK")}, {QStringLiteral("12345")});
    member().AssignedTests = 1; // no wait for the analysis
    const int row = road::addTestRow(304);
    const QString record = QString(1000, QLatin1Char('a')) + QString(1000, QLatin1Char('b')) + QString(500, QLatin1Char('c'));
    EXPECT_TRUE(SaveToMDB(row, record, false));
    EXPECT_EQ(queriesTo(kPage), (QStringList{QStringLiteral("l=1&code=***"), QStringLiteral("l=2&code=***"),
                                             QStringLiteral("l=3&code=***"), QStringLiteral("l=0")}));
    m_service.clearLog();

    // The pieces as the service received them.
    auto received = std::make_shared<QStringList>();
    m_service.server().addPage(kPage, [received](service::Call& call) {
        if (call.query(QStringLiteral("l")) == QLatin1String("0")) {
            call.answer(QStringLiteral("7"));
            return;
        }
        *received << call.query(QStringLiteral("code"));
        call.answer(QStringLiteral("OK"));
    });
    EXPECT_TRUE(SaveToMDB(row, record, false));
    EXPECT_EQ(*received, (QStringList{QString(1000, QLatin1Char('a')), QString(1000, QLatin1Char('b')), QString(500, QLatin1Char('c'))}));

    // An empty record sends the commit alone.
    m_service.clearLog();
    EXPECT_TRUE(SaveToMDB(row, QString(), false));
    EXPECT_EQ(queriesTo(kPage), QStringList{QStringLiteral("l=0")});
    EXPECT_TRUE(m_tips.boxes().isEmpty());
}

TEST_F(Upload, OnlyOKAcceptsAPieceAndOnlyANumberACommit)
{
    member().AssignedTests = 1;
    const int row = road::addTestRow(304);
    struct Case {
        QStringList pieces;
        QStringList commits;
        bool accepted;
        int pieceRequests;
    };
    const Case cases[] = {
        {{"OK.", "OK"}, {"12345"}, true, 2},                 // "OK." is a refusal: the piece goes again
        {{"OK"}, {"OK"}, false, 1},                          // a commit must answer a number
        {{"OK"}, {"FAIL"}, false, 1},
        {{"NO", "NO", "NO", "NO", "NO", "OK"}, {"1"}, false, 5}, // the fifth refusal ends the upload
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces.join(QLatin1Char(',')).toStdString() + " / " + c.commits.join(QLatin1Char(',')).toStdString());
        m_service.clearLog();
        answerUploads(c.pieces, c.commits);
        ScriptedTips tips;
        if (!c.accepted)
            tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
        EXPECT_EQ(SaveToMDB(row, QStringLiteral("r"), false), c.accepted);
        int pieceRequests = 0;
        int commits = 0;
        for (const QString& q : queriesTo(kPage))
            (q == QLatin1String("l=0") ? commits : pieceRequests)++;
        EXPECT_EQ(pieceRequests, c.pieceRequests);
        EXPECT_EQ(commits, c.pieceRequests == 5 ? 0 : 1);
    }
    // A refused upload is reported with the last answer.
    const QStringList reports = reportsOf(QStringLiteral("SaveToMdb_Fail"));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(reports.last().contains(QStringLiteral("errdes=NO"))) << reports.last().toStdString();
}

TEST_F(Upload, ARetryTheMemberAsksForStartsWithAFreshCountOfRefusals)
{
    member().AssignedTests = 1;
    const int row = road::addTestRow(304);
    // Five refusals, then a retry that meets four more before the piece is taken.
    answerUploads({"NO", "NO", "NO", "NO", "NO", "NO", "NO", "NO", "NO", "OK"}, {"88"});
    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("是否确定要重新递交测验结果？"));
    EXPECT_TRUE(SaveToMDB(row, QStringLiteral("r"), false));
    EXPECT_EQ(queriesTo(kPage).count(QStringLiteral("l=1&code=***")), 10);
}

TEST_F(Upload, APieceThatNeverArrivesFailsTheUploadWithoutACommit)
{
    loginZhang();
    const int row = road::addTestRow(304);
    member().AssignedTests = 1;
    // Every try of the first piece's request loses its connection.
    m_service.failNext(kPage, 3, service::FailMode::Drop);
    m_tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    EXPECT_FALSE(SaveToMDB(row, recordFor(row, QStringLiteral("012301"), QStringLiteral("1.1.1.1.1.1.")), false));
    EXPECT_FALSE(queriesTo(kPage).contains(QStringLiteral("l=0")));
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);

    // A commit whose three requests fail is a failure too.
    m_service.clearLog();
    m_service.failNext(kPage + QStringLiteral("?l=0"), 9, service::FailMode::Drop);
    m_tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    EXPECT_FALSE(SaveToMDB(row, recordFor(row, QStringLiteral("012301"), QStringLiteral("1.1.1.1.1.1.")), false));
    EXPECT_EQ(transfers(kPage, QStringLiteral("l=0")), 9);
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);
}

TEST_F(Upload, TheAnalysisTakesAHundredthOfASecondPerItemAtLeastTenSeconds)
{
    answerUploads({QStringLiteral("OK")}, {QStringLiteral("5")});
    struct Case {
        int items;
        int assigned;
        qint64 waitMs;
    };
    const Case cases[] = {{40, 0, 10000}, {250, 0, 25000}, {250, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, assigned " << c.assigned);
        const int row = road::addTestRow(304);
        testTable()[row].ItemCount = c.items;
        member().AssignedTests = c.assigned;
        qint64 committedAt = -1;
        m_service.server().addPage(kPage, [&committedAt, this](service::Call& call) {
            if (call.query(QStringLiteral("l")) == QLatin1String("0"))
                committedAt = now();
            call.answer(call.query(QStringLiteral("l")) == QLatin1String("0") ? QStringLiteral("5") : QStringLiteral("OK"));
        });
        EXPECT_TRUE(SaveToMDB(row, QStringLiteral("r"), false));
        ASSERT_GE(committedAt, 0);
        const qint64 waited = now() - committedAt;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 1000);
    }
}

TEST_F(Upload, AnAcceptedResultMarksTheRowUsedAndOpensTheReport)
{
    loginZhang();
    member().AssignedTests = 1;
    const int row = road::addTestRow(304);
    testTable()[row].PaidAmount = 7;
    const QString record = recordFor(row, QStringLiteral("012301"), QStringLiteral("900.800.700.600.500.400."));
    ASSERT_TRUE(SaveToMDB(row, record, true));
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    const TestRec& rec = testTable()[row];
    EXPECT_EQ(rec.UsedState, 1);
    EXPECT_EQ(rec.DoneDate, QStringLiteral("26-03-02"));
    EXPECT_EQ(rec.PaidAmount, 7);
    EXPECT_EQ(reportRequest().TestIdText, QStringLiteral("304"));
    EXPECT_EQ(reportRequest().TestName, rec.TestName);
    EXPECT_FALSE(reportRequest().NoteWritten);
    ASSERT_NE(form(QStringLiteral("FrmSingleExp")), nullptr);
    EXPECT_EQ(form(QStringLiteral("FrmSaveData")), nullptr);
    ASSERT_FALSE(m_tips.boxes().isEmpty());
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("欢迎您查看结果分析报告")));
    form(QStringLiteral("FrmSingleExp"))->Unload();

    // A second use of a used row takes its paid amount away; an account with assigned tests
    // of 2 and more gets a notice and no report.
    answerUploads({QStringLiteral("OK")}, {QStringLiteral("9")});
    member().AssignedTests = 2;
    EXPECT_TRUE(SaveToMDB(row, QStringLiteral("r"), true));
    EXPECT_EQ(testTable()[row].PaidAmount, 0);
    EXPECT_EQ(form(QStringLiteral("FrmSingleExp")), nullptr);
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("谢谢！本测评顺利结束！")));
}

// The title strip shows the title icon at its own size at (150, 160) twips: every pixel of
// the icon's place matches the icon, where a stretched corner of it would show one colour.
TEST_F(Upload, TheTitleStripShowsTheWholeTitleIcon)
{
    FrmSaveData* window = FrmSaveData::instance();
    ASSERT_NE(window, nullptr);
    const QImage icon = FrmImgs::picture(QStringLiteral("ImgIcoCap")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(icon.size(), QSize(44, 11));
    const QImage strip = window->PicTitle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 665 x 165 twips from (150, 160): pixels 10..54 across and 11..21 down; the caption
    // starts right of them, at 850 twips.
    int same = 0;
    QSet<QRgb> seen;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            same += strip.pixel(10 + x, 11 + y) == icon.pixel(x, y);
            seen.insert(strip.pixel(10 + x, 11 + y));
        }
    EXPECT_GE(same, icon.width() * icon.height() * 9 / 10);
    EXPECT_GT(seen.size(), 1);
    window->Unload();
}
