// The figure-puzzle windows against the stand-in service with its sample packs: the practice
// that repeats a wrong puzzle in the same orientation and gives way to the formal part after
// the fourth right answer, the log line of an accepted and of an all-rejected item, the
// drawing time-out, the abandon rule and the budget of the formal part, the orientation rule
// of the clock and of the last sheet, and the table that cuts the packs of 248 to 256.
#include "PictureWindowFixture.h"

#include "common/FigurePuzzlePack.h"
#include "service/SampleData.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/engine/TestRunState.h"
#include "tests/speeded/FrmTest233.h"
#include "tests/speeded/FrmTest248.h"

#include <QTest>

using namespace qemtest;

// Drives the puzzle windows on a manual clock: a 400 ms gap brings up a puzzle to draw,
// CmdAnswerClick or the drawing time-out puts up its candidates, and CmdClick with 0 or 1 rejects
// or accepts the one shown. The helpers open, judge and practise chain these steps and depend on
// that order, since a puzzle has to leave its drawing stage before it can be judged. Results are
// read back from the shared run state, the window's log text, the stored answers and the scripted
// tip boxes. The rule test at the top needs no window, only a seeded random source that it
// installs and removes again.
TEST(FigurePuzzleRules, OrientationsLogLinesAndDrawsOfNumbersNotYetUsed)
{
    // Read as three rows of three, orientation 1 is 123, 456, 78?. Orientation 8 takes its columns
    // from right to left, each from the bottom up: ?63, 852, 741.
    EXPECT_EQ(puzzleOrientation(1), QStringLiteral("12345678?"));
    EXPECT_EQ(puzzleOrientation(8), QStringLiteral("?63852741"));
    for (int o = 1; o <= 8; ++o)
        EXPECT_EQ(puzzleOrientation(o).count(QLatin1Char('?')), 1) << o;
    // The line has six candidate slots in the order of judging, and unused ones are written as
    // 0.0. Candidate 4 is the accepted one here, so it is both the sixth field and the last filled
    // slot, 4.1704.
    EXPECT_EQ(puzzleLogLine(1, 9, 1, 17, 17, 4, 52310, {2, 5, 4, 0, 0, 0}, {3012, 2890, 1704, 0, 0, 0}),
              QStringLiteral("$1,9,1,17,17,4,52310#2.3012#5.2890#4.1704#0.0#0.0#0.0#"));
    SeededRandom random(7);
    installRandomSource(&random);
    QString list = QStringLiteral("#");
    // Each number is fenced by a # on both sides, so a search for #1# cannot hit part of a longer
    // number. Six draws out of six leave no room for a repeat: if one came twice, the loop below
    // would miss another.
    for (int k = 0; k < 6; ++k)
        list += QString::number(GetRndNumNew(list, 6)) + QLatin1Char('#');
    // The source is a local of this test, so it must be taken out before it goes out of scope.
    installRandomSource(nullptr);
    for (int v = 1; v <= 6; ++v)
        EXPECT_TRUE(list.contains(QStringLiteral("#%1#").arg(v))) << v;
}

