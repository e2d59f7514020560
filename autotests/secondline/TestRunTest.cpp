// The arithmetic of a second-line test run: item order, stems and choice buttons, lists, score,
// request bodies, countdown, elapsed bar and the back link's counters.
#include "secondline/core/TestRun.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace zub;
using namespace zub::testrun;

namespace {

// The choice buttons' ids and values in screen order.
QList<QPair<QString, QString>> buttons(const QString& html)
{
    // The pattern depends on the exact attribute order and on single quotes. The value ends at the
    // next single quote, so a raw quote in a choice would cut it short, while an escaped one is
    // captured whole.
    static const QRegularExpression input(QStringLiteral("<input type='button' id='(cmdchoice\\d+)' value='([^']*)'"));
    QList<QPair<QString, QString>> found;
    for (auto it = input.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        found.append({m.captured(1), m.captured(2)});
    }
    return found;
}

} // namespace

TEST(TestRunOrder, FixedOrderKeepsTheItemsAndAnyOtherIsAPermutation)
{
    // Passing a generator that reports a failure when called proves that order 1 draws no random
    // number; the 0.0 is there only to satisfy the signature.
    const Uniform never = [] { ADD_FAILURE() << "a fixed order draws nothing"; return 0.0; };
    QString used;
    QList<int> placed;
    // The callback gets each item as it is placed, and the used text has a slash on both sides of
    // each number, so that "/1/" cannot be found inside "/11/".
    EXPECT_EQ(itemOrder(5, 1, never, &used, [&](int j) { placed << j; }), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(used, "/1/2/3/4/5/");
    EXPECT_EQ(placed, (QList<int>{1, 2, 3, 4, 5}));

    for (quint32 seed : {1u, 7u, 99u}) {
        const QList<int> order = itemOrder(40, 0, maze::seededUniform(seed), &used);
        ASSERT_EQ(order.size(), 40);
        // Forty distinct whole numbers with minimum 1 and maximum 40 can only be 1 to 40, each
        // once.
        const QSet<int> distinct(order.cbegin(), order.cend());
        EXPECT_EQ(distinct.size(), 40) << "every item exactly once";
        EXPECT_EQ(*std::min_element(order.cbegin(), order.cend()), 1);
        EXPECT_EQ(*std::max_element(order.cbegin(), order.cend()), 40);
        EXPECT_NE(order, itemOrder(40, 1, never)) << "seed " << seed;
        // The string still holds the previous call's text when it is passed in, so starting with
        // the new first item shows that the call begins it afresh.
        EXPECT_TRUE(used.startsWith("/" + QString::number(order.first()) + "/"));
    }
    EXPECT_EQ(itemOrder(40, 2, maze::seededUniform(5)), itemOrder(40, 2, maze::seededUniform(5))) << "one seed, one order";
    // One of three gives the whole number 33 in the text and a filled part of 100px, a third of
    // 300.
    EXPECT_TRUE(orderProgressHtml(1, 3).contains("width:100px;background:#000088")) << orderProgressHtml(1, 3).toStdString();
    EXPECT_TRUE(orderProgressHtml(1, 3).contains(">33%<"));
}

TEST(TestRunItems, StemAndChoicesReadTheItemText)
{
    // The stem is the text before the first "#". The second argument picks the pronoun that
    // replaces Ta, TA and ta: 1 gives 她 and 2 gives 他.
    EXPECT_EQ(itemStem(QString::fromUtf8("Ta说TA和ta都来#是#否"), 1), QString::fromUtf8("她说她和她都来"));
    EXPECT_EQ(itemStem(QString::fromUtf8("Ta说TA和ta都来#是#否"), 2), QString::fromUtf8("他说他和他都来"));
    EXPECT_EQ(itemStem(QString::fromUtf8("没有选项"), 1), QString::fromUtf8("没有选项"));
    EXPECT_EQ(itemChoices(QString::fromUtf8("题#是,经常#否"), 1), (QStringList{QString::fromUtf8("是"), QString::fromUtf8("经常"), QString::fromUtf8("否")}))
        << "an ASCII comma splits a choice";
    // The empty parts left by a doubled "#" are dropped, and the pronoun is replaced in the
    // choices as well as in the stem.
    EXPECT_EQ(itemChoices(QString::fromUtf8("题##像Ta##否"), 1), (QStringList{QString::fromUtf8("像她"), QString::fromUtf8("否")}));
    // Without a "#" the whole text is stem, and the full-width comma does not split anything.
    EXPECT_EQ(itemChoices(QString::fromUtf8("题，没有井号"), 1), QStringList());
}

TEST(TestRunItems, ButtonsByTypeWithLettersUpToTheSeventh)
{
    const QStringList nine = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "it's"};
    // Type 1 keeps the list's order, so the place on screen equals the number in the id, whatever
    // the seed.
    const auto side = buttons(choiceButtonsHtml(nine, 1, "/pages/", maze::seededUniform(1)));
    ASSERT_EQ(side.size(), 9);
    EXPECT_EQ(side.at(0), qMakePair(QString("cmdchoice1"), QString("A.a1")));
    EXPECT_EQ(side.at(6), qMakePair(QString("cmdchoice7"), QString("G.a7")));
    EXPECT_EQ(side.at(7), qMakePair(QString("cmdchoice8"), QString(".a8"))) << "no letter past the seventh";
    // The helper reads the raw HTML, where the quote is still an entity; a browser would show it
    // as a plain quote.
    EXPECT_EQ(side.at(8).second, QString(".it&#39;s")) << "a quote stays inside the value";
    const QString html = choiceButtonsHtml(nine, 1, "/pages/", maze::seededUniform(1));
    // The buttons are written disabled, so a page that shows them has to enable them before a
    // click can count.
    EXPECT_TRUE(html.contains("class='btsel' style=\"background:#EEE url('/pages/bt_bg.gif') repeat-x;\" disabled='true'"));
    EXPECT_FALSE(html.contains("<div"));

    // Type 2 shuffles, and puts each button in a div of its own inside a left-aligned one.
    const QString shuffledHtml = choiceButtonsHtml(nine, 2, "/pages/", maze::seededUniform(3));
    EXPECT_TRUE(shuffledHtml.startsWith("<div style='text-align:left;padding-left:80px;'><div><input"));
    const auto shuffled = buttons(shuffledHtml);
    ASSERT_EQ(shuffled.size(), 9);
    QSet<QString> ids;
    QStringList letters;
    bool moved = false;
    for (int place = 0; place < 9; ++place) {
        const auto& b = shuffled.at(place);
        ids << b.first;
        // The prefix "cmdchoice" has nine characters, so mid(9) leaves the number: "cmdchoice7"
        // gives 7.
        const int number = b.first.mid(9).toInt();
        letters << b.second.section('.', 0, 0);
        // The number in the id must still lead to the original text after the shuffle, because a
        // click is recorded by that number and not by the place on screen.
        EXPECT_TRUE(b.second.endsWith(QString(nine.at(number - 1)).replace("'", "&#39;"))) << "the id keeps the choice number";
        moved = moved || number != place + 1;
    }
    EXPECT_EQ(ids.size(), 9);
    EXPECT_TRUE(moved);
    EXPECT_EQ(letters, (QStringList{"A", "B", "C", "D", "E", "F", "G", "", ""})) << "letters follow the screen";
    // A type other than 1 and 2, here 3, gives an empty string and no buttons.
    EXPECT_EQ(choiceButtonsHtml(nine, 3, "/pages/", maze::seededUniform(1)), "");
}

