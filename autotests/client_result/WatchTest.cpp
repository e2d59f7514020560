// The test watch against the real service: a run that ends reaches the service scored and
// leaves no file, a broken-off run sends its logs and no result, and the fault branches.
#include "ResultFixture.h"

#include "client/windows/FrmIntro.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/FrmState.h"
#include "client/windows/WindowSeams.h"
#include "platform/Timer.h"

using namespace qemm;

namespace {

const QString kUploadPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");
const QString kAnswerLogPage = QStringLiteral("/qem/pri/log/savelog2007.asp");
const QString kProgressLogPage = QStringLiteral("/qem/pri/log/savelog.asp");

} // namespace

class Watch : public ResultTest {
protected:
    // The member's run of a test, handed over to the stand-in test library and watched.
    std::shared_ptr<road::StandInRun> startRun(int testId)
    {
        m_row = road::addTestRow(testId);
        road::prepareRun(m_row);
        auto run = road::installStandIn();
        StartTestWatch();
        return run;
    }

    // Lets the watch tick until it has released the test object (the whole result path runs
    // inside the tick that sees the final state).
    bool watchEnds()
    {
        return platform::waitUntil([] { return testObject().isNull(); }, 3600000);
    }

    QList<service::LogRow> logsOf(const QString& kind)
    {
        QList<service::LogRow> out;
        for (const service::LogRow& r : store().logs(memberIndex()))
            if (r.kind == kind)
                out << r;
        return out;
    }

    int m_row = 0;
};

TEST_F(Watch, AnEndedRunReachesTheServiceScoredAndNoFileStays)
{
    loginZhang();
    // Test 307 is scored right/wrong by the client (keys 1, 2, 3, 4).
    auto run = startRun(307);
    platform::pumpFor(3000);
    EXPECT_TRUE(testObject().get(QStringLiteral("AG")).toString() == QLatin1String("DOING."));
    EXPECT_FALSE(testObject().isNull());

    run->shown = 4;
    run->answers = road::answerString({1, 3, 9, 99});
    run->times = road::timeString({1234, 800, 5000, 0});
    run->state = QStringLiteral("END.");
    ASSERT_TRUE(watchEnds());

    const std::optional<service::ResultRow> stored = store().latestResult(memberIndex(), 307);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->record.contains(QStringLiteral("<AK>00</AK><KY>1099</KY><TH></TH><TM>1234.800.5000.0.</TM>")))
        << stored->record.toStdString();
    EXPECT_TRUE(stored->record.startsWith(QStringLiteral("<UN>zhangwei</UN><TI>307</TI><NT>")));
    EXPECT_EQ(store().resultCount(memberIndex(), 307), 1);
    EXPECT_TRUE(pendingFiles().isEmpty()) << pendingFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(FrmState::instance()->TmrState()->isEnabled());
    // The progress log of a short test went too; the report window shows the result.
    EXPECT_EQ(logsOf(QStringLiteral("progress")).size(), 1);
    EXPECT_NE(form(QStringLiteral("FrmSingleExp")), nullptr);
    EXPECT_TRUE(reportsOf(QStringLiteral("FrmState_DLL_END")).isEmpty());
}

