// The emotion word placement test (238): the plane's clamp, snap, column and height rules, and
// the window run screen by screen with tiles dragged by real mouse presses, moves and releases.
#include "WindowFixture.h"

#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/TipBoxScript.h"
#include "support/ReviewScreen.h"
#include "tests/engine/FrmPause.h"
#include "tests/selfreport/FrmTest238.h"

#include <QTimer>

using namespace qemtest;
using namespace qemtest::wordplane;

TEST(WordPlaneRules, DropsStayOnThePlaneSnapToColumnsAndGiveColumnAndHeight)
{
    struct Case {
        QPointF drop, grab, expected;
    };
    const Case cases[] = {
        {{0, 0}, {100, 50}, {100 + 2430, 50 + 660}},           // far left and top
        {{20000, 20000}, {0, 0}, {8830, 4630}},                 // far right and bottom
        {{3200, 1000}, {0, 0}, {3230, 1000}},                   // near a column start
        {{2790, 1000}, {0, 0}, {2790, 1000}},                   // exactly 400 from two: kept
        {{3590 + 60, 1000}, {60, 0}, {3590 + 60, 1000}},        // the same with a grab offset
        {{3589, 2000}, {0, 0}, {3230, 2000}},                   // just inside the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropClamp(c.drop.x(), c.drop.y(), c.grab.x(), c.grab.y()), c.expected) << c.drop.x() << "," << c.drop.y();
    const std::pair<double, int> columns[] = {{2430, 1}, {3230, 2}, {2790, 1}, {3590, 2}, {8830, 9}, {8885, 9}};
    for (const auto& [left, column] : columns)
        EXPECT_EQ(wordColumn(left), column) << left;
    const std::pair<double, int> heights[] = {{660, 100}, {4630, 0}, {1772, 72}, {3042, 40}, {2645, 50}};
    for (const auto& [top, height] : heights)
        EXPECT_EQ(wordHeight(top), height) << top;
    QVector<QPointF> tiles{{4030, 1772}, {5630, 3042}};
    for (int i = 3; i <= 9; ++i)
        tiles.append({2430, 660});
    const QString line = screenLogLine(84000, tiles);
    EXPECT_TRUE(line.startsWith(QStringLiteral("84000$3,72#5,40#"))) << line.toStdString();
    EXPECT_EQ(line.count(QLatin1Char('#')), 9);
    EXPECT_EQ(trayPlace(1), QPointF(2450, 5440));
    EXPECT_TRUE(isPlaced(5000));
    EXPECT_FALSE(isPlaced(5440));
}

namespace {

// Sixty-three different two-character words.
QStringList words()
{
    QStringList out;
    for (int i = 0; i < 63; ++i)
        out.append(QString(QChar(0x559C + 2 * i)) + QChar(0x60B2 + i));
    return out;
}

class WordPlacement : public WindowTest {
protected:
    FrmTest238* startRun(int limit)
    {
        auto* w = openWindow<FrmTest238>(238, words(), limit);
        advanceClock(clock(), 10);
        advanceClock(clock(), 5000);
        advanceClock(clock(), 100);
        return w;
    }

    // Drags tile i with the mouse so that its top-left corner lands near (left, top) on the plane.
    void dragWithMouse(FrmTest238* w, int i, double left, double top)
    {
        platform::PictureBox* tile = w->PicItem(i);
        const QPoint grab(5, 5); // 75 twips into the tile
        QTest::mousePress(tile, Qt::LeftButton, {}, grab);
        const QPoint onPlane(int((left + 75) / 15), int((top + 75) / 15));
        // The tile moves while it is dragged: each point is taken from where it stands then.
        auto local = [&](const QPoint& planePixel) { return tile->mapFromGlobal(w->PicShow()->mapToGlobal(planePixel)); };
        QTest::mouseMove(tile, local(QPoint(onPlane.x() / 2, onPlane.y())));
        QTest::mouseMove(tile, local(onPlane));
        QTest::mouseRelease(tile, Qt::LeftButton, {}, local(onPlane));
    }

    // Places every word of the screen (without the mouse) and accepts it after ms.
    void acceptScreen(FrmTest238* w, int ms)
    {
        for (int i = 1; i <= 9; ++i)
            w->dragTileTo(i, 2430 + 800 * (i - 1), 660 + 400 * i, 0, 0);
        waitItemTime(ms);
        w->doneClicked();
        advanceClock(clock(), 400);
    }
};

} // namespace

TEST_F(WordPlacement, WordsDraggedByTheMouseAreRecordedByColumnWithTheScreenTimeShared)
{
    platform::TipBoxScript tips;
    FrmTest238* w = startRun(3);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(rs().BudgetSeconds, 63 * 20);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1/7 -"));
    EXPECT_EQ(rs().CurrentItem, 9);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(w->lblItem(i)->caption(), words().at(i - 1));
        EXPECT_EQ(w->tilePlace(i), trayPlace(i));
    }
    EXPECT_FALSE(w->guideLinesShown());

    // Far left and up, far right and down: the tiles stay on the plane, snapped to a column.
    dragWithMouse(w, 1, -75, -75); // dropped on the plane's top-left corner
    EXPECT_EQ(w->tilePlace(1), QPointF(2430, 660));
    EXPECT_TRUE(w->guideLinesShown());
    dragWithMouse(w, 2, 11000, 5800); // and near its bottom-right corner
    EXPECT_EQ(w->tilePlace(2), QPointF(8830, 4630));
    for (int i = 3; i <= 8; ++i)
        dragWithMouse(w, i, 2430 + 800 * (i - 1), 660 + 450 * i);
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(w->tilePlace(i).x(), 2430 + 800 * (i - 1)) << i;
    saveReviewScreen(w, QStringLiteral("word-placement-item"));

    // One word still in the tray: the done button (its key A too) shows the tip, and the screen
    // stays with its clock running.
    waitItemTime(30000);
    QTest::mouseClick(w->PicSel(0), Qt::LeftButton, {}, QPoint(10, 10));
    advanceClock(clock(), 2000);
    QTest::keyClick(w, Qt::Key_A);
    ASSERT_EQ(tips.boxes().size(), 2);
    EXPECT_TRUE(tips.boxes()[0].html.contains(QStringLiteral("请完成所有词语的排列")));
    EXPECT_FALSE(tips.boxes()[0].modal);
    EXPECT_TRUE(w->isItemLive());
    EXPECT_EQ(rs().ItemAnswers.at(1), 99);

    dragWithMouse(w, 9, 5630, 3042);
    clickAt(w->PicSel(0), 90000);
    EXPECT_FALSE(w->isItemLive());
    const int expected[] = {1, 9, 3, 4, 5, 6, 7, 8, 5};
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(rs().ItemAnswers.at(i), expected[i - 1]) << i;
        EXPECT_EQ(rs().ItemTimes.at(i), 10000) << i;
        EXPECT_EQ(w->wordColumnOf(i), expected[i - 1]);
    }
    EXPECT_EQ(w->wordHeightOf(1), 100);
    EXPECT_EQ(w->wordHeightOf(2), 0);
    EXPECT_EQ(w->wordHeightOf(9), 40);
    EXPECT_TRUE(w->txtInfo().startsWith(QStringLiteral("90000$1,100#9,0#3,"))) << w->txtInfo().toStdString();
    EXPECT_TRUE(w->txtInfo().endsWith(QStringLiteral("5,40#\r\n")));
    EXPECT_EQ(rs().ItemAnswers.at(10), 99);

    // The next screen after the gap, its words back in the tray; then through to the end.
    advanceClock(clock(), 400);
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 2/7 -"));
    EXPECT_EQ(w->lblItem(1)->caption(), words().at(9));
    EXPECT_EQ(w->tilePlace(1), trayPlace(1));
    for (int screen = 2; screen <= 7; ++screen)
        acceptScreen(w, 45000);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(w->txtInfo().count(QStringLiteral("\r\n")), 7);
    EXPECT_EQ(rs().ItemAnswers.at(63), 9);
    EXPECT_EQ(rs().ItemTimes.at(63), 5000);
    EXPECT_TRUE(answers().contains(QLatin1Char('#')));
}

