// The frame's start screen: the run waits for the member's usage, practice, start and next
// buttons, practice records nothing, the confirm box may keep the start screen, the budget
// counts only while a formal item runs, and pausing is possible only between items.
#include "WindowFixture.h"

#include "probe/FrmTestStartProbe.h"

#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ScriptedTips.h"
#include "tests/engine/FrmPause.h"
#include "tests/engine/TestProcess.h"

#include <QTest>
#include <QTimer>

using namespace qemtest;

namespace {

class StartScreen : public WindowTest {
protected:
    FrmTestStartProbe* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << QStringLiteral("item %1").arg(i);
        auto* w = openWindow<FrmTestStartProbe>(FrmTestStartProbe::kTestIndex, list, 3);
        advanceClock(clock(), 10); // the start tick lays out the start screen
        return w;
    }

    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    // The buttons' enabled states: usage, practice, start, next.
    static QString buttons(FrmTestStartProbe* w)
    {
        QString out;
        for (QWidget* b : {w->CmdPreface(), w->CmdExample(), w->CmdStart(), w->CmdNext()})
            out += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    // Confirms the start box and waits the 500-ms gap: the first item is on screen.
    void startRun(FrmTestStartProbe* w)
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
        press(w->CmdStart());
        advanceClock(clock(), 500);
    }

    // Presses the pause picture; a pause window that opens is closed again at once.
    bool pauseOpens(FrmTestStartProbe* w)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* pause = qobject_cast<FrmPause*>(platform::findForm(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner)))) {
                opened = true;
                QTest::mouseDClick(pause->PicPauseShow(), Qt::LeftButton, {}, QPoint(20, 20));
            }
        });
        press(w->PicPause());
        platform::pump();
        return opened;
    }
};

} // namespace

TEST_F(StartScreen, NothingRunsUntilTheButtonsAndPracticeRecordsNothing)
{
    FrmTestStartProbe* w = open(3);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->CmdStart(), nullptr);
    EXPECT_TRUE(w->CmdStart()->isVisible());
    EXPECT_EQ(buttons(w), QStringLiteral("1110"));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Ready to Start."));
    const qint32 budget = rs().BudgetSeconds;
    EXPECT_EQ(budget, 3 * 20);
    advanceClock(clock(), 30000);
    EXPECT_FALSE(w->isItemLive()) << "an item started by itself";
    EXPECT_EQ(rs().BudgetSeconds, budget);
    EXPECT_FALSE(pauseOpens(w)) << "pause on the start screen";

    // The usage panel, then its practice caption.
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("Click the box that shows the larger number."));
        press(w->CmdPreface());
        ASSERT_EQ(tips.boxes().size(), 1);
        EXPECT_TRUE(tips.boxes().at(0).html.contains(QStringLiteral("使用方法")));
        EXPECT_FALSE(tips.boxes().at(0).showButtons);
    }
    EXPECT_EQ(w->CmdExample()->caption(), QStringLiteral("我要练习(&M)"));

    // A practice item: shown at once, answered, nothing recorded, the budget untouched, no
    // pause while it runs; it leads back to the start screen.
    press(w->CmdExample());
    EXPECT_TRUE(w->isPractice());
    EXPECT_TRUE(w->isItemLive());
    EXPECT_EQ(w->shownText(), QStringLiteral("practice 3 or 5"));
    EXPECT_EQ(buttons(w), QStringLiteral("0000"));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Exercise."));
    EXPECT_FALSE(pauseOpens(w));
    advanceClock(clock(), 2500);
    press(w->PicSel(1));
    EXPECT_EQ(w->feedback(), QStringList{QStringLiteral("2/2500")});
    EXPECT_EQ(rs().BudgetSeconds, budget);
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));
    EXPECT_EQ(rs().ItemTimes.mid(1), (QVector<double>{0, 0, 0}));
    EXPECT_EQ(rs().CurrentItem, 1);
    EXPECT_EQ(buttons(w), QStringLiteral("1110"));
    EXPECT_EQ(w->CmdExample()->caption(), QStringLiteral("再试一次(&M)"));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Ready to Start."));

    // Practice again, timed out this time: still nothing recorded.
    press(w->CmdExample());
    advanceClock(clock(), 11000);
    EXPECT_EQ(w->feedback().size(), 2);
    EXPECT_EQ(w->feedback().at(1), QStringLiteral("9/11000"));
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));
    EXPECT_EQ(state(), QStringLiteral("DOING."));
}

TEST_F(StartScreen, TheStartAsksAndTheFormalRunGoesOnByTheNextButton)
{
    FrmTestStartProbe* w = open(2);
    ASSERT_NE(w, nullptr);
    // Cancelled: the start screen stays as it was, and a second press asks again.
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确定要正式开始测验吗"));
        press(w->CmdStart());
        advanceClock(clock(), 2000);
        EXPECT_FALSE(w->isItemLive());
        EXPECT_EQ(buttons(w), QStringLiteral("1110"));
    }
    press(w->CmdExample()); // a practice before the run leaves the run's strings alone
    advanceClock(clock(), 700);
    press(w->PicSel(0));
    startRun(w);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_FALSE(w->isPractice());
    EXPECT_EQ(w->shownText(), QStringLiteral("item 1"));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("- 1/2 -"));
    EXPECT_EQ(buttons(w), QStringLiteral("0000"));

    // The budget counts one second a tick while the item runs; no pause meanwhile.
    EXPECT_FALSE(pauseOpens(w));
    advanceClock(clock(), 3000 - TimeSpan());
    EXPECT_EQ(rs().BudgetSeconds, 40 - 3);
    press(w->PicSel(1));
    EXPECT_EQ(rs().ItemAnswers[1], 2);
    EXPECT_EQ(rs().ItemTimes[1], 3000);
    EXPECT_EQ(buttons(w), QStringLiteral("0001"));

    // Between the items: the budget stands, and the pause opens.
    advanceClock(clock(), 10000);
    EXPECT_EQ(rs().BudgetSeconds, 40 - 3);
    EXPECT_FALSE(w->isItemLive());
    EXPECT_TRUE(pauseOpens(w));

    press(w->CmdNext());
    EXPECT_EQ(buttons(w), QStringLiteral("0000"));
    advanceClock(clock(), 300);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->shownText(), QStringLiteral("item 2"));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("- 2/2 -"));
    advanceClock(clock(), 11000); // the last item times out: the run ends
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0209"));
    EXPECT_EQ(times(), QStringLiteral("3000.11000."));
    EXPECT_EQ(w->feedback().size(), 3);
}

TEST_F(StartScreen, TheBudgetEndsTheRunSecondsPerItemPastZero)
{
    FrmTestStartProbe* w = open(2);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTestStartProbe> alive(w);
    startRun(w);
    rs().BudgetSeconds = -15; // 5 s of the 20-s grace left
    advanceClock(clock(), 5000);
    EXPECT_EQ(rs().BudgetSeconds, -20);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    advanceClock(clock(), 1000); // below -20: closed without a question
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
}
