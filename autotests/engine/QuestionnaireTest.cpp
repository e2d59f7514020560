// The generic questionnaire: its captions, item codes and statement items as rules, and whole
// runs driven by clicks, keys and time-outs on the manual clock, with sections and their
// instruction boxes.
#include "EngineFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "support/ServiceFixture.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmTest0.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"

#include <QTest>

using namespace qemtest;

namespace {

// Runs a rule that raises; true when it did.
template <class F>
bool raises(F&& f)
{
    // Only common::Error counts as a refusal. Another exception type passes through and fails the
    // calling test instead of looking like the expected result.
    try {
        f();
    } catch (const common::Error&) {
        return true;
    }
    return false;
}

// Fills a short caption list up to seven entries, the length the tests expect from optionCaptions.
// A list of seven comes back unchanged, and a longer one would not be cut.
QStringList padded(QStringList captions)
{
    while (captions.size() < 7)
        captions.append(QString());
    return captions;
}

} // namespace

// The tens digit of a code picks the scale kind and the units digit the label family, so 42 is
// kind 4, family 2. Kinds without buttons, such as 72 and 99, still give seven entries, all of
// them empty.
TEST(QuestionnaireRules, CaptionsFollowTheScaleKindAndLabelFamily)
{
    const QStringList agree5 = {"很不符合", "不太符合", "中间状态", "有些符合", "非常符合"};
    // Test 231 gives these captions for code 1 and for code 72, although 72 means no buttons in
    // test 0. The test index is therefore looked at before the kind.
    const QStringList seven231 = {"完全(1)", "偏(1)", "稍偏(1)", "(1)=(2)", "稍偏(2)", "偏(2)", "完全(2)"};
    const struct {
        qint32 test;
        int code;
        QStringList captions;
    } cases[] = {
        {0, 1, agree5}, // the code 00 is read as 01
        {0, 8, {"很不重要", "不太重要", "可有可无", "比较重要", "极其重要"}},
        {0, 14, {"很不喜欢", "不太喜欢", "有点喜欢", "非常喜欢"}},
        {0, 25, {"完全否定", "非常否定", "基本否定", "基本肯定", "比较肯定", "非常肯定"}},
        {0, 33, {"从不如此", "很少如此", "不太如此", "中间状态", "有时如此", "常常如此", "总是如此"}},
        {0, 42, {"不同意", "同　意"}},
        {0, 53, {"从　不", "不确定", "总　是"}},
        {0, 72, {}},
        {0, 99, {}},
        {231, 1, seven231},
        {231, 72, seven231},
        {262, 45, {"选择(1)", "选择(2)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionCaptions(c.test, c.code), padded(c.captions)) << c.test << " / " << c.code;
    // A family the kind does not have.
    for (int code : {9, 10, 16, 37, 40, 56, -5})
        EXPECT_TRUE(raises([&] { optionCaptions(0, code); })) << code;
    // Even with its fixed captions, test 231 refuses a family its kind lacks, so the code must
    // stay valid there too.
    EXPECT_TRUE(raises([] { optionCaptions(231, 37); }));
}

TEST(QuestionnaireRules, ItemCodesStatementItemsTicksAndSections)
{
    // Codes are two characters per item and items count from 1: item 3 of "001453" takes the fifth
    // and sixth characters, 53. Item 1 holds 00, which is read as 1.
    EXPECT_EQ(itemCode(QStringLiteral("001453"), 1), 1);
    EXPECT_EQ(itemCode(QStringLiteral("001453"), 2), 14);
    EXPECT_EQ(itemCode(QStringLiteral("001453"), 3), 53);
    // The four refusals are an item past the end, an item with half a pair, a pair with a letter
    // in it, and item 0, which lies before the first item.
    for (const auto& [codes, n] : std::initializer_list<std::pair<const char*, int>>{{"0014", 3}, {"001", 2}, {"0a14", 1}, {"00", 0}})
        EXPECT_TRUE(raises([&] { itemCode(QString::fromLatin1(codes), n); })) << codes << " " << n;

    // Only the first two "#" separate: stem, first statement, then all the rest. That is why
    // "#really" stays inside the second statement.
    EXPECT_EQ(statementItemText(QStringLiteral("Which fits you?#I plan ahead#I act at once#really")),
              QStringLiteral("Which fits you?<div style=font-size:15pt;margin-top:20;line-height:23pt>(1)<b>I plan ahead"
                             "</b><br>(2)<b>I act at once#really</b></div>"));
    EXPECT_TRUE(raises([] { statementItemText(QStringLiteral("stem#only one")); }));
    EXPECT_EQ(itemPageHtml(QStringLiteral("文字"), QStringLiteral("宋体")),
              QStringLiteral("<div align=center><table width=520><tr><td style=font-size:24pt;line-height:36pt;"
                             "letter-spacing:2pt;font-family:宋体><b>文字</b></td></tr></table></div>"));

    // The tick grows with the square root of the text length, and eleven ticks make the time-out.
    // The values fit 4000 * sqrt(length / 36): 16 characters give 2666.7, rounded to 2667. An
    // empty text gives 0.
    EXPECT_EQ(itemTickMs(36), 4000); // 44 seconds to its time-out
    EXPECT_EQ(itemTickMs(16), 2667);
    EXPECT_EQ(itemTickMs(10), 2108);
    EXPECT_EQ(itemTickMs(0), 0);

    // The sizes add up to the item count of each test: 127 for 210, 210 for 211 and 189 for 225.
    // An empty list means the test has no sections.
    EXPECT_EQ(sectionSizes(210), (QVector<qint32>{43, 40, 44}));
    EXPECT_EQ(sectionSizes(211), (QVector<qint32>{90, 120}));
    EXPECT_EQ(sectionSizes(225), (QVector<qint32>{60, 60, 60, 9}));
    EXPECT_TRUE(sectionSizes(0).isEmpty());
    // The positions are the section starts worked out from the sizes above: for 210 they are 1, 43
    // + 1 = 44 and 43 + 40 + 1 = 84.
    const struct {
        qint32 test;
        qint32 position;
        const char* part;
    } boxes[] = {{210, 1, "第一部分测验"}, {210, 44, "第二部分测验"}, {210, 84, "最后部分测验"},
                 {211, 1, "由90个陈述句"}, {211, 91, "由120个陈述句"}, {225, 1, "您所喜欢的事情"},
                 {225, 61, "您所擅长的事情"}, {225, 121, "您所感兴趣的职业"}, {225, 181, "您对工作的要求是什么？"}};
    for (const auto& b : boxes) {
        const QString text = sectionText(b.test, b.position);
        EXPECT_TRUE(text.contains(QString::fromUtf8(b.part))) << b.test << " / " << b.position;
        EXPECT_TRUE(text.endsWith(QStringLiteral("请你点击下面的“确定”按钮开始测试 ...</p>"))) << b.test << " / " << b.position;
    }
    // The last section of 210 repeats the last text of its first box.
    EXPECT_TRUE(sectionText(210, 84).endsWith(QStringLiteral("[3] 然后仔细阅读每一句陈述，并判断符合你求职时的想法的程度。</p>"
                                                             "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")));
    // An empty text marks a position that opens no section. Position 44 starts a section in 210
    // but not in 211, and 43 and 189 are the last positions of their sections.
    for (const auto& [test, position] : std::initializer_list<std::pair<int, int>>{{210, 2}, {210, 43}, {211, 44}, {225, 189}, {0, 1}})
        EXPECT_TRUE(sectionText(test, position).isEmpty()) << test << " / " << position;
}

namespace {

// Plays whole runs of FrmTest0 through the class object. Call startRun first: the other helpers
// read the window it returns or the run state it fills. Waits happen only when a test advances the
// manual clock.
class Questionnaire : public EngineTest {
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
    }

    // Writes the test's items and codes as the client does, opens the introduction page,
    // presses start and runs the start tick: the first item is 100 ms away.
    FrmTest0* startRun(qint32 testIndex, const QStringList& texts, const QString& codes, int timeoutLimit,
                       const QString& webBase = {})
    {
        // makeClass comes first because it provides the object that the following settings are
        // written to, and start() comes last so that the run sees them.
        makeClass(testIndex, int(texts.size()));
        m_cls.set(QStringLiteral("HL"), codes);
        // The list needs a separator after its last text as well: two items become a@#$@b@#$@.
        // ItemCreate puts the run into "ERROR." when that closing separator is absent.
        m_cls.set(QStringLiteral("jl"), texts.join(QStringLiteral("@#$@")) + QStringLiteral("@#$@"));
        m_cls.set(QStringLiteral("LL"), timeoutLimit);
        m_cls.set(QStringLiteral("CL"), webBase);
        start();
        auto* w = pressStart<FrmTest0>();
        // Ten milliseconds run the start tick but do not reach the first item, so callers can
        // still look at the order and the budget before they advance by another 100.
        advanceClock(clock(), 10);
        return w;
    }

    // The captions of the buttons a member can press now.
    static QStringList activeCaptions(FrmTest0* w)
    {
        // Hidden and disabled buttons are both left out, so the result is the unpadded caption
        // list in button order, and empty for an item that cannot be answered.
        QStringList out;
        for (int i = 0; i < w->selCount(); ++i)
            if (w->PicSel(i)->isVisible() && w->PicSel(i)->isEnabled())
                out.append(w->lblSel(i)->caption());
        return out;
    }

    // The option counts from 0 and is the number later found in ItemAnswers: a click on option 2
    // is stored as 2.
    static void click(FrmTest0* w, int option)
    {
        QTest::mouseClick(w->PicSel(option), Qt::LeftButton, {}, QPoint(10, 10));
    }

    // The item shown now, by its number.
    int shownItem() { return rs().ItemOrder[rs().CurrentItem]; }

};

} // namespace

TEST_F(Questionnaire, MixedItemCodesRunWithClicksKeysAndTimeOutsToTheirStrings)
{
    // The local service stands in for the web site, so that the error report caused by item 8 can
    // be read back at the end.
    ServiceFixture service;
    ASSERT_TRUE(service.start());

    enum How { Click, Key, TimeOut };
    // One row per item, serving as both script and expectation: option is also the stored answer,
    // with 9 for a time-out, and ms is also the stored time. The time-outs are eleven ticks for
    // the given length: 9 characters tick every 2000 ms and end at 22000.
    const struct Item {
        const char* code;
        int length;
        How how;
        int option;
        int ms;
        QStringList captions;
    } items[] = {
        {"00", 9, Click, 2, 1500, {"很不符合", "不太符合", "中间状态", "有些符合", "非常符合"}},
        {"14", 9, Key, 3, 2300, {"很不喜欢", "不太喜欢", "有点喜欢", "非常喜欢"}},
        {"53", 9, Click, 1, 800, {"从　不", "不确定", "总　是"}},
        {"31", 9, Key, 6, 3100, {"极不符合", "很不符合", "不太符合", "中间状态", "有些符合", "比较符合", "非常符合"}},
        {"25", 9, Click, 5, 1200, {"完全否定", "非常否定", "基本否定", "基本肯定", "比较肯定", "非常肯定"}},
        {"41", 9, Key, 1, 2500, {"不符合", "符　合"}},
        {"72", 36, TimeOut, 9, 44000, {}},  // a kind without buttons
        {"37", 9, TimeOut, 9, 22000, {}},   // no family 7 in kind 3: reported, and it still times out
        {"02", 16, TimeOut, 9, 29337, {"很不同意", "不太同意", "中间状态", "有些同意", "非常同意"}}, // the last item
    };
    const int n = int(std::size(items));
    QStringList texts;
    QString codes;
    for (int i = 0; i < n; ++i) {
        // The dots bring each text to its exact length, because the length decides the tick and so
        // the time-out. "Item 7" becomes 36 characters and lasts 44000 ms.
        texts.append(QStringLiteral("Item %1").arg(i + 1).leftJustified(items[i].length, QLatin1Char('.')));
        codes += QString::fromLatin1(items[i].code);
    }
    // The limit of 2 time-outs is passed only by the third one. Items 7, 8 and 9 time out and item
    // 9 is kept last in the order, so the count cannot pass the limit before all items have been
    // shown.
    FrmTest0* w = startRun(0, texts, codes, 2, service.baseUrl());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().SecondsPerItem, 12);
    // The budget is the seconds per item times the item count: 12 * 9 = 108.
    EXPECT_EQ(rs().BudgetSeconds, 108);
    EXPECT_EQ(w->selCount(), 7);
    advanceClock(clock(), 100);

    for (int k = 1; k <= n; ++k) {
        ASSERT_TRUE(w->isItemLive()) << "position " << k;
        // Items come in shuffled order. The caption counts positions, while texts, expected
        // answers and the result arrays go by item number, so the two must not be mixed.
        const int item = shownItem();
        const Item& it = items[item - 1];
        const QString text = texts.at(item - 1);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- %1/%2 -").arg(k).arg(n));
        EXPECT_EQ(w->itemHtml(), itemPageHtml(text, languageFontName()));
        EXPECT_EQ(activeCaptions(w), it.captions);
        if (item == 1) {
            EXPECT_TRUE(w->WBItem()->bodyText().contains(text)); // the real page shows the item
        }

        // Times count from the item's show; a read of the page may already have moved the clock.
        auto waitUntilItemTime = [&](int ms) { advanceClock(clock(), ms - TimeSpan()); };
        switch (it.how) {
        case Click:
            // The wait is what remains, not the full time: if reading the page of item 1 took 30
            // ms, the clock moves 1470 and the click still falls on 1500.
            waitUntilItemTime(it.ms);
            click(w, it.option);
            break;
        case Key:
            // Only item 6 comes here. Its 2500 ms are the 1000 before the refused keys plus the
            // 1500 after them, so neither refused key may end the item or restart its time.
            if (it.option == 1) {
                waitUntilItemTime(1000);
                QTest::keyClick(w, Qt::Key_C); // no such button on a two-button item
                rs().LastKeyUpTime = keyClockSeconds(); // as if a key answer was just given
                QTest::keyClick(w, Qt::Key_B);          // within 1.5 seconds of it
                EXPECT_TRUE(w->isItemLive());
                // Exactly 1.5 seconds is enough for the next key to count, as the limit itself is
                // accepted.
                advanceClock(clock(), 1500);
            } else {
                waitUntilItemTime(it.ms);
            }
            // Keys follow the buttons from A on: option 3 is D and option 6 is G.
            QTest::keyClick(w, Qt::Key(Qt::Key_A + it.option));
            break;
        case TimeOut:
            // Stopping one millisecond short shows that the item does not end early; the last
            // millisecond then ends it.
            waitUntilItemTime(it.ms - 1);
            EXPECT_TRUE(w->isItemLive());
            advanceClock(clock(), 1);
            break;
        }
        // An answer closes the item at once and the next one appears 400 ms later. After the last
        // item no wait is needed, and the run must already have ended.
        EXPECT_FALSE(w->isItemLive());
        EXPECT_EQ(rs().ItemAnswers[item], it.option);
        EXPECT_EQ(rs().ItemTimes[item], it.ms);
        if (k < n)
            advanceClock(clock(), 400);
    }

    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(m_cls.get(QStringLiteral("BG")).toInt(), n);
    // The strings are in item order, whatever order was shown: two digits per answer, and for the
    // times a "." after each one.
    EXPECT_EQ(m_cls.get(QStringLiteral("CG")).toString(), QStringLiteral("020301060501090909"));
    EXPECT_EQ(m_cls.get(QStringLiteral("DG")).toString(), QStringLiteral("1500.2300.800.3100.1200.2500.44000.22000.29337."));
    EXPECT_EQ(rs().TimeoutCount, 3);
    EXPECT_EQ(rs().QuitTries, 99);
    EXPECT_EQ(w->LblItemNumber()->caption(), QString(QChar(0x3000)));
    EXPECT_FALSE(w->WBItem()->isVisible());
    EXPECT_EQ(w->PicShow()->Point(4000, 3000), QColor(240, 240, 240)); // the ring of "THE END"
    for (int i = 0; i < w->selCount(); ++i)
        EXPECT_FALSE(w->PicSel(i)->isEnabled()) << i;

    // Only item 8 is reported. Item 7 has no buttons either, but its kind is a valid one, so a
    // second report here would be wrong.
    const QList<service::LogEntry> reports = service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.at(0).query.startsWith(QStringLiteral("func=DLL_FrmTest0_ItemShow&errnum=9&")))
        << reports.at(0).query.toStdString();
    EXPECT_TRUE(reports.at(0).query.contains(QStringLiteral("&details=") + QString(texts.at(7)).replace(' ', '_') + QLatin1Char('[')));
}

