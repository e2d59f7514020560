// The test watch against the real service: a run that ends reaches the service scored and
// leaves no file, a broken-off run sends its logs and no result, and the fault branches.
#include "ResultFixture.h"

#include "client/core/TestUserInfo.h"
#include "client/windows/FrmIntro.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/FrmState.h"
#include "client/core/WindowSeams.h"
#include "platform/Timer.h"

#include <QJsonArray>

using namespace qemm;

namespace {

const QString kUploadPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");
const QString kAnswerLogPage = QStringLiteral("/qem/pri/log/savelog2007.asp");
const QString kProgressLogPage = QStringLiteral("/qem/pri/log/savelog.asp");
const QString kAgentUploadPage = QStringLiteral("/qem/adv/agent_savetomdb.asp");
const QString kAgentLogPage = QStringLiteral("/qem/adv/agent_savemore.asp");

QJsonObject item(int key, const QString& text)
{
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("text"), text}};
}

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
        // Each run is a record of its own (the service never takes a deleted result's record
        // again): its first time differs.
        run->times = road::timeString({900 + int(&c - cases), 800, 700, 600, 500, 400});
        c.arrange(m_service);
        const bool down = QLatin1String(c.fault) == QLatin1String("the service is down");
        if (down) {
            state().MainSite = deadSite;
        }
        m_tips.answer(platform::TipBoxAnswer::Cancel, question);
        run->state = QStringLiteral("END.");
        ASSERT_TRUE(watchEnds());
        state().MainSite = site;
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
    m_tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否确定要重新递交测验结果？"));
    run->state = QStringLiteral("END.");
    ASSERT_TRUE(watchEnds());
    state().MainSite = site;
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

// The repository's tests and two of the watch's own: one marked right or wrong under scoring
// code 0 (keys 3, 3, 4, 5) and one of a single item.
class WatchedEnds : public Watch {
protected:
    void prepareServiceData(const QString& dataDir) override
    {
        QJsonObject zero = road::catalogueEntry(307);
        zero.insert(QStringLiteral("id"), 308);
        zero.insert(QStringLiteral("name"), QStringLiteral("数字推理小测验"));
        zero.insert(QStringLiteral("scoringCode"), 0);
        zero.insert(QStringLiteral("scales"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("数字推理")},
                                                                     {QStringLiteral("items"), QStringLiteral("all")}}});
        zero.insert(QStringLiteral("items"),
                    QJsonArray{item(3, QStringLiteral("1、2、3、？")), item(3, QStringLiteral("2、4、6、？")),
                               item(4, QStringLiteral("1、4、9、？")), item(5, QStringLiteral("1、1、2、3、5、？"))});
        QJsonObject single = road::catalogueEntry(304);
        single.insert(QStringLiteral("id"), 309);
        single.insert(QStringLiteral("name"), QStringLiteral("作息单题问卷"));
        single.insert(QStringLiteral("items"), QJsonArray{item(33, QStringLiteral("我每天按时起床。"))});
        ASSERT_TRUE(road::writeCatalogue(dataDir, {zero, single}));
    }
};

