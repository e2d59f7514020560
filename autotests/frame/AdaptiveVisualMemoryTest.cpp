// The adaptive visual memory test: figures made for a target ability, the end of the run that
// leaves six items out, and the window on the manual clock with seeded draws: targets of the
// first items, the streak that raises the target, time-outs written as 99, the sixth abandoning.
#include "WindowFixture.h"

#include "common/Scrambler.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest055.h"
#include "tests/engine/TestRunState.h"

#include <QRegularExpression>
#include <QSet>

using namespace qemtest;

namespace {

// Pins the adaptive memory test at three levels: the figure maker, the trimming of results before
// the final estimate, and the whole window. The first fixture only puts a seeded random source in
// place, so the figure checks repeat exactly. The second opens the window on the manual clock. Its
// run tests then loop through next, wait for the question, and click or let time pass, and
// afterwards compare the window with the recorded answers and log. Start has to be pressed before
// the first item and next before each later one.
class VisualMemoryItems : public ::testing::Test {
protected:
    void SetUp() override { installRandomSource(&m_random); }
    // The installed pointer refers to a member of this fixture, so it is taken out before the
    // fixture dies.
    void TearDown() override { installRandomSource(nullptr); }
    SeededRandom m_random{55};
};

class AdaptiveVisualMemory : public SeededWindowTest {
protected:
    FrmTest055* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << QStringLiteral("figure %1").arg(i);
        auto* w = openWindow<FrmTest055>(55, list, 3);
        advanceClock(clock(), 10);
        return w;
    }
    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Gives up after 100 steps of 200 ms, 20 s on the manual clock, so a window that never asks
    // fails the caller's assertion instead of hanging the test.
    bool untilAsking(FrmTest055* w)
    {
        for (int i = 0; i < 100 && !w->asking(); ++i)
            advanceClock(clock(), 200);
        return w->asking();
    }
    // The log lines of the run, unscrambled.
    QStringList logLines()
    {
        const QString cg = answers();
        const QString log = common::DeCyptSimple(cg.mid(cg.indexOf(QLatin1Char('#')) + 1));
        // The 4 is the length of the opening tag. Empty parts are dropped, so entry 0 is item 1
        // and item n stands at n - 1.
        const qsizetype ky = log.indexOf(QStringLiteral("<KY>"));
        return log.mid(ky + 4, log.indexOf(QStringLiteral("</KY>")) - ky - 4).split(QLatin1Char('$'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(VisualMemoryItems, FiguresLieCloseToTheirTargetAndAreNeverMadeTwice)
{
    // Kept across all six targets, so the 90 figures must differ between targets as well as within
    // one.
    QString used;
    QSet<QString> figures;
    for (const double theta : {-3.0, -1.0, 0.0, 1.2, 2.6, 3.0}) {
        for (int i = 0; i < 15; ++i) {
            VisualMemoryFeatures f;
            const QString text = FigureCreate(theta, used, &f);
            VisualMemoryItem item;
            ASSERT_TRUE(visualMemoryItem(text, item)) << text.toStdString();
            EXPECT_LT(std::abs(f.difficulty - theta), f.tolerance) << theta;
            EXPECT_EQ(item.positions.size(), f.parts);
            // The position asked about is the first one listed.
            EXPECT_EQ(item.positions.at(0).digitValue(), item.probe);
            // A set as large as the part count means that no two parts share a position.
            EXPECT_EQ(QSet<QChar>(item.positions.begin(), item.positions.end()).size(), f.parts);
            // A kind is a shape together with its colour, so the same shape in two colours counts
            // twice.
            QSet<QString> kinds;
            for (int p = 0; p < f.parts; ++p)
                kinds.insert(QString(item.shapes.at(p)) + item.colours.at(p));
            EXPECT_EQ(kinds.size(), f.kinds);
            if (theta > 2.5) {
                EXPECT_EQ(f.parts, 9);
                EXPECT_EQ(f.kinds, 4);
                EXPECT_NE(item.probe, 4);
            }
            // Drops the first three fields, so two texts that differ only there still count as the
            // same figure.
            const QString figure = text.section(QLatin1Char('$'), 3);
            EXPECT_FALSE(figures.contains(figure));
            figures.insert(figure);
        }
    }
}

TEST(VisualMemoryEnd, SixItemsLeaveTheEstimateTheLowestWrongAndHighestRightFirst)
{
    QString responses = QStringLiteral("1010101011");
    // Slot 0 of b, a and c is unused: b[1] belongs to the first response character. Ten responses
    // therefore go with eleven values, and the four kept ones with five.
    QVector<double> b = {0, 0.5, -1, 1.5, 0.2, -0.3, -2, 2.5, 0.1, 1.0, 0.7};
    QVector<double> a(11, 1.0), c(11, 0.25);
    leaveOutSix(responses, a, b, c);
    // Wrong out: items 6 (-2), 2 (-1), 8 (0.1); right out: items 7 (2.5), 3 (1.5), 9 (1.0).
    EXPECT_EQ(responses, QStringLiteral("1011"));
    EXPECT_EQ(b, (QVector<double>{0, 0.5, 0.2, -0.3, 0.7}));
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(c.size(), 5);
    // Fewer than three of a kind: the passes take what there is.
    QString allRight = QStringLiteral("11111111");
    QVector<double> b2 = {0, 1, 2, 3, 4, 5, 6, 7, 8}, a2(9, 1.0), c2(9, 0.25);
    // With no wrong answers only the three hardest right ones (8, 7 and 6) go; the wrong pass is
    // not made up from the right ones, so five remain.
    leaveOutSix(allRight, a2, b2, c2);
    EXPECT_EQ(allRight, QStringLiteral("11111"));
    EXPECT_EQ(b2, (QVector<double>{0, 1, 2, 3, 4, 5}));
}

TEST_F(AdaptiveVisualMemory, TargetsFollowTheEstimateAndTheStreak)
{
    FrmTest055* w = open(8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 8 * 15);
    // The start screen: "Ready." in the status row over the picture, the practice button
    // offering practice.
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Ready."));
    EXPECT_EQ(w->CmdExample()->caption(), QStringLiteral("我要练习(&M)"));
    const double overPicture = w->PicShow()->Left() + w->PicShow()->Width() / 2;
    EXPECT_NEAR(w->PicTimeLeft()->Left() + w->PicTimeLeft()->Width() / 2, overPicture, 15);
    press(w->CmdExample());
    EXPECT_EQ(w->itemTarget(), -3);
    ASSERT_TRUE(untilAsking(w));
    clickAt(w->selBox(w->rightBox()), 800);
    EXPECT_EQ(w->feedback(), QStringLiteral("True. 祝贺你，答对了！"));
    // Practice leaves nothing in the run's record.
    EXPECT_TRUE(w->txtInfo().isEmpty());

    press(w->CmdStart());
    advanceClock(clock(), 400);
    // Right, time-out, right, wrong, then right, right, wrong, right.
    const QString plan = QStringLiteral("1T101101");
    QString cg;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        if (n > 1) {
            press(w->CmdNext());
            advanceClock(clock(), 1500);
        }
        // The first five targets are fixed: 0, then -1 for items 2 to 5, although items 1 and 3
        // were answered right. From item 6 on no fixed value is expected here; the log lines below
        // check the raise.
        EXPECT_EQ(w->itemTarget(), n == 1 ? 0.0 : n <= 5 ? -1.0 : w->itemTarget());
        EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("- %1 / 8 -").arg(n));
        ASSERT_TRUE(untilAsking(w));
        if (n == 1)
            EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test55-question")).isEmpty());
        const QChar step = plan.at(n - 1);
        if (step == QLatin1Char('T')) {
            advanceClock(clock(), 11 * 1000);
            EXPECT_EQ(w->feedback(), QStringLiteral("Time Out. 超过时间了！"));
            // Two characters per item, like the box codes, so eight items fill the 16 compared at
            // the end.
            cg += QStringLiteral("99");
            continue;
        }
        // A wrong answer takes the next box, wrapping from 3 to 0 so that it stays among the four.
        const int box = step == QLatin1Char('1') ? w->rightBox() : (w->rightBox() + 1) % 4;
        clickAt(w->selBox(box), 5000 + n);
        cg += QStringLiteral("0") + QString::number(box);
        // Item 4 was wrong, so counting starts afresh: 1 after item 5, 2 after item 6, and 0 after
        // the wrong item 7.
        if (n == 5)
            EXPECT_EQ(w->streak(), 1);
        if (n == 6)
            EXPECT_EQ(w->streak(), 2);
        if (n == 7)
            EXPECT_EQ(w->streak(), 0);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->LblItemNumber()->text(), QStringLiteral("Finished."));
    // Close and pause stay usable after the end.
    EXPECT_TRUE(w->PicClose()->isEnabled());
    EXPECT_TRUE(w->PicPause()->isEnabled());
    const QString all = answers();
    EXPECT_EQ(all.mid(all.indexOf(QLatin1Char('$')) + 1, 16), cg);
    const QStringList lines = logLines();
    // Must stop the test on failure, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 8);
    // "#θ,information,se#θt": items 5 and 6 raise the target by 0.15 and 0.30, item 7 sets it
    // back on the estimate.
    static const QRegularExpression tail(QStringLiteral("#(-?[0-9.]+),[^#]*#(-?[0-9.]+)$"));
    for (const auto& [line, raise] : {std::pair{4, 0.15}, std::pair{5, 0.30}, std::pair{6, 0.0}}) {
        // The pattern reads the estimate before the first comma of the last field but one, and the
        // target from the last field. A line ending in "#0.42,1.3,0.8#0.57" gives 0.42 and 0.57, a
        // raise of 0.15, as expected for a streak of 1.
        const QRegularExpressionMatch m = tail.match(lines[line]);
        ASSERT_TRUE(m.hasMatch()) << lines[line].toStdString();
        const double theta = m.captured(1).toDouble(), target = m.captured(2).toDouble();
        // A target at either end of the range, 3 or -3, is passed over, because the difference
        // need not equal the raise there.
        if (target < 3 && target > -3)
            EXPECT_NEAR(target - theta, raise, 0.011) << lines[line].toStdString();
    }
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("002#"))) << lines[1].toStdString();
    // A time-out: index 99, the b of its target, wrong, timed from the figure's onset.
    const QStringList study = lines[1].section(QLatin1Char('#'), 2, 2).split(QLatin1Char(','));
    // The third field holds two times that pass before the question, and the 11 s of waiting come
    // on top: 3000 and 500 would give 14500.
    const int fromOnset = study.value(0).toInt() + study.value(1).toInt() + 11000;
    EXPECT_TRUE(lines[1].contains(QStringLiteral("#99#-1#0,%1#").arg(fromOnset))) << lines[1].toStdString();
}

TEST_F(AdaptiveVisualMemory, TheSixthTimeOutOfTheRunAbandonsIt)
{
    // Eight items put the sixth time-out before the end of the list, so the run cannot simply have
    // finished.
    FrmTest055* w = open(8);
    ASSERT_NE(w, nullptr);
    press(w->CmdStart());
    advanceClock(clock(), 400);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        if (n > 1) {
            press(w->CmdNext());
            advanceClock(clock(), 1500);
        }
        // Also proves that up to five time-outs leave the run going, since the next question still
        // has to appear.
        ASSERT_TRUE(untilAsking(w));
        advanceClock(clock(), 11 * 1000);
        if (n < 6)
            EXPECT_EQ(rs().ItemAnswers[n], 99);
    }
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}
