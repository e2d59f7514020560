// The speeded choice window (test 22) on the frame, started from the engine's introduction
// page and answered by scripted clicks on the manual clock: its answer codes and times, its
// countdowns, and the frame's rules of time-outs, pauses, closing and the end of a run.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "tests/cognitive/FrmTest022.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmPause.h"
#include "tests/engine/TestProcess.h"
#include "support/ServiceFixture.h"

#include <QTest>
#include <QTimer>

using namespace qemtest;

namespace {

// Item i of a run: a stem and seven option texts.
QString speededItem(int i) { return QStringLiteral("%1+%1$%2#%3#%4#%5#%6#%7#%8").arg(i).arg(2 * i).arg(2 * i + 1).arg(2 * i + 2).arg(2 * i + 3).arg(2 * i + 4).arg(2 * i + 5).arg(2 * i + 6); }

class SpeededChoice : public WindowTest {
protected:
    // Opens test 22 with the items and runs until the first item is on screen.
    FrmTest022* startRun(const QStringList& items, int timeoutLimit, const QString& webBase = {})
    {
        auto* w = openWindow<FrmTest022>(22, items, timeoutLimit, webBase);
        advanceClock(clock(), 10);   // the start tick starts at once
        advanceClock(clock(), 1000); // the first gap
        EXPECT_TRUE(w && w->isItemLive());
        return w;
    }

    static QStringList items(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out.append(speededItem(i));
        return out;
    }

    // Waits until the item on screen has been shown for ms, then clicks box i.
    void answerAt(FrmTest022* w, int box, int ms) { clickAt(w->PicSel(box), ms); }

    // The next item after the 400-ms gap.
    void nextItem() { advanceClock(clock(), 400); }
};

} // namespace

TEST(SpeededChoiceRules, ItemsTicksAndStems)
{
    const SpeededChoiceItem item = speededChoiceItem(QStringLiteral("猫$一#二##四#五#六#七#八"));
    EXPECT_EQ(item.stem, QStringLiteral("猫"));
    EXPECT_EQ(item.options, (QStringList{"一", "二", "", "四", "五", "六", "七"})); // the eighth is ignored
    EXPECT_EQ(speededChoiceStemHtml(QStringLiteral("A")),
              QStringLiteral("<div style=font-size:54pt;line-height:36pt;letter-spacing:6pt;font-family:Arial><br> <br><b>A</b><br> <br></div>"));
    for (const QString& bad : {QStringLiteral("no stem"), QStringLiteral("$a#b#c#d#e#f#g"), QStringLiteral("x$a#b#c#d#e#f")}) {
        EXPECT_THROW(speededChoiceItem(bad), common::Error) << bad.toStdString();
    }
    const std::pair<int, int> ticks[] = {{1, 3000}, {7, 3000}, {8, 5000}, {17, 5000}, {18, 7000}, {27, 7000}, {28, 9000}, {40, 9000}};
    for (const auto& [position, ms] : ticks)
        EXPECT_EQ(speededChoiceTickMs(position), ms) << position;
}

TEST_F(SpeededChoice, ClicksRecordTheBoxPlaceNoAnswerAndTimeOutsWithExactTimes)
{
    FrmTest022* w = startRun(items(9), 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().SecondsPerItem, 30);
    EXPECT_TRUE(w->WBItem()->isVisible());
    EXPECT_TRUE(w->WBItem()->bodyText().contains(QStringLiteral("1+1"))); // the real page shows the stem
    EXPECT_EQ(w->lblSel(3)->caption(), QStringLiteral("5"));
    EXPECT_EQ(w->lblSel(7)->caption(), QStringLiteral("无答案"));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(w->PicSel(i)->isVisible() && w->PicSel(i)->isEnabled()) << i;

    // Box i on item i + 1 for the first three, then "no answer", a key that does nothing, a
    // time-out on item 7, and item 8 on the 5-s tick.
    answerAt(w, 0, 1200);
    nextItem();
    answerAt(w, 1, 800);
    nextItem();
    answerAt(w, 6, 2950);
    nextItem();
    answerAt(w, 7, 400);
    nextItem();
    advanceClock(clock(), 300 - TimeSpan());
    rs().LastKeyUpTime = -10;
    QTest::keyClick(w, Qt::Key_A); // keys do nothing in this window
    EXPECT_TRUE(w->isItemLive());
    answerAt(w, 2, 1700);
    nextItem();
    answerAt(w, 3, 2000);
    nextItem();
    EXPECT_EQ(rs().CurrentItem, 7);
    EXPECT_EQ(w->TmrItem()->interval(), 3000);
    advanceClock(clock(), 33000 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive()) << "item 7 timed out before its eleventh 3-s tick";
    advanceClock(clock(), 1);
    EXPECT_FALSE(w->isItemLive());
    nextItem();
    EXPECT_EQ(w->TmrItem()->interval(), 5000);
    answerAt(w, 4, 5100);
    nextItem();
    answerAt(w, 5, 900);

    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("010207080304100506"));
    EXPECT_EQ(times(), QStringLiteral("1200.800.2950.400.1700.2000.33000.5100.900."));
    // "THE END" is the last drawing, with the pane gone and the item number blanked.
    EXPECT_FALSE(w->WBItem()->isVisible());
    EXPECT_EQ(w->LblItemNumber()->caption(), QString(QChar(0x3000)));
    EXPECT_EQ(w->PicShow()->Point(4000, 1000), QColor(240, 240, 240)); // the ring of "THE END"
}

