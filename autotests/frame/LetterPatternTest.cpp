// The letter pattern memory test (tests 162, 163): pattern lengths, type sizes and ticks, the
// keyed pattern changed by one letter, "TRUE"/"FALSE" and the next button; on the frame's
// road, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest162.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

TEST(LetterPatternRules, LengthsSizesTicksKeysAndTheChangedLetter)
{
    const std::pair<int, int> lengths[] = {{5, 1}, {10, 2}, {15, 3}, {20, 4}, {12, 2}, {13, 3}};
    for (const auto& [chars, length] : lengths)
        EXPECT_EQ(letterPatternLength(QString(chars, QLatin1Char('A'))), length) << chars;
    const std::pair<int, int> points[] = {{1, 70}, {2, 65}, {3, 60}, {4, 55}};
    for (const auto& [length, size] : points)
        EXPECT_EQ(letterPatternPoints(length), size) << length;
    const std::pair<int, int> ticks[] = {{1, 4000}, {5, 4000}, {6, 8000}, {15, 8000}, {16, 11000}, {30, 11000}, {31, 15000}};
    for (const auto& [item, ms] : ticks)
        EXPECT_EQ(letterPatternTickMs(item), ms) << item;
    EXPECT_EQ(letterPatternKey(QStringLiteral("0103"), 2), 3);
    for (const QString& codes : {QStringLiteral("05"), QStringLiteral("00"), QStringLiteral("x1"), QString()})
        EXPECT_THROW(letterPatternKey(codes, 1), common::Error) << codes.toStdString();
    // The letter at the position takes the last probe letter that differs from it.
    EXPECT_EQ(PatternAlter(QStringLiteral("ABCD"), QStringLiteral("XBYB"), 2), QStringLiteral("AYCD"));
    EXPECT_EQ(PatternAlter(QStringLiteral("ABCD"), QStringLiteral("XBBB"), 2), QStringLiteral("AXCD"));
    EXPECT_EQ(PatternAlter(QStringLiteral("K"), QStringLiteral("M"), 1), QStringLiteral("M"));
    EXPECT_EQ(PatternAlter(QStringLiteral("AB"), QStringLiteral("BB"), 2), QString());
    // The design places stand in two columns: 0 with 2, 1 with 3.
    EXPECT_EQ(alignedColumns({240, 6360, 300, 6420}), (QVector<double>{300, 6360, 300, 6360}));
    EXPECT_EQ(alignedColumns({100, 200, 3000, 4000}), (QVector<double>{200, 200, 4000, 4000}));
    EXPECT_EQ(alignedColumns({100, 2000, 3000, 4000}), (QVector<double>{4000, 3000, 3000, 4000}));
}

namespace {

class LetterPattern : public SeededWindowTest {
protected:
    FrmTest162* open(const QStringList& items, const QString& keys)
    {
        auto* w = openWindow<FrmTest162>(162, items, 3, {}, keys);
        advanceClock(clock(), 10);
        advanceClock(clock(), 400);
        return w;
    }
    static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
};

} // namespace

TEST_F(LetterPattern, TheKeyedPatternChangesAndItsClickShowsTrueWhereverItStands)
{
    const QStringList items{QStringLiteral("ABCDEFGHJKLMNPQRSTUV"), QStringLiteral("PQRST"), QStringLiteral("WXYZW")};
    FrmTest162* w = open(items, QStringLiteral("030104"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->TmrItem()->interval(), 4000);
    EXPECT_EQ(w->patternPoints(), 55);
    EXPECT_EQ(w->patterns(), (QStringList{"ABCD", "EFGH", "JKLM", "NPQR"}));
    // While the patterns are memorised the answer row takes no click.
    for (int f = 0; f < 4; ++f)
        EXPECT_FALSE(w->CmdSel(f)->isVisible() && w->CmdSel(f)->isEnabled()) << f;
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test162-screen")).isEmpty());
    waitItemTime(3000);
    press(w->CmdSure());
    EXPECT_EQ(w->patternPoints(), 25);
    // Pattern 3 differs from "JKLM" in one letter, taken from the probe "STUV".
    const QString changed = w->patterns().at(2);
    int differing = 0;
    for (int i = 0; i < 4; ++i)
        differing += changed.at(i) != QStringLiteral("JKLM").at(i) ? 1 : 0;
    EXPECT_EQ(differing, 1);
    EXPECT_TRUE(QStringLiteral("STUV").contains(changed.at(0)) || changed.at(0) == QLatin1Char('J'));
    EXPECT_EQ(w->patterns().at(0), QStringLiteral("ABCD"));
    clickAt(w->CmdSel(2), 5000);
    EXPECT_EQ(w->feedbackText(), QStringLiteral("TRUE"));
    EXPECT_TRUE(w->CmdNext()->isEnabled());
    advanceClock(clock(), 5000);
    EXPECT_FALSE(w->isItemLive()); // the next item waits for the button
    press(w->CmdNext());
    advanceClock(clock(), 600);

    // Single letters in 70 pt; a time-out before "我已经记住了" records 10 and shows "FALSE".
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->patternPoints(), 70);
    EXPECT_EQ(w->patterns(), (QStringList{"P", "Q", "R", "S"}));
    advanceClock(clock(), 44000 - TimeSpan());
    EXPECT_FALSE(w->isItemLive());
    EXPECT_EQ(w->feedbackText(), QStringLiteral("FALSE"));
    press(w->CmdNext());
    advanceClock(clock(), 600);

    // A wrong pattern on the last item: "FALSE", and the run ends at once.
    press(w->CmdSure());
    clickAt(w->CmdSel(0), 2000);
    EXPECT_EQ(w->feedbackText(), QStringLiteral("FALSE"));
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_FALSE(w->CmdNext()->isEnabled());
    EXPECT_EQ(answers(), QStringLiteral("031001"));
    EXPECT_EQ(times(), QStringLiteral("5000.44000.2000."));
}