TEST(TestRunScore, ListsScoreAndBodies)
{
    // Items 1 and 3 keyed, 2 and 4 reversed; item 4 answered at an earlier start.
    const QStringList answers = {"0", "0", "3", "-"};
    EXPECT_EQ(keyList(answers), "003-");
    EXPECT_EQ(timeList({1500, 20, 0, 0}), "1500.20.0.0");
    // With five choices the highest value is 4. Item 1 is keyed and gives 0, item 2 is reversed
    // and gives 4 - 0, item 3 is keyed and gives 3. Item 4 has no answer in this run, so the "1"
    // from the earlier one counts, reversed to 4 - 1. The sum is 10.
    EXPECT_EQ(runScore(answers, "1010", "---1", 5), 0 + 4 + 3 + 3) << "a reversed first choice adds 4; the earlier answer counts";
    EXPECT_EQ(runScore({"0"}, "0", "", 5), 4);
    EXPECT_EQ(runScore({"4"}, "1", "-", 5), 4);
    // This body starts with "&" while the temporary save's body starts directly with its first
    // name; both forms are compared literally.
    EXPECT_EQ(uploadBody(10, "003-", "1500.20.0.0"), QString("&txtscore=10&txtKeys=003-&txtItems=1500.20.0.0"));
    EXPECT_EQ(uploadBody(-3, "1", "7 8"), QString("&txtscore=-3&txtKeys=1&txtItems=7+8")) << "only the times are encoded";
    EXPECT_EQ(tempSaveBody(8, "00--", "1.2.0.0"), QString("index=8&keylist=00--&timelist=1.2.0.0"));

    struct Due {
        int shown, count, before;
        bool due;
    };
    // A save is due at 10 or 20 shown with more than five items left: 10 of 16 leaves six and is
    // due, 10 of 15 leaves five and is not. Zero shown is not due, and neither is 10 of 27 when 12
    // were answered before.
    for (const Due& d : {Due{10, 27, 0, true}, Due{20, 27, 0, true}, Due{20, 25, 0, false}, Due{10, 16, 0, true},
                         Due{10, 15, 0, false}, Due{10, 27, 12, false}, Due{9, 27, 0, false}, Due{0, 27, 0, false}})
        EXPECT_EQ(tempSaveDue(d.shown, d.count, d.before), d.due) << d.shown << "/" << d.count << "/" << d.before;
}

