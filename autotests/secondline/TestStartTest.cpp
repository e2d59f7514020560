// The done check's answer read into the start decision, and a resumed run's answers.
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/TestStart.h"

#include <gtest/gtest.h>

using namespace zub;

TEST(TestStartCheck, AnswerDecidesTheStart)
{
    // One service answer and the fields it must give; step and keys stay at 0 and empty unless the
    // run is resumed.
    struct Case {
        const char* answer;
        DoneCheck::Outcome outcome;
        qint32 need, own, step;
        const char* keys;
    };
    // Having exactly the needed points is enough for a new run. A run to go on with is resumed
    // when its days done are 0, and only then are step and keys taken over. Reading stops at the
    // first score that is not a number: an empty need leaves own at 0 although the answer says 5,
    // while an unreadable own score keeps the need of 20 already read.
    const Case cases[] = {
        {"<NEEDSCORE>20</NEEDSCORE><MYSCORE>10</MYSCORE><DLLBACK>False</DLLBACK>", DoneCheck::NeedPoints, 20, 10, 0, ""},
        {"<NEEDSCORE>20</NEEDSCORE><MYSCORE>20</MYSCORE><DLLBACK>False</DLLBACK>", DoneCheck::NewRun, 20, 20, 0, ""},
        {"<NEEDSCORE>0</NEEDSCORE><MYSCORE>5</MYSCORE><DLLBACK>True</DLLBACK><DAYSDONE>0</DAYSDONE><STEP>12</STEP><KEYLIST>1-2-3</KEYLIST>",
         DoneCheck::Resume, 0, 5, 12, "1-2-3"},
        {"<NEEDSCORE>0</NEEDSCORE><MYSCORE>5</MYSCORE><DLLBACK>True</DLLBACK><DAYSDONE>2</DAYSDONE><STEP>12</STEP>", DoneCheck::Refused, 0, 5, 0, ""},
        {"<NEEDSCORE>0</NEEDSCORE><MYSCORE>5</MYSCORE><DLLBACK>True</DLLBACK><DAYSDONE>-1</DAYSDONE><STEP>x</STEP>", DoneCheck::Refused, 0, 5, 0, ""},
        {"<NEEDSCORE></NEEDSCORE><MYSCORE>5</MYSCORE><DLLBACK>False</DLLBACK>", DoneCheck::Refused, 0, 0, 0, ""},
        {"<NEEDSCORE>20</NEEDSCORE><MYSCORE>ten</MYSCORE><DLLBACK>False</DLLBACK>", DoneCheck::Refused, 20, 0, 0, ""},
        {"", DoneCheck::Refused, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const DoneCheck check = readDoneCheck(QString::fromUtf8(c.answer));
        EXPECT_EQ(check.outcome, c.outcome) << c.answer;
        EXPECT_EQ(check.need, c.need) << c.answer;
        EXPECT_EQ(check.own, c.own) << c.answer;
        EXPECT_EQ(check.step, c.step) << c.answer;
        EXPECT_EQ(check.keys, QString::fromUtf8(c.keys)) << c.answer;
    }
    // The needed points come first and the member's own second, and the lines are separated by CR
    // LF.
    EXPECT_EQ(pointsQuestion(20, 10), QString::fromUtf8("使用本测试所需积分：20\r\n您现有积分：10，不足以使用本测试！\r\n\r\n想要了解积分政策吗？"));
}

TEST(TestStartCheck, ResumedAnswersFitTheItems)
{
    // A "-" stands for an item without an answer, so the count is 3 although the text has five
    // characters.
    EXPECT_EQ(answeredBefore("1-2-3"), 3);
    EXPECT_EQ(answeredBefore(""), 0);
    // Five characters are padded with three dashes to one per item; a longer text is cut, so that
    // each character belongs to an existing item.
    EXPECT_EQ(resumeAnswers("1-2-3", 8), "1-2-3---") << "missing answers are none";
    EXPECT_EQ(resumeAnswers("", 4), "----");
    EXPECT_EQ(resumeAnswers("12345", 3), "123");
    EXPECT_EQ(answeredBefore(resumeAnswers("12345", 3)), 3);
}

TEST(TestStartCheck, StartTakesTheDefinitionsValues)
{
    // The ITEM_ORDER is left empty and one tag is in lower case on purpose, to show that both are
    // still read. The gap before q4 must end the list of questions.
    QString html = "<div id=\"TESTINFO\"><PRICE>5</PRICE><TIME_LIMIT>1800</TIME_LIMIT><HOWTOUSE>01. 读题。</HOWTOUSE></div>"
                   "<div id=\"ITEMS\"><ITEM_INFO>请按平时的情况作答。</ITEM_INFO><ITEM_ORDER></ITEM_ORDER></div>"
                   "<div id=\"QUES\"><TT>基本情况</TT></div><div id=\"q1\">年龄#甲#乙</div><div id=\"q2\">学历#甲</div>"
                   "<div id=\"q4\">after a gap</div>"
                   "<div id=\"e0\"><TT>自评</TT><MAX>很好</MAX><min>很差</min></div>";
    // The first digit of each item is its keying mark, 1 for odd and 0 for even numbers. It must
    // end up in the keys and not in the item text.
    for (int i = 1; i <= 40; ++i)
        html += QString("<div id=\"i%1\">%2item%1#a#b</div>").arg(i).arg(i % 2);
    html += "<div id=\"i42\">1after a gap#a#b</div>";
    FrmWb wb;
    wb.WBAddHtml(html);
    QList<int> progress;
    const StartContent c = readStartContent(wb, [&](int p) { progress << p; });
    EXPECT_EQ(c.price, "5");
    EXPECT_EQ(c.timeLimit, 1800);
    EXPECT_EQ(c.howToUse, QString::fromUtf8("01. 读题。"));
    EXPECT_EQ(c.itemInfo, QString::fromUtf8("请按平时的情况作答。"));
    // An empty order reads as 0, which itemOrder shuffles.
    EXPECT_EQ(c.itemOrder, 0);
    EXPECT_EQ(c.quesTitle, QString::fromUtf8("基本情况"));
    EXPECT_EQ(c.quesParts, (QStringList{QString::fromUtf8("年龄#甲#乙"), QString::fromUtf8("学历#甲")}));
    EXPECT_EQ(c.evalTitle, QString::fromUtf8("自评"));
    EXPECT_EQ(c.evalMax, QString::fromUtf8("很好"));
    EXPECT_EQ(c.evalMin, QString::fromUtf8("很差"));
    // Reading stops at the first missing number, so i42 is not taken.
    ASSERT_EQ(c.items.size(), 40);
    EXPECT_EQ(c.keys, QString("10").repeated(20));
    EXPECT_EQ(c.items.first(), "item1#a#b");
    // Items 1 to 9 have nine characters each, such as "item1#a#b", and the 31 items from 10 to 40
    // have ten: 81 + 310 = 391.
    EXPECT_EQ(c.totalLength, 9 * 9 + 31 * 10);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));

    // A pane without any definition gives empty lists and no failure.
    FrmWb empty;
    const StartContent none = readStartContent(empty);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.keys.isEmpty());

    // The start fills the current test: a resumed run keeps its answers and counts them, the
    // run's own fields left by an earlier test start empty, the done check's points stay.
    resetCurrentRecords();
    // These values stand for what was there before the start: the points must survive the fill,
    // the position and the answers must not.
    currentTest().needScore = 20;
    currentTest().position = 9;
    currentTest().answers = QStringList{"1"};
    // The resume text has 5 + 35 = 40 characters, one per item, and three of them are answers.
    fillCurrentTest(c, 7, QString::fromUtf8("性格"), 12, QString("12--3") + QString(35, '-'));
    const CurrentTestRecord& t = currentTest();
    EXPECT_EQ(t.needScore, 20);
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.price, 5);
    EXPECT_EQ(t.timeLimit, 1800);
    EXPECT_EQ(t.itemCount, 40);
    EXPECT_EQ(t.keyingMarks, c.keys);
    EXPECT_EQ(t.totalChars, c.totalLength);
    EXPECT_EQ(t.questions.size(), 2);
    EXPECT_EQ(t.step, 12);
    EXPECT_EQ(t.answeredBefore, 3);
    EXPECT_EQ(t.position, 0);
    EXPECT_TRUE(t.answers.isEmpty());
    fillCurrentTest(c, 7, QString::fromUtf8("性格"), 0, {});
    EXPECT_EQ(currentTest().resumeKeys, QString(40, '-')) << "a new run has one \"-\" per item";
    EXPECT_EQ(currentTest().answeredBefore, 0);
    // The current test is shared by the whole process, so it is cleared for the tests that follow.
    resetCurrentRecords();
}
