// The result wrappers of the frame, through a small window of this test on the manual clock:
// the ability block and the scrambled run log behind the answers, and the run-log upload to
// the stand-in service's log page, with its retries and its report.
#include "WindowFixture.h"

#include "common/CallerToken.h"
#include "common/Scrambler.h"
#include "platform/PictureBox.h"
#include "support/ServiceFixture.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/frame/TestWindow.h"

#include <mutex>

using namespace qemtest;

namespace {

// Two answer boxes, one log line per item (with a line break inside it), and the end of run
// this test asks for.
class FrmTestLogProbe : public TestWindow {
    Q_OBJECT
public:
    FrmTestLogProbe() : TestWindow(QStringLiteral("FrmTestLogProbe")) {}

    static inline RunEnd end = RunEnd::LogOnly;
    static inline bool estimates = true;

protected:
    int secondsPerItem() const override { return 10; }
    void loadWindow() override
    {
        for (int i = 0; i < 2; ++i)
            addSelButton(i, QStringLiteral("Option %1").arg(i), 600 + 2600 * i, 4200, 2400, 700);
        clearItem();
    }
    bool drawItem(const QString& text) override
    {
        appendLog(QStringLiteral("$") + text + QStringLiteral("\r\n,") + QString::number(runState().CurrentItem));
        for (int i = 0; i < 2; ++i) {
            PicSel(i)->show();
            PicSel(i)->setEnabled(true);
        }
        return true;
    }
    int tickIntervalMs(const QString&) const override { return 1000; }
    int answerCode(int option) const override { return option + 1; }
    RunEnd runEnd() const override { return end; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override
    {
        if (!estimates)
            return false;
        theta = -0.5;
        information = 0.01;
        standardError = 10;
        return true;
    }
    QString runLogCode() const override
    {
        const TestRunState& s = runState();
        QStringList fields;
        for (int i = 1; i <= s.ItemCount; ++i)
            fields << numberText(s.ItemAnswers.value(i)) + QLatin1Char('@') + numberText(s.ItemTimes.value(i))
                    + QStringLiteral("@1a");
        return runLogCodeText(true, fields);
    }
};

constexpr qint32 kProbeIndex = 900;

} // namespace

QEM_TEST_WINDOW_ROW(FrmTestLogProbe, FrmTestLogProbe, kProbeIndex)

namespace {

class RunLog : public WindowTest {
protected:
    void TearDown() override
    {
        FrmTestLogProbe::end = RunEnd::LogOnly;
        FrmTestLogProbe::estimates = true;
        WindowTest::TearDown();
    }

    // A two-item run answered 1 then 2 after 700 and 900 ms; the user data and login as given.
    void runTwoItems(const QString& userData, const QString& login = QStringLiteral("member01"), const QString& webBase = {})
    {
        makeClass(kProbeIndex, 2, QStringLiteral("Log test"));
        m_cls.set(QStringLiteral("CL"), webBase);
        m_cls.set(QStringLiteral("QL"), userData);
        m_cls.set(QStringLiteral("PL"), common::token::buildTestToken(QStringLiteral("Log test"), login));
        m_cls.set(QStringLiteral("RL"), login);
        auto* w = pressStart<FrmTestLogProbe>();
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10 + 1000);
        clickAt(w->PicSel(0), 700);
        advanceClock(clock(), 400);
        clickAt(w->PicSel(1), 900);
    }

    // The answers and the run log of CG, the log unscrambled.
    std::pair<QString, QString> cut()
    {
        const QString cg = answers();
        const qsizetype hash = cg.indexOf(QLatin1Char('#'));
        return {cg.left(hash), hash < 0 ? QString() : cg.mid(hash + 1)};
    }
};

} // namespace

