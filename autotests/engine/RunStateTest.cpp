// The test library's class, its caller check and user data, the window table, the item
// arrays and result strings, the quit rule, and the engine's clocks.
#include "EngineFixture.h"

#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/frame/TestWindow.h"

#include <QFile>

using namespace qemtest;

TEST_F(EngineTest, ClassStartsDoingAndMatchesMembersWithoutRegardToCase)
{
    // makeClass writes the members in lower case, while other tests use upper case for them; both
    // spellings must reach the same member.
    platform::ObjectRef& cls = makeClass(21, 3);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_EQ(rs().ItemCount, 3);                       // written as "il"
    EXPECT_EQ(rs().ItemFont, QStringLiteral("宋体"));   // written as "nl"
    EXPECT_EQ(rs().TestIndex, 21);
    // The call reports success although the text is no number, and the earlier index 21 stays. A
    // caller therefore cannot learn from the return value that a value was dropped.
    EXPECT_TRUE(cls.set(QStringLiteral("gl"), QStringLiteral("not a number"))); // a setter ignores its failure
    EXPECT_EQ(rs().TestIndex, 21);
    // Before anything has been saved the results read as 0 and an empty text, not as an error.
    EXPECT_EQ(cls.get(QStringLiteral("bg")).toInt(), 0);
    EXPECT_EQ(cls.get(QStringLiteral("cg")).toString(), QString());
}

