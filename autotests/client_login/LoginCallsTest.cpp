// The login and test-list calls on their own: the login answer, the member-name check, the
// catalogue pieces and records, the done list, the list selector and the catalogue cache.
#include "LoginFixture.h"

#include "common/Scrambler.h"
#include "platform/CodePage.h"

#include <QFile>

using namespace qemm;

namespace {

// Fourteen digits that are compared as a number. The cache test below steps one second to either
// side of it, 20260301075959 and 20260301080001, so a change here must move those two literals as
// well.
const QString kStamp = QStringLiteral("20260301080000");

// Builds a login answer as the service sends it: filler as long as the stamp, the scrambled member
// text, a plain "#", the stamp and the list number. With the defaults this gives 14 x's, the
// scrambled text and then "#2026030108000026030007".
QString answerFor(const QString& memberText, const QString& stamp = kStamp, const QString& number = QStringLiteral("26030007"))
{
    return QString(stamp.size(), QLatin1Char('x')) + common::CyptSimple(memberText) + QLatin1Char('#') + stamp + number;
}

// Groups the records into pieces, scrambles each piece on its own and closes it with "###". Three
// records at two per piece give two pieces, the second holding one record, because mid() stops at
// the end of the list. perPiece must be above 0, or the loop would not advance.
QString catalogue(const QStringList& records, int perPiece = 2)
{
    QString text;
    for (int i = 0; i < records.size(); i += perPiece)
        text += common::CyptSimple(records.mid(i, perPiece).join(QString())) + QStringLiteral("###");
    return text;
}

} // namespace

using LoginCalls = ClientTest;