namespace {

class FigurePuzzles : public PictureWindowTest {
protected:
    // The caller names the window class because 233 and 234 run in FrmTest233 and 248 to 256 in
    // FrmTest248. A missing item file is recorded as a failure but does not stop the helper, which
    // then opens the window with an empty list.
    template <class Window>
    Window* open(qint32 index, int items)
    {
        QStringList texts;
        const std::optional<service::ItemFile> file = sample().itemFile(index);
        EXPECT_TRUE(file.has_value());
        for (int i = 0; i < items && file && i < file->items.size(); ++i)
            texts << file->items.at(i).text;
        return openFetched<Window>(index, texts, 3);
    }
    static const service::SampleData& sample()
    {
        static service::SampleData data;
        // A static initialiser makes the load run once, on the first use by any test, and after
        // data has been built. Its result is dropped here, so a failed load has to surface in the
        // callers' checks.
        static const bool loaded = data.load();
        Q_UNUSED(loaded)
        return data;
    }
    // Judges the candidates of the item on screen: rejects until `accept` is shown (or all are
    // rejected when it is 0), waiting `ms` on each.
    void judge(FigurePuzzleWindow* w, int accept, int ms = 100)
    {
        // Candidates come in an order the test does not know, so each one is compared with accept
        // as it appears. Passing w->shownCandidate() as accept takes the first candidate at once,
        // because the argument is evaluated before the loop starts.
        for (int k = 0; k < w->design().candidates; ++k) {
            waitItemTime(ms);
            if (accept != 0 && w->shownCandidate() == accept) {
                w->CmdClick(1);
                return;
            }
            w->CmdClick(0);
        }
    }
    // Runs the practice with right answers (after one wrong first answer when asked).
    void practise(FigurePuzzleWindow* w, bool wrongFirst)
    {
        for (int item = 1; item <= 4; ++item) {
            advanceClock(clock(), 400);
            // An ASSERT in a helper leaves only the helper, so a caller that must not go on has to
            // ask HasFatalFailure itself.
            ASSERT_EQ(w->stepNumber(), item);
            ASSERT_TRUE(w->PicSel(2)->isEnabled());
            w->CmdAnswerClick();
            const int right = w->design().practiceRight[item - 1];
            if (wrongFirst && item == 1) {
                // Kept before the wrong answer so that the repeat can be compared with it: step,
                // row and orientation must all be unchanged, which shows that the puzzle was put
                // up again and not drawn anew.
                const int orientation = w->orientation();
                judge(w, 0); // every candidate rejected: wrong
                advanceClock(clock(), 400);
                EXPECT_EQ(w->stepNumber(), 1);
                EXPECT_EQ(w->puzzleRow(), 1);
                EXPECT_EQ(w->orientation(), orientation);
                // The repeated puzzle starts with its drawing stage again, so that has to be ended
                // before the right candidate can be accepted below.
                w->CmdAnswerClick();
            }
            judge(w, right);
        }
    }
    static int tipsWith(const ScriptedTips& tips, const QString& text)
    {
        int n = 0;
        for (const platform::TipBoxRecord& r : tips.boxes())
            n += r.html.contains(text) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(FigurePuzzles, PracticeRepeatsAWrongPuzzleThenTheFormalItemsLogTheirCandidates)
{
    ScriptedTips tips;
    // Six confirmations, where the runs without a wrong first answer script five: puzzle 1 shows
    // its result box twice here.
    for (int k = 0; k < 6; ++k)
        tips.answer(platform::TipBoxAnswer::Confirm);
    FrmTest248* w = open<FrmTest248>(254, 24);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    ASSERT_EQ(w->Img().size(), 2);
    // 24 rows of 1657 twips at 15 twips to the pixel give 39768 / 15 = 2651.2, rounded to 2651
    // pixels.
    EXPECT_EQ(w->Img().at(1).height(), int(std::lround(24 * 1657 / 15.0)));
    practise(w, true);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(tipsWith(tips, QStringLiteral("练习题（1-4）")), 1); // the intro once
    EXPECT_EQ(tipsWith(tips, QStringLiteral("您没有选择合适的答案")), 1);
    EXPECT_EQ(tipsWith(tips, QStringLiteral("练习题（1/4）的结果")), 2);
    // The fourth puzzle has no result box of its own; the formal instructions come next.
    EXPECT_EQ(tipsWith(tips, QStringLiteral("练习题（4/4）")), 0);

    // The first formal item: the formal instructions, a fresh budget, the standard layout.
    advanceClock(clock(), 400);
    EXPECT_EQ(tipsWith(tips, QStringLiteral("正式开始测验 1-24")), 1);
    // Steps count on from the four practice puzzles, so the first formal item is step 5. That is
    // also the second field of its log line below.
    ASSERT_EQ(w->stepNumber(), 5);
    EXPECT_EQ(rs().BudgetSeconds, 24 * 180);
    EXPECT_EQ(w->orientation(), 1);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest248-item")).isEmpty());
    waitItemTime(52310);
    // A real mouse click, unlike CmdAnswerClick in the helpers, also checks that the box is wired
    // to the end of the drawing.
    QTest::mouseClick(w->PicSel(2), Qt::LeftButton); // drawn on paper
    ASSERT_TRUE(w->PicSel(1)->isEnabled());
    // The third candidate is accepted.
    QStringList judged;
    // The waits of 1001, 1002 and 1003 ms differ so that each logged time can be tied to its
    // candidate. The candidate is noted before the click, because a rejection replaces it.
    for (int k = 1; k <= 3; ++k) {
        waitItemTime(1000 + k);
        judged << QStringLiteral("%1.%2").arg(w->shownCandidate()).arg(1000 + k);
        w->CmdClick(k < 3 ? 0 : 1);
    }
    const int accepted = judged.last().section(QLatin1Char('.'), 0, 0).toInt();
    const int first = w->itemNumber();
    EXPECT_EQ(first, w->puzzleRow());
    EXPECT_EQ(rs().ItemAnswers[first], accepted);
    // The stored item time is the drawing time alone; the 3006 ms spent on the three candidates
    // appear only in the log.
    EXPECT_EQ(rs().ItemTimes[first], 52310);
    EXPECT_EQ(w->txtInfo(), QStringLiteral("$1,5,1,%1,%1,%2,52310#%3#0.0#0.0#0.0#\r\n").arg(first).arg(accepted).arg(judged.join(QLatin1Char('#'))));

    // The second: every candidate rejected gives 9 and fills every position.
    advanceClock(clock(), 400);
    w->CmdAnswerClick();
    judge(w, 0, 500);
    // An accepted item stores its candidate's number, so 9 stands apart as the answer of an item
    // without an accepted candidate.
    EXPECT_EQ(rs().ItemAnswers[w->itemNumber()], 9);
    EXPECT_EQ(w->txtInfo().section(QStringLiteral("\r\n"), 1, 1).count(QStringLiteral(".500")), 6);

    // The third: the drawing runs out after eleven ticks of 16667 ms.
    advanceClock(clock(), 400);
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 16667);
    ASSERT_TRUE(w->PicSel(0)->isEnabled()); // the candidates came
    const int third = w->itemNumber();
    judge(w, w->shownCandidate());
    // Eleven ticks make 183337 ms, and that becomes the item's time. Running out of drawing time
    // only ends the drawing; the candidates are still judged as usual.
    EXPECT_NEAR(rs().ItemTimes[third], 183300, 100);

    for (int item = 4; item <= 24; ++item) {
        advanceClock(clock(), 400);
        ASSERT_TRUE(w->PicSel(2)->isEnabled()) << item;
        w->CmdAnswerClick();
        judge(w, w->shownCandidate());
    }
    advanceClock(clock(), 400);
    ASSERT_EQ(state(), QStringLiteral("END."));
    const QString cg = answers();
    EXPECT_FALSE(cg.contains(QLatin1Char('$')));
    // Two characters for each of the 24 items, up to the first #.
    EXPECT_EQ(cg.section(QLatin1Char('#'), 0, 0).size(), 48);
    EXPECT_FALSE(cg.section(QLatin1Char('#'), 1).isEmpty());
    // One line for each formal item; the five practice rounds, the repeat included, leave none.
    EXPECT_EQ(w->txtInfo().count(QStringLiteral("\r\n")), 24);
}

TEST_F(FigurePuzzles, TheLastSheetAndTheEveningTakeTheStandardLayout)
{
    {
        SCOPED_TRACE("morning: any layout, but the last sheet's six items");
        ScriptedTips tips;
        for (int k = 0; k < 5; ++k)
            tips.answer(platform::TipBoxAnswer::Confirm);
        FrmTest233* w = open<FrmTest233>(233, 36);
        ASSERT_NE(w, nullptr);
        // Sheet 0 holds the practice and sheets 1 to 6 hold six puzzles each. Sheet 2, row 3 is
        // therefore item (2 - 1) * 6 + 3 = 9.
        ASSERT_EQ(w->Img().size(), 7);
        practise(w, false);
        QList<int> orientations;
        for (int item = 1; item <= 36; ++item) {
            advanceClock(clock(), 400);
            ASSERT_TRUE(w->PicSel(2)->isEnabled()) << item;
            orientations << w->orientation();
            // Formal item numbers follow the sheet and the row.
            EXPECT_EQ(w->itemNumber(), (w->pictureIndex() - 1) * 6 + w->puzzleRow());
            w->CmdAnswerClick();
            judge(w, w->shownCandidate());
        }
        advanceClock(clock(), 400);
        ASSERT_EQ(state(), QStringLiteral("END."));
        EXPECT_GT(orientations.mid(0, 30).count(1), 0);
        EXPECT_LT(orientations.mid(0, 30).count(1), 30);
        // Items 31 to 36 are the last sheet. The two checks above show that the first thirty do
        // vary, so this one cannot pass merely because every item is upright.
        EXPECT_EQ(orientations.mid(30).count(1), 6);
        m_cls.release();
    }
    {
        SCOPED_TRACE("from 21:00");
        // Set before the window opens, so that the practice falls under the evening rule too.
        clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(21, 0, 0)));
        ScriptedTips tips;
        for (int k = 0; k < 5; ++k)
            tips.answer(platform::TipBoxAnswer::Confirm);
        FrmTest233* w = open<FrmTest233>(234, 36);
        ASSERT_NE(w, nullptr);
        // Written out instead of calling practise, because the orientation has to be checked while
        // each puzzle is on screen.
        for (int item = 1; item <= 4; ++item) {
            advanceClock(clock(), 400);
            EXPECT_EQ(w->orientation(), 1) << item;
            w->CmdAnswerClick();
            judge(w, w->design().practiceRight[item - 1]);
        }
        // Six items cover the first sheet, which the last-sheet rule does not touch, so only the
        // hour can account for orientation 1.
        for (int item = 1; item <= 6; ++item) {
            advanceClock(clock(), 400);
            EXPECT_EQ(w->orientation(), 1) << item;
            w->CmdAnswerClick();
            judge(w, w->shownCandidate());
        }
    }
}

