// The visual memory and metacognition test (227): the grids built from the item texts, and the
// window's six timed phases run item by item on the manual clock with the seeded random source.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/TipBoxScript.h"
#include "support/ReviewScreen.h"
#include "tests/selfreport/FrmTest227.h"

#include <QSet>

using namespace qemtest;
using namespace qemtest::memory;
using Phase = FrmTest227::Phase;

namespace {

// The ideographic space marks an empty cell. The grid tests compare cells with it and strip it
// before counting characters, so it must never be one of the characters han() gives.
const QChar kBlank(0x3000);

// A character of its own for every number.
QChar han(int n) { return QChar(0x4E00 + n); }

// Item i of a run: grids of 6, 7, 8 and 9 characters in the first part, 16 after; the target
// (the grid's first character) at a filled cell; expressions right for odd items.
QString memoryText(int i)
{
    // Items 1, 2, 3 and 4 get 7, 8, 9 and 6 characters, and the cycle repeats up to item 13, which
    // gets 7. Character k is han(100 * i + k), so no two items share a character.
    const int n = i <= 13 ? 6 + i % 4 : 16;
    QString grid;
    for (int k = 0; k < n; ++k)
        grid += han(100 * i + k);
    // Counted as a character, this blank would make the item one of 8, whose layout leaves cell 5
    // empty, and cell 5 is the target used for 7 characters.
    if (n == 7)
        grid.insert(3, kBlank); // a blank in the text is no cell of its own
    // Cells count from 1. The fixed targets 4, 5 and 9 avoid the cells that 6, 7 and 8 characters
    // leave empty. Grids of 9 and 16 are full, so any cell from 1 to n will do: item 3 gets 4 and
    // item 15 gets 16.
    const int target = n == 6 ? 4 : (n == 7 ? 5 : (n == 8 ? 9 : 1 + i % n));
    // Three choices come from the grid, the right one, han(100 * i), in second place. Offsets 50
    // to 52 lie beyond the longest grid of 16, so those three are never in it.
    const QString six = QString(han(100 * i + 1)) + han(100 * i) + han(100 * i + 2) + han(100 * i + 50) + han(100 * i + 51) + han(100 * i + 52);
    // arg() fills both %1 marks at once. Item 2 begins "2+2=5#N#9#", then come its six choices, a
    // separator and the grid.
    return QStringLiteral("%1+%1=%2#%3#%4#").arg(i).arg(i % 2 ? 2 * i : 2 * i + 1).arg(i % 2 ? "Y" : "N").arg(target) + six + QLatin1Char('#') + grid;
}

QStringList memoryTexts(int count = kItems)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(memoryText(i));
    return out;
}

class MemoryRules : public ::testing::Test {
protected:
    // The random source is installed by address, so TearDown takes it out again before m_random is
    // destroyed with the fixture.
    void SetUp() override { installRandomSource(&m_random); }
    void TearDown() override { installRandomSource(nullptr); }
    SeededRandom m_random{227};
};

} // namespace

TEST_F(MemoryRules, GridsLeaveTheirEmptyCellsAndPutTheTargetAtItsPlace)
{
    // characters -> the empty cells (1-based)
    const std::pair<int, QSet<int>> layouts[] = {{6, {2, 5, 8}}, {7, {2, 8}}, {8, {5}}, {9, {}}, {16, {}}};
    for (const auto& [n, empty] : layouts) {
        QString text;
        for (int k = 0; k < n; ++k)
            text += han(k);
        QSet<QString> arrangements;
        for (int run = 0; run < 30; ++run) {
            // The target walks through the cells in turn. With 6 characters the skip below drops
            // 10 of the 30 runs, those whose target would be cell 2, 5 or 8, and leaves 20 grids
            // to compare.
            const int target = 1 + run % (n == 16 ? 16 : 9);
            if (empty.contains(target))
                continue;
            const QString grid = memoryGrid(text, target);
            ASSERT_EQ(grid.size(), n == 16 ? 16 : 9);
            for (int cell = 1; cell <= grid.size(); ++cell)
                EXPECT_EQ(grid.at(cell - 1) == kBlank, empty.contains(cell)) << n << " cell " << cell;
            EXPECT_EQ(grid.at(target - 1), han(0)) << n << " target " << target;
            // With blanks removed and both strings sorted, equality means that no character was
            // lost, doubled or invented, wherever it was placed.
            QString kept = grid;
            kept.remove(kBlank);
            std::sort(kept.begin(), kept.end());
            QString sorted = text;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(kept, sorted) << "the same characters, each once";
            arrangements.insert(grid);
        }
        EXPECT_GT(arrangements.size(), 5) << n;
    }
}

