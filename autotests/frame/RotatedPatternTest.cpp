// The rotated pattern window (test 25): the cell places of the four turns, the changed cell in
// the odd box only, answers by the box's own number, "no answer" and time-outs; on the frame's
// road, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest025.h"
#include "tests/engine/TestProcess.h"

#include <QSet>
#include <QTest>

using namespace qemtest;

namespace {

// A filled pattern with an empty top row and the changed cell (4, 5).
QString patternText()
{
    return QString(7, QLatin1Char('2')) + QString(42, QLatin1Char('1')) + QStringLiteral("(4,5)");
}

} // namespace

TEST(RotatedPatternRules, CellPlacesOfTheFourTurnsAndTheChangedCell)
{
    // Box, row, column, left, top.
    const int places[][5] = {{1, 1, 1, 35, 35},     {1, 2, 7, 2015, 365},   {2, 1, 1, 2015, 35},   {2, 2, 7, 1685, 2015},
                             {3, 1, 1, 2015, 2015}, {3, 2, 7, 35, 1685},    {4, 1, 1, 35, 2015},   {4, 2, 7, 365, 35},
                             {2, 7, 1, 35, 35},     {4, 7, 7, 2015, 35},  {3, 4, 4, 1025, 1025}, {1, 7, 1, 35, 2015}};
    for (const auto& p : places)
        EXPECT_EQ(rotatedCellPlace(p[0], p[1], p[2]), QPointF(p[3], p[4])) << p[0] << ":" << p[1] << "," << p[2];
    // Each turn puts the 49 cells on the same grid, each turn a quarter turn clockwise of the
    // one before: the cell right of the top-left corner moves to the corner's right side.
    QSet<QPair<int, int>> grid;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c)
            grid.insert({int(rotatedCellPlace(1, r, c).x()), int(rotatedCellPlace(1, r, c).y())});
    for (int box = 2; box <= 4; ++box) {
        QSet<QPair<int, int>> turned;
        for (int r = 1; r <= 7; ++r)
            for (int c = 1; c <= 7; ++c) {
                const QPointF at = rotatedCellPlace(box, r, c);
                const QPointF before = rotatedCellPlace(box - 1, r, c);
                // A quarter turn clockwise about the box's middle (1025, 1025).
                EXPECT_EQ(at, QPointF(2050 - before.y(), before.x())) << box << ":" << r << "," << c;
                turned.insert({int(at.x()), int(at.y())});
            }
        EXPECT_EQ(turned, grid) << box;
    }

    const RotatedPattern p = rotatedPattern(patternText());
    EXPECT_EQ(p.row, 4);
    EXPECT_EQ(p.column, 5);
    EXPECT_EQ(p.styles.at(0), 1);
    EXPECT_EQ(p.styles.at(7), 0);
    for (int box = 1; box <= 4; ++box) {
        EXPECT_EQ(rotatedCellStyle(p, box, 3, 4, 5), box == 3 ? 1 : 0) << box;
        EXPECT_EQ(rotatedCellStyle(p, box, 3, 4, 4), 0) << box;
    }
    RotatedPattern empty = p;
    empty.styles[3 * 7 + 4] = 1;
    EXPECT_EQ(rotatedCellStyle(empty, 2, 2, 4, 5), 0);
    empty.styles[3 * 7 + 4] = 5; // a hatched changed cell shows empty
    EXPECT_EQ(rotatedCellStyle(empty, 2, 2, 4, 5), 1);
    for (const QString& bad : {QString(49, QLatin1Char('9')) + QStringLiteral("(1,1)"), QString(49, QLatin1Char('1')),
                               QString(49, QLatin1Char('1')) + QStringLiteral("(8,1)"), QStringLiteral("12(1,1)")})
        EXPECT_THROW(rotatedPattern(bad), common::Error) << bad.toStdString();
    EXPECT_EQ(rotatedOddBox(QStringLiteral("020403"), 2), 4);
    EXPECT_THROW(rotatedOddBox(QStringLiteral("05"), 1), common::Error);
}

namespace {

class RotatedPatternWindow : public SeededWindowTest {
protected:
    FrmTest025* open(int items, const QString& keys)
    {
        auto* w = openWindow<FrmTest025>(25, QStringList(items, patternText()), 3, {}, keys);
        advanceClock(clock(), 10);
        advanceClock(clock(), 400);
        return w;
    }
    // The colour in the middle of cell (row, column) of the unturned pattern in box k.
    static QColor cellColour(FrmTest025* w, int box, int row, int column)
    {
        const QPointF at = rotatedCellPlace(box, row, column);
        return w->patternBox(box)->Point(at.x() + 172, at.y() + 172);
    }
};

} // namespace

TEST_F(RotatedPatternWindow, TheOddBoxShowsTheChangeAndEachBoxRecordsItsOwnNumber)
{
    FrmTest025* w = open(3, QStringLiteral("030102"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->oddBox(), 3); // the item's own digits
    for (int box = 1; box <= 4; ++box) {
        EXPECT_EQ(cellColour(w, box, 4, 5), box == 3 ? QColor(Qt::white) : QColor(0, 0, 128)) << box;
        EXPECT_EQ(cellColour(w, box, 1, 3), QColor(Qt::white)) << box;
        EXPECT_EQ(cellColour(w, box, 5, 5), QColor(0, 0, 128)) << box;
    }
    // Each place holds one box, under its own letter.
    QSet<int> boxes;
    for (int place = 1; place <= 4; ++place) {
        const int box = w->boxAtPlace(place);
        boxes.insert(box);
        EXPECT_EQ(QPointF(w->patternBox(box)->Left(), w->patternBox(box)->Top()), FrmTest025::placeOf(place));
        EXPECT_EQ(w->lblAim(place - 1)->caption(), QString(QChar(0xFF21 + place - 1)));
    }
    EXPECT_EQ(boxes, (QSet<int>{1, 2, 3, 4}));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test025-screen")).isEmpty());
    const int atC = w->boxAtPlace(3);
    clickAt(w->patternBox(atC), 4000);
    advanceClock(clock(), 400);

    // Holding a box down disables "X = 无答案" until it is let go; then it records 0.
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->oddBox(), 1);
    QTest::mousePress(w->patternBox(2), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_FALSE(w->CmdNoAnswer()->isEnabled());
    QTest::mouseMove(w->patternBox(2), QPoint(-400, -400));
    QTest::mouseRelease(w->patternBox(2), Qt::LeftButton, {}, QPoint(-400, -400));
    EXPECT_TRUE(w->CmdNoAnswer()->isEnabled());
    EXPECT_TRUE(w->isItemLive());
    clickAt(w->CmdNoAnswer(), 2500);
    advanceClock(clock(), 400);

    // A time-out after 110 s records 9.
    advanceClock(clock(), 110000 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers(), QStringLiteral("0%1").arg(atC) + QStringLiteral("0009"));
    EXPECT_EQ(times(), QStringLiteral("4000.2500.110000."));
}
