// The unfolded box test (test 184): its nets fold to one marked cube but the odd one, items
// are made by the window, answers score right or wrong with a run log line each, and the run
// ends with an ability block; on the frame's start screen, manual clock, seeded draws.
#include "WindowFixture.h"

#include "common/Scrambler.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/cognitive/FrmTest184.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/core/AbilityEstimation.h"

#include <QTest>

using namespace qemtest;

TEST(UnfoldedBoxRules, EveryNetFoldsToTheSameCubeAndTheOddOneDiffersInOneQuarterTurn)
{
    // Every face code (each face blank or marked in one of four directions) and every odd net.
    int codes = 0;
    for (int n = 0; n < 5 * 5 * 5 * 5 * 5 * 5; ++n) {
        QString code;
        for (int j = 0, v = n; j < 6; ++j, v /= 5)
            code += QChar(u'0' + v % 5);
        const QVector<int> reference = foldedMarks(3, unfoldedNetDirections(3, code, 0));
        for (int net = 1; net <= 6; ++net) {
            // As one of the five: the same cube; as the odd one: one face differs.
            ASSERT_EQ(foldedMarks(net, unfoldedNetDirections(net, code, 0)), reference) << code.toStdString() << " net " << net;
            const QVector<int> odd = foldedMarks(net, unfoldedNetDirections(net, code, net));
            int differing = 0;
            for (int j = 0; j < 6; ++j) {
                if (odd[j] != reference[j]) {
                    ++differing;
                    EXPECT_NE(odd[j], 0); // a quarter turn: it still points to a face beside its own
                }
            }
            ASSERT_EQ(differing, code == QStringLiteral("000000") ? 0 : 1) << code.toStdString() << " odd " << net;
        }
        ++codes;
    }
    EXPECT_EQ(codes, 15625);
    // A mark never points to its own face or the opposite one (1-5, 3-6 and 2-4 face each other).
    const QVector<int> marks = foldedMarks(3, {1, 2, 3, 4, 1, 2});
    const int opposite[7] = {0, 5, 4, 6, 2, 1, 3};
    for (int j = 1; j <= 6; ++j) {
        EXPECT_NE(marks[j - 1], j);
        EXPECT_NE(marks[j - 1], opposite[j]);
    }
}

TEST(UnfoldedBoxRules, CodesDirectionsMarkCountsAndDifficulty)
{
    // Net, face, code as the nets' code texts store them.
    const int codes[][3] = {{1, 2, 1}, {1, 4, -1}, {1, 6, 2}, {2, 1, -1}, {2, 4, 3}, {3, 5, 0}, {4, 5, -1}, {6, 4, 3}};
    for (const auto& c : codes)
        EXPECT_EQ(unfoldedRotationCode(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
    // Code 1 turns clockwise, -1 counter-clockwise, 3 half round, 0 and 2 keep; blank stays.
    const int turns[][3] = {{1, 1, 4}, {3, 1, 2}, {4, -1, 1}, {2, -1, 3}, {1, 3, 3}, {2, 3, 4}, {4, 3, 2},
                            {3, 0, 3}, {3, 2, 3}, {0, 1, 0}, {0, 3, 0}};
    for (const auto& t : turns)
        EXPECT_EQ(turnedDirection(t[0], t[1]), t[2]) << t[0] << " by " << t[1];
    const std::pair<int, int> counts[] = {{1, 2}, {5, 2}, {6, 3}, {10, 3}, {11, 4}, {15, 4}, {16, 5}, {20, 5}, {21, 6}, {40, 6}};
    for (const auto& [item, m] : counts)
        EXPECT_EQ(unfoldedMarkCount(item), m) << item;
    EXPECT_EQ(unfoldedFaceCode({4, 2, 6, 1, 3, 5}, {3, 1, 4, 2, 2, 1}, 2), QStringLiteral("010300"));
    EXPECT_EQ(unfoldedFaceCode({4, 2, 6, 1, 3, 5}, {3, 1, 4, 2, 2, 1}, 6), QStringLiteral("212314"));
    // Right in 9000 ms: the plain slope; faster raises, slower lowers; wrong ignores its time.
    EXPECT_DOUBLE_EQ(unfoldedDifficulty(5, 20, 1, 9000), -1.0);
    EXPECT_DOUBLE_EQ(unfoldedDifficulty(5, 20, 1, 3000), 0.0);
    EXPECT_DOUBLE_EQ(unfoldedDifficulty(5, 20, 1, 15000), -2.0);
    EXPECT_DOUBLE_EQ(unfoldedDifficulty(20, 20, 0, 1000), 2.0);
}

namespace {

class UnfoldedBox : public SeededWindowTest {
protected:
    FrmTest184* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << QStringLiteral("box%1").arg(i);
        auto* w = openWindow<FrmTest184>(184, list, 0);
        advanceClock(clock(), 10); // the start screen
        return w;
    }

    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Clicks face 1 of net n once the item has been shown for ms.
    void clickNet(FrmTest184* w, int net, int ms) { clickAt(w->face(net, 1), ms); }

    void startRun(FrmTest184* w)
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
        press(w->CmdStart());
        advanceClock(clock(), 300);
    }

    static int marks(const QString& code) { return int(code.size() - code.count(QLatin1Char('0'))); }
};

} // namespace