TEST_F(FigurePuzzles, TheFourthDrawingTimeOutAbandonsTheRun)
{
    ScriptedTips tips;
    for (int k = 0; k < 5; ++k)
        tips.answer(platform::TipBoxAnswer::Confirm);
    FrmTest233* w = open<FrmTest233>(233, 36);
    ASSERT_NE(w, nullptr);
    practise(w, false);
    advanceClock(clock(), 400);
    EXPECT_EQ(rs().BudgetSeconds, 36 * 180); // 6480 s for the formal part
    // A practice item never times out; formal drawings do, three times and then no more.
    for (int k = 1; k <= 3; ++k) {
        for (int tick = 0; tick < 11; ++tick)
            advanceClock(clock(), 16667);
        ASSERT_TRUE(w->PicSel(0)->isEnabled()) << k;
        EXPECT_EQ(w->drawingTimeouts(), k);
        // A timed-out drawing still needs a verdict on its candidates before the next item can
        // come.
        judge(w, w->shownCandidate());
        advanceClock(clock(), 400);
    }
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 16667);
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(FigurePuzzles, EachOfTheNineTestsCutsItsFormalSheetAtItsTableEnd)
{
    for (qint32 index = common::kFigurePuzzleFirstTest; index <= common::kFigurePuzzleLastTest; ++index) {
        SCOPED_TRACE(index);
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm);
        FrmTest248* w = open<FrmTest248>(index, 24);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Img().size(), 2);
        const QByteArray pack = sample().pack(index);
        // The pack must end exactly where the table says; a table end set too low would cut off
        // the tail of the formal image.
        EXPECT_EQ(pack.size(), common::figurePuzzleFormalEnd(index));
        QImage formal;
        ASSERT_TRUE(formal.loadFromData(pack.mid(common::kFigurePuzzlePracticeEnd)));
        // QImage equality also depends on the pixel format, so both sides are brought to one
        // format before their pixels are compared.
        EXPECT_EQ(w->Img().at(1).convertToFormat(QImage::Format_RGB32), formal.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(w->Img().at(0).height(), int(std::lround(4 * 1657 / 15.0)));
        advanceClock(clock(), 400); // the intro
        m_cls.release();
    }
}

