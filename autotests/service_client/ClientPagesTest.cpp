// The main client's requests against the stand-in service, as the client sends them.
#include "MemberService.h"
#include "support/ScopedClock.h"

#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "common/ServiceDefaults.h"
#include "platform/CodePage.h"
#include "service/ReportFile.h"
#include "service/SampleData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Loads the sample data on the first call and keeps it until the program ends, so the reference
// stays valid. The result of the load is kept too: if it failed, each later call fails its test
// again instead of comparing against empty data.
const service::SampleData& samples()
{
    static service::SampleData data;
    static const bool loaded = data.load();
    EXPECT_TRUE(loaded);
    return data;
}

// Signs in as a side effect, which is why many tests call it and ignore the result. The list
// number, when asked for, is what a result record must later carry in its NT field.
QString memberOf(Visitor& v, const QString& name, const QString& password, QString* listNumber = nullptr)
{
    const LoginAnswer a = LoginAnswer::parse(v.login(name, password));
    if (listNumber)
        *listNumber = a.listNumber;
    return a.member;
}

// Text, so the comparison is exact and an answer that is not a balance shows up in the failure
// message.
QString balanceOf(Visitor& v) { return v.get(QStringLiteral("/qem/pri/qem_nowmoney.asp")).text(); }

// Builds the plain record of a member's result, before scrambling. The times hold one value per
// answer, each ended by a dot, so "012012" goes with "1.2.3.4.5.6.".
QString record(const QString& name, qint64 index, int test, const QString& nt, const QString& answers, const QString& times,
               const QString& theta = {})
{
    // Each single arg() fills the lowest number left: name, test, list number, index. The last
    // call fills %5 to %7 at once, and its order is answers, theta, times, unlike the parameter
    // list.
    return QStringLiteral("<UN>%1</UN><TI>%2</TI><NT>%3</NT><UI>%4</UI><AK>00</AK><KY>%5</KY><TH>%6</TH><TM>%7</TM>")
        .arg(name)
        .arg(test)
        .arg(nt)
        .arg(index)
        .arg(answers, theta, times);
}

// Sends a record in pieces as the upload window does (leaving out one piece when asked) and
// gives the commit's answer.
QString upload(Visitor& v, const QString& page, const QString& rec, int pieceSize = 1000, int leaveOut = 0)
{
    // The whole record is scrambled first and cut afterwards, so a piece on its own is no record
    // and the service has to join the pieces before reading them.
    const QString scrambled = common::CyptSimple(rec);
    // Pieces count from 1, because l=0 is the commit. For the same reason a leaveOut of 0 leaves
    // nothing out.
    int l = 0;
    for (qsizetype at = 0; at < scrambled.size(); at += pieceSize) {
        ++l;
        // The number moves on even for a skipped piece, so the service sees a gap: with leaveOut 2
        // it receives 1, 3, 4 and so on.
        if (l == leaveOut)
            continue;
        // mid() gives a shorter last piece by itself: 90 characters in pieces of 40 go out as 40,
        // 40 and 10.
        const QString answer = v.get(page + QStringLiteral("?l=%1&code=%2").arg(l).arg(scrambled.mid(at, pieceSize))).text();
        EXPECT_EQ(answer, QStringLiteral("OK"));
    }
    // The commit answers with the number of the stored result, or with "FAIL".
    return v.get(page + QStringLiteral("?l=0")).text();
}

// Tells a result number from "FAIL" and from an empty answer, which both give false.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// Both pages act for the member of the session, so a test has to sign in on the same Visitor
// first.
const QString kPay = QStringLiteral("/qem/pri/qem_payit.asp");
const QString kSave = QStringLiteral("/qem/pri/qem_savetomdb.asp");

// Takes index, name and wallet code separately, so that a test can put together an identity that
// does not match the session.
QString payRecord(int test, qint64 index, const QString& name, const QString& wallet)
{
    return QStringLiteral("<TI>%1</TI><UI>%2</UI><UN>%3</UN><PT>0</PT><MU>0</MU><WA>%4</WA><AG>0</AG>")
        .arg(test)
        .arg(index)
        .arg(name, wallet);
}

} // namespace

TEST(ClientLogin, AnswersCarryMemberTextStampAndListNumberOrARefusal)
{
    MemberService service;
    // An empty agentCode stands for the members' login, any other for the agents' login with that
    // service code.
    struct Case {
        QString name, password, agentCode;
        QString member; // the member text, or the refusal number
    } cases[] = {
        {"zhangwei", "zw2024pass", {}, "10001#100#WA3816#2026-12-31#880001#zhangwei#1$0"},
        {"ZhangWei", "zw2024pass", {}, "10001#100#WA3816#2026-12-31#880001#zhangwei#1$0"},
        {"wangfang", "wf123456", {}, "10002#0#WA5520#2026-06-30##0$1"},
        {QStringLiteral("李小明"), "lxm12345", {}, "10003#5#WA7702#2026-09-30##0$0"},
        {"zhangwei", "wrong", {}, "0"},
        {"nobody", "whatever", {}, "0"},
        {"agent01", "agentpass", {}, "3"},        // an agent account on the members' login
        {"agent01", "agentpass", "12", "20001#500#WA2001#2026-12-31##0$0"},
        {"agent01", "agentpass", "13", "3"},      // a wrong service code
        {"zhangwei", "zw2024pass", "12", "3"},    // a member on the agents' login
    };
    for (const Case& c : cases) {
        // A new client for each row, so no session is carried over. The name in the first row is
        // refused twice at most in the whole table, well below the five failures that lock it.
        Visitor v(service.port());
        // An absent code is passed as a null string.
        const QString raw = v.login(c.name, c.password, c.agentCode.isEmpty() ? QString() : c.agentCode);
        const LoginAnswer a = LoginAnswer::parse(raw);
        SCOPED_TRACE(qPrintable(c.name + QLatin1Char('/') + c.password));
        // The fields below mean nothing if the answer could not be taken apart, so this one stops
        // the test.
        ASSERT_TRUE(a.wellFormed) << qPrintable(raw);
        EXPECT_EQ(a.member, c.member);
        // Checked for refusals as well: the stamp comes with every answer in the table, not just
        // after a successful login.
        EXPECT_EQ(a.stamp, samples().stamp());
        EXPECT_EQ(a.filler.size(), 14);
        // "#" separates the fields of the member text, so the filler must not contain one.
        EXPECT_FALSE(a.filler.contains(QLatin1Char('#')));
        // Eight digits, also in a refusal.
        EXPECT_EQ(a.listNumber.size(), 8);
        EXPECT_TRUE(isNumber(a.listNumber));
    }
}