TEST_F(SpeededChoice, AnItemThatCannotBeShownIsReportedAndTimesOut)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    FrmTest022* w = startRun({QStringLiteral("no stem here"), speededItem(2)}, 3, service.baseUrl());
    ASSERT_NE(w, nullptr);
    const QList<service::LogEntry> reports = service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.at(0).query.startsWith(QStringLiteral("func=DLL_FrmTest022_ItemShow&errnum=5&")))
        << reports.at(0).query.toStdString();
    EXPECT_TRUE(reports.at(0).query.contains(QStringLiteral("details=no_stem_here["))) << reports.at(0).query.toStdString();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(w->PicSel(i)->isEnabled()) << i;
    advanceClock(clock(), 33000 - TimeSpan());
    nextItem();
    answerAt(w, 0, 700);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("1001"));
}

TEST_F(SpeededChoice, TheThirdTimeOutBeyondALimitOfTwoAbandonsTheRun)
{
    FrmTest022* w = startRun(items(6), 2);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest022> alive(w);
    answerAt(w, 1, 500);
    nextItem();
    for (int t = 0; t < 2; ++t) {
        advanceClock(clock(), 33000 - TimeSpan());
        nextItem();
    }
    ScriptedTips tips; // no question is asked
    advanceClock(clock(), 33000 - TimeSpan());
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    // The answers so far are saved; the abandoning item keeps 99 and 0.
    EXPECT_EQ(answers(), QStringLiteral("021010999999"));
    EXPECT_EQ(times(), QStringLiteral("500.33000.33000.0.0.0."));
}

TEST_F(SpeededChoice, ATimeOutOnTheLastItemEndsTheRunWhateverTheCount)
{
    FrmTest022* w = startRun(items(2), 0);
    ASSERT_NE(w, nullptr);
    answerAt(w, 0, 500);
    nextItem();
    advanceClock(clock(), 33000 - TimeSpan());
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0110"));
}

TEST_F(SpeededChoice, APauseFreezesBarAndBudgetButCountsInTheAnswerTime)
{
    FrmTest022* w = startRun(items(4), 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 6000 - TimeSpan());
    const int ticks = rs().TickCount;
    const qint32 budget = rs().BudgetSeconds;
    const QColor cell9 = w->PicTM()->Point(180.0 * 9 + 75, 105);
    int pauses = 0;
    auto pauseFor = [&](int ms) {
        QTimer::singleShot(0, [&, ms] {
            auto* pause = qobject_cast<FrmPause*>(platform::findForm(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner)));
            ASSERT_NE(pause, nullptr);
            ++pauses;
            advanceClock(clock(), ms);
            EXPECT_EQ(rs().TickCount, ticks);
            EXPECT_EQ(rs().BudgetSeconds, budget);
            QTest::mouseDClick(pause->PicPauseShow(), Qt::LeftButton, {}, QPoint(20, 20));
        });
        QTest::mouseClick(w->PicPause(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    pauseFor(20000);
    EXPECT_EQ(w->PicTM()->Point(180.0 * 9 + 75, 105), cell9);
    pauseFor(1000);
    EXPECT_FALSE(w->PicPause()->isVisible());
    QTest::mouseClick(w->PicPause(), Qt::LeftButton, {}, QPoint(5, 5)); // hidden: nothing
    TestPause();                                                        // a third pause does nothing
    EXPECT_FALSE(rs().Paused);
    EXPECT_EQ(pauses, 2);
    QTest::mouseClick(w->PicSel(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_GE(rs().ItemTimes[1], 27000);
    EXPECT_EQ(rs().ItemAnswers[1], 3);
}

TEST_F(SpeededChoice, ClosingAsksOnlyWhenEnoughHasBeenAnswered)
{
    // In item 1 of 10: abandoned at once, without a question and without strings.
    {
        FrmTest022* w = startRun(items(10), 3);
        ASSERT_NE(w, nullptr);
        ScriptedTips tips;
        QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
        platform::pump();
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_EQ(answers(), QString());
        EXPECT_TRUE(tips.boxes().isEmpty());
    }
    // After three answers: Cancel goes on, the third request saves and abandons.
    FrmTest022* w = startRun(items(10), 3);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest022> alive(w);
    for (int i = 0; i < 3; ++i) {
        answerAt(w, i, 600);
        nextItem();
    }
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"))
        .answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"));
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(answers(), QStringLiteral("01020399999999999999"));
    EXPECT_EQ(tips.boxes().size(), 2);
}

TEST_F(SpeededChoice, AfterTheEndClosingAsksNothing)
{
    FrmTest022* w = startRun(items(1), 3);
    ASSERT_NE(w, nullptr);
    answerAt(w, 6, 1000);
    ASSERT_EQ(state(), QStringLiteral("END."));
    ScriptedTips tips;
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5)); // disabled at the end
    m_cls.release();
    EXPECT_TRUE(platform::openForms(QString::fromLatin1(kOwner)).isEmpty());
    EXPECT_TRUE(tips.boxes().isEmpty());
    EXPECT_EQ(rs().AnswerString, QStringLiteral("07"));
}