TEST_F(Questionnaire, StatementTestsAndAOneItemTest)
{
    const QString twoStatements = QStringLiteral("哪一种更像你？#我喜欢计划#我喜欢即兴");
    // The third item of test 231 lacks its two statements, and its code 72 would mean no buttons
    // in test 0. The first two items show that 231 takes its captions from the test index.
    const struct {
        qint32 test;
        QStringList texts;
        QString codes;
        QList<QPair<int, bool>> answers; // per position: option, by key
        QStringList captions;
    } runs[] = {
        {231, {twoStatements, twoStatements + QStringLiteral("#再说"), QStringLiteral("没有两个陈述")}, "010172",
         {{6, false}, {3, true}, {9, false}},
         {"完全(1)", "偏(1)", "稍偏(1)", "(1)=(2)", "稍偏(2)", "偏(2)", "完全(2)"}},
        {262, {twoStatements, twoStatements}, "0101", {{1, false}, {0, true}}, {"选择(1)", "选择(2)"}},
        {0, {QStringLiteral("我常常感到紧张。")}, "04", {{3, false}}, {"很不喜欢", "不太喜欢", "中间状态", "有点喜欢", "非常喜欢"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.test);
        FrmTest0* w = startRun(run.test, run.texts, run.codes, 3);
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 100);
        QString expected;
        for (int k = 1; k <= run.texts.size(); ++k) {
            ASSERT_TRUE(w->isItemLive()) << k;
            const int item = shownItem();
            const QString text = run.texts.at(item - 1);
            // The answer is looked up by item number, since the shuffle may swap the items before
            // the last one.
            const auto [option, byKey] = run.answers.at(item - 1);
            if (option == 9) { // no two statements: reported, no button, the item times out
                EXPECT_EQ(w->itemHtml(), QString());
                EXPECT_TRUE(activeCaptions(w).isEmpty());
                // The time-out still follows from the raw text when no page could be built: 6
                // characters give a tick of 1633 ms and an end at 17963.
                advanceClock(clock(), 11 * itemTickMs(int(text.size())));
            } else {
                const bool statements = run.test == 231 || run.test == 262;
                EXPECT_EQ(w->itemHtml(), itemPageHtml(statements ? statementItemText(text) : text, languageFontName()));
                EXPECT_EQ(activeCaptions(w), run.captions);
                // 1600 ms lies beyond the 1.5 seconds required between two key answers, so the key
                // below is accepted whatever was pressed before.
                advanceClock(clock(), 1600);
                if (byKey)
                    QTest::keyClick(w, Qt::Key(Qt::Key_A + option));
                else
                    click(w, option);
            }
            EXPECT_FALSE(w->isItemLive()) << k;
            EXPECT_EQ(rs().ItemAnswers[item], option);
            advanceClock(clock(), 400);
        }
        // Builds the answer string in item order, which for test 231 gives 060309.
        for (int i = 1; i <= run.texts.size(); ++i)
            expected += answerText(run.answers.at(i - 1).first);
        EXPECT_EQ(state(), QStringLiteral("END."));
        EXPECT_EQ(m_cls.get(QStringLiteral("CG")).toString(), expected);
        // Every item was shown and timed, so the strings hold every item, a one-item test too.
        EXPECT_EQ(m_cls.get(QStringLiteral("BG")).toInt(), run.texts.size());
        EXPECT_EQ(m_cls.get(QStringLiteral("DG")).toString().count(QLatin1Char('.')), run.texts.size());
    }
}

