// The catalogue across logins: downloaded once and then taken from its cache while the
// login's stamp is not newer; downloaded once and used whatever stamp it carries; a failed
// download rescued by a fetch; and the simple list of a member with assigned tests.
#include "LoginFixture.h"

#include "client/windows/FrmTestListSimple.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "service/SampleData.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qemm;

namespace {

// The tests of the catalogue the service serves from its data folder.
QList<service::SampleTest> servedTests(const QString& dataDir)
{
    service::SampleData data(dataDir);
    EXPECT_TRUE(data.load());
    return data.tests();
}

// The test table holds every served test with its name, and the done list has marked it.
void expectTheServedCatalogue(const QString& dataDir)
{
    const QList<service::SampleTest> tests = servedTests(dataDir);
    ASSERT_FALSE(tests.isEmpty());
    EXPECT_EQ(testRowCount(), tests.size());
    for (const service::SampleTest& t : tests)
        EXPECT_EQ(rowOf(t.id).TestName, t.name) << t.id;
    EXPECT_EQ(rowOf(301).UsedState, 1);
}

} // namespace

TEST_F(LoginTest, TheCatalogueIsDownloadedOnceAndThenTakenFromItsCache)
{
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(catalogueRequests(), 1);
    const QByteArray cached = readBytes(catalogueCacheFile());
    ASSERT_TRUE(cached.startsWith(member().ListStamp.toLatin1())) << "the cache keeps the inflated file with its stamp";
    const int rows = testRowCount();

    // The same stamp takes the cache.
    restartClient();
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(catalogueRequests(), 1);
    EXPECT_EQ(testRowCount(), rows);

    // A cache older than the login's stamp is downloaded again.
    QByteArray older = cached;
    older.replace(0, 4, "2001");
    writeBytes(catalogueCacheFile(), older);
    restartClient();
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(catalogueRequests(), 2);
    EXPECT_EQ(readBytes(catalogueCacheFile()), cached);
    for (const service::LogEntry& e : errorReports())
        ADD_FAILURE() << e.query.toStdString();
}

TEST_F(LoginTest, ACachedCatalogueWithAnImpossibleItemCountIsDeletedAndFetchedAgain)
{
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    const QByteArray cached = readBytes(catalogueCacheFile());
    const qint32 items = rowOf(301).ItemCount;
    ASSERT_GT(items, 0);

    // The cache as damage leaves it: test 301 with two thousand million items, same stamp.
    const QString text = platform::codepage::fromGbk(cached).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QString list;
    for (const QString& piece : text.mid(14).split(QStringLiteral("###"), Qt::SkipEmptyParts))
        list += common::DeCyptSimple(piece);
    const QString record = QStringLiteral("<T>301@") + rowOf(301).TestName + QLatin1Char('@');
    const qsizetype at = list.indexOf(record);
    ASSERT_GE(at, 0) << list.left(200).toStdString();
    const qsizetype priceEnd = list.indexOf(QLatin1Char('@'), at + record.size());
    const qsizetype countEnd = list.indexOf(QLatin1Char('@'), priceEnd + 1);
    ASSERT_EQ(list.mid(priceEnd + 1, countEnd - priceEnd - 1), QString::number(items));
    list.replace(priceEnd + 1, countEnd - priceEnd - 1, QStringLiteral("2000000000"));
    writeBytes(catalogueCacheFile(), platform::codepage::toGbk(text.left(14) + common::CyptSimple(list)));

    restartClient();
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(rowOf(301).ItemCount, items);
    EXPECT_EQ(catalogueRequests(), 2);
    EXPECT_EQ(readBytes(catalogueCacheFile()), cached);
    EXPECT_TRUE(tips().boxes().isEmpty());
}

