#include "LoopbackServer.h"

#include "platform/CookieStore.h"
#include "platform/EngineCookieBridge.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A request of the transfer side: through a network manager that uses the shared store.
void fetch(QNetworkAccessManager& manager, const QUrl& url)
{
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 10000)) << url.toString().toStdString();
    reply->deleteLater();
}

QByteArray valueOf(const QByteArray& name)
{
    for (const QNetworkCookie& c : cookieStore()->allCookies()) {
        if (c.name() == name)
            return c.value();
    }
    return {};
}

int countOf(const QByteArray& name)
{
    int n = 0;
    for (const QNetworkCookie& c : cookieStore()->allCookies())
        n += c.name() == name ? 1 : 0;
    return n;
}

QByteArray sentCookies(const LoopbackServer& server) { return server.last("/echo").headers.value("cookie"); }

} // namespace

TEST(CookieBridge, LoginCookiesReachThePanesAndPageCookiesReachTheTransfers)
{
    LoopbackServer server;
    CookieStore* jar = cookieStore();
    jar->clear();
    WebPane pane;
    int engineNotices = 0;
    QObject counting; // ends the counting with the test
    QWebEngineCookieStore* engine = webProfile()->cookieStore();
    QObject::connect(engine, &QWebEngineCookieStore::cookieAdded, &counting, [&] { ++engineNotices; });
    QObject::connect(engine, &QWebEngineCookieStore::cookieRemoved, &counting, [&] { ++engineNotices; });

    QNetworkAccessManager manager;
    manager.setCookieJar(jar);
    jar->setParent(nullptr); // the manager adopts its jar; the store belongs to the process

    // The login answer sets the session cookie; a pane that navigates right after sends it.
    fetch(manager, server.url(QStringLiteral("/login")));
    ASSERT_EQ(valueOf("SESSION"), QByteArray("abc123"));
    pane.navigate(server.url(QStringLiteral("/echo")));
    ASSERT_TRUE(pane.waitForLoad(10000));
    EXPECT_EQ(sentCookies(server), QByteArray("SESSION=abc123"));
    EXPECT_EQ(pane.elementText(QStringLiteral("cookie")), QStringLiteral("SESSION=abc123"));

    // Cookies a page receives, from the server or from its script, reach the store, and the
    // transfer side sends them.
    pane.navigate(server.url(QStringLiteral("/setcookie")));
    ASSERT_TRUE(pane.waitForLoad(10000));
    EXPECT_TRUE(waitUntil([] { return valueOf("PAGE") == "fromPage"; }, 5000));
    pane.runScript(QStringLiteral("document.cookie='SCRIPT=1; path=/'"));
    EXPECT_TRUE(waitUntil([] { return valueOf("SCRIPT") == "1"; }, 5000));
    fetch(manager, server.url(QStringLiteral("/echo")));
    const QByteArray fromTransfer = sentCookies(server);
    EXPECT_TRUE(fromTransfer.contains("SESSION=abc123")) << fromTransfer.toStdString();
    EXPECT_TRUE(fromTransfer.contains("PAGE=fromPage")) << fromTransfer.toStdString();
    EXPECT_TRUE(fromTransfer.contains("SCRIPT=1")) << fromTransfer.toStdString();

    // A changed value and removed cookies (by the store, by a server's expiry) reach the
    // engine before the next navigation.
    QNetworkCookie expired("PAGE", "gone");
    expired.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    jar->setCookiesFromUrl({QNetworkCookie("SESSION", "v2"), expired}, server.url(QStringLiteral("/")));
    for (const QNetworkCookie& c : jar->allCookies()) {
        if (c.name() == "SCRIPT")
            jar->deleteCookie(c);
    }
    pane.navigate(server.url(QStringLiteral("/echo")));
    ASSERT_TRUE(pane.waitForLoad(10000));
    EXPECT_EQ(sentCookies(server), QByteArray("SESSION=v2"));

    // The same value written again stays in both stores (the engine reports the old one
    // removed before it takes the new one).
    jar->setCookiesFromUrl({QNetworkCookie("SESSION", "v2")}, server.url(QStringLiteral("/")));
    pane.navigate(server.url(QStringLiteral("/echo")));
    ASSERT_TRUE(pane.waitForLoad(10000));
    EXPECT_EQ(sentCookies(server), QByteArray("SESSION=v2"));
    EXPECT_EQ(valueOf("SESSION"), QByteArray("v2"));

    // A server's deletion of a cookie nobody holds leaves nothing to wait for.
    QNetworkCookie unknown("NEVER", "x");
    unknown.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    jar->setCookiesFromUrl({unknown}, server.url(QStringLiteral("/")));
    EXPECT_FALSE(engineCookieWritesPending());

    // Nothing bounces between the two stores, and each cookie is held once.
    pumpFor(300);
    const int settled = engineNotices;
    pumpFor(300);
    EXPECT_EQ(engineNotices, settled);
    EXPECT_FALSE(engineCookieWritesPending());
    EXPECT_EQ(countOf("SESSION"), 1);
    EXPECT_EQ(countOf("PAGE"), 0);
    EXPECT_EQ(jar->allCookies().size(), 1);

    // Clearing the store clears the engine too.
    jar->clear();
    pane.navigate(server.url(QStringLiteral("/echo")));
    ASSERT_TRUE(pane.waitForLoad(10000));
    EXPECT_EQ(sentCookies(server), QByteArray());
    EXPECT_TRUE(jar->allCookies().isEmpty());
}

TEST(CookieBridge, CookiesOfALoginBeforeAnyPaneAreCarriedAcross)
{
    // The login window fetches before the first pane exists: bridging pushes what the store
    // already holds. A profile of the test's own stands in for the first one.
    LoopbackServer server;
    cookieStore()->clear();
    cookieStore()->setCookiesFromUrl({QNetworkCookie("EARLY", "1")}, server.url(QStringLiteral("/")));
    auto* profile = new QWebEngineProfile;
    bridgeEngineCookies(profile->cookieStore());
    EXPECT_TRUE(waitUntil([] { return !engineCookieWritesPending(); }, 5000));
    {
        QWebEnginePage page(profile);
        bool finished = false;
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&] { finished = true; });
        page.load(server.url(QStringLiteral("/echo")));
        ASSERT_TRUE(waitUntil([&] { return finished; }, 10000));
    }
    EXPECT_EQ(sentCookies(server), QByteArray("EARLY=1"));
    bridgeEngineCookies(webProfile()->cookieStore());
    delete profile;
    cookieStore()->clear();
}