TEST_F(Watch, AnEndedRunWhoseUploadFailsIsKeptAndSentOnceByTheNextIntroduction)
{
    loginZhang();
    member().AssignedTests = 1; // no wait for the analysis
    const QString question = QStringLiteral("是否确定要重新递交测验结果？");
    struct Case {
        const char* fault;
        std::function<void(ServiceFixture&)> arrange;
    };
    const QString deadSite = QStringLiteral("http://127.0.0.1:1");
    const Case cases[] = {
        {"the piece request fails", [](ServiceFixture& s) { s.failNext(kUploadPage, 3, service::FailMode::Drop); }},
        {"the commit fails", [](ServiceFixture& s) { s.failNext(kUploadPage + QStringLiteral("?l=0"), 9, service::FailMode::Drop); }},
        {"the service is down", [](ServiceFixture&) {}},
        {"every piece refused", [](ServiceFixture& s) { s.answerNext(kUploadPage, 5, QStringLiteral("NO")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString site = state().MainSite;
        auto run = startRun(304);
        run->shown = 6;
        run->answers = road::answerString({1, 2, 3, 4, 1, 2});
        run->times = road::timeString({900, 800, 700, 600, 500, 400});
        c.arrange(m_service);
        const bool down = QLatin1String(c.fault) == QLatin1String("the service is down");
        if (down) {
            state().MainSite = deadSite;
            // A refused connection answers at once: the clock need not wait long for it.
            platform::setManualQuietMs(50);
        }
        m_tips.answer(platform::TipBoxAnswer::Cancel, question);
        run->state = QStringLiteral("END.");
        ASSERT_TRUE(watchEnds());
        state().MainSite = site;
        platform::setManualQuietMs(250);
        m_service.clearSwitches();

        EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);
        EXPECT_EQ(pendingFiles(), QStringList{stem(304).section(QLatin1Char('/'), -1) + QStringLiteral(".fail.atd")});
        // Only a record whose pieces all arrived is committed.
        EXPECT_EQ(queriesTo(kUploadPage).contains(QStringLiteral("l=0")), QLatin1String(c.fault) == QLatin1String("the commit fails"));

        // The next opening of the test's introduction sends it, once.
        EXPECT_EQ(TestDataReLoad(304), 1);
        EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
        EXPECT_TRUE(pendingFiles().isEmpty());
        EXPECT_EQ(TestDataReLoad(304), 0);
        EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
        ASSERT_TRUE(store().deleteDone(memberIndex(), 304));
        m_service.clearLog();
        platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
    }
}

TEST_F(Watch, AResultKeptWhileTheServiceWasDownIsSentOnceWhenTheMemberOpensTheTestAgain)
{
    loginZhang();
    member().AssignedTests = 1; // no wait for the analysis
    const QString site = state().MainSite;
    auto run = startRun(304);
    run->shown = 6;
    run->answers = road::answerString({1, 2, 3, 4, 1, 2});
    run->times = road::timeString({900, 800, 700, 600, 500, 400});
    state().MainSite = QStringLiteral("http://127.0.0.1:1");
    platform::setManualQuietMs(50);
    m_tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    run->state = QStringLiteral("END.");
    ASSERT_TRUE(watchEnds());
    state().MainSite = site;
    platform::setManualQuietMs(250);
    const QString kept = stem(304).section(QLatin1Char('/'), -1) + QStringLiteral(".fail.atd");
    ASSERT_EQ(pendingFiles(), QStringList{kept});
    ASSERT_EQ(store().resultCount(memberIndex(), 304), 0);
    ASSERT_NE(testTable()[m_row].UsedState, 1);

    // The member opens the test from the list: its introduction sends the kept result before
    // the page comes, and the test is a used one now.
    FrmIntro* intro = openIntroduction(304);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
    EXPECT_EQ(transfers(kUploadPage, QStringLiteral("l=0")), 1);
    EXPECT_TRUE(pendingFiles().isEmpty()) << pendingFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testTable()[m_row].UsedState, 1);
    EXPECT_EQ(intro->buttonState(3), FrmIntro::Normal);
    const std::optional<service::ResultRow> stored = store().latestResult(memberIndex(), 304);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->record.contains(QStringLiteral("<KY>123412</KY><TH></TH><TM>900.800.700.600.500.400.</TM>")))
        << stored->record.toStdString();

    // Opened once more, the introduction has nothing left to send.
    intro->Unload();
    ASSERT_NE(openIntroduction(304), nullptr);
    EXPECT_EQ(transfers(kUploadPage, QStringLiteral("l=0")), 1);
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 1);
}

TEST_F(Watch, ABrokenOffRunSendsItsLogsButNoResult)
{
    loginZhang();
    auto run = startRun(304);
    // The answer log of 2500 characters goes in three pieces and a commit.
    const QString log = QString(2500, QLatin1Char('L'));
    run->shown = 3;
    run->answers = road::answerString({1, 2, 3}) + QLatin1Char('#') + log;
    run->times = road::timeString({900, 800, 0});
    run->state = QStringLiteral("ABORT.");
    ASSERT_TRUE(watchEnds());

    EXPECT_EQ(queriesTo(kAnswerLogPage), (QStringList{QStringLiteral("l=1&code=***"), QStringLiteral("l=2&code=***"),
                                                      QStringLiteral("l=3&code=***"), QStringLiteral("id=304&l=0")}));
    const QList<service::LogRow> answerLogs = logsOf(QStringLiteral("answer"));
    ASSERT_EQ(answerLogs.size(), 1);
    EXPECT_EQ(answerLogs.first().text, log);
    // The progress log ends after the first item without a time.
    const QList<service::LogRow> progress = logsOf(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_TRUE(progress.first().text.endsWith(QStringLiteral(" 6 1@900@33a2@800@33a3@0@33a"))) << progress.first().text.toStdString();
    EXPECT_TRUE(m_service.requestsTo(kUploadPage).isEmpty());
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(store().resultCount(memberIndex(), 304), 0);

    // A run broken off at its first item still sends what that item got.
    run = startRun(304);
    run->shown = 1;
    run->answers = road::answerString({4});
    run->times = road::timeString({1500});
    run->state = QStringLiteral("ABORT.");
    ASSERT_TRUE(watchEnds());
    const QList<service::LogRow> after = logsOf(QStringLiteral("progress"));
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after.last().text.endsWith(QStringLiteral(" 6 4@1500@33a"))) << after.last().text.toStdString();
}