TEST_F(LoginTest, AMemberWithAssignedTestsGetsTheSimpleListOfPaidUntakenTests)
{
    ASSERT_NE(startClient(), nullptr);
    typeAndLogin(QStringLiteral("wangfang"), QStringLiteral("wf123456"));
    FrmTestListSimple* simple = nullptr;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            simple = FrmTestListSimple::current();
            return simple && simple->WB()->bodyText().contains(QStringLiteral("兴趣"));
        },
        30000));
    EXPECT_EQ(FrmTestList::current(), nullptr);
    EXPECT_EQ(member().AssignedTests, 1);
    const QString body = simple->WB()->bodyHtml();
    for (qint32 id : {301, 304, 305, 306}) {
        const QString name = rowOf(id).TestName;
        EXPECT_FALSE(body.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(body.contains(rowOf(302).TestName));
    EXPECT_TRUE(body.contains(rowOf(303).TestName));
}

TEST_F(LoginTest, ADamagedCatalogueGetsTheRetryQuestionAndADeclinedOneEndsTheClient)
{
    ASSERT_NE(startClient(), nullptr);
    // Every answer of the catalogue breaks off after a few bytes.
    m_service.cutNext(QStringLiteral("/qem/pri/jpg/qem_listtest2006.jpg"), 40, 100);
    tips().answer(platform::TipBoxAnswer::Cancel, QStringLiteral("确定要重新尝试一次吗？"));
    typeAndLogin(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_TRUE(platform::waitUntil([&] { return FrmLogin::current() == nullptr; }, 60000));
    EXPECT_EQ(tips().boxes().size(), 1);
    EXPECT_EQ(FrmTestList::current(), nullptr);
    // One download and a bounded number of fetches, never a download loop.
    EXPECT_GE(catalogueRequests(), 2);
    EXPECT_LE(catalogueRequests(), 1 + 3 * 3);
    bool reported = false;
    for (const service::LogEntry& e : errorReports())
        reported = reported || e.query.contains(QStringLiteral("func=GettestList"));
    EXPECT_TRUE(reported);
}

// The stamps a service may give: the login's, and the one the catalogue file begins with.
struct StampCase {
    const char* name;
    const char* loginStamp;
    const char* fileStamp;
};

class CatalogueStamps : public LoginTest, public ::testing::WithParamInterface<StampCase> {
protected:
    void SetUp() override
    {
        // The service's catalogue source with the case's stamps, before the service starts.
        QFile in(service::SampleData::builtInFolder() + QStringLiteral("/catalogue/catalogue.json"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject source = QJsonDocument::fromJson(in.readAll()).object();
        source.insert(QStringLiteral("stamp"), QLatin1String(GetParam().loginStamp));
        source.insert(QStringLiteral("fileStamp"), QLatin1String(GetParam().fileStamp));
        const QString folder = m_service.dataDir() + QStringLiteral("/catalogue");
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/catalogue.json"), QJsonDocument(source).toJson());
        LoginTest::SetUp();
    }
};

TEST_P(CatalogueStamps, TheCatalogueIsDownloadedOnceAndUsed)
{
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(member().ListStamp, QLatin1String(GetParam().loginStamp));
    EXPECT_EQ(catalogueRequests(), 1);
    expectTheServedCatalogue(m_service.dataDir());
    EXPECT_TRUE(tips().boxes().isEmpty());
    for (const service::LogEntry& e : errorReports())
        ADD_FAILURE() << e.query.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stamps, CatalogueStamps,
                         ::testing::Values(StampCase{"Missing", "", ""}, StampCase{"NotANumber", "v20260301", "v20260301"},
                                           StampCase{"FileStampNotANumber", "20260301080000", "2026030108000x"},
                                           StampCase{"OlderThanTheLogins", "20260301080000", "20250101000000"}),
                         [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

TEST_F(LoginTest, AFailedDownloadIsRescuedByAFetchThatInflatesTheCatalogue)
{
    ASSERT_NE(startClient(), nullptr);
    // Each of the download's three tries breaks off; the next request for the catalogue, the
    // client's own fetch, is answered whole.
    m_service.cutNext(QStringLiteral("/qem/pri/jpg/qem_listtest2006.jpg"), 40, 3);
    typeAndLogin(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(waitForIndexPage(), nullptr);
    EXPECT_EQ(catalogueRequests(), 3 + 1);
    expectTheServedCatalogue(m_service.dataDir());
    // The fetched bytes were inflated: the cache holds the file with its stamp.
    const QByteArray cached = readBytes(catalogueCacheFile());
    EXPECT_TRUE(cached.startsWith(member().ListStamp.toLatin1())) << cached.left(40).toStdString();
    EXPECT_TRUE(tips().boxes().isEmpty());
    for (const service::LogEntry& e : errorReports())
        ADD_FAILURE() << e.query.toStdString();
}
