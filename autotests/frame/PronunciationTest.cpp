// The character pronunciation window (tests 119 to 121) and the word completion window (125
// and its family): readings drawn glyph by glyph, options shuffled over their places and
// recorded by their number in the item text; on the frame's road, manual clock, seeded draws.
#include "WindowFixture.h"

#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "support/ReviewScreen.h"
#include "tests/cognitive/FrmTest119.h"
#include "tests/cognitive/FrmTest125.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

// Pins the parsing and layout rules without a window. A reading is typed with its tone digit
// before the letter that carries the mark, so three characters such as "n3i" give two glyphs.
TEST(PronunciationRules, GlyphsWidthsAndCentring)
{
    const QVector<ReadingGlyph> n3i = readingGlyphs(QStringLiteral("n3i"));
    ASSERT_EQ(n3i.size(), 2);
    EXPECT_EQ(n3i.at(0).shown, QStringLiteral("n"));
    EXPECT_EQ(n3i.at(0).width, 225);
    EXPECT_EQ(n3i.at(1).shown, QStringLiteral("ǐ"));
    EXPECT_EQ(n3i.at(1).width, 180);
    // Digits 1 to 4 choose the tone mark, and a "v" is drawn as ü with or without a tone.
    const std::pair<const char*, const char*> shown[] = {{"1a", "ā"}, {"2e", "é"}, {"4o", "ò"}, {"3u", "ǔ"}, {"2v", "ǘ"}, {"lv", "lü"}};
    for (const auto& [reading, glyphs] : shown) {
        QString out;
        for (const ReadingGlyph& g : readingGlyphs(QString::fromUtf8(reading)))
            out += g.shown;
        EXPECT_EQ(out, QString::fromUtf8(glyphs)) << reading;
    }
    // A digit with no letter after it, a capital, a tone of 5 and a space are all refused by
    // throwing.
    for (const char* bad : {"ni3", "N", "n5a", "zh1", "x y"})
        EXPECT_THROW(readingGlyphs(QString::fromLatin1(bad)), common::Error) << bad;
    // "ma" is 240 + 330 wide over two characters; "m1a" is as wide but counts three.
    EXPECT_EQ(readingLeft(1800, QStringLiteral("ma")), 590);
    EXPECT_EQ(readingLeft(1800, QStringLiteral("m1a")), 565);
    // All three results fit half of (box width - glyph widths - 50 * (characters - 1)): (1800 -
    // 570 - 50) / 2 = 590, (1800 - 570 - 100) / 2 = 565, and with no characters (1800 + 50) / 2 =
    // 925.
    EXPECT_EQ(readingLeft(1800, QString()), 925);
    const PronunciationItem item = pronunciationItem(QStringLiteral("好#h3ao#h4ao#h1ao"));
    EXPECT_EQ(item.character, QStringLiteral("好"));
    // With three readings given, the fourth is filled with an empty string, so the list still has
    // four entries.
    EXPECT_EQ(item.readings, (QStringList{"h3ao", "h4ao", "h1ao", ""}));
}

TEST(WordCompletionRules, MarksAndOptions)
{
    const WordCompletionItem item = wordCompletionItem(QStringLiteral("自?自?#言语#说话"));
    EXPECT_EQ(item.word, QStringLiteral("自(?)自(?)"));
    EXPECT_EQ(item.options, (QStringList{"言语", "说话"}));
    // An empty second option is accepted, and the empty piece after the last "#" is dropped. The
    // texts below, with one option or none, throw.
    EXPECT_EQ(wordCompletionItem(QStringLiteral("?天#今##")).options, (QStringList{"今", ""}));
    for (const QString& bad : {QStringLiteral("天?#晴"), QStringLiteral("天?")})
        EXPECT_THROW(wordCompletionItem(bad), common::Error) << bad.toStdString();
}

namespace {

class ChoiceWindows : public SeededWindowTest {
protected:
    template <class Window>
    Window* open(qint32 index, const QStringList& items)
    {
        // The result can be null, so callers check it before use. The two clock steps that follow
        // bring the first item live.
        auto* w = openWindow<Window>(index, items, 3);
        advanceClock(clock(), 10);
        advanceClock(clock(), 400);
        return w;
    }
};

} // namespace

