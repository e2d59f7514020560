// The run discipline of a test window, driven through the probe window on the manual clock:
// the item countdown and its time-out, pauses, the quit rules, the whole-run budget and the
// end of a run with its result strings.
#include "EngineFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "probe/FrmTestProbe.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmPause.h"
#include "tests/engine/TestProcess.h"

#include <QTest>
#include <QTimer>

using namespace qemtest;

namespace {

class Discipline : public EngineTest {
protected:
    void TearDown() override
    {
        FrmTestProbe::tickMs = 1000;
        EngineTest::TearDown();
    }

    // Opens the introduction page, presses start and runs until the first item is on screen.
    FrmTestProbe* startRun(int items, int timeoutLimit)
    {
        makeClass(21, items).set(QStringLiteral("LL"), timeoutLimit);
        start();
        face = qobject_cast<FrmFace*>(platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner)));
        EXPECT_NE(face, nullptr);
        if (!face)
            return nullptr;
        face->CmdStartClick(4);
        auto* w = qobject_cast<FrmTestProbe*>(rs().CurrentTestForm.data());
        EXPECT_NE(w, nullptr);
        advanceClock(clock(), 10);   // the start tick
        advanceClock(clock(), 1000); // the first gap
        EXPECT_TRUE(w && w->isItemLive());
        return w;
    }

    // The colour in the middle of countdown cell i.
    QColor cell(TestWindow* w, int i) { return w->PicTM()->Point(180.0 * i + 75, 105); }

    // The answer string as its two-digit codes.
    static QStringList pairs(const QString& answers)
    {
        QStringList out;
        for (int i = 0; i + 1 < answers.size(); i += 2)
            out.append(answers.mid(i, 2));
        return out;
    }

    // The stored index of the item on screen.
    int shownIndex() { return rs().ItemOrder[rs().CurrentItem]; }

    FrmFace* face = nullptr;
};

} // namespace

TEST_F(Discipline, CountdownCellsEmptyTickByTickAndTheItemTimesOutWithItsCode)
{
    FrmTestProbe* w = startRun(4, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(face->isVisible()); // the test window took over the screen
    EXPECT_EQ(rs().SecondsPerItem, 10);
    EXPECT_EQ(w->PicItemNum()->isVisible(), true);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1/4 -"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cell(w, i), QColor(100 + 15 * i, 100 + 15 * i, 100 + 15 * i)) << i;

    const int first = shownIndex();
    for (int tick = 1; tick <= 10; ++tick) {
        advanceClock(clock(), FrmTestProbe::tickMs);
        for (int i = 0; i < 10; ++i) {
            const bool emptied = i >= 10 - tick;
            EXPECT_EQ(cell(w, i) == QColor(Qt::white), emptied) << "tick " << tick << " cell " << i;
        }
        EXPECT_TRUE(w->isItemLive());
    }
    advanceClock(clock(), FrmTestProbe::tickMs); // the eleventh tick
    EXPECT_FALSE(w->isItemLive());
    EXPECT_EQ(rs().TimeoutCount, 1);
    EXPECT_EQ(rs().ItemAnswers[first], 9);
    EXPECT_EQ(rs().ItemTimes[first], 11000);
    EXPECT_EQ(rs().CurrentItem, 2);
}

TEST_F(Discipline, TooManyTimeOutsAbandonTheRunAndKeepTheItemUnanswered)
{
    FrmTestProbe* w = startRun(10, 1);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTestProbe> alive(w);
    ScriptedTips tips; // nothing may be asked
    for (int i = 0; i < 3; ++i) {
        advanceClock(clock(), 500);
        w->selectOption(1);
        advanceClock(clock(), 400);
    }
    advanceClock(clock(), 11 * FrmTestProbe::tickMs); // time-out 1: within the limit
    EXPECT_EQ(rs().TimeoutCount, 1);
    advanceClock(clock(), 400);
    const int abandoned = shownIndex();
    advanceClock(clock(), 11 * FrmTestProbe::tickMs); // time-out 2: beyond the limit
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(rs().ItemAnswers[abandoned], 99);
    EXPECT_EQ(rs().ItemTimes[abandoned], 0);
    const QStringList codes = pairs(rs().AnswerString);
    EXPECT_EQ(codes.size(), 10);
    EXPECT_EQ(codes.count(QStringLiteral("02")), 3);
    EXPECT_EQ(codes.count(QStringLiteral("09")), 1);
    EXPECT_EQ(codes.count(QStringLiteral("99")), 6);
    EXPECT_TRUE(tips.boxes().isEmpty());
}

TEST_F(Discipline, PauseStopsCountdownAndBudgetTwiceButNotAThirdTime)
{
    FrmTestProbe* w = startRun(5, 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 2 * FrmTestProbe::tickMs);
    ASSERT_EQ(rs().TickCount, 2);
    const qint32 budget = rs().BudgetSeconds;

    int pausesSeen = 0;
    auto pauseOnce = [&] {
        QTimer::singleShot(0, [&] {
            auto* pause = qobject_cast<FrmPause*>(platform::findForm(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner)));
            ASSERT_NE(pause, nullptr);
            EXPECT_TRUE(rs().Paused);
            ++pausesSeen;
            advanceClock(clock(), 5000); // ticks while paused change nothing
            EXPECT_EQ(rs().TickCount, 2);
            EXPECT_EQ(rs().BudgetSeconds, budget);
            QTest::mouseDClick(pause->PicPauseShow(), Qt::LeftButton, {}, QPoint(20, 20));
        });
        QTest::mouseClick(w->PicPause(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(rs().Paused);
    };
    pauseOnce();
    EXPECT_TRUE(w->PicPause()->isVisible());
    pauseOnce();
    EXPECT_FALSE(w->PicPause()->isVisible()); // hidden after the second pause
    EXPECT_EQ(pausesSeen, 2);
    TestPause(); // a third pause does nothing
    EXPECT_FALSE(rs().Paused);
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner)), nullptr);

    // The countdown goes on where it stood, and the pauses count in the item's time.
    advanceClock(clock(), FrmTestProbe::tickMs);
    EXPECT_EQ(rs().TickCount, 3);
    const int index = shownIndex();
    w->selectOption(2);
    EXPECT_EQ(rs().ItemAnswers[index], 3);
    EXPECT_GE(rs().ItemTimes[index], 13000);
}

