// The item file's reader and the values the hand-over computes from it, and the small texts of
// the payment calls: each against a table of cases.
#include "ClientSession.h"

#include "client/core/HandOver.h"
#include "client/core/TestUserInfo.h"
#include "client/core/ItemFile.h"
#include "client/core/LangWrap.h"
#include "client/core/Payment.h"
#include "client/core/TestTable.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"

#include <QFontMetricsF>

using namespace clienttest;

namespace {

// A name passes bare, with no folder part, or comes back empty. Accepted names keep their letter
// case, except "qem.dll", which becomes "qem2010.dll" in either case. A second "m", another
// ending, a further ending after ".dll" or a blank inside the name each give the empty string.
TEST(ItemFileNames, OnlyABareTestLibraryNameIsUsed)
{
    const QList<QPair<QString, QString>> cases = {
        {"qem.dll", "qem2010.dll"},      {"QEM.DLL", "qem2010.dll"},   {"qem2010.dll", "qem2010.dll"},
        {"QEM2010.dll", "QEM2010.dll"},  {"qem2011.dll", "qem2011.dll"}, {"..\\qem2010.dll", ""},
        {"../qem2010.dll", ""},          {"/tmp/qem2010.dll", ""},     {"C:\\\\qem2010.dll", ""},
        {"qemm2010.dll", ""},            {"QEMM2010.dll", ""},         {"qem2010.so", ""},
        {"qem2010.dll.exe", ""},         {"", ""},                     {"qem2010 .dll", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qemm::testLibraryFileName(c.first), c.second) << c.first.toStdString();
    // The class name is matched without regard to letter case, and an empty name does not pass.
    EXPECT_TRUE(qemm::isTestLibraryProgId(QStringLiteral("dll_qem.qemtestcls")));
    EXPECT_FALSE(qemm::isTestLibraryProgId(QStringLiteral("QEMM.QEMMCLS")));
    EXPECT_FALSE(qemm::isTestLibraryProgId(QString()));
}

TEST(HandOverValues, FollowTheItemsAndTheirCount)
{
    // Each item gives exactly two digits, so a key's position follows from the item's index: 7 is
    // padded to "07", 123 keeps its last two digits "23", and an item without a numeric key gives
    // "00".
    EXPECT_EQ(qemm::responseFormatCode({"7.Seven", "14.Fourteen", "123.Long key", "x.No key", ""}), QStringLiteral("0714230000"));
    // The text starts after the first point, so "12.a.b" keeps "a.b"; an item without a point is
    // kept whole. The separator also follows the last item.
    EXPECT_EQ(qemm::itemTextList({"7.Seven", "12.a.b", "none"}), QStringLiteral("Seven@#$@a.b@#$@none@#$@"));
    // The expected limits agree with seven hundredths of the item count, rounded and held at 10:
    // 50 gives 3.5 and so 4, 7 gives 0.49 and so 0, while 200 would give 14 and stops at 10.
    const QList<QPair<int, int>> limits = {{100, 7}, {200, 10}, {3, 0}, {50, 4}, {7, 0}, {8, 1}, {143, 10}, {0, 0}};
    for (const auto& c : limits)
        EXPECT_EQ(qemm::timeoutLimit(c.first), c.second) << c.first;
    // Both "#LEN#" marks are replaced, not just the first. The minutes are a sixth of the item
    // count, rounded: 45 items give 7.5, so 8.
    EXPECT_EQ(qemm::instructionText(QStringLiteral("共#LEN#题，约#TMR#分钟；#LEN#"), 45), QStringLiteral("共45题，约8分钟；45"));
    EXPECT_EQ(qemm::instructionText(QStringLiteral("#TMR#"), 39), QStringLiteral("6")); // 6.5 to the even 6
    EXPECT_EQ(qemm::instructionText(QStringLiteral("#TMR#"), 3), QStringLiteral("0"));
}

TEST(HandOverValues, UserInfoCarriesTheAgentValuesOnlyInTheAgentEdition)
{
    qemm::resetClientState();
    qemm::member().UserIndex = QStringLiteral("10001");
    // The agent values are filled in before the first check, so the zeros and the empty OP there
    // come from the edition switch and not from missing data.
    qemm::testUserInfo() = {QStringLiteral("AB"), 12, 12};
    EXPECT_EQ(qemm::testUserInfoText(), QStringLiteral("<ID>10001</ID><AG>0</AG><OP></OP><OI>0</OI><GI>0</GI>"));
    qemm::state().AgentEdition = true;
    EXPECT_EQ(qemm::testUserInfoText(), QStringLiteral("<ID>10001</ID><AG>1</AG><OP>AB</OP><OI>12</OI><GI>12</GI>"));
    // These values are shared by the whole process; left set, they would reach the tests that run
    // later.
    qemm::resetTestUserInfo();
    qemm::resetClientState();
    qemm::member() = {};
}

TEST(PaymentTexts, RecordsAndParameters)
{
    EXPECT_EQ(qemm::debitRecord(302, 10001, QStringLiteral("zhangwei"), 0, 0, QStringLiteral("WA3816"), 0),
              QStringLiteral("<TI>302</TI><UI>10001</UI><UN>zhangwei</UN><PT>0</PT><MU>0</MU><WA>WA3816</WA><AG>0</AG>"));
    // The text is three fixed-width fields of 4, 10 and 4 digits, here 2345, 0000010001 and 0030.
    // Short values get leading zeros and long ones lose their leading digits, as the next case
    // shows: 0007, 3456789012, 3456.
    EXPECT_EQ(qemm::partnerPayParameter(12345, QStringLiteral("10001"), 30), QStringLiteral("234500000100010030"));
    EXPECT_EQ(qemm::partnerPayParameter(7, QStringLiteral("123456789012"), 123456), QStringLiteral("000734567890123456"));
    EXPECT_EQ(qemm::moneyText(0), QStringLiteral("0.00"));
}

TEST(OwnerLine, JoinsByABlankOrTwoLineBreaksByTheLicenseesWidth)
{
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSize(9);
    const QFontMetricsF metrics(font);
    const double owner = metrics.horizontalAdvance(qemm::ownerLine());
    // The texts are grown by measuring, so the test does not depend on the font's actual widths.
    // The loop stops when one more character would reach one and a half owner lines: narrow is
    // then just below the limit and wide is at or just above it.
    QString narrow = QStringLiteral("测");
    while (metrics.horizontalAdvance(narrow + QStringLiteral("测")) < 1.5 * owner)
        narrow += QStringLiteral("测");
    const QString wide = narrow + QStringLiteral("测");
    EXPECT_EQ(qemm::licenseeWithOwnerLine(narrow, font), narrow + QStringLiteral(" ") + qemm::ownerLine());
    EXPECT_EQ(qemm::licenseeWithOwnerLine(wide, font), wide + QStringLiteral("\r\n\r\n") + qemm::ownerLine());
}

// The reader against the service: a malformed header is reported to its error page.
class ItemFileReader : public ClientSessionTest {
protected:
    // An item text of a header of `fields` and items closed by "###" (the last one closed only
    // when asked).
    static QString itemText(const QStringList& fields, const QStringList& items, bool closeLast = true)
    {
        // The header and each item are scrambled separately, and the "###" marks between them stay
        // in clear, so the text can be split before anything is decoded.
        QString text = common::CyptSimple(fields.join(QLatin1Char('@'))) + QStringLiteral("###");
        for (int i = 0; i < items.size(); ++i)
            text += common::CyptSimple(items[i]) + (i + 1 < items.size() || closeLast ? QStringLiteral("###") : QString());
        return text;
    }
    // Returns the new row's index, which equals the row count because rows are numbered from 1.
    int addRow(int items)
    {
        qemm::TestRec r;
        r.TestId = 901;
        r.TestName = QStringLiteral("Reader test");
        r.ItemCount = items;
        qemm::testTable().append(r);
        return qemm::testRowCount();
    }
    int reports(const QString& func)
    {
        int n = 0;
        // The "&" after the name keeps a longer function name with the same beginning from being
        // counted.
        for (const service::LogEntry& e : m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")))
            n += e.query.contains(QStringLiteral("func=") + func + QLatin1Char('&')) ? 1 : 0;
        return n;
    }
    // Nine fields, the last of which contains the "@" that also joins them, so a reader that split
    // at every "@" would cut the instructions short.
    const QStringList kHeader = {"qem.dll", "DLL_QEM.QEMTESTCLS", "1.0.1", "123456", "Title", "Licensee", "1", "2.5",
                                 "共#LEN#题 @ #TMR#分钟"};
};

TEST_F(ItemFileReader, ReadsTheHeaderAndTheItems)
{
    const int row = addRow(3);
    QList<int> progress;
    // The 25 is where the progress starts. The items share the next 40 points, so three items
    // report 38.3, 51.7 and 65, rounded to 38, 52 and 65.
    ASSERT_TRUE(qemm::GetItems(row, 901, itemText(kHeader, {"7.Seven", "14.Fourteen", "3.Three"}), 25, qemm::ClientFont(),
                               [&](int p) { progress << p; }));
    const qemm::PreparedTest& p = qemm::preparedTest();
    // The header says "qem.dll"; the path and the address below must both be built from the
    // replaced name.
    EXPECT_EQ(p.LibraryFile, QStringLiteral("qem2010.dll"));
    EXPECT_EQ(p.LibraryPath, file(QStringLiteral("qem2010.dll")));
    EXPECT_EQ(p.LibraryAddress, qemm::state().DownloadBase + QStringLiteral("qem2010.dll"));
    EXPECT_EQ(p.ProgId, QStringLiteral("DLL_QEM.QEMTESTCLS"));
    EXPECT_EQ(p.LibraryVersion, QStringLiteral("1.0.1"));
    EXPECT_EQ(p.LibraryLength, 123456);
    EXPECT_EQ(p.WindowTitle, QStringLiteral("Title"));
    EXPECT_EQ(p.ScoringCode, 1);
    EXPECT_EQ(p.Instructions, QStringLiteral("共#LEN#题 @ #TMR#分钟")); // the last field keeps its "@"
    EXPECT_EQ(p.ItemTexts, QStringList({"7.Seven", "14.Fourteen", "3.Three"}));
    EXPECT_EQ(qemm::testTable()[row].TestVersion, QStringLiteral("2.5"));
    EXPECT_EQ(progress, QList<int>({38, 52, 65}));
    EXPECT_EQ(reports(QStringLiteral("GetItems")), 0);
}

TEST_F(ItemFileReader, AnUnclosedLastItemIsLostAndMissingItemsStayEmpty)
{
    const int row = addRow(4);
    ASSERT_TRUE(qemm::GetItems(row, 901, itemText(kHeader, {"1.One", "2.Two", "3.Three"}, false), 25, qemm::ClientFont()));
    // The list is sized by the row's count of 4, not by what the text holds, so the lost third
    // item and the absent fourth are both empty strings.
    EXPECT_EQ(qemm::preparedTest().ItemTexts, QStringList({"1.One", "2.Two", "", ""}));
    // Empty items still take their two digits, which keeps the keys in step with the item count.
    EXPECT_EQ(qemm::responseFormatCode(qemm::preparedTest().ItemTexts), QStringLiteral("01020000"));
}

TEST_F(ItemFileReader, MalformedTextsAreRefused)
{
    const int row = addRow(2);
    // No header end: refused without a report.
    EXPECT_FALSE(qemm::GetItems(row, 901, common::CyptSimple(kHeader.join(QLatin1Char('@'))), 25, qemm::ClientFont()));
    EXPECT_EQ(reports(QStringLiteral("GetItems")), 0);
    // Too few fields, and a length that is no number: reported.
    EXPECT_FALSE(qemm::GetItems(row, 901, itemText(kHeader.mid(0, 7), {"1.a", "2.b"}), 25, qemm::ClientFont()));
    QStringList badLength = kHeader;
    badLength[3] = QStringLiteral("12a");
    EXPECT_FALSE(qemm::GetItems(row, 901, itemText(badLength, {"1.a", "2.b"}), 25, qemm::ClientFont()));
    // The count runs over the whole test: one report for each of the two bad headers.
    EXPECT_EQ(reports(QStringLiteral("GetItems")), 2);
    // Refused stays false for malformed texts; the forged library names of the introduction tests
    // are what set it.
    EXPECT_FALSE(qemm::preparedTest().Refused);
}

TEST_F(ItemFileReader, AnItemCountNoTestCanHaveSizesNothing)
{
    // A row that came by another way than the catalogue's check: the reader refuses it rather
    // than sizing its arrays by it.
    for (const qint32 count : {2000000000, -5, qint32(common::num::kMostItems) + 1}) {
        const int row = addRow(count);
        EXPECT_FALSE(qemm::GetItems(row, 901, itemText(kHeader, {"1.a", "2.b"}), 25, qemm::ClientFont())) << count;
        EXPECT_TRUE(qemm::preparedTest().ItemTexts.size() <= 2) << count;
    }
    EXPECT_GE(reports(QStringLiteral("GetItems")), 1);
}

} // namespace
