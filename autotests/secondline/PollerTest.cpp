// The download poller's ticks against a stand-in download object whose state the test sets.
#include "common/ErrorReport.h"
#include "common/MemberTable.h"
#include "secondline/core/Downloads.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "support/ScopedClock.h"

#include <gtest/gtest.h>

using namespace zub;

namespace {

// A download object that answers AG with the state the test gives it and records zl.
class FakeDownload : public common::MemberTable {
public:
    // Both lambdas keep pointers into the fixture, so setting m_state between two ticks is enough
    // to change what the next read of AG gives. Writes of a false value to zl are not counted.
    FakeDownload(QString* state, int* stops)
    {
        addGetter(QStringLiteral("AG"), [state] { return QVariant(*state); });
        addSetter(QStringLiteral("zl"), [stops](const QVariant& v) {
            if (v.toBool())
                ++*stops;
        });
    }
};

class DownloadPoller : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        common::installReporter({});
        seams() = Seams();
        seams().setProgress = [this](int p) { m_progress << p; };
        seams().enableMainWindow = [this](bool on) { m_enabled << on; };
        // The job is emptied before the fake goes in, because assigning a fresh DownloadJob
        // afterwards would drop the object again.
        downloadJob() = DownloadJob();
        downloadJob().DownloadObject = platform::ObjectRef::fromObject(std::make_unique<FakeDownload>(&m_state, &m_stops));
        m_poller = FrmDllState::instance();
    }
    void TearDown() override
    {
        // This lets go of the job's reference to the fake, which points at m_state and m_stops,
        // while those members still exist. The poller is unloaded here just when a test has not
        // already ended it, so the check asks loaded() and not m_poller.
        downloadJob() = DownloadJob();
        seams() = Seams();
        if (FrmDllState::loaded())
            FrmDllState::loaded()->unload(false);
    }

    ScopedManualClock m_clock;
    QString m_state = QStringLiteral("DOING.");
    int m_stops = 0;
    QList<int> m_progress;
    QList<bool> m_enabled;
    FrmDllState* m_poller = nullptr;
};

} // namespace

TEST_F(DownloadPoller, APercentageMovesTheMainProgressBar)
{
    m_state = QStringLiteral("48");
    m_poller->TmrState_Timer();
    // A state of 48 moves the bar to 12, a quarter of it. The tick with "UNLOAD." below adds no
    // second entry and leaves the poller loaded.
    EXPECT_EQ(m_progress, QList<int>({12}));
    m_state = QStringLiteral("UNLOAD.");
    m_poller->TmrState_Timer();
    EXPECT_EQ(m_progress.size(), 1);
    EXPECT_TRUE(FrmDllState::loaded());
}

TEST_F(DownloadPoller, ALongDownloadIsAbortedFromTheSixHundredAndFirstTick)
{
    platform::MsgBoxScript boxes;
    // Two answers are queued because both ticks past the limit, 601 and 602, show the box again.
    boxes.answer(platform::mb::Ok, QStringLiteral("可能因为网络问题，而无法完成下载！"));
    boxes.answer(platform::mb::Ok, QStringLiteral("可能因为网络问题，而无法完成下载！"));
    m_state = QStringLiteral("30");
    for (int i = 0; i < kTicksBeforeAbort; ++i)
        m_poller->TmrState_Timer();
    // Tick 600 is still within the limit, so nothing has been written to zl. The poller's own
    // progress reads 100 by then, although the state has stayed at 30.
    EXPECT_EQ(m_stops, 0);
    EXPECT_EQ(m_poller->progress(), 100);
    m_poller->TmrState_Timer(); // 601
    m_poller->TmrState_Timer(); // 602
    EXPECT_EQ(m_stops, 2);
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes().first().flags & platform::mb::SystemModal, platform::mb::SystemModal);
    // Once the job reads "ABORT.", the poller ends and gives the main window back.
    m_state = QStringLiteral("ABORT.");
    m_poller->TmrState_Timer();
    EXPECT_EQ(m_stops, 2);
    EXPECT_FALSE(FrmDllState::loaded());
    EXPECT_EQ(m_enabled, QList<bool>({true}));
    EXPECT_TRUE(downloadJob().DownloadObject.isNull());
    EXPECT_EQ(boxes.failures(), QStringList());
}

TEST_F(DownloadPoller, AnErrorShowsItsBoxAndEnds)
{
    platform::MsgBoxScript boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("发生不可预料的错误，无法继续进行！"));
    m_state = QStringLiteral("ERROR.");
    m_poller->TmrState_Timer();
    EXPECT_FALSE(FrmDllState::loaded());
    EXPECT_EQ(m_enabled, QList<bool>({true}));
    // No answer left over means that the box was really shown.
    EXPECT_EQ(boxes.pendingAnswers(), 0);
    EXPECT_EQ(boxes.failures(), QStringList());
}

TEST_F(DownloadPoller, AFileThatDoesNotInflateStopsBeforeTheNextStep)
{
    platform::MsgBoxScript boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("可能因为网络问题，而无法继续！"));
    int steps = 0;
    downloadJob().DownloadKind = kJobList;
    downloadJob().DownloadFile = QStringLiteral("/nonexistent/zub_testlist.dll");
    // The step is registered for the same kind as the job, so a count of 0 comes from the file
    // that cannot be opened and not from a step that was never set.
    setNextStep(kJobList, [&] { ++steps; });
    m_state = QStringLiteral("END.");
    m_poller->TmrState_Timer();
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(FrmDllState::loaded());
    EXPECT_EQ(boxes.failures(), QStringList());
}