TEST_F(RunLog, ALogOnlyEndPutsTheScrambledLogBehindTheAnswers)
{
    runTwoItems(QStringLiteral("<ID>77</ID><AG>0</AG><OP></OP>"));
    ASSERT_EQ(state(), QStringLiteral("END."));
    const auto [front, scrambled] = cut();
    EXPECT_EQ(front, QStringLiteral("0102")); // no "$": no ability block
    EXPECT_FALSE(scrambled.contains(QLatin1Char('#')));
    EXPECT_FALSE(scrambled.isEmpty());
    // The tags in order, ID and AG empty without OI and GI, the lines without their CR LF.
    EXPECT_EQ(common::DeCyptSimple(scrambled),
              QStringLiteral("<TI>900</TI><UI>77</UI><ID></ID><AV>%1</AV><AG></AG><KY>$Item 1,1$Item 2,2</KY>").arg(libraryRevision()));
    EXPECT_EQ(times(), QStringLiteral("700.900."));
}

TEST_F(RunLog, AnAbilityEndPutsTheBlockInFrontAndZerosWhenTheEstimateIsRefused)
{
    FrmTestLogProbe::end = RunEnd::ThetaAndLog;
    runTwoItems(QStringLiteral("<ID>77</ID><AG>0</AG><OP></OP><OI>5</OI><GI>6</GI>"));
    const auto [front, scrambled] = cut();
    EXPECT_EQ(front, QStringLiteral("<N>1</N><1>-0.5</1>,<N>1</N><1>0.01</1>,<N>1</N><1>10</1>$0102"));
    EXPECT_TRUE(common::DeCyptSimple(scrambled).startsWith(QStringLiteral("<TI>900</TI><UI>77</UI><ID>5</ID>")));
    EXPECT_TRUE(common::DeCyptSimple(scrambled).contains(QStringLiteral("<AG>6</AG><KY>")));

    FrmTestLogProbe::estimates = false;
    runTwoItems(QStringLiteral("<ID>77</ID><AG>0</AG>"));
    EXPECT_TRUE(answers().startsWith(QStringLiteral("<N>1</N><1>0</1>,<N>1</N><1>0</1>,<N>1</N><1>0</1>$0102#")));
}

TEST_F(RunLog, TheUploadCarriesTheCodeTextIntactAndAFailureIsReportedWhileTheRunGoesOn)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    struct Seen {
        std::mutex mutex;
        QStringList codes;
    };
    auto seen = std::make_shared<Seen>();
    service.server().addPage(QStringLiteral("/qem/pri/log/savelog.asp"), [seen](service::Call& call) {
        std::lock_guard lock(seen->mutex);
        seen->codes << call.query(QStringLiteral("code"));
        call.answer(QStringLiteral("OK."));
    });
    FrmTestLogProbe::end = RunEnd::PlainWithLog;
    const QString login = QStringLiteral("张 a#b&c+d");
    runTwoItems(QStringLiteral("<ID>77</ID><AG>0</AG>"), login, service.baseUrl());
    ASSERT_EQ(state(), QStringLiteral("END."));
    const QString code = login + QStringLiteral("(77) 900 2 1@700@1a2@900@1a");
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_EQ(seen->codes, QStringList{code});
    }
    EXPECT_EQ(answers(), QStringLiteral("0102"));

    // Three failed attempts 8 s apart, then "_SaveLog" with the code and the answer; the run
    // still ends.
    service.failNext(QStringLiteral("/qem/pri/log/savelog.asp"), 3, service::FailMode::Drop);
    const qint64 before = clock().monotonicMs();
    runTwoItems(QStringLiteral("<ID>77</ID><AG>0</AG>"), login, service.baseUrl());
    EXPECT_EQ(state(), QStringLiteral("END."));
    // A dropped connection may be sent again by the network layer: attempts count once each.
    QSet<QString> attempts;
    for (const service::LogEntry& e : service.requestsTo(QStringLiteral("/qem/pri/log/savelog.asp")))
        attempts.insert(e.header(QStringLiteral("X-Request-Id")));
    EXPECT_EQ(attempts.size(), 1 + 3);
    EXPECT_GE(clock().monotonicMs() - before, 16000);
    bool reported = false;
    for (const service::LogEntry& e : service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")))
        reported = reported || e.query.startsWith(QStringLiteral("func=DLL_FrmTestLogProbe_SaveLog&errnum=999&"));
    EXPECT_TRUE(reported);
}

#include "RunLogTest.moc"