TEST_F(MemoryRules, ItemsNeedTheFiveFieldFormAndRunPhasesByPart)
{
    const MemoryItem item = memoryItem(memoryText(2)); // 8 characters, target 9
    EXPECT_EQ(item.sum, QStringLiteral("2+2=5"));
    EXPECT_FALSE(item.sumRight);
    EXPECT_EQ(item.target, 9);
    // The target is 1-based and the string 0-based, so index 8 is cell 9. Index 4 is cell 5, the
    // one that 8 characters leave empty.
    EXPECT_EQ(item.grid.at(8), han(200));
    EXPECT_EQ(item.grid.at(4), kBlank);
    // Six characters and six separators make the 12.
    EXPECT_EQ(item.options.size(), 12);
    EXPECT_EQ(item.options.count(QLatin1Char('#')), 6);
    EXPECT_TRUE(item.options.contains(han(200)));
    EXPECT_TRUE(memoryItem(memoryText(3)).sumRight);

    const QString good = memoryText(4); // 6 characters, target 4
    ASSERT_NO_THROW(memoryItem(good));
    // Each text spoils one thing in a text just shown to be accepted, so a throw can be put down
    // to that change. In the last one the search starts behind "#4#", finds the separator that
    // closes the choices and removes the character before it.
    const QString bad[] = {
        QStringLiteral("1+1=2#Y#4"),                                   // four fields
        QString(good).replace(QStringLiteral("#4#"), QStringLiteral("#2#")), // the target on an empty cell
        QString(good).replace(QStringLiteral("#4#"), QStringLiteral("#x#")), // no number
        good.left(good.size() - 1),                                    // a grid of 5 fills no 3 x 3
        QString(good).remove(good.indexOf(QLatin1Char('#'), good.indexOf(QStringLiteral("#4#")) + 3) - 1, 1), // five choices
    };
    for (const QString& text : bad)
        EXPECT_THROW(memoryItem(text), common::Error) << text.toStdString();

    const std::pair<int, int> study[] = {{1, 10000}, {13, 10000}, {14, 12000}, {25, 12000}, {26, 15000}, {38, 15000}};
    for (const auto& [i, ms] : study)
        EXPECT_EQ(studyMs(i), ms) << i;
    // The argument is the item that would come next, so 14, 26 and 39 stand for the estimates
    // after items 13, 25 and 38. There is no item 39; it only marks the end of the last part.
    for (int next = 2; next <= 39; ++next)
        EXPECT_EQ(blockEstimateBefore(next), next == 14 || next == 26 || next == 39) << next;
    EXPECT_EQ(backgroundTiles().size(), QSize(16 * 27, 27));
}

namespace {

class VisualMemory : public SeededWindowTest {
protected:
    void SetUp() override
    {
        // The answers are queued before a window opens, because the instruction pages ask while
        // the clock is being advanced. A full run shows three pages, so five answers leave some to
        // spare.
        SeededWindowTest::SetUp();
        for (int i = 0; i < 5; ++i)
            m_tips.answer(platform::TipBoxAnswer::Confirm);
    }

    FrmTest227* startRun(const QStringList& items)
    {
        // The window moves only when the manual clock does. After these three advances the first
        // page has been answered and item 1 is in its study phase.
        auto* w = openWindow<FrmTest227>(227, items, 3);
        advanceClock(clock(), 10);
        advanceClock(clock(), 5000);
        advanceClock(clock(), 100);
        return w;
    }

    // The button whose caption is the character.
    int buttonOf(FrmTest227* w, QChar c)
    {
        // A button must be visible as well as carry the caption, so this is for use while the
        // choices are on screen. The result is -1 when no button matches.
        for (int j = 0; j <= 8; ++j)
            if (w->PicSel(j)->isVisible() && w->lblSel(j)->caption() == QString(c))
                return j;
        return -1;
    }

    // Runs item i (on screen in its study phase) through its phases with quick answers, the
    // recall right.
    void answerItem(FrmTest227* w, int i)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // loops check HasFatalFailure() after each item.
        ASSERT_EQ(w->phase(), Phase::Study) << i;
        advanceClock(clock(), studyMs(i));
        ASSERT_EQ(w->phase(), Phase::Sum) << i;
        clickAt(w->PicSel(1), 1000);
        // TimeSpan() starts again with each phase, so this advances by what is left of the sum's
        // 10 s: 9000 ms after the answer at 1000.
        advanceClock(clock(), 10000 - TimeSpan());
        ASSERT_EQ(w->phase(), Phase::Predict) << i;
        // The click has to come later than 2000 ms, since the prediction's buttons are not shown
        // before then.
        clickAt(w->PicSel(2), 3000);
        ASSERT_EQ(w->phase(), Phase::Recall) << i;
        const MemoryItem& item = w->item(i);
        clickAt(w->PicSel(buttonOf(w, item.grid.at(item.target - 1))), 1200);
        ASSERT_EQ(w->phase(), Phase::Confidence) << i;
        clickAt(w->PicSel(4), 2500);
        if (blockEstimateBefore(i + 1)) {
            ASSERT_EQ(w->phase(), Phase::Block) << i;
            clickAt(w->PicSel(6), 2600);
        }
        advanceClock(clock(), 1500);
    }

