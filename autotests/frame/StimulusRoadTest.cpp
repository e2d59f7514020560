// Windows that draw their own stimuli on the member's real road: each test opens from its row
// of the sample catalogue, runs in the build's test library and its result reaches the
// service's store.
#include "support/ScriptedTips.h"
#include "support/TestRoad.h"

#include "platform/Form.h"

#include <QRegularExpression>

namespace {

class StimulusRoad : public TestRoadTest {};

} // namespace

TEST_F(StimulusRoad, RotatedPatternsRecordTheBoxClickedAndReachTheStore)
{
    platform::Form* w = startTest(25);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest025"));
    advance(10);
    advance(400);
    const int items = 6;
    for (int k = 1; k <= items; ++k) {
        // Puts the item number into the message of a failure inside the loop.
        SCOPED_TRACE(k);
        advance(1500);
        if (k == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test25-road")).isEmpty());
        // Item 3 takes the no-answer button, so one run covers both ways of answering; the others
        // cycle through the boxes by k % 4 + 1.
        if (k == 3)
            click(w, QStringLiteral("CmdNoAnswer"));
        else
            click(w, QStringLiteral("PicSel(%1)").arg(k % 4 + 1));
        // The last click ends the run, so there is no next item to wait for.
        if (k < items)
            advance(400);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    // Two digits per item: boxes 2 and 3, then 00 for no answer, then boxes 1, 2 and 3.
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), QStringLiteral("020300010203"));
    const std::optional<service::ResultRow> stored = storedResult(25);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    // The store holds the same codes as plain numbers with commas, so 02 becomes 2 and the skipped
    // item 0.
    EXPECT_EQ(stored->answers, QStringLiteral("2,3,0,1,2,3"));
}

TEST_F(StimulusRoad, UnfoldedBoxesEndWithTheirAbilityBlockAndRunLog)
{
    platform::Form* w = startTest(184);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest184"));
    advance(10);
    ScriptedTips tips;
    // The answer must be in place before the click on CmdStart that raises the question.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
    click(w, QStringLiteral("CmdStart"));
    advance(300);
    const int items = 10;
    for (int k = 1; k <= items; ++k) {
        SCOPED_TRACE(k);
        advance(2000);
        // Nets 2 to 6, then 1, and so on, whichever net is the odd one, so the checks below accept
        // right or wrong.
        click(w, QStringLiteral("Pic%1(1)").arg(k % 6 + 1));
        if (k < items) {
            click(w, QStringLiteral("CmdNext"));
            advance(300);
        }
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    // Only the 2000 ms before each click count, not the 300 ms after CmdNext.
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("2000.").repeated(items));
    const QString answers = library(QStringLiteral("CG")).toString();
    // The ability block runs up to "$", then come ten codes of 00 or 01, "#" and a log that must
    // not be empty.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<N>1</N><1>.*\\$(0[01]){10}#.+$")).match(answers).hasMatch())
        << answers.toStdString();
    const std::optional<service::ResultRow> stored = storedResult(184);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    // Only the ten scores are stored, without block or log.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([01],){9}[01]$")).match(stored->answers).hasMatch())
        << stored->answers.toStdString();
}