TEST_F(LoginCalls, TheLoginAnswerFillsTheMembersValuesOrIsRefused)
{
    // For a refused case the columns from index onwards are placeholders: the loop checks that
    // UserIndex stayed empty and moves on without comparing them.
    struct Case {
        const char* what;
        QString answer;
        bool agent;
        bool accepted;
        const char* index;
        qint32 balance;
        const char* pair;
        qint32 sub;
        qint32 assigned;
    };
    // In the full text, 10001 is the index, 100 the balance, the fifth and sixth fields joined by
    // "#" are the pair, and "1$0" holds the subscription and the assigned tests. In the second
    // text the fifth field is empty, so the pair is empty too, "x" reads as subscription 0, and
    // the 2 after "$" still counts. The blank of the fifth case lands in the filler, which shows
    // that the whole answer is searched and not just the member text.
    const Case cases[] = {
        {"a full member text", answerFor(QStringLiteral("10001#100#WA3816#2026-12-31#880001#zhangwei#1$0")), false, true, "10001", 100,
         "880001#zhangwei", 1, 0},
        {"an empty fifth field still reads the subscription and the assigned tests",
         answerFor(QStringLiteral("10002#0#WA5520#2026-06-30##x$2")), false, true, "10002", 0, "", 0, 2},
        {"the agent edition reads the index alone", answerFor(QStringLiteral("20001#whatever")), true, true, "20001", 0, "", 0, 0},
        {"a refusal is a number as a whole", answerFor(QStringLiteral("0")), false, false, "", 0, "", 0, 0},
        {"a blank anywhere", answerFor(QStringLiteral("10001#100#WA3816#2026-12-31#880001#zhangwei#1$0")).insert(3, QLatin1Char(' ')),
         false, false, "", 0, "", 0, 0},
        {"no #", QStringLiteral("abcdef"), false, false, "", 0, "", 0, 0},
        {"a member text without # after its first character", answerFor(QStringLiteral("#100#")), false, false, "", 0, "", 0, 0},
        {"a missing field", answerFor(QStringLiteral("10001#100#WA3816#")), false, false, "", 0, "", 0, 0},
        {"no $ before the assigned tests", answerFor(QStringLiteral("10001#100#WA3816#2026#880001#zw#1")), false, false, "", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemberInfo m;
        // The answer carries no login name for this field, so a name set beforehand must come
        // through both an accepted and a refused answer unchanged.
        m.UserName = QStringLiteral("kept");
        ASSERT_EQ(readLoginAnswer(c.answer, c.agent, m), c.accepted);
        EXPECT_EQ(m.UserName, "kept");
        if (!c.accepted) {
            EXPECT_TRUE(m.UserIndex.isEmpty());
            continue;
        }
        EXPECT_EQ(m.UserIndex, QLatin1String(c.index));
        EXPECT_EQ(m.Balance, c.balance);
        EXPECT_EQ(m.AssistantPair, QLatin1String(c.pair));
        EXPECT_EQ(m.AssistantSub, c.sub);
        EXPECT_EQ(m.AssignedTests, c.assigned);
        EXPECT_EQ(m.ListStamp, kStamp);
        EXPECT_EQ(m.ListNumber, 26030007);
    }
}

TEST_F(LoginCalls, TheIdentityQueryEncodesItsValues)
{
    // The name holds "&" and "=", which would split the query if they went out raw; they become
    // %26 and %3D. The Chinese characters are encoded from their GBK bytes, two each, so 李 is
    // %C0%EE. The email was not set, and its key is sent with an empty value.
    MemberInfo m;
    m.UserIndex = QStringLiteral("10003");
    m.UserName = QStringLiteral("李小明&x=1");
    EXPECT_EQ(identityQuery(m), QStringLiteral("version=") + revision() + QStringLiteral("&myindex=10003&myname=%C0%EE%D0%A1%C3%F7%26x%3D1&myemail="));
}

TEST_F(LoginCalls, TheNameCheckRefusesItsCharactersAndLengths)
{
    struct Case {
        QString text;
        bool accepted;
    };
    // Both limits are tried from either side: 2 characters fail and 3 pass, 30 pass and 31 fail.
    // Chinese characters are accepted, while full-width forms of digits, Latin letters and
    // punctuation are not.
    const Case cases[] = {
        {QStringLiteral("abc"), true},
        {QStringLiteral("ab"), false},
        {QString(30, QLatin1Char('a')), true},
        {QString(31, QLatin1Char('a')), false},
        {QStringLiteral("zhang wei"), false},
        {QStringLiteral("zhang_wei"), false},
        {QStringLiteral("abc１"), false},   // full-width digit
        {QStringLiteral("abcＷ"), false},   // full-width letter
        {QStringLiteral("abc！"), false},
        {QStringLiteral("a.b.c"), false},
        {QStringLiteral("李小明"), true},
        {QStringLiteral("zhangwei2024"), true},
        // The staff account passes whatever it holds.
        {QStringLiteral("qem_staff"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PwdCHK(c.text), c.accepted) << c.text.toStdString();
}

TEST_F(LoginCalls, CataloguePiecesBecomeTheTestTable)
{
    // The fields of a record are id, name, price, item count, category, charged flag, rating and
    // the number that popularity is worked out from. For test 302 that number is 15, and 15 x 3.3
    // = 49.5 becomes 50.
    const QStringList records = {
        QStringLiteral("<T>301@外向问卷@0.00@8@0@0@3@5@</T>"),
        QStringLiteral("<T>302@兴趣问卷@12.50@6@2@1@7@15@</T>"),
        QStringLiteral("<T>55@记忆测验@30@12@7@1@9@10@</T>"),
    };
    // The text after the last "###" is not a piece.
    const QString text = catalogue(records) + common::CyptSimple(QStringLiteral("<T>9@lost@1@1@1@1@1@1@</T>"));
    QString list;
    int count = 0;
    // The count is of pieces and not of records: three records at two per piece make 2. Test 9
    // sits behind the last "###" and must not turn up in the list.
    ASSERT_TRUE(CteateSomeItem(text, list, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list, records.join(QString()));
    ASSERT_TRUE(CreateTestList(list));
    ASSERT_EQ(testRowCount(), 3);
    // Rows are numbered from 1 in the order of the records. Row 0 is no test, which is why
    // GetTestIndex can answer 0 for an unknown id.
    const TestRec& a = testTable()[1];
    EXPECT_EQ(a.TestId, 301);
    EXPECT_EQ(a.TestName, "外向问卷");
    EXPECT_EQ(a.Category, 1); // 0 counts as 1
    EXPECT_EQ(a.Popularity, 16); // 5 x 3.3 = 16.5, to the even number
    EXPECT_EQ(a.UsedState, 2);
    const TestRec& b = testTable()[2];
    EXPECT_EQ(b.Price, 12); // the digits before the "."
    EXPECT_EQ(b.Charged, 1);
    EXPECT_EQ(b.Rating, 7);
    EXPECT_EQ(b.Popularity, 50); // 49.5 to the even number
    EXPECT_EQ(testTable()[3].Price, 30);
    EXPECT_EQ(GetTestIndex(55), 3);
    EXPECT_EQ(GetTestIndex(9), 0);

    // A text without records, and a record with a field that is no number, build no table.
    EXPECT_FALSE(CreateTestList(QStringLiteral("nothing")));
    EXPECT_FALSE(CreateTestList(QStringLiteral("<T>301@x@free@8@0@0@3@5@</T>")));
    // Each failed build sends one report, in the order of the calls: 999 when there is no "<T>" at
    // all, 13 when "free" stands where the price should be a number.
    const QList<service::LogEntry> reports = errorReports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].query.contains(QStringLiteral("func=CreateTestList&errnum=999&errdes=<T>_NO!"))) << reports[0].query.toStdString();
    EXPECT_TRUE(reports[1].query.contains(QStringLiteral("func=CreateTestList&errnum=13"))) << reports[1].query.toStdString();
}

TEST_F(LoginCalls, TheDoneListMarksUsedAndPaidTestsAndTheSelectorTakesThePaidUnusedOnes)
{
    // The sixth field is the charged flag: 301 is free and the other four cost something. The done
    // list below is judged against it.
    ASSERT_TRUE(CreateTestList(QStringLiteral("<T>301@a@0@8@1@0@0@0@</T><T>302@b@10@6@2@1@0@0@</T>"
                                              "<T>303@c@20@6@3@1@0@0@</T><T>305@d@15@6@5@1@0@0@</T><T>306@e@30@6@6@1@0@0@</T>")));
    // An entry holds the id, a date with a two-digit year, the amount paid, the used flag and two
    // more numbers. The resulting UsedState is 1 for used, 0 for paid but unused and 2 for
    // neither. Test 303 shows why the flag alone is not enough: it says used, but a charged test
    // with nothing paid stays at 2 and gets no date.
    applyDoneList(QStringLiteral("<D><T>301@26-02-10@0@1@0@0@</T></D>"   // free and used
                                 "<D><T>302@26-02-20@10@0@5@1@</T></D>"   // paid, not used yet
                                 "<D><T>303@26-02-21@0@1@0@0@</T></D>"    // charged and nothing paid: not used
                                 "<D><T>305@26-02-22@15@1@0@0@</T></D>"   // paid and used
                                 "<D><T>999@26-02-22@15@1@0@0@</T></D>")); // not in the table
    EXPECT_EQ(rowOf(301).UsedState, 1);
    EXPECT_EQ(rowOf(301).DoneDate, "2026-02-10");
    EXPECT_EQ(rowOf(302).UsedState, 0);
    EXPECT_EQ(rowOf(302).PaidAmount, 10);
    EXPECT_EQ(rowOf(302).DoneFieldA, 5);
    EXPECT_EQ(rowOf(302).DoneFieldB, 1);
    EXPECT_EQ(rowOf(303).UsedState, 2);
    EXPECT_EQ(rowOf(303).DoneDate, "");
    EXPECT_EQ(rowOf(305).UsedState, 1);
    EXPECT_EQ(rowOf(306).UsedState, 2);

    QVector<qint32> rows;
    SelectsTests(15, rows, false, true);
    EXPECT_EQ(rows, QVector<qint32>({testIndexOf(302)}));

    // A new list starts from nothing: an empty answer leaves no test used or paid.
    applyDoneList(QString());
    EXPECT_EQ(rowOf(301).UsedState, 2);
    EXPECT_EQ(rowOf(302).PaidAmount, 0);
    SelectsTests(15, rows, false, true);
    // When nothing matches, the selector returns a single 0, the row that is no test, and not an
    // empty vector. The same vector is passed again, so this also shows that the earlier result is
    // replaced.
    EXPECT_EQ(rows, QVector<qint32>({0}));
}

TEST_F(LoginCalls, TheCacheIsCurrentWhenItsStampIsNotOlderThanTheLogins)
{
    // Writes the cache as it lies on disk: GBK text that begins with the stamp, with a line break
    // in the middle of the pieces.
    const auto writeCache = [&](const QString& stamp) {
        writeBytes(catalogueCacheFile(), platform::codepage::toGbk(stamp + QStringLiteral("PIECE\r\nTWO###")));
    };
    QString text;
    EXPECT_FALSE(cachedCatalogue(kStamp, text)) << "no cache file";
    writeCache(kStamp);
    ASSERT_TRUE(cachedCatalogue(kStamp, text));
    EXPECT_EQ(text, "PIECETWO###"); // the lines joined
    EXPECT_TRUE(cachedCatalogue(QStringLiteral("20260301075959"), text));
    EXPECT_FALSE(cachedCatalogue(QStringLiteral("20260301080001"), text)) << "a newer stamp of the login";
    // A login stamp that is empty or no number can't be compared, so the cache is not used. The
    // same holds when the cache's own stamp is unreadable, as in the last cache case.
    EXPECT_FALSE(cachedCatalogue(QString(), text));
    EXPECT_FALSE(cachedCatalogue(QStringLiteral("new"), text));
    writeCache(QStringLiteral("2026030108000x"));
    EXPECT_FALSE(cachedCatalogue(kStamp, text));
    // A downloaded file without a stamp is taken whole.
    EXPECT_EQ(catalogueOfFileText(QStringLiteral("ABC###")), "ABC###");
    EXPECT_EQ(catalogueOfFileText(kStamp + QStringLiteral("ABC###")), "ABC###");
}