    platform::TipBoxScript m_tips;
};

} // namespace

TEST_F(VisualMemory, PhasesRunTheirTimesAndEveryAnswerReachesTheLog)
{
    FrmTest227* w = startRun(memoryTexts());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 38 * 87);
    ASSERT_EQ(m_tips.boxes().size(), 1);
    EXPECT_TRUE(m_tips.boxes()[0].html.contains(QStringLiteral("第一部分测验")));
    ASSERT_EQ(w->phase(), Phase::Study);
    EXPECT_EQ(rs().ItemTexts.at(1), w->item(1).grid) << "the item text is the grid as shown";
    EXPECT_FALSE(w->optionsShown());
    saveReviewScreen(w, QStringLiteral("visual-memory-item"));

    // Study 10 s, then the sum: an answer does not end its 10 s.
    advanceClock(clock(), 9999);
    EXPECT_EQ(w->phase(), Phase::Study);
    advanceClock(clock(), 1);
    ASSERT_EQ(w->phase(), Phase::Sum);
    ASSERT_TRUE(w->optionsShown());
    // The expression shown may belong to another item, so the expected mark is worked out from the
    // parity of the number the window reports: only odd items have a right expression.
    const int sumItem = w->sumItem();
    ASSERT_GE(sumItem, 1);
    clickAt(w->PicSel(0), 2500); // "正确"
    EXPECT_FALSE(w->PicSel(1)->isEnabled());
    // After the answer at 2500 this is 7499 ms, which stops one millisecond short of the phase's
    // end.
    advanceClock(clock(), 10000 - TimeSpan() - 1);
    EXPECT_EQ(w->phase(), Phase::Sum);
    advanceClock(clock(), 1);
    ASSERT_EQ(w->phase(), Phase::Predict);

    // The prediction's buttons come after 2 s, which count in its time; a key answers.
    advanceClock(clock(), 1999);
    EXPECT_FALSE(w->optionsShown());
    advanceClock(clock(), 1);
    ASSERT_TRUE(w->optionsShown());
    EXPECT_EQ(w->lblSel(6)->caption(), QStringLiteral("100%"));
    advanceClock(clock(), 1000);
    // Keys count from A as button 0, so C is logged as 2, with the time 3000 that includes the 2 s
    // without buttons.
    QTest::keyClick(w, Qt::Key_C);
    ASSERT_EQ(w->phase(), Phase::Recall);

    // The recall left to time out: 9 and 20 000 ms are written at once.
    EXPECT_EQ(rs().ItemAnswers.at(1), 99);
    advanceClock(clock(), 20000);
    ASSERT_EQ(w->phase(), Phase::Confidence);
    EXPECT_EQ(rs().ItemAnswers.at(1), 9);
    EXPECT_EQ(rs().ItemTimes.at(1), 20000);
    clickAt(w->PicSel(5), 4000);
    EXPECT_EQ(w->phase(), Phase::None);
    const QStringList first = w->logFields(1);
    // The ten fields are five pairs of answer and time: sum, prediction, recall, confidence and
    // block estimate. A timed-out recall leaves its pair empty here, although ItemAnswers and
    // ItemTimes hold 9 and 20000.
    EXPECT_EQ(first, (QStringList{sumItem % 2 ? "1" : "0", "2500", "2", "3000", "", "", "5", "4000", "", ""}));

    // After the 1.5-s gap the second item, answered right.
    advanceClock(clock(), 1500);
    answerItem(w, 2);
    EXPECT_EQ(rs().ItemAnswers.at(2), 1);
    EXPECT_EQ(rs().ItemTimes.at(2), 1200);

    // Through the blocks: instruction pages before items 14 and 26, block estimates after 13, 25, 38.
    for (int i = 3; i <= kItems; ++i) {
        answerItem(w, i);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(state(), QStringLiteral("END."));
    ASSERT_EQ(m_tips.boxes().size(), 3);
    EXPECT_TRUE(m_tips.boxes()[1].html.contains(QStringLiteral("第二部分测验")));
    EXPECT_TRUE(m_tips.boxes()[2].html.contains(QStringLiteral("最后部分测验")));
    for (int i = 1; i <= kItems; ++i) {
        const QStringList f = w->logFields(i);
        const bool block = i == 13 || i == 25 || i == 38;
        EXPECT_EQ(!f.at(8).isEmpty(), block) << i;
        if (block)
            EXPECT_EQ(f.at(9), QStringLiteral("2600")) << i;
        // Item 1 is left out because its recall timed out and holds 9.
        if (i >= 2)
            EXPECT_EQ(rs().ItemAnswers.at(i), 1) << i;
    }
    EXPECT_EQ(w->logText().count(QLatin1Char('$')), kItems);
    EXPECT_TRUE(w->logText().startsWith(first.join(QLatin1Char(',')) + QLatin1Char('$')));
    EXPECT_TRUE(answers().startsWith(QStringLiteral("0901")));
    EXPECT_TRUE(answers().contains(QLatin1Char('#')));
}

