// The time-movement anticipation test: items made for a target, the score of an error, and the
// window on the manual clock with seeded draws: a press at the meeting and a click on B score 4,
// a later press less, a missed item 0; formal misses alone abandon the run; a run left in its
// middle sends what it has to the service's log page.
#include "WindowFixture.h"

#include "common/Scrambler.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/TipBoxScript.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "support/ServiceFixture.h"
#include "tests/cognitive/FrmTest155.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <mutex>

using namespace qemtest;

namespace {

class Anticipation : public SeededWindowTest {
protected:
    FrmTest155* open(int items, const QString& webBase = {})
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << QStringLiteral("ball %1").arg(i);
        auto* w = openWindow<FrmTest155>(155, list, 3, webBase);
        advanceClock(clock(), 10);
        return w;
    }
    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // The next item (or the first), run with a known ball: 50 twips a tick on the middle line,
    // so it vanishes at x 6000 and meets the second line at 9500.
    void nextItem(FrmTest155* w, bool first = false)
    {
        press(first ? w->CmdStart() : w->CmdNext());
        advanceClock(clock(), 10);
        w->StartIni(50, 20, FrmTest155::kWall, 0);
    }
    // Runs the ball until it meets the second line, plus some ticks.
    void untilMeeting(FrmTest155* w, int ticksAfter = 0)
    {
        for (int i = 0; i < 2000 && !w->meetingRecorded(); ++i)
            advanceClock(clock(), 30);
        advanceClock(clock(), 30 * ticksAfter);
    }
};

} // namespace

TEST(AnticipationItems, ItemsHitTheirRiseRangeAndErrorsScoreByTheirDistance)
{
    SeededRandom random(155);
    installRandomSource(&random);
    for (const double theta : {-3.0, 0.0, 1.5, 3.0}) {
        for (int i = 0; i < 100; ++i) {
            const AnticipationItem item = BallItemCreate(theta);
            EXPECT_EQ(item.target, qMax(theta, -1.1));
            EXPECT_GE(item.speed, 10);
            EXPECT_LE(item.speed, 100);
            if (item.attempts < 10000) {
                EXPECT_GE(item.rise, 10);
                EXPECT_LE(item.rise, 50);
            }
            const double s = std::abs(item.slope);
            EXPECT_TRUE(s == 0 || (s >= 1 && s <= 4));
        }
    }
    installRandomSource(nullptr);
    const std::pair<double, int> cases[] = {{0, 4}, {199.9, 4}, {200, 3}, {499, 3}, {500, 2}, {899, 2}, {900, 1}, {1399, 1}, {1400, 0}};
    for (const auto& [distance, score] : cases)
        EXPECT_EQ(anticipationScore(distance), score) << distance;
    EXPECT_EQ(anticipationThresholds(0), QStringLiteral("-1.496#-0.62#0.358#1.759"));
}

TEST_F(Anticipation, APressAtTheMeetingAndAClickOnBScoreFourAndAMissedItemZero)
{
    FrmTest155* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Ready to start."));
    nextItem(w, true);
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("- 1 / 3 -"));
    advanceClock(clock(), 30 * 60);
    EXPECT_EQ(w->ballPlace().y(), w->middle()); // slope 0 runs on the middle line
    EXPECT_FALSE(w->CmdStop()->isEnabled());
    untilMeeting(w);
    ASSERT_TRUE(w->vanished());
    EXPECT_EQ(w->line2(), 9500);
    EXPECT_EQ(w->pointB(), QPointF(9500, w->middle()));
    press(w->CmdStop());
    EXPECT_EQ(w->pointA(), QPointF(9500, w->middle()));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test155-click")).isEmpty());
    w->PicShowClick(w->pointB().x(), w->pointB().y());
    EXPECT_EQ(w->lastScore(), 4);
    EXPECT_TRUE(w->scoreText().contains(QStringLiteral("[　5　]"))) << w->scoreText().toStdString();
    EXPECT_EQ(rs().ItemTimes[1], 0);

    // Four ticks late: 200 twips, score 3, 120 ms.
    nextItem(w);
    untilMeeting(w, 4);
    press(w->CmdStop());
    EXPECT_EQ(w->pointA().x(), 9700);
    w->PicShowClick(w->pointB().x(), w->pointB().y());
    EXPECT_EQ(w->lastScore(), 3);

    // Never pressed: the ball leaves the field, the item scores 0 and the run ends.
    nextItem(w);
    advanceClock(clock(), 30 * 240);
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->missedItems(), 1);
    const QString cg = answers();
    EXPECT_EQ(cg.mid(cg.indexOf(QLatin1Char('$')) + 1, 6), QStringLiteral("040300"));
    EXPECT_EQ(times(), QStringLiteral("0.120.-5700."));
    const QString y = QString::number(w->middle());
    EXPECT_EQ(w->uploadFields(), (QStringList{QStringLiteral("9500,%1/0/9500,%1").arg(y), QStringLiteral("9700,%1/120/9500,%1").arg(y),
                                              QStringLiteral("0,0/-5700/0,0")}));
    const QString log = common::DeCyptSimple(cg.mid(cg.indexOf(QLatin1Char('#')) + 1));
    EXPECT_TRUE(log.contains(QStringLiteral("$001#0#50#20#0#"))) << log.toStdString();
}

TEST_F(Anticipation, OnlyFormalMissesCountAndTheFifthAbandonsTheRun)
{
    FrmTest155* w = open(8);
    ASSERT_NE(w, nullptr);
    platform::TipBoxScript tips;
    press(w->CmdExample());
    advanceClock(clock(), 10);
    w->StartIni(50, 20, FrmTest155::kWall, 0);
    advanceClock(clock(), 30 * 240);
    EXPECT_EQ(w->missedItems(), 0);
    QPointer<FrmTest155> alive(w);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(alive);
        tips.answer(platform::TipBoxAnswer::Confirm, n < 5 ? QStringLiteral("球已经出界") : QStringLiteral("被放弃使用"));
        nextItem(w, n == 1);
        advanceClock(clock(), 30 * 240);
        EXPECT_EQ(rs().ItemAnswers[n], 0);
    }
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(Anticipation, ARunLeftInItsMiddleSendsWhatItHas)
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
    // Item 1 timed (a run of mostly untimed items would close without asking).
    FrmTest155* w = open(4, service.baseUrl());
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest155> alive(w);
    nextItem(w, true);
    untilMeeting(w, 4);
    press(w->CmdStop());
    w->PicShowClick(w->pointB().x(), w->pointB().y());
    ScriptedTips tips;
    // Leaving after item 1 sends nothing (and here the member stays).
    tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"));
    press(w->PicClose());
    platform::pump();
    ASSERT_TRUE(alive);
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_TRUE(seen->codes.isEmpty());
    }
    nextItem(w);
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确信要退出本测验吗"));
    press(w->PicClose());
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->codes, QStringList{QStringLiteral("9700,3244/120/9500,3244a") + QStringLiteral("0,0/0/0,0a").repeated(3)});
}
