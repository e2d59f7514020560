// The main window's web pane after a stand-alone login, with real clicks and keys: every way its
// router goes, the rules of its pages (foreign and error pages, Big5, keys, inputs, selection),
// and the side windows its sub-commands, keys and address bar open.
#include "AssistantFixture.h"

#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/core/ChatLink.h"
#include "assistant/frame/FrmPilo_Body.h"
#include "assistant/frame/FrmPilo_Hide.h"
#include "assistant/frame/FrmPilo_IE.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/FrmZUB_Loader.h"
#include "assistant/frame/WebEditMenu.h"
#include "common/LangWrap.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <functional>

namespace {

class AssistantMainRoutes : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        // "localhost" stands for another site: the own names are the service's and "127.0.0.".
        platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com,127.0.0."));
        m_foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        m_withMainWindow = true;
    }
    void TearDown() override
    {
        globals().language = 0;
        AssistantFixture::TearDown();
    }
    FrmPilo_Main* main() { return FrmPilo_Main::instance(); }
    void logIn()
    {
        logInMember();
        ASSERT_NE(main(), nullptr);
    }
    QString url(const QString& path) const { return m_service.baseUrl() + path; }
    // The browser of the first tab's second sub-command, showing the address (posted).
    platform::WebPane* showInPane(const QString& address)
    {
        main()->clickTab(1);
        main()->clickSub(2);
        platform::WebPane* pane = main()->browserOf(subCommandRows(main()->table(), 1).value(1));
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return nullptr;
        pane->waitForLoad(20000);
        globals().lastWebToUrl.clear();
        WebTo(address, QString(), pane);
        EXPECT_TRUE(platform::waitUntil([&] { return !pane->isLoading() && pane->url() == QUrl(address); }, 20000)) << qPrintable(address);
        platform::pumpFor(100);
        return pane;
    }
    // Clicks a link of the pane's page and waits until the router has carried it out.
    void click(platform::WebPane* pane, const QString& id)
    {
        const int before = main()->paneClicks();
        pane->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
        ASSERT_TRUE(platform::waitUntil([&] { return main()->paneClicks() == before + 1; }, 20000)) << qPrintable(id);
    }
    static QList<FrmPilo_WB*> webWindows()
    {
        QList<FrmPilo_WB*> list;
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (auto* w = qobject_cast<FrmPilo_WB*>(f); w && w->isLoaded())
                list << w;
        return list;
    }
    static void closeWebWindows()
    {
        for (FrmPilo_WB* w : webWindows())
            w->Unload();
        platform::pumpFor(0);
    }
    static platform::Form* form(const char* name) { return platform::findForm(QLatin1String(name), QLatin1String(kLibraryOwner)); }
    bool shown(const char* name) { return form(name) && form(name)->isVisible(); }

    QString m_foreign;
};