TEST(TestRunTime, CountdownAndElapsedBar)
{
    // Minutes do not roll over into hours, so 3725 seconds are 62 minutes and 5 seconds. At 6000
    // seconds the minutes would need three digits, and the text is 00:00.
    const std::pair<qint64, const char*> texts[] = {{599, "09:59"}, {60, "01:00"}, {59, "00:59"}, {5, "00:05"}, {3725, "62:05"}, {6000, "00:00"}};
    for (const auto& [left, text] : texts)
        EXPECT_EQ(countdownText(left), text) << left;
    EXPECT_EQ(elapsedShare(0, 500), 0);
    // 500 characters allow 500 / 2.5 = 200 seconds, so 100 seconds fill half the bar. With no
    // characters the bar is full at once, without a division by zero.
    EXPECT_EQ(elapsedShare(100, 500), 50);
    EXPECT_EQ(elapsedShare(400, 500), 100) << "past characters / 2.5 the bar stays full";
    EXPECT_EQ(elapsedShare(10, 0), 100);
}

TEST(TestRunBack, StepBackShowsThePlaceBeforeAgain)
{
    struct Case {
        const char* list;
        int position, shown;
        const char* listAfter;
        int positionAfter, shownAfter;
    };
    // A step back drops the last two places and lowers both counters by two, so that the next
    // advance shows the dropped place before the current one. From 5 shown it leaves 3, and place
    // 4 comes next. Each step back also leaves one more leading comma.
    const Case cases[] = {
        {",,1,2,3", 3, 3, ",,,1", 1, 1},             // the third shown: place 2 comes next
        {",,1,2,3,4,5", 5, 5, ",,,1,2,3", 3, 3},
        {",,,1,2,3", 3, 3, ",,,,1", 1, 1},          // back again after a step back
        {",,1", 1, 1, ",", 0, 0},                    // too early: from the start
    };
    for (const Case& c : cases) {
        ShownPlaces p{c.list, c.position, c.shown};
        stepBack(p);
        EXPECT_EQ(p.list, c.listAfter) << c.list;
        EXPECT_EQ(p.position, c.positionAfter) << c.list;
        EXPECT_EQ(p.shown, c.shownAfter) << c.list;
    }
}
