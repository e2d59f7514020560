// The catalogue across logins: downloaded once and then taken from its cache while the
// login's stamp is not newer; and the simple list of a member with assigned tests.
#include "LoginFixture.h"

#include "client/windows/FrmTestListSimple.h"

using namespace qemm;

TEST_F(LoginTest, TheCatalogueIsDownloadedOnceAndThenTakenFromItsCache)
{
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    EXPECT_EQ(catalogueRequests(), 1);
    const QByteArray cached = readBytes(catalogueCacheFile());
    ASSERT_TRUE(cached.startsWith(member().ListStamp.toLatin1())) << "the cache keeps the inflated file with its stamp";
    const int rows = testRowCount();
    // A client started again in the same folder, as the launcher hands it over.
    const QString downloadVersion = state().DLVersion;
    const auto restartClient = [&] {
        qemm::UnloadAllForms(QString());
        platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
        resetClientState();
        state().CompatCode = QLatin1String(kCompatCode);
        state().DownloadBase = m_service.url(QStringLiteral("/qem/dll/dl/"));
        state().DLVersion = downloadVersion;
        resetTestTable();
        resetLoginCalls();
    };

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
