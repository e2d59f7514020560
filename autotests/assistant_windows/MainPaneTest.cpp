// The main window's web pane against the stand-in service: real clicks through its router,
// foreign and error pages kept out, and F5 and Esc in its pages.
#include "AssistantFixture.h"

#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainWebPane.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

namespace {

class AssistantMainPane : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com,127.0.0."));
        m_foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        const QString foreign = m_foreign;
        // Any path below the prefix gets the same page, so the link targets exist too. The "say"
        // parameter is echoed into the text, which lets a test choose what the page says.
        m_service.server().addPrefix(QStringLiteral("/2012/pane/"), [foreign](service::Call& call) {
            call.answer(QStringLiteral("<html><body>"
                                       "<a id=same href=\"x.asp?id=2\">同页</a> <a id=blank target=_blank href=\"x.asp?id=3\">新窗</a> "
                                       "<a id=other href=\"y.asp?id=4\">别页</a> <a id=site href=\"%1/foreign/p.html\">外站</a> "
                                       "<a id=list href=\"http://chat.korvane.com/2008/ie/paperlist.asp?p=1\">列表</a> "
                                       "<a id=view href=\"/2008/ie/paperview.asp?id=5\">文章</a> "
                                       "<form><input id=inform></form><input id=outside>"
                                       "<p>%2</p></body></html>")
                            .arg(foreign, call.query(QStringLiteral("say")).toHtmlEscaped()));
        });
        globals().BaseURL = m_service.baseUrl();
        globals().ChatWebURL = QStringLiteral("http://chat.korvane.com");
        m_pane.resize(600, 400);
        m_pane.show();
        m_pane.setKeyRules(mainPaneKeyRules());
        // Connected before the first load, so that no finished page escapes the check.
        connect();
    }
    void TearDown() override
    {
        m_pane.hide();
        AssistantFixture::TearDown();
    }
    // Each click leaves its route in m_routes, which click() counts and the tests read; m_inPlace
    // holds the router's answer for the latest click only.
    void connect()
    {
        QObject::connect(&m_pane, &platform::WebPane::linkClicked, &m_pane, [this](const QString& html) {
            m_routes << mainPaneLinkClicked(&m_pane, html, &m_inPlace);
        });
        QObject::connect(&m_pane, &platform::WebPane::documentComplete, &m_pane,
                         [this](const QUrl& url, bool) { mainPaneDocumentComplete(&m_pane, url); });
    }
    // Goes through WebTo as the assistant does. A failed ASSERT in here ends only this helper, not
    // the test that called it.
    void load(const QString& address)
    {
        // Tests load the same address more than once, so each load starts without a remembered
        // last address.
        globals().lastWebToUrl.clear();
        WebTo(address, QString(), &m_pane);
        // The address is compared too, because the pane may still be idle on the old page before
        // the new load begins.
        ASSERT_TRUE(platform::waitUntil([&] { return !m_pane.isLoading() && m_pane.url() == QUrl(address); }, 20000));
        platform::pumpFor(100);
    }
    // The click runs as a script in the page and its signal comes back through the event loop, so
    // this waits until exactly one more route has arrived.
    void click(const QString& id)
    {
        const int before = int(m_routes.size());
        m_pane.runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
        ASSERT_TRUE(platform::waitUntil([&] { return int(m_routes.size()) == before + 1; }, 20000)) << qPrintable(id);
    }
    int requests(const QString& path) { return int(m_service.requestsTo(path).size()); }

    platform::WebPane m_pane;
    QString m_foreign;
    QList<LinkRoute> m_routes;
    bool m_inPlace = false;
};