TEST_F(FigurePuzzles, AListShorterThanTheFormalPartNeverStarts)
{
    for (const qint32 index : {233, 248}) {
        SCOPED_TRACE(index);
        // One item fewer than the 36 or 24 that the formal part needs.
        QStringList texts(index == 233 ? 35 : 23, QStringLiteral("x"));
        openWindow<FigurePuzzleWindow>(index, texts, 3, m_service.baseUrl());
        advanceClock(clock(), 10);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        m_cls.release();
    }
}

TEST_F(FigurePuzzles, TheStartRulesTheWindowUnderAWhiteBoxAndPlacesTheStatusBoxes)
{
    ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
    // The fixture's open is not used here because it returns with the sheets loaded, and these
    // checks look at the window before that.
    const auto texts = [](qint32 index, int items) {
        QStringList out;
        const std::optional<service::ItemFile> file = sample().itemFile(index);
        for (int i = 0; i < items && file && i < file->items.size(); ++i)
            out << file->items.at(i).text;
        return out;
    };
    {
        SCOPED_TRACE("233");
        // The screen of the start tick, while the pack is on its way.
        FrmTest233* w = openWindow<FrmTest233>(233, texts(233, 36), 3, m_service.baseUrl());
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        // Grey rules below the white box (7600 twips down), none inside it.
        int ruledAbove = 0, ruledBelow = 0;
        // Walks down one column in steps of 15 twips, one pixel each, and counts the grey pixels
        // on either side of the 7600 mark.
        for (double y = 15; y < platform::screenHeightTwips() - 30; y += 15) {
            const bool rule = w->Point(150, y) == QColor(240, 240, 240);
            (y < 7600 ? ruledAbove : ruledBelow) += rule ? 1 : 0;
        }
        EXPECT_EQ(ruledAbove, 0);
        EXPECT_GT(ruledBelow, 0);
        EXPECT_FALSE(w->PicItemNum()->isVisible());
        platform::TipBoxScript unanswered; // the run still going asks nobody as its class ends
        m_cls.release();
        platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
        // Objects given to deleteLater go only when their DeferredDelete event is handled. Sending
        // those events now removes them while the tip script of this block is still in scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        SCOPED_TRACE("248");
        FrmTest248* w = openWindow<FrmTest248>(248, texts(248, 24), 3, m_service.baseUrl());
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("Ready."));
        EXPECT_EQ(w->PicItemNum()->backColor(), QColor(214, 211, 206));
        EXPECT_NEAR(w->PicItemNum()->Left(), w->PicSel(0)->Left() + 60, 15);
        EXPECT_NEAR(w->PicItemNum()->Top(), 660, 15);
        // The time box is placed by its right edge, 8655 - 180 = 8475 twips, with one pixel of
        // tolerance.
        EXPECT_NEAR(w->PicTimeLeft()->Left() + w->PicTimeLeft()->Width(), 8655 - 180, 15);
        EXPECT_NEAR(w->PicTimeLeft()->Top(), 180, 15);
    }
}