// A refusal is silent: the state stays "DOING." and no window opens, so the absence of a form is
// the only sign of it here.
TEST_F(EngineTest, RefusedTokensLeaveTheLibraryIdle)
{
    const QString owner = QString::fromLatin1(kOwner);
    struct Case {
        const char* what;
        QString token;
    };
    const QDateTime now = clock().now();
    // A token carries the time at which it is built, so the clock is set to the wanted moment and
    // put back at once. Without the second step the check would compare the token with its own
    // time and accept it.
    auto tokenAt = [&](const QDateTime& t, const QString& name) {
        clock().setNow(t);
        const QString token = common::token::buildTestToken(QStringLiteral("Probe test"), name);
        clock().setNow(now);
        return token;
    };
    // The name of the test, the login and the time each have to fit. The limits are not symmetric:
    // two minutes in the future is refused, while an hour in the past is accepted below.
    const QList<Case> refused = {
        {"empty", QString()},
        {"another test's name", common::token::buildTestToken(QStringLiteral("Other"), QStringLiteral("member01"))},
        {"another login", common::token::buildTestToken(QStringLiteral("Probe test"), QStringLiteral("member02"))},
        {"two minutes ahead", tokenAt(now.addSecs(120), QStringLiteral("member01"))},
        {"garbage", QStringLiteral("not-a-token")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // A new object for each case keeps an earlier refusal from affecting the next, and the
        // token is replaced before start(), where the check takes effect.
        makeClass(21, 3).set(QStringLiteral("PL"), c.token);
        start();
        EXPECT_EQ(state(), QStringLiteral("DOING."));
        EXPECT_TRUE(platform::openForms(owner).isEmpty());
    }

    // A token made an hour ago passes: the introduction page opens.
    makeClass(21, 3).set(QStringLiteral("PL"), tokenAt(now.addSecs(-3600), QStringLiteral("member01")));
    start();
    EXPECT_NE(platform::findForm(QStringLiteral("FrmFace"), owner), nullptr);
}

TEST_F(EngineTest, UserDataAndFooterAreParsedAsWritten)
{
    struct Case {
        QString text;
        QString id;
        bool agent;
        QString letters;
        QString oi;
    };
    // Text without tags is the user id as a whole. Only an AG of 1 makes an agent, so "yes" does
    // not. In the last case the ID tag is not closed: the whole text becomes the id, yet AG is
    // still found, because each tag is read on its own.
    const QList<Case> cases = {
        {QStringLiteral("12345"), QStringLiteral("12345"), false, QString(), QString()},
        {QStringLiteral("<ID>9</ID><AG>1</AG><OP>AB</OP><OI>4</OI><GI>g</GI>"), QStringLiteral("9"), true, QStringLiteral("AB"), QStringLiteral("4")},
        {QStringLiteral("<ID>9</ID><AG>0</AG>"), QStringLiteral("9"), false, QString(), QString()},
        {QStringLiteral("<ID>9</ID><AG>yes</AG>"), QStringLiteral("9"), false, QString(), QString()},
        {QStringLiteral("<ID>9<AG>1</AG>"), QStringLiteral("<ID>9<AG>1</AG>"), true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Without the reset, the letters and the OI text of the second case could remain and hide
        // a parser that leaves them untouched.
        resetRunState();
        QEMTESTCLS::parseUserInfo(c.text);
        EXPECT_EQ(rs().UserId, c.id);
        EXPECT_EQ(rs().IsAgent, c.agent);
        EXPECT_EQ(rs().OptionLetters, c.letters);
        EXPECT_EQ(rs().OIText, c.oi);
    }

    QEMTESTCLS::parseFooter(QStringLiteral("Licensee Ltd.single@[C] Quorvel;2026"));
    EXPECT_TRUE(rs().HasLicensee);
    EXPECT_EQ(rs().LicenseeName, QStringLiteral("Licensee Ltd."));
    EXPECT_EQ(footerHtml(rs().FooterText), QStringLiteral("&copy  Quorvel<br>2026"));
    // A footer without the marker must also clear the flag set by the parse before it.
    QEMTESTCLS::parseFooter(QStringLiteral("[C] Quorvel"));
    EXPECT_FALSE(rs().HasLicensee);
}

TEST(TestFormTable, PicksTheWindowOfEachIndex)
{
    // Several indexes share a window, and the cases sit at range ends: 256 still belongs to
    // FrmTest248 while 257 falls back to FrmTest0, as do 0, 1 and 300. Some names have a leading
    // zero, as in FrmTest021 for 21, so a name cannot be built from the bare number.
    const QList<QPair<int, const char*>> cases = {
        {0, "FrmTest0"},     {1, "FrmTest0"},     {300, "FrmTest0"},   {120, "FrmTest119"}, {258, "FrmTest167"},
        {259, "FrmTest209"}, {248, "FrmTest248"}, {256, "FrmTest248"}, {257, "FrmTest0"},   {234, "FrmTest233"},
        {21, "FrmTest021"},  {55, "FrmTest055"},  {182, "FrmTest175"}, {161, "FrmTest155"}, {204, "FrmTest167"},
        {159, "FrmTest125"}, {172, "FrmTest168"}, {176, "FrmTest139"}, {154, "FrmTest135"}, {237, "FrmTest237"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestFormTable(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST_F(EngineTest, ItemCreateKeepsTheLastItemLastAndRefusesAnUnendedList)
{
    // One and two items are the smallest lists, where keeping the last item last leaves nothing to
    // shuffle.
    for (int n : {1, 2, 5, 40}) {
        SCOPED_TRACE(n);
        resetRunState();
        rs().ItemCount = n;
        rs().ItemListText = itemList(n);
        ItemCreate();
        // Positions count from 1 and slot 0 is unused, hence n + 1 entries.
        ASSERT_EQ(rs().ItemOrder.size(), n + 1);
        EXPECT_EQ(rs().ItemOrder[n], n);
        // Slot 0 is cut off and the rest sorted: the result must be exactly 1 to n, so no item is
        // lost or shown twice whatever the shuffle did.
        QVector<qint32> shown = rs().ItemOrder.mid(1);
        std::sort(shown.begin(), shown.end());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(shown[i], i + 1);
        EXPECT_EQ(rs().ItemTexts[n], QStringLiteral("Item %1").arg(n));
        EXPECT_EQ(rs().StateText, QStringLiteral("DOING."));
    }
    resetRunState();
    rs().ItemCount = 3;
    // Three texts for three items, but no separator after the last one: the list counts as cut
    // short.
    rs().ItemListText = QStringLiteral("a@#$@b@#$@c");
    ItemCreate();
    EXPECT_EQ(rs().StateText, QStringLiteral("ERROR."));

    // Sections shuffle within themselves and keep their last items in place.
    resetRunState();
    rs().ItemCount = 127;
    rs().ItemListText = itemList(127);
    ItemCreate();
    // The sizes also count from 1, so a 0 fills the first slot. The sections then end at 43, 43 +
    // 40 = 83 and 127.
    ItemRndReCreate(QVector<qint32>{0, 43, 40, 44});
    for (int last : {43, 83, 127})
        EXPECT_EQ(rs().ItemOrder[last], last);
    // Position 83 is fixed, so the other places of the second section can only hold items 44 to
    // 82.
    for (int k = 44; k < 83; ++k)
        EXPECT_TRUE(rs().ItemOrder[k] >= 44 && rs().ItemOrder[k] <= 82) << k;
}

TEST_F(EngineTest, SaveMyDataWritesTwoDigitsAndWholeMilliseconds)
{
    rs().ItemCount = 4;
    // The run stands at item 2, yet all four items are written and CurrentItem is moved to the
    // last one.
    rs().CurrentItem = 2;
    // Slot 0 is unused. Each answer takes exactly two digits, so 3 becomes 03 and 123 keeps only
    // its last two digits, 23; the string can then be split by position.
    rs().ItemAnswers = {0, 3, 99, 10, 123};
    rs().ItemTimes = {0, 1523, 0, 872, 2500.5};
    SaveMyData();
    EXPECT_EQ(rs().AnswerString, QStringLiteral("03991023"));
    // A fractional time is written whole (half to even), so the client's split at "." holds.
    EXPECT_EQ(rs().TimeString, QStringLiteral("1523.0.872.2500."));
    EXPECT_EQ(rs().CurrentItem, 4);
    // The counterpart of 2500.5 above: half goes to the even neighbour, so 2501.5 goes up to 2502
    // where 2500.5 went down to 2500.
    EXPECT_EQ(timeText(2501.5), QStringLiteral("2502"));
}

TEST_F(EngineTest, QuitRuleAbandonsAsksOrClosesByWhatHasBeenAnswered)
{
    // Sets up a run of ten items with the first ones answered. A time of 0 marks an item as
    // untimed and an answer of 99 as not given; the quit rule is tested on the number of untimed
    // items.
    auto run = [this](int timedItems, int currentItem, qint32 quitTries) {
        resetRunState();
        rs().ItemCount = 10;
        rs().CurrentItem = currentItem;
        rs().QuitTries = quitTries;
        rs().ItemAnswers = QVector<qint32>(11, 99);
        rs().ItemTimes = QVector<double>(11, 0);
        for (int i = 1; i <= timedItems; ++i) {
            rs().ItemAnswers[i] = 1;
            rs().ItemTimes[i] = 700;
        }
    };
    {
        // No answer is scripted, and the check at the end of the block proves that none of these
        // four quits opened a box.
        ScriptedTips tips; // no question may be asked
        run(0, 1, 0);
        EXPECT_TRUE(UnloadTip());
        EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
        EXPECT_EQ(rs().AnswerString, QString());
        run(2, 3, 0); // 8 of 10 untimed: no question, nothing saved
        EXPECT_TRUE(UnloadTip());
        EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
        EXPECT_EQ(rs().TimeString, QString());
        run(10, 10, 0); // complete: closes with the state as it is
        EXPECT_TRUE(UnloadTip());
        EXPECT_EQ(rs().StateText, QStringLiteral("DOING."));
        // QuitTries of 99 skips the question but still saves: five answers of 01, then 99 for the
        // five items without one.
        run(5, 6, 99); // abandoned by a rule: saved without a question
        EXPECT_TRUE(UnloadTip());
        EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
        EXPECT_EQ(rs().AnswerString, QStringLiteral("01010101019999999999"));
        EXPECT_TRUE(tips.boxes().isEmpty());
    }
    {
        // 3 answered: asks twice (Cancel, then the time-out keep the run); the third request saves.
        ScriptedTips tips;
        // Two answers for three requests: once the question has been refused twice, the third
        // request quits without asking, which is why only two boxes are counted below.
        tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确信要退出本测验吗"))
            .answer(platform::TipBoxAnswer::TimeOut, QStringLiteral("确信要退出本测验吗"));
        run(3, 4, 0);
        const qint64 before = clock().monotonicMs();
        EXPECT_FALSE(UnloadTip());
        EXPECT_FALSE(UnloadTip());
        EXPECT_GE(clock().monotonicMs() - before, 60000); // the question waited out its 60 seconds
        EXPECT_EQ(rs().StateText, QStringLiteral("DOING."));
        EXPECT_TRUE(UnloadTip());
        EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
        // Three items answered with 1 give 010101, and the seven others are filled with 99, so the
        // string has its full length after an early quit too.
        EXPECT_EQ(rs().AnswerString, QStringLiteral("01010199999999999999"));
        EXPECT_EQ(rs().TimeString, QStringLiteral("700.700.700.0.0.0.0.0.0.0."));
        ASSERT_EQ(tips.boxes().size(), 2);
        EXPECT_TRUE(tips.boxes().at(0).modal);
        EXPECT_TRUE(tips.boxes().at(0).onTop);
        EXPECT_EQ(tips.boxes().at(0).timeOut, 60);
    }
    // 7 of 10 untimed asks; Sure quits with the answers saved, and so does a box that went
    // without any answer: only a cancelled question keeps the run.
    for (const platform::TipBoxAnswer answer : {platform::TipBoxAnswer::Confirm, platform::TipBoxAnswer::NoAnswer}) {
        ScriptedTips tips;
        tips.answer(answer);
        // Three timed items leave 7 of 10 untimed, the largest number seen here that still asks;
        // with 8 the run was dropped without a question or saved answers.
        run(3, 4, 0);
        EXPECT_TRUE(UnloadTip());
        EXPECT_FALSE(rs().Tip.Cancelled);
        EXPECT_EQ(rs().StateText, QStringLiteral("ABORT."));
        // Saving moves CurrentItem to the last item, so 10 shows that the answers were written
        // before the run was closed.
        EXPECT_EQ(rs().CurrentItem, 10);
    }
}

TEST_F(EngineTest, AnswerTimesAndWaitsUseClocksThatNeitherWrapNorCrossMidnight)
{
    // The 32-bit millisecond clock turns over during an answer.
    clock().setMultimediaMs(0xFFFFFF00u);
    TimeStart();
    clock().advance(700);
    EXPECT_EQ(TimeSpan(), 700);

    // A two-second wait that starts just before midnight still lasts two seconds.
    clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 500)));
    const qint64 before = clock().monotonicMs();
    LoopTime(2);
    EXPECT_EQ(clock().monotonicMs() - before, 2000);
}

TEST_F(EngineTest, KeyAnswersNeedAVisibleEnabledButtonAndOneAndAHalfSecondsApart)
{
    // Letters count from A as 0 in either case, and G as 6 is the last of the seven buttons. 99
    // means that the key stands for no option.
    EXPECT_EQ(KeyToSel('d'), 3);
    EXPECT_EQ(KeyToSel('D'), 3);
    EXPECT_EQ(KeyToSel('G'), 6);
    EXPECT_EQ(KeyToSel('H'), 99);
    EXPECT_EQ(KeyToSel('0'), 99);

    makeClass(21, 3);
    start();
    auto* face = qobject_cast<FrmFace*>(platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner)));
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(4);
    TestWindow* w = rs().CurrentTestForm.data();
    ASSERT_NE(w, nullptr);
    // The window has to be shown first: a button inside a hidden window does not count as visible,
    // even after its own show().
    w->Show();
    w->PicSel(3)->show();
    w->PicSel(3)->setEnabled(true);
    // One second is too short and exactly 1.5 seconds is accepted, so the limit belongs to the
    // allowed side.
    rs().LastKeyUpTime = keyClockSeconds() - 1.0;
    int option = -1;
    EXPECT_FALSE(KeySelCheck('D', option)); // too soon after the last key answer
    rs().LastKeyUpTime = keyClockSeconds() - 1.5;
    EXPECT_TRUE(KeySelCheck('D', option));
    EXPECT_EQ(option, 3);
    // A key without a button also overwrites the option with 99, so the earlier 3 does not survive
    // the refusal.
    EXPECT_FALSE(KeySelCheck('H', option));
    EXPECT_EQ(option, 99);
    // The two conditions are broken one at a time: the button is enabled again before it is
    // hidden, so that each refusal has a single cause.
    w->PicSel(3)->setEnabled(false);
    EXPECT_FALSE(KeySelCheck('D', option));
    w->PicSel(3)->setEnabled(true);
    w->PicSel(3)->hide();
    EXPECT_FALSE(KeySelCheck('D', option));
}

TEST_F(EngineTest, ErrorReportsAreSentOncePerNumberInTheLibrarysQueryForm)
{
    rs().WebBase = QStringLiteral("http://127.0.0.1:1");
    rs().ErrorPath = QStringLiteral("/qem/pri/qem_error.asp");
    rs().TestName = QStringLiteral("Probe test");
    rs().TestIndex = 21;
    rs().LoginName = QStringLiteral("member01");
    // Blanks become "_" and the line break "///", which keeps the address on one line. The date is
    // written year, day, month: 4 March appears as 2026-04-03. The value after "code=" is replaced
    // by "***" before the address is built into the details.
    const QString url = errorReportUrl(QStringLiteral("ItemCreate"), 5, QStringLiteral("Invalid call\r\nsecond line"),
                                       QStringLiteral("http://h/x.asp?id=3&code=SECRET.scrambled/answer"),
                                       QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)));
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:1/qem/pri/qem_error.asp?func=DLL_ItemCreate&errnum=5&errdes=Invalid_call///second_line&details=")));
    EXPECT_TRUE(url.contains(QStringLiteral("%5B2026-04-03_14:05:09%5DProbe_test,21&name=member01&ver=")));
    EXPECT_FALSE(url.contains(QStringLiteral("SECRET")));
    EXPECT_TRUE(url.contains(QStringLiteral("%26code%3D***")));
    EXPECT_FALSE(url.contains(QLatin1Char(' ')));

    // Out of memory: a system box and "ERROR."; the same number again does nothing at all.
    rs().WebBase.clear();
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("内存不足"));
    ErrReport(QStringLiteral("Probe"), 7, QStringLiteral("Out of memory"), QString());
    EXPECT_EQ(rs().StateText, QStringLiteral("ERROR."));
    EXPECT_EQ(rs().LastErrorNumber, 7);
    // The state is set back by hand so that a second handling would be noticed: if the repeated
    // number were processed, "ERROR." would return and a second box would be counted.
    rs().StateText = state::Doing;
    ErrReport(QStringLiteral("Probe"), 7, QStringLiteral("Out of memory"), QString());
    EXPECT_EQ(rs().StateText, QStringLiteral("DOING."));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(EngineTest, NumericMessagesShowAsSystemBoxes)
{
    // The numeric code reports bad input through a handler, which has to be installed before the
    // call for the message to appear as a box.
    installNumericMessages();
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("THE VALUE OF Z CANNOT BE NEGATIVE"));
    // A negative first argument gives 0 after the message, so the caller gets a number back and
    // the run goes on.
    EXPECT_EQ(Z2P(-1, 1, 0, 1000), 0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The flags are a bit set, so the critical sign is tested with a mask and not by equality.
    EXPECT_TRUE(boxes.boxes().at(0).flags & platform::mb::Critical);
}