TEST_F(UnfoldedBox, PracticeAndARunScoreTheOddNetWithALogLineEachAndEndWithTheAbilityBlock)
{
    FrmTest184* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isItemLive());

    // The practice: two marks, the six nets drawn as their net directions, nothing recorded.
    press(w->CmdExample());
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(marks(w->faceCode()), 2);
    for (int net = 1; net <= 6; ++net) {
        EXPECT_TRUE(w->PicBox(net)->isVisible());
        EXPECT_EQ(w->drawnDirections(net), unfoldedNetDirections(net, w->faceCode(), w->oddNet())) << net;
    }
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test184-screen")).isEmpty());
    clickNet(w, w->oddNet(), 2500);
    EXPECT_EQ(w->feedbackText(), QStringLiteral("您答对了！反应时间 2秒(s)"));
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));
    EXPECT_TRUE(w->CmdStart()->isEnabled());

    // The run: item 1 right in 9000 ms, item 2 wrong, item 3 timed out after 330 s.
    const qint32 budget = rs().BudgetSeconds;
    EXPECT_EQ(budget, 3 * 180);
    startRun(w);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(marks(w->faceCode()), 2);
    const QString code1 = w->faceCode();
    const int odd1 = w->oddNet();
    clickNet(w, odd1, 9000);
    EXPECT_TRUE(w->CmdNext()->isEnabled());
    advanceClock(clock(), 20000); // between items the budget stands
    EXPECT_EQ(rs().BudgetSeconds, budget - 9);
    press(w->CmdNext());
    advanceClock(clock(), 300);
    const int wrong = w->oddNet() % 6 + 1;
    const QString code2 = w->faceCode();
    const int odd2 = w->oddNet();
    clickNet(w, wrong, 4000);
    EXPECT_EQ(w->feedbackText(), QStringLiteral("您答错了！反应时间 4秒(s)"));
    press(w->CmdNext());
    advanceClock(clock(), 300);
    const QString code3 = w->faceCode();
    const int odd3 = w->oddNet();
    advanceClock(clock(), 330000 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_FALSE(w->isItemLive());

    // The last answer ends the run at once: ability block, answers, "#", the scrambled log.
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->feedbackText(), QStringLiteral("Time out. 超过时间了！"));
    EXPECT_FALSE(w->CmdNext()->isEnabled());
    const QString result = answers();
    ASSERT_TRUE(result.startsWith(QStringLiteral("<N>1</N><1>"))) << result.toStdString();
    const qsizetype dollar = result.indexOf(QLatin1Char('$'));
    ASSERT_GT(dollar, 0);
    EXPECT_TRUE(result.mid(dollar + 1).startsWith(QStringLiteral("010000#"))) << result.toStdString();
    EXPECT_EQ(times(), QStringLiteral("9000.4000.330000."));
    const QString log = common::DeCyptSimple(result.mid(result.indexOf(QLatin1Char('#'), dollar) + 1));
    EXPECT_TRUE(log.contains(QStringLiteral("$1,box1,%1,%2,%2,1,9000$2,box2,%3,%4,%5,0,4000$3,box3,%6,%7,9,0,330000")
                                 .arg(code1).arg(odd1).arg(code2).arg(odd2).arg(wrong).arg(code3).arg(odd3)))
        << log.toStdString();
    // The estimate of these answers with a = 1, b rising from -2, c = 0.15.
    double theta = 0, information = 0, error = 0;
    ASSERT_TRUE(GetTheta(QStringLiteral("100"), {0, 1, 1, 1},
                         {0, unfoldedDifficulty(1, 3, 1, 9000), unfoldedDifficulty(2, 3, 0, 4000), unfoldedDifficulty(3, 3, 0, 330000)},
                         {0, 0.15, 0.15, 0.15}, theta, information, error));
    EXPECT_EQ(result.left(dollar + 1), ThetaBlock(theta, information, error));
}

TEST_F(UnfoldedBox, TheBudgetFallsOnlyDuringItemsAndClosesTheWindowPast180SecondsBelowZero)
{
    FrmTest184* w = open(2);
    ASSERT_NE(w, nullptr);
    QPointer<FrmTest184> alive(w);
    startRun(w);
    ASSERT_TRUE(w->isItemLive());
    rs().BudgetSeconds = -175;
    advanceClock(clock(), 5000);
    EXPECT_EQ(rs().BudgetSeconds, -180);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    ScriptedTips tips; // no question is asked
    advanceClock(clock(), 1000);
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}