TEST_F(WatchedEnds, ARunThatEndsReachesTheServiceAsTheEditionAndTheScoringWant)
{
    const QString theta = QStringLiteral("<N>1</N><1>-0.5</1>,<N>1</N><1>1.2637</1>,<N>1</N><1>0.8896</1>");
    const QString agentLog = QString(1200, QLatin1Char('A'));
    struct Case {
        const char* what;
        bool agent;
        int testId;
        int shown;
        QString answers; // as the test library gives them
        QString times;
        QString tail;    // the stored record after the member's part; empty: nothing is kept or sent
        QString score;   // as the service scores it
    };
    const Case cases[] = {
        {"scoring code 0 marks right, wrong, timed out and never shown", false, 308, 4, road::answerString({3, 2, 9, 99}),
         road::timeString({1200, 900, 20000, 0}), QStringLiteral("<AK>00</AK><KY>1099</KY><TH></TH><TM>1200.900.20000.0.</TM>"),
         QStringLiteral("数字推理=1")},
        {"a test of one item", false, 309, 1, road::answerString({4}), road::timeString({1500}),
         QStringLiteral("<AK>00</AK><KY>4</KY><TH></TH><TM>1500.</TM>"), QStringLiteral("生活规律性=5")},
        {"an ability block: the answers go as read, not marked", false, 307, 4,
         theta + QLatin1Char('$') + road::answerString({1, 1, 1, 1}), road::timeString({700, 800, 900, 1000}),
         QStringLiteral("<AK>00</AK><KY>1111</KY><TH>") + theta + QStringLiteral("</TH><TM>700.800.900.1000.</TM>"),
         QStringLiteral("判断推理=4")},
        {"the agent edition", true, 301, 8, road::answerString({0, 1, 2, 3, 4, 0, 1, 2}) + QLatin1Char('#') + agentLog,
         road::timeString({100, 200, 300, 400, 500, 600, 700, 800}),
         QStringLiteral("<TH></TH><KY>01234012</KY><TM>100.200.300.400.500.600.700.800.</TM>"),
         QStringLiteral("社交性=10;活跃性=11")},
        {"no item shown", false, 309, 0, road::answerString({4}), road::timeString({1500}), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetClientState();
        resetTestTable();
        state().AgentEdition = c.agent;
        testUserInfo().GI = c.agent ? 12 : 0;
        testUserInfo().OI = c.agent ? 9001 : 0;
        if (c.agent)
            login(QStringLiteral("agent01"), QStringLiteral("agentpass"));
        else
            loginZhang();
        m_service.clearLog();
        const int reportsBefore = int(reportsOf(QStringLiteral("FrmState_DLL_END")).size());
        const int storedBefore = store().resultCount(memberIndex(), c.testId);

        auto run = startRun(c.testId);
        run->shown = c.shown;
        run->answers = c.answers;
        run->times = c.times;
        // The pending files the result path keeps while it sends, looked at every second.
        QStringList seen;
        platform::Timer look(1000, nullptr);
        QObject::connect(&look, &platform::Timer::timeout, [&] {
            for (const QString& f : pendingFiles())
                if (!seen.contains(f))
                    seen << f;
        });
        look.start();
        run->state = QStringLiteral("END.");
        ASSERT_TRUE(watchEnds());
        look.stop();

        EXPECT_TRUE(pendingFiles().isEmpty()) << pendingFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(int(reportsOf(QStringLiteral("FrmState_DLL_END")).size()), reportsBefore);
        if (c.tail.isEmpty()) {
            EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(store().resultCount(memberIndex(), c.testId), storedBefore);
            EXPECT_TRUE(m_service.requestsTo(kUploadPage).isEmpty());
            EXPECT_TRUE(m_service.requestsTo(kProgressLogPage).isEmpty());
            platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
            continue;
        }
        // The file is named by member index, test and service code (0 outside the agent edition).
        EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(),
                  QStringLiteral("%1%2%3.ready.atd").arg(member().UserIndex).arg(c.testId).arg(c.agent ? 12 : 0).toStdString());
        // The record goes to the edition's upload page, in pieces and a commit.
        const QStringList uploads = queriesTo(c.agent ? kAgentUploadPage : kUploadPage);
        EXPECT_EQ(uploads.join(QLatin1Char(' ')).toStdString(), "l=1&code=*** l=0");
        EXPECT_TRUE(m_service.requestsTo(c.agent ? kUploadPage : kAgentUploadPage).isEmpty());
        const QString nt = QString::number(member().ListNumber);
        std::optional<service::ResultRow> stored;
        QString head;
        if (c.agent) {
            // The agent's record is stored for the agent's waiting order.
            const std::optional<service::OrderRow> order = store().order(9001);
            ASSERT_TRUE(order.has_value());
            EXPECT_EQ(order->status, 1);
            stored = store().resultById(order->result);
            head = QStringLiteral("<UN>agent01</UN><TI>301</TI><TV>1.0</TV><NT>") + nt +
                   QStringLiteral("</NT><UI>20001</UI><ID>9001</ID><AV>") + revision() + QStringLiteral("</AV><AG>12</AG>");
            // The answer log goes to the agent's log page, committed for the order.
            EXPECT_EQ(queriesTo(kAgentLogPage), (QStringList{QStringLiteral("l=1&code=***"), QStringLiteral("l=2&code=***"),
                                                             QStringLiteral("outindex=9001&l=0")}));
            const QList<service::LogRow> logs = logsOf(QStringLiteral("agent"));
            ASSERT_EQ(logs.size(), 1);
            EXPECT_EQ(logs.first().text, agentLog);
            const QList<service::LogRow> progress = logsOf(QStringLiteral("progress"));
            ASSERT_EQ(progress.size(), 1);
            EXPECT_TRUE(progress.first().text.startsWith(QStringLiteral("12agent01(20001) 301 ")))
                << progress.first().text.toStdString();
        } else {
            stored = store().latestResult(memberIndex(), c.testId);
            head = QStringLiteral("<UN>zhangwei</UN><TI>%1</TI><NT>").arg(c.testId) + nt + QStringLiteral("</NT><UI>") +
                   member().UserIndex + QStringLiteral("</UI>");
        }
        EXPECT_EQ(store().resultCount(memberIndex(), c.testId), storedBefore + 1);
        if (!stored) {
            ADD_FAILURE() << "nothing stored";
            platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
            continue;
        }
        EXPECT_EQ(stored->record.toStdString(), (head + c.tail).toStdString());
        EXPECT_EQ(stored->score.toStdString(), c.score.toStdString());
        platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
    }
}