TEST_F(AssistantMainPane, ClicksFollowThePanesRouter)
{
    platform::ShellRecorder shell;
    const QString page = m_service.baseUrl() + QStringLiteral("/2012/pane/x.asp?id=1");
    load(page);
    // The same script: posted in place.
    click(QStringLiteral("same"));
    EXPECT_TRUE(m_inPlace);
    ASSERT_TRUE(platform::waitUntil([&] { return m_pane.url().toString().endsWith("x.asp?id=2") && !m_pane.isLoading(); }, 20000));
    load(page);
    // With "_blank", or another script: a web window captioned with the link's text.
    for (const char* id : {"blank", "other"}) {
        click(QString::fromLatin1(id));
        EXPECT_FALSE(m_inPlace);
        EXPECT_EQ(m_routes.last().action, LinkRoute::NewWindow);
        auto* w = qobject_cast<FrmPilo_WB*>(platform::findForm(QStringLiteral("FrmPilo_WB"), QLatin1String(kLibraryOwner)));
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(w->vMyCap, m_routes.last().text);
        // Unloaded before the next round, so that findForm there finds the new window and not this
        // one.
        w->Unload();
        platform::pumpFor(0);
    }
    // Another site: the system's browser.
    click(QStringLiteral("site"));
    // The recorder holds this one address only, so none of the earlier clicks went out to the
    // browser.
    EXPECT_EQ(shell.opened(), QStringList{m_foreign + QStringLiteral("/foreign/p.html")});
    // A paper list of the chat base is posted here, on the host shown.
    click(QStringLiteral("list"));
    ASSERT_TRUE(platform::waitUntil([&] { return requests(QStringLiteral("/2008/ie/paperlist.asp")) == 1; }, 20000));
}

TEST_F(AssistantMainPane, ForeignAndErrorPagesAreBlanked)
{
    // Two reasons for blanking: a host that is not on the list, and an own page whose text
    // contains "Internet Explorer".
    for (const QString& address : {m_foreign + QStringLiteral("/foreign/p.html"),
                                   m_service.baseUrl() + QStringLiteral("/2012/pane/x.asp?say=Internet%20Explorer")}) {
        // Navigates directly, since load() would wait for the pane to settle on an address that it
        // is meant to leave.
        m_pane.navigate(QUrl(address));
        EXPECT_TRUE(platform::waitUntil([&] { return m_pane.url() == QUrl(QStringLiteral("about:blank")) && !m_pane.isLoading(); }, 20000))
            << qPrintable(address);
    }
    // The counter-check: the same script with harmless text must stay, and the 300 ms give a late
    // blanking time to show.
    const QString page = m_service.baseUrl() + QStringLiteral("/2012/pane/x.asp?say=fine");
    load(page);
    platform::pumpFor(300);
    EXPECT_EQ(m_pane.url(), QUrl(page));
}

TEST_F(AssistantMainPane, F5ReachesThePageAs67AndRefreshesNothing)
{
    const QString page = m_service.baseUrl() + QStringLiteral("/2012/pane/x.asp?say=keys");
    load(page);
    // Counted after the first load; the same number at the end proves that F5 fetched nothing.
    const int loads = requests(QStringLiteral("/2012/pane/x.asp"));
    QSignalSpy keys(&m_pane, &platform::WebPane::keyDown);
    m_pane.view()->setFocus();
    m_pane.evaluate(QStringLiteral("document.getElementById('inform').focus()"));
    // The web view hands its keyboard input to an inner widget, its focus proxy, so the keys have
    // to be sent there when there is one.
    QWidget* input = m_pane.view()->focusProxy() ? m_pane.view()->focusProxy() : m_pane.view();
    QTest::keyClick(input, Qt::Key_F5);
    QTest::keyClick(input, Qt::Key_Escape);
    ASSERT_TRUE(platform::waitUntil([&] { return keys.count() >= 2; }, 5000));
    // The fifth signal argument is the rule that was applied: F5 is replaced by another key, while
    // Esc is cancelled inside the form.
    EXPECT_EQ(keys.at(0).at(4).toInt(), int(platform::KeyRule::Replace));
    EXPECT_EQ(keys.at(1).at(4).toInt(), int(platform::KeyRule::Cancel));
    platform::pumpFor(500);
    EXPECT_EQ(requests(QStringLiteral("/2012/pane/x.asp")), loads);
    EXPECT_EQ(m_pane.url(), QUrl(page));
    // The host alone does not decide: both addresses are on the same service, yet text may be
    // selected on the pane's page and not on the paper view.
    EXPECT_FALSE(mainPaneSelectionAllowed(m_service.baseUrl() + "/2008/ie/paperview.asp"));
    EXPECT_TRUE(mainPaneSelectionAllowed(page));
}

} // namespace