TEST(ClientLogin, FiveFailedTriesLockTheNameForAQuarterOfAnHour)
{
    // A fixed start time makes the lock's length independent of when the test runs.
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    MemberService service;
    Visitor v(service.port());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(memberOf(v, QStringLiteral("zhangwei"), QStringLiteral("bad")), QStringLiteral("0"));
    // The password is right here, and the answer is "2" and not "0": the client can tell a locked
    // name from a wrong password.
    EXPECT_EQ(memberOf(v, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), QStringLiteral("2"));
    // The same client signs in under another name, so the lock lies on the name and not on the
    // connection.
    EXPECT_TRUE(memberOf(v, QStringLiteral("wangfang"), QStringLiteral("wf123456")).startsWith(QStringLiteral("10002#")));
    // One minute more than the lock lasts.
    clock->advance(16 * 60 * 1000);
    EXPECT_TRUE(memberOf(v, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")).startsWith(QStringLiteral("10001#")));
}

TEST(ClientCatalogue, InflatesToTheSampleTestsUnderTheLoginsStamp)
{
    MemberService service;
    Visitor v(service.port());
    // The stamp ties the list to the login: the client can compare the two to see whether its copy
    // of the list is current.
    const QString stamp = LoginAnswer::parse(v.login(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"))).stamp;
    // Members and agents have a list each under its own address, and both are expected to carry
    // the same tests.
    for (const char* path : {"/qem/pri/jpg/qem_listtest2006.jpg", "/qem/pri/jpg/qem_listtest2006agent.jpg"}) {
        QByteArray inflated;
        // In spite of the .jpg ending the body is a zlib stream. The last argument caps the output
        // at 1 MiB.
        ASSERT_EQ(common::inflateZlib(v.get(QLatin1String(path)).body, &inflated, 1 << 20), common::InflateResult::Ok) << path;
        // The text is GBK, so it must be decoded before characters are counted or compared.
        const QString text = platform::codepage::fromGbk(inflated);
        // The first 14 characters are the stamp, unscrambled; the list starts right after them.
        EXPECT_EQ(text.left(14), stamp);
        QStringList pieces = text.mid(14).split(QStringLiteral("###"));
        // "###" ends each piece rather than separating them, so "A###B###" splits into A, B and an
        // empty rest. takeLast() removes that rest and checks it in one step.
        EXPECT_TRUE(pieces.takeLast().isEmpty());
        // The pieces are unscrambled one by one and joined before the split into records, so a
        // record may run across the border of two pieces.
        QString list;
        for (const QString& p : pieces)
            list += common::DeCyptSimple(p);
        // Splitting at the closing tag leaves the opening one in place, which is why the expected
        // text below starts with it and has no end tag.
        QStringList records = list.split(QStringLiteral("</T>"), Qt::SkipEmptyParts);
        // Must stop the test on a difference, as the loop uses one index for both lists.
        ASSERT_EQ(records.size(), samples().tests().size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const service::SampleTest& t = samples().tests()[i];
            // Name and price go in with one call because both are strings; the numbers follow one
            // at a time. Each field, the last one too, is ended by "@".
            EXPECT_EQ(records[i], QStringLiteral("<T>%1@%2@%3@%4@%5@%6@%7@%8@")
                                      .arg(t.id)
                                      .arg(t.name, t.price)
                                      .arg(t.itemCount)
                                      .arg(t.category)
                                      .arg(t.charged)
                                      .arg(t.rating)
                                      .arg(t.popularity));
        }
    }
}

TEST(ClientDoneList, ListsTheSessionMembersOwnRowsOnly)
{
    MemberService service;
    Visitor v(service.port());
    // Without a session the answer is empty, whatever id the address names.
    EXPECT_EQ(v.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10002&v=2010")).text(), QString());
    memberOf(v, QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    // A row holds the test, the day as yy-MM-dd and the amount paid. These two rows come with the
    // sample data, so no manual clock is needed for their dates.
    EXPECT_EQ(v.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10002&v=2010")).text(),
              QStringLiteral("<D><T>302@26-02-20@10@0@0@0@</T></D><D><T>303@26-02-20@20@0@0@0@</T></D>"));
    // The member is signed in but asks for another's index: the answer is an empty list, not that
    // member's rows.
    EXPECT_EQ(v.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10001&v=2010")).text(), QString());
}

TEST(ClientPayment, DebitsOnceAndRefusesWithoutBalanceOrIdentity)
{
    // The day is fixed because it appears in the new row on the done list as 26-03-05.
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0)));
    MemberService service;
    Visitor zhang(service.port());
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("100"));
    // Test 306 costs 30, so 100 becomes 70.
    EXPECT_EQ(zhang.coded(kPay, payRecord(306, 10001, "zhangwei", "WA3816")).text(), QStringLiteral("OK."));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("70"));
    // Paid and not yet used: a second debit takes nothing.
    EXPECT_EQ(zhang.coded(kPay, payRecord(306, 10001, "zhangwei", "WA3816")).text(), QStringLiteral("OK."));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("70"));
    // The price of 30 stands in the row next to the day of the payment.
    EXPECT_TRUE(zhang.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10001&v=2010"))
                    .text()
                    .contains(QStringLiteral("<T>306@26-03-05@30@0@0@0@</T>")));
    // Refusals are texts other than "OK.", and change nothing.
    for (const QString& refused : {payRecord(301, 10001, "zhangwei", "WA3816"),   // a free test
                                   payRecord(306, 10001, "zhangwei", "WA0000"),   // another wallet code
                                   payRecord(303, 10002, "wangfang", "WA5520")}) { // another member
        // The session stays that of member 10001 for all three records, so the last one fails on
        // identity although its own fields fit together.
        const QString answer = zhang.coded(kPay, refused).text();
        EXPECT_NE(answer, QStringLiteral("OK."));
        // The client shows the answer to the member, so a refusal has to say something.
        EXPECT_FALSE(answer.isEmpty());
    }
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("70"));

    Visitor li(service.port());
    memberOf(li, QStringLiteral("李小明"), QStringLiteral("lxm12345"));
    // Test 302 costs 10 and this member has 5, so the refusal is about the balance.
    EXPECT_NE(li.coded(kPay, payRecord(302, 10003, QStringLiteral("李小明"), "WA7702")).text(), QStringLiteral("OK."));
    EXPECT_EQ(balanceOf(li), QStringLiteral("5"));

    // The print fee: 5 once per test on the done list.
    const QString print = QStringLiteral("<TI>306</TI><UI>10001</UI><UN>zhangwei</UN><WA>WA3816</WA><MN>5</MN><SM>print</SM>");
    // Sent twice on purpose: both answers are "OK.", but only the first takes the fee, so 70
    // becomes 65 and not 60.
    EXPECT_EQ(zhang.coded(QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp"), print).text(), QStringLiteral("OK."));
    EXPECT_EQ(zhang.coded(QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp"), print).text(), QStringLiteral("OK."));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("65"));
    // The fee is noted in the test's own row, in a field separate from the price. That note is
    // what shows the fee as already paid.
    EXPECT_TRUE(zhang.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10001&v=2010")).text().contains(QStringLiteral("<T>306@26-03-05@30@0@5@0@</T>")));
    // The balance of 5 would just cover the fee, so the refusal below cannot be put down to a lack
    // of money.
    EXPECT_EQ(balanceOf(li), QStringLiteral("5"));
    EXPECT_NE(li.coded(QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp"),
                       QStringLiteral("<TI>306</TI><UI>10003</UI><UN>李小明</UN><WA>WA7702</WA><MN>5</MN><SM>print</SM>"))
                  .text(),
              QStringLiteral("OK.")); // no such test on the done list
}

TEST(ClientCard, ACardTopsUpOnceOnly)
{
    MemberService service;
    Visitor zhang(service.port()), wang(service.port());
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    memberOf(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    // The two passwords sit next to each other: PW is the card's and UP the member's. Both have to
    // be right, as the first two requests show.
    const auto card = [](const QString& serial, const QString& pw, const QString& who, qint64 index, const QString& memberPw,
                         const QString& wallet) {
        return QStringLiteral("<SE>%1</SE><UI>%2</UI><UN>%3</UN><PW>%4</PW><UP>%5</UP><WA>%6</WA><AG>0</AG>")
            .arg(serial)
            .arg(index)
            .arg(who, pw, memberPw, wallet);
    };
    const QString page = QStringLiteral("/qem/pri/qem_card.asp");
    // Wrong card password, then wrong member password, then both right. The two failures stay
    // below the five that would lock the card.
    EXPECT_EQ(zhang.coded(page, card("807315402968", "660000", "zhangwei", 10001, "zw2024pass", "WA3816")).text(), "0");
    EXPECT_EQ(zhang.coded(page, card("807315402968", "660123", "zhangwei", 10001, "wrong", "WA3816")).text(), "0");
    // Only this request changes a balance: the card is worth 50, so 100 becomes 150.
    EXPECT_EQ(zhang.coded(page, card("807315402968", "660123", "zhangwei", 10001, "zw2024pass", "WA3816")).text(), "1");
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("150"));
    // The card is used up now, for its first user as well as for the other member in the next
    // request.
    EXPECT_EQ(zhang.coded(page, card("807315402968", "660123", "zhangwei", 10001, "zw2024pass", "WA3816")).text(), "0");
    EXPECT_EQ(wang.coded(page, card("807315402968", "660123", "wangfang", 10002, "wf123456", "WA5520")).text(), "0");
    EXPECT_EQ(wang.coded(page, card("805081736214", "660789", "wangfang", 10002, "wf123456", "WA5520")).text(), "0");
    // Read after the refusals, to show that none of them added anything.
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("150"));
    EXPECT_EQ(balanceOf(wang), QStringLiteral("0"));
}

TEST(ClientTransfer, MovesBalanceBetweenMembersWithinItsRules)
{
    MemberService service;
    Visitor zhang(service.port()), staff(service.port()), wang(service.port());
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    memberOf(staff, QStringLiteral("qem_staff"), QStringLiteral("staffpass"));
    memberOf(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    const QString page = QStringLiteral("/qem/pri/qem_movemoney.asp");
    // The record's order differs from the parameter list: index and name come before the password,
    // and the amount after it.
    const auto move = [](const QString& to, const QString& amount, const QString& who, qint64 index, const QString& pw,
                         const QString& wallet) {
        return QStringLiteral("<TO>%1</TO><UI>%2</UI><UN>%3</UN><PW>%4</PW><MN>%5</MN><WA>%6</WA>")
            .arg(to)
            .arg(index)
            .arg(who, pw, amount, wallet);
    };
    // The sending session and the identity inside the record are separate, so that one row can
    // send the record of member 10002 through the session of member 10001.
    struct Case {
        Visitor* from;
        QString record;
        QString answer;
    } cases[] = {
        {&zhang, move("wangfang", "30", "zhangwei", 10001, "zw2024pass", "WA3816"), "1"},
        {&zhang, move("nobody", "5", "zhangwei", 10001, "zw2024pass", "WA3816"), "F"},
        {&zhang, move("zhangwei", "5", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},  // to oneself
        {&zhang, move("wangfang", "61", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},  // leaves 9 of 70
        {&zhang, move("wangfang", "5", "zhangwei", 10001, "wrong", "WA3816"), "0"},        // wrong password
        {&zhang, move("wangfang", "0", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},
        {&zhang, move("wangfang", "-5", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},
        {&zhang, move("wangfang", "12.5", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},
        {&zhang, move("#wangfang", "5", "zhangwei", 10001, "zw2024pass", "WA3816"), "0"},  // "#" is for staff
        {&zhang, move("qem_staff", "5", "wangfang", 10002, "wf123456", "WA5520"), "0"},    // not the session's member
        {&staff, move("#wangfang", "100", "qem_staff", 10090, "staffpass", "WA9090"), "1"},
        {&zhang, move("wangfang", "60", "zhangwei", 10001, "zw2024pass", "WA3816"), "1"},  // leaves exactly 10
    };
    // The rows run in order and build on each other. The first transfer turns 100 into 70; 61
    // would leave 9 and is refused, while 60 leaves exactly 10 and is allowed. "1" means moved,
    // "F" an unknown receiver and "0" any other refusal in the table.
    for (const Case& c : cases)
        EXPECT_EQ(c.from->coded(page, c.record).text(), c.answer) << qPrintable(common::DeCyptSimple(common::CyptSimple(c.record)));
    // The final balances also show that the refused rows moved nothing.
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("10"));
    // 30 and 60 from the member and 100 from the staff account.
    EXPECT_EQ(balanceOf(wang), QStringLiteral("190"));
    EXPECT_EQ(balanceOf(staff), QStringLiteral("900"));
}

TEST(ClientDelete, OnlyTheSessionsMemberDeletesItsOwnResult)
{
    MemberService service;
    Visitor zhang(service.port()), wang(service.port());
    // Needed for the record below, which is refused when it does not carry the list number of this
    // login.
    QString nt;
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"), &nt);
    memberOf(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    // Test 306 is charged, so its result is taken only after the payment.
    ASSERT_EQ(zhang.coded(kPay, payRecord(306, 10001, "zhangwei", "WA3816")).text(), QStringLiteral("OK."));
    ASSERT_TRUE(isNumber(upload(zhang, kSave, record("zhangwei", 10001, 306, nt, "012012", "1.2.3.4.5.6."))));
    const QString zhangsList = QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10001&v=2010");
    const QString deleteZhangs = QStringLiteral("/qem/pri/qem_deltestout.asp?id=306&un=zhangwei&urid=10001");
    // The refused requests come first, while there is still a result that they could delete.
    EXPECT_NE(wang.get(deleteZhangs).text(), "OK.");     // named as another member
    // A temporary client that never signed in, so the index in the address is all it has.
    EXPECT_NE(Visitor(service.port()).get(deleteZhangs).text(), "OK.");
    // Checked before the owner's turn, or a wrongly accepted request would go unnoticed.
    EXPECT_EQ(service.store().resultCount(10001, 306), 1);
    EXPECT_NE(zhang.get(QStringLiteral("/qem/pri/qem_deltestout.asp?id=301&un=zhangwei&urid=10001")).text(), "OK."); // free
    EXPECT_EQ(zhang.get(deleteZhangs).text(), "OK.");
    // Deleting takes away the row on the done list as well as the stored result.
    EXPECT_FALSE(zhang.get(zhangsList).text().contains(QStringLiteral("<T>306@")));
    EXPECT_EQ(service.store().resultCount(10001, 306), 0);
    // A second request finds nothing left and is refused rather than answered as if it had worked.
    EXPECT_NE(zhang.get(deleteZhangs).text(), "OK.");
    // A payment not yet used is no result to delete.
    EXPECT_NE(wang.get(QStringLiteral("/qem/pri/qem_deltestout.asp?id=302&un=wangfang&urid=10002")).text(), "OK.");
    // The payment row is still there after the refusal, so the member can still take the test that
    // was paid for.
    EXPECT_TRUE(wang.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10002&v=2010")).text().contains(QStringLiteral("<T>302@26-02-20@10@0@")));
}

TEST(ClientResults, PiecesAndCommitAreStoredOnceAndScored)
{
    MemberService service;
    Visitor zhang(service.port());
    QString nt;
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"), &nt);
    // Test 304: seven buttons; options 0..5 score 1..6.
    const QString rec = record("zhangwei", 10001, 304, nt, "012345", "1000.1100.1200.1300.1400.1500.");
    // Pieces of 40 characters make the service join several; the next upload sends the same record
    // in pieces of 1000.
    const QString first = upload(zhang, kSave, rec, 40);
    ASSERT_TRUE(isNumber(first)) << qPrintable(first);
    // A client that lost the answer may send the same record again: it gets the first number back
    // and no second result is stored, whatever the piece size.
    EXPECT_EQ(upload(zhang, kSave, rec, 1000), first);
    EXPECT_EQ(service.store().resultCount(10001, 304), 1);
    EXPECT_TRUE(zhang.get(QStringLiteral("/qem/pri/qem_donelist2005.asp?id=10001&v=2010")).text().contains(QStringLiteral("<T>304@")));
    const QString report = zhang.get(QStringLiteral("/qem/pri/qem_web_exp.asp?id=304")).text();
    EXPECT_TRUE(report.contains(QStringLiteral("生活规律性")));
    // The answers 0 to 5 score 1 to 6, and 1+2+3+4+5+6 is 21.
    EXPECT_TRUE(report.contains(QStringLiteral("<td align=right>21</td>")));
    // The report pads the result number to six digits, so result 42 would read "No. 000042".
    EXPECT_TRUE(report.contains(QStringLiteral("No. %1").arg(first.toInt(), 6, 10, QLatin1Char('0'))));
    // A free test is used once: another record of it is not taken.
    EXPECT_EQ(upload(zhang, kSave, record("zhangwei", 10001, 304, nt, "000000", "1.1.1.1.1.1.")), QStringLiteral("FAIL"));
    // The query is the member's index and the test joined by a dot. The second digit stays 0 until
    // the member has noted the report.
    EXPECT_EQ(zhang.coded(QStringLiteral("/qem/pri/qem_readytoquery.asp"), QStringLiteral("10001.304")).text(), QStringLiteral("00"));

    // A charged test needs its payment; a partial upload, a foreign record and a record of the
    // wrong length are not stored.
    const QString mood = record("zhangwei", 10001, 306, nt, "012012", "1.2.3.4.5.6.");
    // Not paid yet: the record itself is good, as its success further down shows.
    EXPECT_EQ(upload(zhang, kSave, mood), QStringLiteral("FAIL"));
    // Paid first, so the refusals that follow cannot come from an absent payment.
    ASSERT_EQ(zhang.coded(kPay, payRecord(306, 10001, "zhangwei", "WA3816")).text(), QStringLiteral("OK."));
    // Pieces of 30 characters with the second left out: the commit must notice the gap and not
    // join the rest.
    EXPECT_EQ(upload(zhang, kSave, mood, 30, 2), QStringLiteral("FAIL"));
    // The record is well formed, but names member 10002 in a session of member 10001.
    EXPECT_EQ(upload(zhang, kSave, record("wangfang", 10002, 306, nt, "012012", "1.2.3.4.5.6.")), QStringLiteral("FAIL"));
    // Five answers and five times for a test of six items: they agree with each other but not with
    // the test.
    EXPECT_EQ(upload(zhang, kSave, record("zhangwei", 10001, 306, nt, "01201", "1.2.3.4.5.")), QStringLiteral("FAIL"));
    // The list number is not the one this login handed out.
    EXPECT_EQ(upload(zhang, kSave, record("zhangwei", 10001, 306, "123", "012012", "1.2.3.4.5.6.")), QStringLiteral("FAIL"));
    EXPECT_EQ(zhang.get(kSave + QStringLiteral("?l=0")).text(), QStringLiteral("FAIL")); // an empty record
    EXPECT_EQ(service.store().resultCount(10001, 306), 0);
    // None of the refused uploads used up the payment, so the good record still goes through.
    EXPECT_TRUE(isNumber(upload(zhang, kSave, mood)));
    EXPECT_EQ(service.store().resultCount(10001, 306), 1);
    // With p=1 the page lists the single answers as well.
    EXPECT_TRUE(zhang.get(QStringLiteral("/qem/pri/qem_web_exp.asp?id=306&p=1")).text().contains(QStringLiteral("Item Response")));

    // The answer log in pieces and the progress log of a broken-off test.
    const QString log = QStringLiteral("/qem/pri/log/savelog2007.asp");
    // These pieces are gathered like those of a result, but on a page of their own.
    EXPECT_EQ(zhang.get(log + QStringLiteral("?l=1&code=QUJD")).text(), QStringLiteral("OK"));
    EXPECT_EQ(zhang.get(log + QStringLiteral("?l=2&code=REVG")).text(), QStringLiteral("OK"));
    EXPECT_EQ(zhang.get(log + QStringLiteral("?id=306&l=0")).text(), QStringLiteral("OK."));
    // The first commit emptied the buffer, so repeating it is refused here, unlike the repeated
    // result upload, which sends its pieces again.
    EXPECT_EQ(zhang.get(log + QStringLiteral("?id=306&l=0")).text(), QStringLiteral("FAIL")); // nothing left to commit
    // The progress log comes whole in one request and needs no commit, so the text has to be
    // encoded for the address.
    EXPECT_EQ(zhang.get(QStringLiteral("/qem/pri/log/savelog.asp?id=306&code=") +
                        encoded(QStringLiteral("zhangwei(10001) 306 情绪状态问卷 6 0@1523@53a")))
                  .text(),
              QStringLiteral("OK."));
    const QList<service::LogRow> logs = service.store().logs(10001);
    // Both rows are read by position below, so the count has to be right first.
    ASSERT_EQ(logs.size(), 2);
    // The two pieces are joined in order and kept as they were sent, without decoding.
    EXPECT_EQ(logs[0].text, QStringLiteral("QUJDREVG"));
    EXPECT_EQ(logs[1].text, QStringLiteral("zhangwei(10001) 306 情绪状态问卷 6 0@1523@53a"));
}

TEST(ClientResults, TheDeveloperAccountMayUseAFreeTestAgain)
{
    MemberService service;
    Visitor dev(service.port());
    QString nt;
    memberOf(dev, QStringLiteral("qemdev"), QStringLiteral("devpass9"), &nt);
    // The two records differ in their answers. An identical one would be taken for a repeat and
    // get the first number back.
    const QString first = upload(dev, kSave, record("qemdev", 10009, 304, nt, "012345", "1.2.3.4.5.6."));
    const QString second = upload(dev, kSave, record("qemdev", 10009, 304, nt, "543210", "1.2.3.4.5.6."));
    // Checked before the comparison, since a number and a "FAIL" would differ as well.
    ASSERT_TRUE(isNumber(first) && isNumber(second));
    EXPECT_NE(first, second);
    // For member 10001 deleting a free test is refused; this account may do it.
    EXPECT_EQ(dev.get(QStringLiteral("/qem/pri/qem_deltestout.asp?id=304&un=qemdev&urid=10009")).text(), "OK.");
    // One request removed both results.
    EXPECT_EQ(service.store().resultCount(10009, 304), 0);
}

TEST(ClientResults, AnAgentsResultNeedsItsOwnWaitingOrder)
{
    MemberService service;
    Visitor agent(service.port());
    // The whole answer is kept because the list number goes into each record below.
    const LoginAnswer a = LoginAnswer::parse(agent.login(QStringLiteral("agent01"), QStringLiteral("agentpass"), QStringLiteral("12")));
    // ID is the order the result is for and AG the service code the agent signed in with; a
    // member's record has neither.
    const auto agentRecord = [&](int test, qint64 oi, const QString& code) {
        // Test 301 has eight items of five options, test 306 six of three.
        const bool mood = test == 306;
        // The number of answers follows the test, eight for 301 and six for 306. So the first
        // refusal below comes from the order and not from a record of the wrong length.
        return QStringLiteral("<UN>agent01</UN><TI>%1</TI><TV>1.0</TV><NT>%2</NT><UI>20001</UI><ID>%3</ID><AV>2010</AV>"
                              "<AG>%4</AG><TH></TH><KY>%5</KY><TM>%6</TM>")
            .arg(test)
            .arg(a.listNumber)
            .arg(oi)
            .arg(code, mood ? QStringLiteral("012012") : QStringLiteral("01234012"),
                 mood ? QStringLiteral("1.2.3.4.5.6.") : QStringLiteral("1.2.3.4.5.6.7.8."));
    };
    const QString page = QStringLiteral("/qem/adv/agent_savetomdb.asp");
    EXPECT_EQ(upload(agent, page, agentRecord(306, 9001, "12")), QStringLiteral("FAIL")); // order 9001 is test 301
    EXPECT_EQ(upload(agent, page, agentRecord(301, 9001, "13")), QStringLiteral("FAIL")); // another service code
    // The same order is accepted once test and service code both fit; the two refusals before it
    // did not use the order up.
    const QString id = upload(agent, page, agentRecord(301, 9001, "12"));
    ASSERT_TRUE(isNumber(id)) << qPrintable(id);
    // An identical record gives the first number again, as on the members' page.
    EXPECT_EQ(upload(agent, page, agentRecord(301, 9001, "12")), id);
    EXPECT_EQ(upload(agent, kSave, agentRecord(301, 9001, "12")), QStringLiteral("FAIL")); // not the members' page
    const QString more = QStringLiteral("/qem/adv/agent_savemore.asp");
    // Additional data for an order is gathered on a separate page, again in numbered pieces.
    EXPECT_EQ(agent.get(more + QStringLiteral("?l=1&code=QUJD")).text(), QStringLiteral("OK"));
    // This commit answers with the order's number and not with "OK.", so the client can tell which
    // order it belongs to.
    EXPECT_EQ(agent.get(more + QStringLiteral("?outindex=9001&l=0")).text(), QStringLiteral("9001"));
    // The agent's report is addressed by the order, with the test given as a parameter.
    EXPECT_TRUE(agent.get(QStringLiteral("/qem/adv/exp/qem_web_9001.asp?pt=1&id=301")).text().contains(QStringLiteral("Item Response")));
}

TEST(SisterSite, AutomaticLoginChecksTheSignatureOfToday)
{
    // One hour before midnight, so that a small step of the clock reaches the next day.
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(23, 0, 0)));
    MemberService service;
    const QString salt = common::servicedefaults::sisterSigningSalt();
    const QDate today(2026, 3, 2);
    // Signs with the right salt; the row that needs a wrong one calls the function directly.
    const auto signature = [&](const QString& index, const QString& name, const QDate& day, int target) {
        return common::servicedefaults::sisterLoginSignature(index, name, day, target, salt);
    };
    // An address is the index, the signature and the target, with commas between. Each bad row
    // departs from a good one in a single point: the target, the index, the day, the salt or the
    // signature's form.
    struct Case {
        QString address;
        bool good;
    } cases[] = {
        {QStringLiteral("10001,%1,3").arg(signature("10001", "zhangwei", today, 3)), true},
        {QStringLiteral("10003,%1,1").arg(signature("10003", QStringLiteral("李小明"), today, 1)), true},
        {QStringLiteral("10001,%1,4").arg(signature("10001", "zhangwei", today, 3)), false},
        {QStringLiteral("10002,%1,3").arg(signature("10001", "zhangwei", today, 3)), false},
        {QStringLiteral("10001,%1,3").arg(signature("10001", "zhangwei", today.addDays(-1), 3)), false},
        {QStringLiteral("10001,%1,3").arg(common::servicedefaults::sisterLoginSignature("10001", "zhangwei", today, 3, "other")), false},
        {QStringLiteral("10001,xyz,3"), false},
    };
    for (const Case& c : cases) {
        // A new client for each row, so a session opened by a good address cannot help a bad one.
        Visitor v(service.port());
        const Reply r = v.get(QStringLiteral("/user/UserLoginAuto/") + c.address);
        // A good address opens a session and redirects; a bad one is refused outright instead of
        // being sent to a login page.
        EXPECT_EQ(r.status, c.good ? 302 : 403) << qPrintable(c.address);
        if (c.good) {
            // Follows the redirect with the same client, because the page it leads to belongs to
            // the session just opened.
            EXPECT_TRUE(v.get(QString::fromStdString(r.location)).text().contains(QStringLiteral("欢迎来到姊妹网站")));
        }
    }
    // The signature of one day does not sign for the next.
    const QString yesterdays = QStringLiteral("/user/UserLoginAuto/10001,%1,3").arg(signature("10001", "zhangwei", today, 3));
    // From 23:00 on to 01:00 of the next day. The address is the one that was accepted in the
    // first row.
    clock->advance(2 * 3600 * 1000);
    EXPECT_EQ(Visitor(service.port()).get(yesterdays).status, 403);
}

TEST(SisterSite, PaymentPageTopsUpTheSessionsMemberOnly)
{
    MemberService service;
    Visitor zhang(service.port());
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    const std::string form = "application/x-www-form-urlencoded";
    // A browser pane's form text may end with a zero byte.
    const QString page = zhang.post(QStringLiteral("/alipaynew/qem.asp"), QByteArray("myindex=10001&fee=25.00", 24), form).text();
    // The form text has 23 characters, so the length of 24 takes in the closing zero byte. The fee
    // must still be read, and the page then offers the form for the second step.
    EXPECT_TRUE(page.contains(QStringLiteral("/alipaynew/qem_paid.asp")));
    // "25.00" has become the plain number 25, which is what the second step receives.
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"25\"")));
    // The index in the form is another member's. It has to agree with the session and cannot
    // choose who is topped up.
    EXPECT_FALSE(zhang.post(QStringLiteral("/alipaynew/qem_paid.asp"), "myindex=10002&fee=25", form).text().contains(QStringLiteral("支付成功")));
    // The index is right this time, but there is no session behind it.
    EXPECT_FALSE(Visitor(service.port()).post(QStringLiteral("/alipaynew/qem_paid.asp"), "myindex=10001&fee=25", form).text().contains(QStringLiteral("支付成功")));
    // Neither the first page nor the two refused posts moved any money.
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("100"));
    // The same fields as in the post without a session, now sent by the member: 100 becomes 125.
    EXPECT_TRUE(zhang.post(QStringLiteral("/alipaynew/qem_paid.asp"), "myindex=10001&fee=25", form).text().contains(QStringLiteral("支付成功")));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("125"));
}

TEST(ClientPages, CarryTheMarkersTheClientLooksFor)
{
    MemberService service;
    Visitor zhang(service.port()), agent(service.port());
    // Needed for the record that gives test 304 a result; several pages in the table show it.
    QString nt;
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"), &nt);
    EXPECT_EQ(zhang.get(QStringLiteral("/qem/pri/qem_web_exp.asp?id=304")).status, 200);
    // Fetched before the upload on purpose: once a result exists, this address gives the report,
    // as the table checks further down.
    const QString waiting = zhang.get(QStringLiteral("/qem/pri/qem_web_exp.asp?id=304")).text();
    ASSERT_TRUE(isNumber(upload(zhang, kSave, record("zhangwei", 10001, 304, nt, "012345", "1.2.3.4.5.6."))));
    LoginAnswer::parse(agent.login(QStringLiteral("agent01"), QStringLiteral("agentpass"), QStringLiteral("12")));
    // The address of the redirect is followed later, as one row of the table, to see that the page
    // it names exists.
    const Reply toInfo = agent.get(QStringLiteral("/qem/adv/user_testinfo.asp?urid=501&id=9001"));
    EXPECT_EQ(toInfo.status, 302);

    EXPECT_TRUE(waiting.contains(QStringLiteral("如长时间未呈现分析报告，请关闭此窗口")));
    struct Case {
        // Which session asks: the pages for agents are read by the agent, the others by the
        // member.
        Visitor* who;
        QString address;
        QStringList markers;
    } cases[] = {
        {&zhang, "/Qem/Index?version=2010&myindex=10001&myname=zhangwei&myemail=", {"MainPart", "/qem/about/301.asp", "NavBar_MyTest", "qem_carduse", "qem_alipay", "havobrix_1"}},
        {&zhang, "/Qem/QemOutList", {"MainPart", "/qem/query/304.asp"}},
        {&zhang, "/qem/pri/about/qem_301.asp", {"KorvaneOrlith", QStringLiteral("性格外向性问卷")}},
        {&zhang, "/qem/about/55.asp", {"KorvaneOrlith", QStringLiteral("图形记忆能力测验")}},
        {&zhang, "/qem/pri/ask/pri_301.asp", {"KorvaneOrlith", "/qem/pri/qem_ask_ok.asp"}},
        {&zhang, "/qem/pri/qem_ask_ok.asp", {"KorvaneOrlith"}},
        {&zhang, "/qem/pri/qem_web_exp.asp?id=304", {"KorvaneOrlith", "No."}},
        {&zhang, "/qem/query/304.asp", {"KorvaneOrlith", "No."}},
        {&zhang, "/qem/pri/qem_web_exp.asp?id=304&p=1", {"Item Response"}},
        {&zhang, "/qem/pri/qem_pri_exp_save.asp?id=304&nm=" + encoded(QStringLiteral("生活习惯问卷")), {"filesave.asp"}},
        {&zhang, "/qem/pri/qem_pri_exp_open.asp", {"fileopen.asp"}},
        {&zhang, "/qem/paper/gp.304.asp", {"KorvaneOrlith"}},
        {&zhang, "/qem/pri/qem_noted.asp?nm=" + encoded(QStringLiteral("生活习惯问卷")), {"KorvaneOrlith", "/qem/pri/qem_addnote.asp"}},
        {&zhang, "/qem/pri/qem_faq.asp", {"KorvaneOrlith"}},
        {&zhang, "/qem/pri/qem_myaccount.asp", {"usemycard.asp", "cpw.asp", "cemail.asp", "movemoney.asp", "querymoney.asp", "/private/mytest.asp?id="}},
        {&agent, "/qem/adv/user_donelist.asp", {"/qem/adv/user_testinfo.asp?urid=501&id=9001&st=0&op=AB", "/cpw.asp", "/close.asp", "/relogin.asp"}},
        {&agent, QString::fromLatin1(QByteArray::fromStdString(toInfo.location).toPercentEncoding("/?&=")), {"fee.gif"}},
        {&zhang, "/telvora/needtoreg.asp?id=http://127.0.0.1/qem/pri/index.asp&ACI=1", {"/zx/TelvoraInterface/TelvoraForSP/login.aspx"}},
    };
    // The redirect's address has been decoded by the test client, so its row encodes it again. The
    // characters / ? & = are left as they are, because encoding them would break up the path and
    // the parameters.
    for (const Case& c : cases) {
        const Reply r = c.who->get(c.address);
        // Not a stopping check, so one bad page does not hide the state of the others.
        EXPECT_EQ(r.status, 200) << qPrintable(c.address);
        for (const QString& marker : c.markers)
            EXPECT_TRUE(r.text().contains(marker)) << qPrintable(c.address) << " lacks " << qPrintable(marker);
    }
    // The test client reads header values percent-decoded: the name arrives as its GBK bytes.
    EXPECT_TRUE(QByteArray::fromStdString(toInfo.location).contains("tname=" + platform::codepage::toGbk(QStringLiteral("性格外向性问卷"))));
    // Noting the feedback marks the done list and the result query.
    EXPECT_TRUE(zhang.get(QStringLiteral("/qem/pri/qem_addnote.asp?id=304&note=") + encoded(QStringLiteral("很好"))).text().contains(QStringLiteral("谢谢")));
    // The second digit is 1 now that a note was saved; before a note the answer is "00".
    EXPECT_EQ(zhang.coded(QStringLiteral("/qem/pri/qem_readytoquery.asp"), QStringLiteral("10001.304")).text(), QStringLiteral("01"));
}

TEST(SavedReport, OpensForItsOwnerOnly)
{
    MemberService service;
    Visitor zhang(service.port()), wang(service.port());
    QString nt;
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"), &nt);
    memberOf(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    ASSERT_TRUE(isNumber(upload(zhang, kSave, record("zhangwei", 10001, 304, nt, "012345", "1.2.3.4.5.6."))));
    // The address names only the test, so the service looks for this member's own result, finds
    // none and answers 404.
    EXPECT_EQ(wang.get(QStringLiteral("/qem/pri/filesave.asp?id=304")).status, 404);
    const Reply saved = zhang.get(QStringLiteral("/qem/pri/filesave.asp?id=304"));
    ASSERT_EQ(saved.status, 200);
    // The file is decoded here as well, so that a failure shows whether it was written or opened
    // wrongly.
    const std::optional<service::ReportFile> file = service::ReportFile::decode(saved.body);
    ASSERT_TRUE(file.has_value());
    // The owner is kept as the name followed directly by the index.
    EXPECT_TRUE(file->belongsTo(QStringLiteral("zhangwei10001")));

    const QString open = QStringLiteral("/qem/pri/fileopen.asp");
    // Opening means posting the saved bytes back, unchanged, from a session.
    EXPECT_TRUE(zhang.post(open, saved.body, "application/octet-stream").text().contains(QStringLiteral("No.")));
    // The same bytes from another session: what decides is the owner stored in the file against
    // the member of the session.
    const QString refused = wang.post(open, saved.body, "application/octet-stream").text();
    EXPECT_TRUE(refused.contains(QStringLiteral("身份验证失败，您只能打开自己的测评结果")));
    // The refusal must not show any part of the report along with its message.
    EXPECT_FALSE(refused.contains(QStringLiteral("No.")));
    // A forged page keeps its text but loses its scripts.
    const QByteArray forged = service::ReportFile::encode(
        QStringLiteral("<p onclick=\"steal()\">No. 1</p><script>steal()</script>"), QStringLiteral("zhangwei10001"));
    // The file carries the right owner, so it passes that check and the page's content is what is
    // tested. The word is used both in an onclick attribute and in a script element, so one search
    // covers both ways of running it.
    const QString shown = zhang.post(open, forged, "application/octet-stream").text();
    EXPECT_TRUE(shown.contains(QStringLiteral("No. 1")));
    EXPECT_FALSE(shown.contains(QStringLiteral("steal")));
}

TEST(ClientDownloads, ItemFilesAndPicturePacksComeInTheirWrappings)
{
    MemberService service;
    // The item file names the test library the service serves.
    QFile manifest(service.servedDir() + QStringLiteral("/manifest.tsv"));
    // Written before the first request, so that the item file can take its values from it.
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The columns are separated by tabs; the second and fourth come back below in the header of
    // the item file.
    manifest.write("qem2010.dll\t1.0.7\t1.0.0.7\t123456\t654321\tqem2010.jpg\n");
    manifest.close();
    Visitor v(service.port());
    QByteArray inflated;
    // An item file is a zlib stream behind a .jpg name, like the catalogue. The limit of 1 MiB
    // bounds the output.
    ASSERT_EQ(common::inflateZlib(v.get(QStringLiteral("/qem/pri/item/2006/301.jpg")).body, &inflated, 1 << 20), common::InflateResult::Ok);
    const std::optional<service::ItemFile> file = service::ItemFile::parse(QString::fromLatin1(inflated));
    ASSERT_TRUE(file.has_value());
    // These two values come from the manifest written above and not from the sample data, so they
    // prove that the file was really read.
    EXPECT_EQ(file->header[2], QStringLiteral("1.0.7"));
    EXPECT_EQ(file->header[3], QStringLiteral("123456"));
    // Test 301 has eight items, the same number as the answers in an agent's record for it.
    EXPECT_EQ(file->items.size(), 8);
    EXPECT_EQ(v.get(QStringLiteral("/qem/pri/item/2006/999.jpg")).status, 404);

    const Reply pack = v.get(QStringLiteral("/qem/dll/dl/qem21_res.jpg"));
    // The body must be longer than its head, or there would be nothing left to inflate.
    ASSERT_GT(pack.body.size(), common::kPictureHeadBytes);
    QByteArray pictures;
    // A picture pack has an uncompressed head before the zlib stream, which has to be cut off
    // first. The limit is 16 MiB here, as packs are larger than item files.
    ASSERT_EQ(common::inflateZlib(pack.body.mid(common::kPictureHeadBytes), &pictures, 1 << 24), common::InflateResult::Ok);
    // Compared byte for byte with the sample pack of the same number as in the address.
    EXPECT_EQ(pictures, samples().pack(21));
}

TEST(ClientAccount, PasswordAndEmailChangesNeedTheSessionsMember)
{
    MemberService service;
    Visitor zhang(service.port());
    memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    const QString cp = QStringLiteral("/qem/pri/qem_cp.asp");
    // P1 is the present password and P2 the new one; name, index and wallet code are fixed to
    // member 10001.
    const auto change = [](const QString& old, const QString& fresh) {
        return QStringLiteral("<NM>zhangwei</NM><P1>%1</P1><P2>%2</P2><WA>WA3816</WA><ID>10001</ID><AG>0</AG>").arg(old, fresh);
    };
    EXPECT_NE(zhang.coded(cp, change("wrong", "newpass1")).text(), "OK.");
    // The present password is right here, so it is the new one, with a space in it, that is
    // refused.
    EXPECT_NE(zhang.coded(cp, change("zw2024pass", "a b")).text(), "OK.");
    // Also shows that the refused attempts left the old password in force.
    EXPECT_EQ(zhang.coded(cp, change("zw2024pass", "newpass1")).text(), "OK.");
    // A login with the new password proves that it was stored and not just acknowledged.
    EXPECT_TRUE(memberOf(zhang, QStringLiteral("zhangwei"), QStringLiteral("newpass1")).startsWith(QStringLiteral("10001#")));

    Visitor agent(service.port());
    agent.login(QStringLiteral("agent01"), QStringLiteral("agentpass"), QStringLiteral("12"));
    // The agents' page takes other tags and answers "True" where the members' page says "OK.".
    EXPECT_EQ(agent.coded(QStringLiteral("/qem/adv/user_cp.asp"),
                          QStringLiteral("<N>agent01</N><O>agentpass</O><W>agentpass2</W><I>20001</I>"))
                  .text(),
              "True");

    const QString mail = QStringLiteral("/qem/pri/qem_cmail_2004.asp");
    // Without a parameter the page only reads. The address stands after the first "#", and
    // section() from 1 on gives that part.
    EXPECT_EQ(zhang.get(mail).text().section(QLatin1Char('#'), 1), QStringLiteral("zhangwei@example.com"));
    // The page answers with the address that is stored, so a refused one shows as the old address
    // coming back.
    EXPECT_EQ(zhang.get(mail + QStringLiteral("?semail=") + encoded("a&b@c")).text().section(QLatin1Char('#'), 1),
              QStringLiteral("zhangwei@example.com"));
    EXPECT_EQ(zhang.get(mail + QStringLiteral("?semail=") + encoded("zw.new@example.com")).text().section(QLatin1Char('#'), 1),
              QStringLiteral("zw.new@example.com"));
    // Without a session nothing follows the "#", so no member's address is given away.
    EXPECT_EQ(Visitor(service.port()).get(mail).text().section(QLatin1Char('#'), 1), QString());
}

TEST(PartnerPortal, HandsTheCredentialsOfItsLoginToTheClient)
{
    MemberService service;
    Visitor v(service.port());
    const QString page = QStringLiteral("/zx/TelvoraInterface/TelvoraForSP/login.aspx");
    // Before the portal login the page answers with an empty text, which the client can tell from
    // credentials.
    EXPECT_EQ(v.get(QStringLiteral("/qem/pri/qem_getmylogin.asp")).text(), QString());
    // The name and password are good for the members' login, but the portal takes only its own
    // members: it shows a page again instead of redirecting.
    EXPECT_EQ(v.post(page, "name=zhangwei&password=zw2024pass", "application/x-www-form-urlencoded").status, 200); // not a partner member
    const Reply in = v.post(page, "name=telvora01&password=tvpass01", "application/x-www-form-urlencoded");
    EXPECT_EQ(in.status, 302);
    EXPECT_EQ(in.location, "/qem/pri/index.asp");
    // Name and password come joined by "#" and scrambled, so the client has to unscramble the text
    // before splitting it.
    EXPECT_EQ(common::DeCyptSimple(v.get(QStringLiteral("/qem/pri/qem_getmylogin.asp")).text()), QStringLiteral("telvora01#tvpass01"));
    // The credentials belong to the session that logged in; another client gets nothing, even
    // while that session is open.
    EXPECT_EQ(Visitor(service.port()).get(QStringLiteral("/qem/pri/qem_getmylogin.asp")).text(), QString());
}