TEST_F(AssistantMainRoutes, RealClicksInThePaneFollowItsRouter)
{
    logIn();
    // The help request asks only while the chat is connected.
    ASSERT_TRUE(platform::waitUntil([&] { return main()->chatLink()->ChatIsConnected(); }, 20000));
    platform::ShellRecorder shell;
    ScriptedTips tips;
    const QString page = url(QStringLiteral("/2005/links/pane.asp"));
    const QString index = QString::number(meInfo().index);
    platform::WebPane* pane = showInPane(page);
    ASSERT_NE(pane, nullptr);

    // A web window opened by the click: its address, the caption of its strip, and its own
    // caption, which becomes the page's title.
    const auto webWindow = [&](const QString& address, const QString& caption, const QString& title = {}) {
        return [=, this] {
            const QList<FrmPilo_WB*> windows = webWindows();
            ASSERT_EQ(windows.size(), 1);
            FrmPilo_WB* w = windows.first();
            EXPECT_EQ(w->vMyCap, caption);
            EXPECT_TRUE(platform::waitUntil([&] { return w->WB->url() == QUrl(address) && !w->WB->isLoading(); }, 20000))
                << qPrintable(w->WB->url().toString());
            if (!title.isEmpty()) {
                EXPECT_TRUE(platform::waitUntil([&] { return w->caption() == title; }, 20000)) << qPrintable(w->caption());
            }
        };
    };
    int shellBefore = 0;
    const auto systemBrowser = [&](const QString& address) {
        return [=, &shell, &shellBefore] { EXPECT_EQ(shell.opened().mid(shellBefore), QStringList{address}); };
    };
    const auto nothing = [&] {
        EXPECT_TRUE(webWindows().isEmpty());
        EXPECT_EQ(int(shell.opened().size()), shellBefore);
        EXPECT_EQ(pane->url(), QUrl(page));
    };
    const struct {
        const char* id;
        LinkRoute::Action action;
        std::function<void()> check;
        std::function<void()> before;
    } rows[] = {
        // Another site, a script of the payment sites and a page that is no script: the system's browser.
        {"site", LinkRoute::SystemBrowser, systemBrowser(m_foreign + "/foreign/p.html"), {}},
        {"jsasp", LinkRoute::SystemBrowser, systemBrowser(url("/js_asp_gb/news.asp")), {}},
        {"alipay", LinkRoute::SystemBrowser, systemBrowser(url("/alipay/pay.asp")), {}},
        {"noasp", LinkRoute::SystemBrowser, systemBrowser(url("/doc/guide.html")), {}},
        // The card offer declined: the address goes to the system's browser.
        {"card", LinkRoute::CardOffer, systemBrowser(url("/qem/about/card.asp")),
         [&] { tips.answer(TipBoxAnswer::Cancel, QStringLiteral("是否想要购买")); }},
        // Links that lead nowhere from the pane: a "#" end, script links, the fee page.
        {"fee", LinkRoute::None, nothing, {}},
        {"top", LinkRoute::None, nothing, {}},
        {"views", LinkRoute::None, nothing, {}},
        {"hash", LinkRoute::None, nothing, {}},
        // The side windows.
        {"music", LinkRoute::Music,
         [&] {
             auto* music = qobject_cast<FrmPilo_Music*>(form("FrmPilo_Music"));
             ASSERT_NE(music, nullptr);
             EXPECT_TRUE(music->isVisible());
             EXPECT_TRUE(platform::waitUntil([&] { return music->WB2->url() == QUrl(url("/2005/music/SG.play.asp?id=2")); }, 20000));
         },
         {}},
        {"body", LinkRoute::Body, [&] { EXPECT_TRUE(shown("FrmPilo_Body")); }, {}},
        // The help request, asked for and cancelled.
        {"help", LinkRoute::AskForHelp, [&] { EXPECT_EQ(tips.pendingAnswers(), 0); },
         [&] { tips.answer(TipBoxAnswer::Cancel, QStringLiteral("SOS求助信息")); }},
        // A member's information: the member menu, no window.
        {"info", LinkRoute::NewWindow,
         [&] {
             EXPECT_EQ(main()->chatFeatures()->infoMenuName(), "lisi");
             EXPECT_TRUE(webWindows().isEmpty());
             main()->chatFeatures()->infoMenu()->hide();
         },
         {}},
        // Web windows captioned with the link's text: another script, the same one with "_blank",
        // a page of the legacy host (the chat web base now), a paper with the own index.
        {"other", LinkRoute::NewWindow, webWindow(url("/2005/links/other.asp?id=4"), "other链接"), {}},
        {"blank", LinkRoute::NewWindow, webWindow(url("/2005/links/pane.asp?p=3"), "新窗口", "链接页"), {}},
        {"legacy", LinkRoute::NewWindow, webWindow(globals().ChatWebURL + "/2012/xw/notice.asp", "legacy链接"), {}},
        {"view", LinkRoute::NewWindow, webWindow(url("/2008/ie/paperview.asp?id=5&index=" + index), "view链接", "剪贴内容"), {}},
        // Posted into the pane: a paper list of any host on the host shown, the same script in place.
        {"list", LinkRoute::PostHere,
         [&] {
             EXPECT_TRUE(platform::waitUntil([&] { return pane->url() == QUrl(url("/2008/ie/paperlist.asp?p=1")) && !pane->isLoading(); }, 20000));
             EXPECT_EQ(m_service.requestsTo("/2008/ie/paperlist.asp").value(0).method, "POST");
             EXPECT_TRUE(webWindows().isEmpty());
         },
         {}},
        {"same", LinkRoute::PostInPlace,
         [&] {
             EXPECT_TRUE(main()->waitingShown());
             EXPECT_TRUE(platform::waitUntil([&] { return pane->url() == QUrl(url("/2005/links/pane.asp?p=2")) && !pane->isLoading(); }, 20000));
             EXPECT_TRUE(platform::waitUntil([&] { return !main()->waitingShown(); }, 20000));
             EXPECT_TRUE(webWindows().isEmpty());
         },
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        if (pane->url() != QUrl(page))
            pane = showInPane(page);
        shellBefore = int(shell.opened().size());
        if (row.before)
            row.before();
        click(pane, QString::fromLatin1(row.id));
        EXPECT_EQ(main()->lastPaneRoute().action, row.action);
        if (row.action != LinkRoute::SystemBrowser && row.action != LinkRoute::CardOffer)
            EXPECT_EQ(int(shell.opened().size()), shellBefore);
        row.check();
        closeWebWindows();
    }

    // The pane's close link closes the window as its close button does: a stand-alone
    // assistant logs out and ends.
    pane->runScript(QStringLiteral("document.getElementById('exit').click()"));
    ASSERT_TRUE(platform::waitUntil([&] { return m_object.get("AG").toString() == "END."; }, 20000));
    EXPECT_EQ(m_service.requestsTo("/group/private/xw/xw_exit.asp").size(), 1);
}

TEST_F(AssistantMainRoutes, ThePanesPagesKeysAndInputs)
{
    logIn();
    const QString page = url(QStringLiteral("/2005/links/pane.asp"));
    platform::WebPane* pane = showInPane(page);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->selectionAllowed());

    // An input inside a form takes the click; one outside any form does nothing.
    QSignalSpy inputs(pane, &platform::WebPane::inputClicked);
    for (const char* id : {"inform", "stray"})
        pane->runScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    ASSERT_TRUE(platform::waitUntil([&] { return inputs.count() == 2; }, 20000));
    EXPECT_TRUE(pane->evaluate(QStringLiteral("document.getElementById('inform').checked")).toBool());
    EXPECT_FALSE(pane->evaluate(QStringLiteral("document.getElementById('stray').checked")).toBool());

    // F5 reaches the page as 67 and refreshes nothing; Esc does nothing.
    const int loads = int(m_service.requestsTo("/2005/links/pane.asp").size());
    QSignalSpy keys(pane, &platform::WebPane::keyDown);
    pane->view()->setFocus();
    pane->evaluate(QStringLiteral("document.getElementById('inform').focus()"));
    QWidget* input = pane->view()->focusProxy() ? pane->view()->focusProxy() : pane->view();
    QTest::keyClick(input, Qt::Key_F5);
    ASSERT_TRUE(platform::waitUntil([&] { return keys.count() >= 1; }, 20000));
    QTest::keyClick(input, Qt::Key_Escape);
    ASSERT_TRUE(platform::waitUntil([&] { return keys.count() >= 2; }, 20000));
    EXPECT_EQ(keys.at(0).at(0).toInt(), 116);
    EXPECT_EQ(keys.at(0).at(4).toInt(), int(platform::KeyRule::Replace));
    EXPECT_EQ(keys.at(1).at(4).toInt(), int(platform::KeyRule::Cancel));
    platform::pumpFor(300);
    EXPECT_EQ(int(m_service.requestsTo("/2005/links/pane.asp").size()), loads);
    EXPECT_EQ(pane->url(), QUrl(page));

    // No selection on the protected pages.
    pane = showInPane(url(QStringLiteral("/2008/ie/paperview.asp?id=7")));
    EXPECT_FALSE(pane->selectionAllowed());
    EXPECT_TRUE(pane->bodyText().contains(QStringLiteral("剪贴内容 7")));

    // Another site's page and a page that reads like the browser's error page are blanked.
    for (const QString& address : {m_foreign + QStringLiteral("/foreign/p.html"), url(QStringLiteral("/2005/links/error.asp"))}) {
        pane->navigate(QUrl(address));
        EXPECT_TRUE(platform::waitUntil([&] { return pane->url() == QUrl(QStringLiteral("about:blank")) && !pane->isLoading(); }, 20000))
            << qPrintable(address);
    }

    // In Big5 mode the service's pages are shown converted.
    ASSERT_FALSE(installServedComponent(QStringLiteral("QEML2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
    ASSERT_TRUE(common::lang::LANGobjCreate());
    globals().language = 2;
    pane = showInPane(page);
    EXPECT_TRUE(platform::waitUntil([&] { return pane->bodyText().contains(QStringLiteral("other鏈接")); }, 20000))
        << qPrintable(pane->bodyText());
    EXPECT_TRUE(pane->selectionAllowed());
}

TEST_F(AssistantMainRoutes, TheWebToolbarFollowsTheSelectedPage)
{
    logIn();
    const auto faces = [&] {
        return QList<QVariant>{main()->WBStop->property("picture"), main()->WBStop->isEnabled(),
                               main()->WBRefresh->property("picture"), main()->WBRefresh->isEnabled()};
    };
    // The chat: both off-faced and enabled.
    EXPECT_EQ(faces(), (QList<QVariant>{2, true, 2, true}));
    // A page that came: refresh only.
    main()->clickSub(2);
    platform::WebPane* pane = main()->browserOf(subCommandRows(main()->table(), 1).value(1));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(platform::waitUntil([&] { return !pane->isLoading() && main()->WBRefresh->isEnabled(); }, 20000));
    EXPECT_EQ(faces(), (QList<QVariant>{2, false, 0, true}));
    // Refresh posts the sub-command's own address again, under the waiting picture.
    const int posts = int(m_service.requestsTo("/2012/xw/home.asp").size());
    main()->WBRefresh->click();
    EXPECT_TRUE(main()->waitingShown());
    ASSERT_TRUE(platform::waitUntil([&] { return int(m_service.requestsTo("/2012/xw/home.asp").size()) == posts + 1; }, 20000));
    EXPECT_EQ(m_service.requestsTo("/2012/xw/home.asp").last().method, "POST");
    EXPECT_EQ(m_service.requestsTo("/2012/xw/home.asp").last().query, "id=zhangwei");
    EXPECT_TRUE(platform::waitUntil([&] { return !main()->waitingShown() && main()->WBRefresh->isEnabled(); }, 20000));
}

TEST_F(AssistantMainRoutes, AWebWindowLeavesEveryInputToItsPage)
{
    logIn();
    // Unlike the main window's pane, a web window lets an input outside any form take its click.
    FrmPilo_WB* w = Pilo_UrlToGo(url(QStringLiteral("/2005/links/pane.asp")), QStringLiteral("链接"), QString(), false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(platform::waitUntil([&] { return !w->WB->isLoading() && w->WB->url().toString().startsWith("http"); }, 20000));
    w->WB->runScript(QStringLiteral("document.getElementById('stray').click()"));
    EXPECT_TRUE(platform::waitUntil([&] { return w->WB->evaluate(QStringLiteral("document.getElementById('stray').checked")).toBool(); }, 20000));
}

TEST_F(AssistantMainRoutes, SubCommandsKeysAndTheAddressBarOpenTheSideWindows)
{
    logIn();
    // The tools tab: its first sub-command, the tabbed browser, opens with the tab.
    main()->clickTab(2);
    auto* browser = qobject_cast<FrmPilo_IE*>(form("FrmPilo_IE"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    ASSERT_EQ(browser->tabCount(), 1);
    EXPECT_EQ(browser->tabs[1].address, "about:blank");
    main()->clickSub(2);
    EXPECT_TRUE(shown("FrmPilo_Body"));
    main()->clickSub(3);
    EXPECT_TRUE(shown("FrmPilo_Book"));
    main()->clickSub(4);
    auto* music = qobject_cast<FrmPilo_Music*>(form("FrmPilo_Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isVisible());
    EXPECT_TRUE(platform::waitUntil([&] { return music->WB2->url() == QUrl(url("/2005/music/SG.play.asp?id=0")); }, 20000));

    // The address bar: another site in a tab; "http://" alone or a page of the service, a blank tab.
    main()->txtUrl->setText(m_foreign + QStringLiteral("/foreign/p.html"));
    QTest::keyClick(main()->txtUrl, Qt::Key_Return);
    ASSERT_EQ(browser->tabCount(), 2);
    EXPECT_EQ(browser->tabs[2].address, m_foreign + QStringLiteral("/foreign/p.html"));
    for (const QString& typed : {QStringLiteral("http://"), url(QStringLiteral("/2012/xw/home.asp"))}) {
        main()->txtUrl->setText(typed);
        main()->PicQuery->click();
        EXPECT_EQ(browser->tabs.last().address, "about:blank") << qPrintable(typed);
    }
    EXPECT_EQ(browser->tabCount(), 4);

    // F8 hides everything behind the strip; F8 on the strip brings back what was shown.
    QTest::keyClick(main(), Qt::Key_F8);
    auto* strip = qobject_cast<FrmPilo_Hide*>(form("FrmPilo_Hide"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(globals().hiddenFlag);
    for (const char* name : {"FrmPilo_Main", "FrmPilo_IE", "FrmPilo_Music", "FrmPilo_Book", "FrmPilo_Body"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_FALSE(ASound(QStringLiteral("CLICK"), true));
    QTest::keyClick(strip, Qt::Key_F8);
    EXPECT_FALSE(globals().hiddenFlag);
    for (const char* name : {"FrmPilo_Main", "FrmPilo_IE", "FrmPilo_Music", "FrmPilo_Book", "FrmPilo_Body"})
        EXPECT_TRUE(shown(name)) << name;
}

TEST_F(AssistantMainRoutes, TheSecondLinesLinksLoadItsLoader)
{
    ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
    serveComponents(m_service, servedComponents({QStringLiteral(PILO_TEST_SERVED_DIR)}));
    logIn();
    for (const char* id : {"kyx", "testindex"}) {
        SCOPED_TRACE(id);
        platform::WebPane* pane = showInPane(url(QStringLiteral("/2005/links/pane.asp")));
        ASSERT_NE(pane, nullptr);
        const int fetched = int(m_service.requestsTo("/test/2008/version2010.asp").size());
        click(pane, QString::fromLatin1(id));
        EXPECT_EQ(main()->lastPaneRoute().action, LinkRoute::SecondLine);
        FrmZUB_Loader* loader = FrmZUB_Loader::instance();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(int(m_service.requestsTo("/test/2008/version2010.asp").size()), fetched + 1);
        // The second line ends; the loader goes and the assistant comes back.
        loader->secondLine().set("Script", "END.");
        ASSERT_TRUE(platform::waitUntil([&] {
            m_clock->advance(3000);
            return FrmZUB_Loader::instance() == nullptr || !FrmZUB_Loader::instance()->isLoaded();
        }, 20000));
        platform::pumpFor(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(platform::waitUntil([&] { return main()->isVisible(); }, 20000));
    }
}

TEST_F(AssistantMainRoutes, ARightClickInThePaneOpensItsEditMenuWithTheMoreServices)
{
    logIn();
    platform::WebPane* pane = showInPane(url(QStringLiteral("/2005/links/pane.asp")));
    ASSERT_NE(pane, nullptr);
    WebEditMenu* menu = main()->mnuedit;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(rightClick(pane, QStringLiteral("inform")));
    ASSERT_TRUE(platform::waitUntil([&] { return menu->isVisible(); }, 5000));
    bool more = false;
    for (QAction* a : menu->actions())
        more = more || (a->menu() == main()->MnuMore);
    EXPECT_TRUE(more) << "the further services stand under the edit items";
    // Its commands reach the pane it was opened on: select all.
    menu->hide();
    menu->item(6)->trigger();
    EXPECT_TRUE(platform::waitUntil([&] { return pane->evaluate(QStringLiteral("window.getSelection().toString().length")).toInt() > 0; }, 5000));
}

} // namespace