TEST_F(Watch, AnAnswerLogWithAPieceMissingIsNeverCommitted)
{
    loginZhang();
    auto run = startRun(304);
    run->shown = 2;
    run->answers = road::answerString({1, 2}) + QLatin1Char('#') + QString(1500, QLatin1Char('L'));
    run->times = road::timeString({900, 800});
    // The second piece never arrives.
    m_service.failNext(kAnswerLogPage + QStringLiteral("?l=2&code=") + QString(500, QLatin1Char('L')), 3,
                       service::FailMode::Drop);
    run->state = QStringLiteral("ABORT.");
    ASSERT_TRUE(watchEnds());
    EXPECT_FALSE(queriesTo(kAnswerLogPage).contains(QStringLiteral("id=304&l=0")));
    EXPECT_TRUE(logsOf(QStringLiteral("answer")).isEmpty());

    // A piece that is refused starts the attempt again from piece 1; the log then goes whole.
    run = startRun(304);
    run->shown = 2;
    run->answers = road::answerString({1, 2}) + QLatin1Char('#') + QString(1500, QLatin1Char('M'));
    run->times = road::timeString({900, 800});
    m_service.clearLog();
    m_service.answerNext(kAnswerLogPage + QStringLiteral("?l=2&code=") + QString(500, QLatin1Char('M')), 1, QStringLiteral("NO"));
    run->state = QStringLiteral("ABORT.");
    ASSERT_TRUE(watchEnds());
    EXPECT_EQ(queriesTo(kAnswerLogPage), (QStringList{QStringLiteral("l=1&code=***"), QStringLiteral("l=2&code=***"),
                                                      QStringLiteral("l=1&code=***"), QStringLiteral("l=2&code=***"),
                                                      QStringLiteral("id=304&l=0")}));
    const QList<service::LogRow> answerLogs = logsOf(QStringLiteral("answer"));
    ASSERT_EQ(answerLogs.size(), 1);
    EXPECT_EQ(answerLogs.first().text, QString(1500, QLatin1Char('M')));
}

TEST_F(Watch, OtherEndsReleaseTheTestAndAFailingReadSkipsATick)
{
    loginZhang();
    auto run = startRun(304);
    run->readsFail = true;
    platform::pumpFor(2500);
    EXPECT_FALSE(testObject().isNull());
    EXPECT_TRUE(FrmState::instance()->TmrState()->isEnabled());

    // "ERROR.": the member is told, nothing is sent.
    run->readsFail = false;
    run->state = QStringLiteral("ERROR.");
    ASSERT_TRUE(watchEnds());
    ASSERT_FALSE(m_tips.boxes().isEmpty());
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("发生不可预料的错误，无法继续进行本测验！")));
    EXPECT_FALSE(FrmState::instance()->TmrState()->isEnabled());

    // Any other state ends the watch as well.
    run = startRun(304);
    run->state = QStringLiteral("STOP.");
    ASSERT_TRUE(watchEnds());
    EXPECT_TRUE(m_service.requestsTo(kUploadPage).isEmpty());
    EXPECT_TRUE(m_service.requestsTo(kProgressLogPage).isEmpty());

    // A run that ends with fewer answers than items keeps and sends nothing and is reported.
    run = startRun(304);
    run->shown = 2;
    run->answers = road::answerString({1, 2});
    run->times = road::timeString({900, 800});
    run->state = QStringLiteral("END.");
    ASSERT_TRUE(watchEnds());
    EXPECT_TRUE(m_service.requestsTo(kUploadPage).isEmpty());
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(reportsOf(QStringLiteral("FrmState_DLL_END")).size(), 1);
}