TEST_F(VisualMemory, ClosedMidwayTheRecallsSoFarAreKept)
{
    FrmTest227* w = startRun(memoryTexts());
    ASSERT_NE(w, nullptr);
    // Stopping after 31 leaves item 32 on screen in its study phase, so its answer must still be
    // 99 when the window closes.
    for (int i = 1; i <= 31; ++i) {
        answerItem(w, i);
        if (HasFatalFailure())
            return;
    }
    // The member closes and confirms.
    m_tips.answer(platform::TipBoxAnswer::Confirm);
    QTest::mouseClick(w->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(rs().ItemAnswers.at(31), 1);
    EXPECT_EQ(rs().ItemAnswers.at(32), 99);
    EXPECT_TRUE(answers().startsWith(QStringLiteral("01010101")));
}

TEST_F(VisualMemory, AListThatIsNotThirtyEightItemsInTheFiveFieldFormEndsInAnError)
{
    // The first list is one item short. The second has 38, but item 8 loses the separator after
    // its N and reads "8+8=17#N4#", which leaves four fields.
    for (const QStringList& items : {memoryTexts(37), QStringList(memoryTexts()).replaceInStrings(QStringLiteral("8+8=17#N#"), QStringLiteral("8+8=17#N"))}) {
        auto* w = openWindow<FrmTest227>(227, items, 3);
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        advanceClock(clock(), 6000);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_EQ(w->phase(), Phase::None);
        // The loop opens a second window in the same fixture, so the first has to be gone by then.
        // Deferred deletions wait for the event loop, and sendPostedEvents carries them out here.
        m_cls.release();
        platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VisualMemory, PhasesLeftAloneEndAtTheirTimesAndRecordNothing)
{
    FrmTest227* w = startRun(memoryTexts());
    ASSERT_NE(w, nullptr);
    for (int i = 1; i <= 12; ++i) {
        answerItem(w, i);
        if (HasFatalFailure())
            return;
    }
    // Item 13: every judgement left to its timer; the recall answered.
    advanceClock(clock(), studyMs(13) + 10000);
    ASSERT_EQ(w->phase(), Phase::Predict);
    advanceClock(clock(), 14999);
    EXPECT_EQ(w->phase(), Phase::Predict);
    advanceClock(clock(), 1);
    ASSERT_EQ(w->phase(), Phase::Recall);
    const MemoryItem& item = w->item(13);
    clickAt(w->PicSel(buttonOf(w, item.grid.at(item.target - 1))), 700);
    ASSERT_EQ(w->phase(), Phase::Confidence);
    advanceClock(clock(), 15000);
    ASSERT_EQ(w->phase(), Phase::Block) << "the block estimate follows item 13";
    // The current item has already moved on to 14 while the estimate for item 13 is on screen, so
    // the log is read by item number below.
    EXPECT_EQ(rs().CurrentItem, 14);
    advanceClock(clock(), 14999);
    EXPECT_EQ(w->phase(), Phase::Block);
    advanceClock(clock(), 1);
    EXPECT_EQ(w->phase(), Phase::None);
    const QStringList f = w->logFields(13);
    EXPECT_TRUE(f.at(0).isEmpty() && f.at(1).isEmpty()) << "the sum was left alone";
    // Only the recall pair, fields 4 and 5, is filled. A judgement that times out leaves both its
    // answer and its time empty.
    EXPECT_EQ(f.mid(4, 2), (QStringList{"1", "700"}));
    for (int k : {2, 3, 6, 7, 8, 9})
        EXPECT_TRUE(f.at(k).isEmpty()) << k;
    EXPECT_EQ(rs().ItemAnswers.at(13), 1);
    EXPECT_EQ(rs().ItemTimes.at(13), 700);
    // The second part's page, then its first grid.
    advanceClock(clock(), 1500);
    EXPECT_EQ(m_tips.boxes().size(), 2);
    EXPECT_EQ(w->phase(), Phase::Study);
}
