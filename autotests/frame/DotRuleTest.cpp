// The dot figure rule test (test 156): its item texts, the practice's message, the shuffled
// candidates that record their own numbers, and its time-out codes; on the frame's start
// screen without a confirmation, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedBoxes.h"
#include "tests/cognitive/FrmTest156.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

TEST(DotRuleRules, ItemsCandidatesAndThePracticeMessage)
{
    const DotRuleItem practice = dotRuleItem(QStringLiteral("3/2@0,2#1,66.3#2,1#3,16.5#4,0.9#6,0.8#23,0.6#123456,1.6#"));
    EXPECT_EQ(practice.left, (DotFigure{false, false, true, false, false, false}));
    EXPECT_EQ(practice.right, (DotFigure{false, true, false, false, false, false}));
    ASSERT_EQ(practice.candidates.size(), 8);
    const char* figures[8] = {"0", "1", "2", "3", "4", "6", "23", "123456"};
    const double shares[8] = {2, 66.3, 1, 16.5, 0.9, 0.8, 0.6, 1.6};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(practice.candidates.at(k).figure, QString::fromLatin1(figures[k])) << k;
        EXPECT_DOUBLE_EQ(practice.candidates.at(k).share, shares[k]) << k;
    }
    EXPECT_EQ(dotFigure(QStringLiteral("245")), (DotFigure{false, true, false, true, true, false}));
    EXPECT_EQ(dotFigure(QStringLiteral("0")), DotFigure(6, false));
    // The last entry is read without its "#" too; an entry without "," is passed over.
    const DotRuleItem open = dotRuleItem(QStringLiteral("12/45@5,10#x#36,90"));
    ASSERT_EQ(open.candidates.size(), 2);
    EXPECT_EQ(open.candidates.at(1).figure, QStringLiteral("36"));
    EXPECT_DOUBLE_EQ(open.candidates.at(1).share, 90);
    EXPECT_THROW(dotRuleItem(QStringLiteral("12/45")), common::Error);

    EXPECT_EQ(dotRulePracticeMessage(66.3), QStringLiteral("嗯，你答对了！\r\n\r\n有 66.3% 的人和你的选择是一样的！"));
    EXPECT_EQ(dotRulePracticeMessage(16.5), QStringLiteral("嗯，你答错了！\r\n\r\n有 16.5% 的人和你的选择是一样的！"));
    EXPECT_EQ(dotRulePracticeMessage(60), QStringLiteral("嗯，你答错了！\r\n\r\n有 60% 的人和你的选择是一样的！"));
}

namespace {

// Candidate k has dot k red (the eighth none) and a share of k percent.
QString dotItem(int i)
{
    return QStringLiteral("%1/%2@1,1#2,2#3,3#4,4#5,5#6,6#12,7#0,8#").arg(i % 6 + 1).arg((i + 1) % 6 + 1);
}

class DotRule : public SeededWindowTest {
protected:
    FrmTest156* open(int items)
    {
        QStringList list;
        for (int i = 1; i <= items; ++i)
            list << dotItem(i);
        auto* w = openWindow<FrmTest156>(156, list, 3);
        advanceClock(clock(), 10);
        return w;
    }

    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // The centre of dot d (1 to 6) of a candidate, in twips.
    static QPointF dot(int d) { return QPointF(180 + ((d - 1) % 3) * 240 + 82, 180 + ((d - 1) / 3) * 480 + 82); }
};

} // namespace

TEST_F(DotRule, ThePracticeTellsTheShareAndTheRunRecordsCandidateNumbersAndTimeOuts)
{
    FrmTest156* w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->CmdNext()->isVisible());
    // Before the practice the candidates take no clicks.
    {
        ScriptedBoxes boxes; // no box may open
        w->CmdSelClick(2);
        QTest::mouseClick(w->PicShow(), Qt::LeftButton, {}, QPoint(200, 200));
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }

    // The practice: candidates unshuffled, no countdown; a click tells right or wrong.
    press(w->CmdExample());
    EXPECT_FALSE(w->isItemLive());
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(w->candidateAtSlot(slot), slot);
    // Candidate 1's figure "0": six yellow dots; candidate 2 has dot 1 red.
    for (int d = 1; d <= 6; ++d)
        EXPECT_EQ(w->PicAims(1)->Point(dot(d).x(), dot(d).y()), QColor(255, 255, 0)) << d;
    EXPECT_EQ(w->PicAims(2)->Point(dot(1).x(), dot(1).y()), QColor(255, 0, 0));
    {
        ScriptedBoxes boxes;
        boxes.answer(platform::mb::Ok, QStringLiteral("嗯，你答对了！\r\n\r\n有 66.3% 的人和你的选择是一样的！"));
        QTest::mouseClick(w->ImgSel(2), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("提示"));
    }
    EXPECT_FALSE(w->PicAims(2)->isVisible());
    press(w->CmdExample()); // again
    {
        ScriptedBoxes boxes;
        boxes.answer(platform::mb::Ok, QStringLiteral("嗯，你答错了！\r\n\r\n有 16.5% 的人和你的选择是一样的！"));
        QTest::mouseClick(w->ImgSel(4), Qt::LeftButton, {}, QPoint(10, 10));
    }
    EXPECT_EQ(rs().ItemAnswers.mid(1), (QVector<qint32>{99, 99, 99}));

    // The run starts without a question, 400 ms later.
    press(w->CmdStart());
    advanceClock(clock(), 400);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test156-screen")).isEmpty());
    const int atA = w->candidateAtSlot(1);
    QVector<int> arrangement;
    for (int slot = 1; slot <= 8; ++slot)
        arrangement << w->candidateAtSlot(slot);
    EXPECT_NE(arrangement, (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    clickAt(w->ImgSel(atA), 2500); // the candidate at Ａ records its own number
    rs().BudgetSeconds = 1000;     // room for two time-outs of 110 s (30 s of budget per item)
    advanceClock(clock(), 600);
    advanceClock(clock(), 110000 - TimeSpan());
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->isItemLive());
    advanceClock(clock(), 110000 - TimeSpan());
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0%1").arg(atA) + QStringLiteral("0999"));
    EXPECT_EQ(times(), QStringLiteral("2500.110000.110000."));
}