TEST_F(Discipline, CloseAsksTwiceThenSavesAndAbandons)
{
    FrmTestProbe* w = startRun(10, 5);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTestProbe> alive(w);
    for (int i = 0; i < 3; ++i) {
        advanceClock(clock(), 500);
        w->selectOption(0);
        advanceClock(clock(), 400);
    }
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"))
        .answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"));
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(alive->isLoaded());
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5)); // the third request asks nothing
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    const QStringList codes = pairs(m_cls.get(QStringLiteral("CG")).toString());
    EXPECT_EQ(codes.count(QStringLiteral("01")), 3);
    EXPECT_EQ(codes.count(QStringLiteral("99")), 7);
    EXPECT_EQ(m_cls.get(QStringLiteral("BG")).toInt(), 10);
    EXPECT_EQ(tips.boxes().size(), 2);
}

TEST_F(Discipline, TheWholeRunBudgetEndsTheRunWithAbort)
{
    FrmTestProbe::tickMs = 60000; // no item times out within the budget
    FrmTestProbe* w = startRun(3, 3);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTestProbe> alive(w);
    ASSERT_EQ(rs().BudgetSeconds, 29); // 3 items x 10 seconds, one budget tick gone
    advanceClock(clock(), 14000);
    EXPECT_EQ(rs().BudgetSeconds, 15);
    EXPECT_EQ(w->lblTimeLeft()->caption(), QStringLiteral("总剩余时间 50%"));
    advanceClock(clock(), 45000); // 30 seconds past the budget: still allowed
    EXPECT_EQ(rs().BudgetSeconds, -30);
    EXPECT_EQ(w->lblTimeLeft()->caption(), QStringLiteral("总剩余时间 0%"));
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    ScriptedTips tips;
    advanceClock(clock(), 1000);
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(rs().AnswerString, QString()); // nothing was answered: nothing saved
    EXPECT_TRUE(tips.boxes().isEmpty());
}

TEST_F(Discipline, AFinishedRunHoldsItsStringsInStoredOrderWithTheLastItemLast)
{
    FrmTestProbe* w = startRun(6, 3);
    ASSERT_NE(w, nullptr);
    QStringList shown;
    for (int k = 1; k <= 6; ++k) {
        ASSERT_TRUE(w->isItemLive()) << k;
        shown.append(w->shownText());
        const int item = shown.last().mid(5).toInt();
        advanceClock(clock(), 250 * item); // the answer time tells the item
        if (k % 2) {
            QTest::mouseClick(w->PicSel(item % 4), Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            rs().LastKeyUpTime = -10;
            QTest::keyClick(w, Qt::Key(Qt::Key_A + item % 4));
        }
        advanceClock(clock(), 400);
    }
    EXPECT_EQ(shown.last(), QStringLiteral("Item 6"));
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(m_cls.get(QStringLiteral("BG")).toInt(), 6);
    // Option item % 4 records item % 4 + 1; times are whole milliseconds in item order.
    EXPECT_EQ(m_cls.get(QStringLiteral("CG")).toString(), QStringLiteral("020304010203"));
    EXPECT_EQ(m_cls.get(QStringLiteral("DG")).toString(), QStringLiteral("250.500.750.1000.1250.1500."));
    EXPECT_EQ(rs().QuitTries, 99);

    // Released after "END.": the window closes without a question.
    ScriptedTips tips;
    m_cls.release();
    EXPECT_TRUE(platform::openForms(QString::fromLatin1(kOwner)).isEmpty());
    EXPECT_TRUE(tips.boxes().isEmpty());
}
