// The index page's sister-site links: the sister-site window logs the member in there with a
// signed address that the service checks.
#include "client_login/LoginFixture.h"

#include "client/core/ClientSites.h"
#include "client/windows/FrmHavobrix.h"
#include "common/ServiceDefaults.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <QCryptographicHash>

using namespace qemm;

namespace {

class SisterSite : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The sister site under another host name than the account site, so that where the
        // signature goes can be told apart; the salt is the installation's own.
        platform::setSetting(QStringLiteral("Client/SisterSite"), QStringLiteral("http://localhost:%1").arg(m_service.port()));
        platform::setSetting(QLatin1String(common::servicedefaults::kSisterSigningSaltKey), QLatin1String(kSalt));
    }
    void TearDown() override
    {
        LoginTest::TearDown();
        platform::setSetting(QStringLiteral("Client/SisterSite"), QVariant());
        platform::setSetting(QLatin1String(common::servicedefaults::kSisterSigningSaltKey), QVariant());
        sisterTarget() = 0;
    }

    // The signature worked out here, independently of the client: MD5 of the GB bytes.
    static QString signature(const QString& text)
    {
        return QString::fromLatin1(QCryptographicHash::hash(platform::codepage::toGbk(text), QCryptographicHash::Md5).toHex().toUpper());
    }

    QList<service::LogEntry> autoLogins()
    {
        QList<service::LogEntry> out;
        for (const service::LogEntry& e : m_service.requestLog())
            if (e.path.startsWith(QLatin1String("/user/UserLoginAuto/")))
                out << e;
        return out;
    }

    static constexpr const char* kSalt = "Zq9w4Lm";
};

} // namespace

TEST_F(SisterSite, TheLinkOpensTheSisterSiteLoggedInWithASignatureTheServiceAccepts)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    const QString today = platform::clock().now().date().toString(QStringLiteral("yyyyMMdd"));
    const QString expected = signature(QStringLiteral("10001zhangwei") + today + QStringLiteral("2") + QLatin1String(kSalt));

    // A real click on the page's link.
    main->WB()->runScript(QStringLiteral("document.querySelector('a[href=\"/Qem/havobrix_2\"]').click()"));
    FrmHavobrix* sister = nullptr;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            sister = FrmHavobrix::current();
            return sister && sister->brwWebBrowser()->url().path() == QLatin1String("/user/page/2.asp") &&
                   !sister->brwWebBrowser()->isLoading();
        },
        30000))
        << (sister ? sister->brwWebBrowser()->url().toString().toStdString() : std::string("no sister window"));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(sister->isVisible());
    EXPECT_EQ(sisterTarget(), 0);
    // The service signed the member in on its side and shows the target page.
    const QString text = sister->brwWebBrowser()->bodyText();
    EXPECT_TRUE(text.contains(QStringLiteral("zhangwei，欢迎来到姊妹网站！（栏目 2）"))) << text.toStdString();

    // One login, to the sister host, with the signature of the configured salt; the signature
    // went to no other host and into no other request.
    const QList<service::LogEntry> logins = autoLogins();
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].path, QStringLiteral("/user/UserLoginAuto/10001,") + expected + QStringLiteral(",2"));
    EXPECT_EQ(logins[0].host, QStringLiteral("localhost:%1").arg(m_service.port()));
    EXPECT_EQ(logins[0].status, 302);
    for (const service::LogEntry& e : m_service.requestLog()) {
        if (e.sequence == logins[0].sequence)
            continue;
        EXPECT_FALSE(e.line().contains(expected)) << e.line().toStdString();
    }

    // Closing the window brings the main window back.
    sister->Unload();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(SisterSite, TheServiceRefusesAWrongSignature)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    FrmHavobrix* sister = FrmHavobrix::showFor(0, main); // no target: the blank page sends nothing
    ASSERT_TRUE(platform::waitUntil([&] { return sister->brwWebBrowser()->url() == QUrl(QStringLiteral("about:blank")) &&
                                                 !sister->brwWebBrowser()->isLoading(); },
                                    30000));
    ASSERT_TRUE(autoLogins().isEmpty());

    const QDate today = platform::clock().now().date();
    const QString index = QStringLiteral("10001");
    const QString name = QStringLiteral("zhangwei");
    const auto address = [&](const QString& sig, int target) {
        return sisterSite() + QStringLiteral("/user/UserLoginAuto/") + index + QLatin1Char(',') + sig + QLatin1Char(',') +
               QString::number(target);
    };
    const auto sig = [&](const QDate& day, int target, const QString& salt) {
        return signature(index + name + day.toString(QStringLiteral("yyyyMMdd")) + QString::number(target) + salt);
    };
    struct Case {
        const char* why;
        QString address;
        int status;
    };
    const Case cases[] = {
        {"signed yesterday", address(sig(today.addDays(-1), 1, QLatin1String(kSalt)), 1), 403},
        {"signed with the built-in salt", address(sig(today, 1, QLatin1String(common::servicedefaults::kSisterSigningSalt)), 1), 403},
        {"signed for another target", address(sig(today, 2, QLatin1String(kSalt)), 1), 403},
        {"signed with another name", address(signature(QStringLiteral("10001wangfang") + today.toString(QStringLiteral("yyyyMMdd")) +
                                                        QStringLiteral("1") + QLatin1String(kSalt)),
                                              1),
         403},
        {"signed right", address(sig(today, 1, QLatin1String(kSalt)), 1), 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_service.clearLog();
        sister->brwWebBrowser()->navigate(QUrl(c.address));
        ASSERT_TRUE(platform::waitUntil([&] { return !autoLogins().isEmpty() && autoLogins()[0].status != 0; }, 30000));
        ASSERT_TRUE(sister->brwWebBrowser()->waitForLoad());
        EXPECT_EQ(autoLogins()[0].status, c.status);
        const QString text = sister->brwWebBrowser()->bodyText();
        if (c.status == 403)
            EXPECT_TRUE(text.contains(QStringLiteral("自动登录失败"))) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("欢迎来到姊妹网站！（栏目 1）"))) << text.toStdString();
    }
    EXPECT_TRUE(errorReports().isEmpty());
}