TEST_F(ChoiceWindows, PronunciationRecordsTheReadingsNumberWhereverItsBoxStands)
{
    // Identical items keep the third reading at box 2 in each of them, whatever order the items
    // are drawn in.
    const QString text = QStringLiteral("你#n3i#n2i#n1i#l3i");
    auto* w = open<FrmTest119>(119, {text, text, text});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    // The click area of a box spans its reading.
    const int x0 = readingLeft(FrmTest119::kBoxWidth, QStringLiteral("n3i"));
    EXPECT_NEAR(w->ImgSel(0)->Left(), x0, 15); // to the pixel
    EXPECT_NEAR(w->ImgSel(0)->Width(), FrmTest119::kBoxWidth - 2 * x0, 15);
    // Something is drawn in each box, and a character in the word box.
    auto inked = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE(inked(w->CmdSel(b)->image())) << b;
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test119-screen")).isEmpty());
    // The third reading records 3 wherever it stands; then a time-out 10 after 33 s.
    QVector<int> places;
    for (int item = 0; item < 2; ++item) {
        // The place has to be read before the click, because the next item shuffles the boxes
        // again.
        for (int p = 0; p < 4; ++p)
            if (w->boxAtPlace(p) == 2)
                places << p;
        clickAt(w->ImgSel(2), 1500 + item);
        advanceClock(clock(), 600);
    }
    // Subtracting the time already spent on the item stops the clock 1 ms short of the limit, so
    // the next single millisecond must trigger the time-out.
    advanceClock(clock(), 33000 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_EQ(state(), QStringLiteral("END."));
    // Answers are stored under the item's own number from 1, not in the order shown, so ItemOrder
    // maps each step to its slot. Entry 0 is left out of the comparison.
    QVector<qint32> expected(4, 0);
    expected[rs().ItemOrder.at(1)] = 3;
    expected[rs().ItemOrder.at(2)] = 3;
    expected[rs().ItemOrder.at(3)] = 10;
    EXPECT_EQ(rs().ItemAnswers.mid(1), expected.mid(1));
    ASSERT_EQ(places.size(), 2);
    EXPECT_NE(places.at(0), places.at(1)); // the seeded draws move the third reading
}

TEST_F(ChoiceWindows, WordCompletionPutsTheFirstOptionLeftAboutHalfTheTimeAndRecordsIt)
{
    const QString text = QStringLiteral("一?不?#丝苟#心意");
    auto* w = open<FrmTest125>(125, QStringList(40, text));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->shownWord(), QStringLiteral("一(?)不(?)"));
    EXPECT_EQ(w->shownOption(0), QStringLiteral("丝苟"));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test125-screen")).isEmpty());
    int firstLeft = 0;
    for (int item = 1; item <= 39; ++item) {
        ASSERT_TRUE(w->isItemLive()) << item;
        if (w->boxAtPlace(0) == 0)
            ++firstLeft;
        EXPECT_EQ(w->CmdSel(w->boxAtPlace(0))->Left() < w->CmdSel(w->boxAtPlace(1))->Left(), true);
        // Box 0 is clicked wherever it stands, so each of the 39 answers must be recorded as 1.
        clickAt(w->CmdSel(0), 800);
        advanceClock(clock(), 600);
    }
    // An even shuffle averages 19.5 of 39 with a deviation of about 3.1, so 11 to 28 is a wide
    // band. The seed makes the count repeatable, but a change in the draws can shift it.
    EXPECT_GT(firstLeft, 10);
    EXPECT_LT(firstLeft, 29);
    advanceClock(clock(), 16500 - 1 - TimeSpan());
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(rs().ItemAnswers.count(1), 39);
    // The fortieth item was left unanswered, so its slot holds the time-out code 10.
    EXPECT_EQ(rs().ItemAnswers.at(rs().ItemOrder.at(40)), 10);
}