TEST_F(Questionnaire, SectionedTestsOpenEachSectionWithItsBoxWhileTheBudgetWaits)
{
    // Test 210: 127 items in sections of 43, 40 and 44.
    QStringList texts;
    for (int i = 1; i <= 127; ++i)
        texts.append(QStringLiteral("Statement %1").arg(i));
    // 254 zeros are 127 codes of 00, each read as 01.
    FrmTest0* w = startRun(210, texts, QString(254, QLatin1Char('0')), 3);
    ASSERT_NE(w, nullptr);
    const QVector<qint32>& order = rs().ItemOrder;
    for (int k = 1; k <= 127; ++k) {
        // Each position must hold an item of its own section, so the shuffle never carries a
        // statement across a border. The last item of each section also keeps its place, as
        // checked after the loop.
        const int section = k <= 43 ? 0 : k <= 83 ? 1 : 2;
        const int first = section == 0 ? 1 : section == 1 ? 44 : 84;
        const int last = section == 0 ? 43 : section == 1 ? 83 : 127;
        EXPECT_GE(order[k], first) << k;
        EXPECT_LE(order[k], last) << k;
    }
    EXPECT_EQ(order[43], 43);
    EXPECT_EQ(order[83], 83);
    EXPECT_EQ(order[127], 127);

    ScriptedTips tips;
    const qint32 budget = rs().BudgetSeconds;
    bool budgetStood = false;
    // The box opens from within advanceClock, so its answer has to be scripted before the clock
    // moves. The callback runs while the box is still open.
    tips.answerWith(
        [&](const platform::TipBoxRecord& box) {
            EXPECT_TRUE(box.modal);
            EXPECT_TRUE(box.onTop);
            EXPECT_TRUE(box.showButtons);
            EXPECT_EQ(box.timeOut, 300);
            advanceClock(clock(), 5000); // reading the box takes no budget and shows no item
            // The flag starts as false, so it also proves that the box appeared at all.
            budgetStood = rs().BudgetSeconds == budget && !w->isItemLive();
            return platform::TipBoxAnswer::Confirm;
        },
        QStringLiteral("第一部分测验"));
    advanceClock(clock(), 100);
    EXPECT_TRUE(budgetStood);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->itemHtml(), itemPageHtml(texts.at(shownItem() - 1), languageFontName()));
    EXPECT_TRUE(rs().Face->TmrLeft()->isEnabled()); // running again after the box
    const qint32 shownBudget = rs().BudgetSeconds;
    // Two seconds on the clock take two from the budget, which shows that the timer counts again
    // once the box is closed.
    advanceClock(clock(), 2000);
    EXPECT_EQ(rs().BudgetSeconds, shownBudget - 2);

    // The first position of the second section.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第二部分测验"));
    click(w, 0);
    // Moving CurrentItem after the click but before the 400 ms are over makes position 44 the next
    // one shown, without playing the positions in between.
    rs().CurrentItem = 44;
    advanceClock(clock(), 400);
    EXPECT_TRUE(w->isItemLive());
    EXPECT_GE(shownItem(), 44);
    EXPECT_EQ(tips.boxes().size(), 2);
    m_cls.release(); // asks nothing: 126 of 127 items were never timed

    // Test 225: 189 items in four sections; each shown text loses its last character.
    texts.clear();
    // The trailing "#" is the character that test 225 drops, so the page must show "Activity 12"
    // for "Activity 12#".
    for (int i = 1; i <= 189; ++i)
        texts.append(QStringLiteral("Activity %1#").arg(i));
    ScriptedTips tips225;
    tips225.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("您所喜欢的事情"));
    w = startRun(225, texts, QString(378, QLatin1Char('1')), 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 100);
    ASSERT_TRUE(w->isItemLive());
    const QString shown = texts.at(shownItem() - 1).chopped(1);
    EXPECT_EQ(w->itemHtml(), itemPageHtml(shown, languageFontName()));
    EXPECT_LE(shownItem(), 60);
    // The tick follows the shortened text: "Activity 12" has 11 characters and ticks every 2211
    // ms, where the 12 of the raw text would give 2309.
    const int tick = itemTickMs(int(shown.size()));
    advanceClock(clock(), 11 * tick);
    EXPECT_EQ(rs().ItemTimes[rs().ItemOrder[1]], 11 * tick);
}