TEST_F(WordPlacement, TheCountdownRecordsNothingAndClosesOnlyBeforeTheLastScreen)
{
    {
        FrmTest238* w = startRun(0);
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 200000);
        EXPECT_TRUE(w->isItemLive());
        EXPECT_EQ(rs().TimeoutCount, 0);
        advanceClock(clock(), 20000); // the eleventh tick: one time-out, above the limit of 0
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        EXPECT_EQ(rs().ItemAnswers.at(1), 99);
    }
}

TEST_F(WordPlacement, OnTheLastScreenTheCountdownLeavesTheScreenAndAPauseStopsBudgetAndCountdown)
{
    FrmTest238* w = startRun(0);
    ASSERT_NE(w, nullptr);
    for (int screen = 1; screen <= 6; ++screen)
        acceptScreen(w, 20000);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 7/7 -"));
    EXPECT_EQ(rs().CurrentItem, 63);

    advanceClock(clock(), 5000);
    const qint32 budget = rs().BudgetSeconds;
    const int ticks = rs().TickCount;
    EXPECT_LE(budget, 160);
    QTimer::singleShot(0, [&] {
        auto* pause = qobject_cast<FrmPause*>(platform::findForm(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner)));
        ASSERT_NE(pause, nullptr);
        advanceClock(clock(), 60000);
        EXPECT_EQ(rs().BudgetSeconds, budget);
        EXPECT_EQ(rs().TickCount, ticks);
        QTest::mouseDClick(pause->PicPauseShow(), Qt::LeftButton, {}, QPoint(20, 20));
    });
    QTest::mouseClick(w->PicPause(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(rs().Paused);

    advanceClock(clock(), 230000);
    EXPECT_EQ(rs().TimeoutCount, 1);
    EXPECT_TRUE(w->isItemLive());
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_EQ(rs().ItemAnswers.at(63), 99);
    acceptScreen(w, 300000);
    EXPECT_EQ(state(), QStringLiteral("END."));
}

TEST_F(WordPlacement, AListOfAnotherLengthEndsInAnError)
{
    QStringList list = words().mid(0, 54);
    auto* w = openWindow<FrmTest238>(238, list, 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10);
    advanceClock(clock(), 6000);
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
    EXPECT_FALSE(w->isItemLive());
}
