// The member's main window routes the links of the index page to program actions; the agent
// window starts a client's test from the test information page.
#include "client_login/LoginFixture.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/TestUserInfo.h"
#include "common/Scrambler.h"
#include "client/windows/FrmAgent.h"
#include "client/windows/FrmIntro.h"
#include "client/core/SeamCalls.h"
#include "platform/Timer.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace qemm;

using MainWindowLinks = LoginTest;

TEST_F(MainWindowLinks, EachKindOfLinkIsRoutedToItsAction)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* link;
        const char* seam;
        QString address;
        QByteArray formData;
        qint32 selectedTestId;
    };
    const Case cases[] = {
        {"<a href=\"/qem/pri/qem_carduse.asp\">card</a>", "ShowBrowserWindow", accountSite() + QStringLiteral("/Qem/CardUseFormShow"), {}, 0},
        {"<a href=\"/qem/pri/qem_alipay.asp\">pay</a>", "ShowBrowserWindow", sisterSite() + QStringLiteral("/alipaynew/qem.asp"),
         "myindex=10001&fee=0", 0},
        {"<a href=\"/qem/about/302.asp\">about</a>", "ShowIntroductionWindow", {}, {}, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        SeamRecorder seams;
        EXPECT_FALSE(main->mdocDocument_onclick(QLatin1String(c.link)));
        ASSERT_EQ(seams.calls().size(), 1);
        EXPECT_EQ(seams.calls()[0].name, QLatin1String(c.seam));
        if (!c.address.isEmpty())
            EXPECT_EQ(seams.calls()[0].address, c.address);
        EXPECT_EQ(seams.calls()[0].formData, c.formData);
        if (c.selectedTestId) {
            EXPECT_EQ(selection().SelectedTestId, c.selectedTestId);
            EXPECT_EQ(selection().SelectedTest, testIndexOf(c.selectedTestId));
        }
    }

    // Any other link opens in the pane with the member's identity behind it.
    SeamRecorder seams;
    main->mdocDocument_onclick(QStringLiteral("<a href=\"/Qem/QemOutList\">mine</a>"));
    EXPECT_TRUE(seams.calls().isEmpty());
    ASSERT_TRUE(platform::waitUntil(
        [&] { return main->WB()->url().toString().contains(QStringLiteral("/Qem/QemOutList?&version=")); }, 30000))
        << main->WB()->url().toString().toStdString();
    const QList<service::LogEntry> mine = m_service.requestsTo(QStringLiteral("/Qem/QemOutList"));
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_TRUE(mine.last().query.contains(QStringLiteral("myindex=10001&myname=zhangwei"))) << mine.last().query.toStdString();
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(MainWindowLinks, TheWaitingPanelStaysUntilTheIndexPageLoadsAndADoubleClickReloads)
{
    ASSERT_NE(startClient(), nullptr);
    m_service.failNext(QStringLiteral("/Qem/Index"), 1, service::FailMode::ServerError);
    typeAndLogin(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    FrmTestList* main = nullptr;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            main = FrmTestList::current();
            return main && m_service.requestsTo(QStringLiteral("/Qem/Index")).size() == 1 && !main->TmrPB()->isEnabled() &&
                   main->WB()->url().toString().contains(QStringLiteral("/Qem/Index"));
        },
        30000));
    platform::pumpFor(2000);
    EXPECT_TRUE(main->PicWaiting()->isVisible()) << "a page without the index part keeps the panel";
    EXPECT_FALSE(main->WB()->bodyHtml().contains(QStringLiteral("MainPart")));

    main->waitingDoubleClick();
    ASSERT_NE(waitForIndexPage(), nullptr);
    // The browser pane's own requests carry no request id: each log entry is one request.
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/Qem/Index")).size(), 2);
}

namespace {

// Clicks a link of the pane's page the way the member does (the page's own click).
void clickLink(platform::WebPane* pane, const QString& selector)
{
    ASSERT_TRUE(pane->evaluate(QStringLiteral("(function(){var a=document.querySelector('%1');if(!a)return false;a.click();return true;})()")
                                   .arg(selector))
                    .toBool())
        << selector.toStdString();
}

} // namespace

TEST_F(MainWindowLinks, TheResultQueryAndMyTestsLinksOfTheIndexPage)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    const QUrl index = main->WB()->url();

    // A link to an anchor of the page does nothing at all.
    {
        SeamRecorder seams;
        const qint64 logged = m_service.requestLog().size();
        clickLink(main->WB(), QStringLiteral("a[href=\"#top\"]"));
        platform::pumpFor(300);
        EXPECT_TRUE(seams.calls().isEmpty());
        EXPECT_EQ(main->WB()->url(), index);
        EXPECT_EQ(m_service.requestLog().size(), logged);
    }

    // The result query of a used test: the service confirms the member's own test, and the
    // report opens for it.
    {
        SeamRecorder seams;
        clickLink(main->WB(), QStringLiteral("a[href=\"/qem/query/301.asp\"]"));
        ASSERT_TRUE(platform::waitUntil([&] { return !seams.calls().isEmpty(); }, 30000));
        EXPECT_EQ(seams.names(), QStringList{QStringLiteral("ShowReportWindow")});
        EXPECT_EQ(selection().SelectedTestId, 301);
        EXPECT_EQ(selection().SelectedTest, testIndexOf(301));
        EXPECT_EQ(reportRequest().TestIdText, QStringLiteral("301"));
        const QList<service::LogEntry> queries = m_service.requestsTo(QStringLiteral("/qem/pri/qem_readytoquery.asp"));
        ASSERT_EQ(queries.size(), 1);
        // The service answers only for a used test of the session's own member, and the
        // report opens only on an answer.
        EXPECT_EQ(queries[0].status, 200);
        ASSERT_TRUE(queries[0].query.startsWith(QStringLiteral("code="))) << queries[0].query.toStdString();
        EXPECT_FALSE(queries[0].session.isEmpty());
        // The windows step aside for the report and come back after it.
        EXPECT_FALSE(main->isVisible());
        ReShowForms();
        EXPECT_TRUE(main->isVisible());
    }

    // "My tests" opens the member's test overview in the pane, in the member's session.
    {
        SeamRecorder seams;
        clickLink(main->WB(), QStringLiteral("a#NavBar_MyTest"));
        ASSERT_TRUE(platform::waitUntil(
            [&] { return main->WB()->url().path() == QLatin1String("/Qem/QemOutList") && !main->WB()->isLoading(); }, 30000))
            << main->WB()->url().toString().toStdString();
        EXPECT_TRUE(seams.calls().isEmpty());
        const QList<service::LogEntry> overview = m_service.requestsTo(QStringLiteral("/Qem/QemOutList"));
        ASSERT_EQ(overview.size(), 1);
        EXPECT_EQ(overview[0].query, QString());
        EXPECT_EQ(overview[0].status, 200);
        EXPECT_TRUE(main->WB()->bodyHtml().contains(QStringLiteral("/qem/query/301.asp"))) << main->WB()->bodyHtml().toStdString();
    }
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(MainWindowLinks, EveryPageThePaneCanReachShowsWithoutItsWaitingPanel)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    int completed = 0;
    QObject::connect(main->WB(), &platform::WebPane::documentComplete, main, [&completed] { ++completed; });

    // Every link of every page the pane shows is followed through the window's own router,
    // except the links that open another window (card, payment, sister site, a test's
    // introduction or result) and anchors within a page; each target once.
    static const QRegularExpression anchor(QStringLiteral("<a\\s[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QStringList otherWindows{QStringLiteral("qem_carduse"), QStringLiteral("qem_alipay"), QStringLiteral("havobrix_"),
                                   QStringLiteral("/qem/about/"), QStringLiteral("/qem/query/")};
    QList<std::pair<QString, QString>> links; // the link's opening tag, the page it stands on
    const auto collect = [&](const QString& page) {
        const QString html = main->WB()->bodyHtml();
        for (auto it = anchor.globalMatch(html); it.hasNext();)
            links.append({it.next().captured(0), page});
    };
    collect(QStringLiteral("/Qem/Index"));
    QSet<QString> seen;
    QStringList reached;
    SeamRecorder seams;
    while (!links.isEmpty()) {
        const auto [tag, from] = links.takeFirst();
        const bool myTests = FrmTestList::elementId(tag).contains(QLatin1String("NavBar_MyTest"));
        QString target = myTests ? QStringLiteral("/Qem/QemOutList") : FrmTestList::LinkHrefGet(tag);
        target.remove(accountSite());
        const QString lower = target.toLower();
        if ((!myTests && target.contains(QLatin1Char('#'))) ||
            std::any_of(otherWindows.begin(), otherWindows.end(), [&](const QString& w) { return lower.contains(w); }))
            continue;
        if (seen.contains(target))
            continue;
        seen.insert(target);
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(tag, from).toStdString());
        const int before = completed;
        main->mdocDocument_onclick(tag);
        const bool shown = platform::waitUntil(
            [&] { return completed > before && !main->WB()->isLoading() && !main->PicWaiting()->isVisible(); }, 30000);
        EXPECT_TRUE(shown) << "the waiting panel stays over " << main->WB()->url().toString().toStdString();
        if (!shown) {
            main->waitingDoubleClick();
            ASSERT_NE(waitForIndexPage(), nullptr);
            continue;
        }
        EXPECT_TRUE(main->picWB()->isVisible());
        reached << target;
        collect(target);
    }
    // The member's own account page is among them, and its way back to the index.
    EXPECT_TRUE(reached.contains(QStringLiteral("/qem/pri/qem_myaccount.asp"))) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("/Qem/QemOutList"))) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("/Qem/Index"))) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(seams.calls().isEmpty()) << seams.names().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(MainWindowLinks, ALongListOfThePaneScrollsWithItsScrollBarInView)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    // The holder shows the pane from its left edge less 2 pixels; the pane's right 22 pixels lie
    // outside. A lower holder makes the catalogue run past its bottom.
    platform::PictureBox* holder = main->picWB();
    holder->setHeight(2400);
    platform::moveControl(main->WB(), -30, -30, holder->Width() + 360, holder->Height() + 60);
    const int visibleWidth = holder->width() + 2;
    const int visibleHeight = holder->height() + 2;
    QVariantList m;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            m = main->WB()
                    ->evaluate(QStringLiteral("(function(){var p=document.getElementById('MainPart');var r=p.getBoundingClientRect();"
                                              "return [r.right,r.bottom,p.clientWidth,p.scrollHeight,p.clientHeight,"
                                              "getComputedStyle(p).overflowY,window.innerHeight];})()"))
                    .toList();
            return m.size() == 7 && m[6].toInt() == holder->height() + 4;
        },
        10000))
        << m.size();
    EXPECT_LE(m[0].toDouble(), visibleWidth) << "the part's right edge, and its scroll bar, stay in view";
    EXPECT_LE(m[1].toDouble(), visibleHeight);
    EXPECT_GT(m[3].toInt(), m[4].toInt()) << "the list runs past the bottom";
    EXPECT_EQ(m[5].toString(), QStringLiteral("auto"));
    // Its scroll bar is the part's own: the part's inner width leaves room for it.
    EXPECT_LT(m[2].toDouble(), m[0].toDouble() - 10);
    // Scrolled to its end, the last row of the catalogue is in view.
    const double lastRowBottom =
        main->WB()
            ->evaluate(QStringLiteral("(function(){var p=document.getElementById('MainPart');p.scrollTop=p.scrollHeight;"
                                      "var rows=p.querySelectorAll('tr');return rows[rows.length-1].getBoundingClientRect().bottom;})()"))
            .toDouble();
    EXPECT_GT(lastRowBottom, 0);
    EXPECT_LE(lastRowBottom, visibleHeight);
}

TEST_F(MainWindowLinks, ThePaneRefusesBlockedKeysAndTheContextMenu)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    platform::WebPane* pane = main->WB();
    // The page's own handler records the key codes it sees (x: the key's own effect refused).
    ASSERT_TRUE(pane->evaluate(QStringLiteral("window.seen=[];window.menus=[];"
                                              "document.addEventListener('keydown',function(e){seen.push(e.keyCode+(e.defaultPrevented?'x':''));});"
                                              "document.addEventListener('contextmenu',function(e){menus.push(e.defaultPrevented);});true"))
                    .toBool());
    main->activateWindow();
    pane->view()->setFocus();
    QWidget* input = pane->view()->focusProxy() ? pane->view()->focusProxy() : pane->view();
    // The engine takes the focus on its own time.
    ASSERT_TRUE(platform::waitUntil([&] { return pane->evaluate(QStringLiteral("document.hasFocus()")).toBool(); }, 5000));
    QSignalSpy keys(pane, &platform::WebPane::keyDown);
    // A busy engine may drop the first keys it is given before it takes input: a harmless key
    // until one is reported, then a clean start.
    bool ready = false;
    for (int tries = 0; tries < 10 && !ready; ++tries) {
        QTest::keyClick(input, Qt::Key_Shift);
        ready = platform::waitUntil([&] { return keys.count() > 0; }, 1000);
    }
    ASSERT_TRUE(ready);
    platform::pumpFor(300);
    keys.clear();
    ASSERT_TRUE(pane->evaluate(QStringLiteral("window.seen=[];true")).toBool());

    // Esc does nothing; F5 and Ctrl combinations reach the page as 67, except Ctrl+End and
    // Ctrl+Home; keys that are not blocked pass.
    // One key at a time, each reported before the next goes: a busy engine takes its time.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, int reports) {
        const int before = int(keys.count());
        QTest::keyClick(input, key, modifiers);
        return platform::waitUntil([&] { return keys.count() >= before + reports; }, 10000);
    };
    ASSERT_TRUE(press(Qt::Key_Escape, {}, 1));
    ASSERT_TRUE(press(Qt::Key_F5, {}, 1));
    ASSERT_TRUE(press(Qt::Key_End, Qt::ControlModifier, 2)); // Ctrl, then End with Ctrl held
    ASSERT_TRUE(press(Qt::Key_Home, Qt::ControlModifier, 2));
    ASSERT_TRUE(press(Qt::Key_C, Qt::ControlModifier, 2));
    ASSERT_TRUE(press(Qt::Key_End, {}, 1));
    ASSERT_TRUE(press(Qt::Key_A, {}, 1)) << keys.count();
    EXPECT_EQ(pane->evaluate(QStringLiteral("seen.join(',')")).toString(), QStringLiteral("0x,67x,67x,35,67x,36,67x,67x,35,65"));
    for (int i = 0; i < keys.count(); ++i) {
        const int key = keys.at(i).at(0).toInt();
        const bool ctrl = keys.at(i).at(1).toBool();
        const bool blocked = platform::IsBlockedKey(key, ctrl) && key != 35 && key != 36;
        EXPECT_EQ(keys.at(i).at(4).toInt(), int(blocked ? platform::KeyRule::Replace : platform::KeyRule::Pass)) << key;
    }
    // F5 reloaded nothing.
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/Qem/Index")).size(), 1);

    // A right click shows no menu: the page sees it refused, and no menu of ours opens.
    bool clicked = false;
    for (int tries = 0; tries < 10 && !clicked; ++tries) {
        QTest::mouseClick(input, Qt::RightButton, {}, QPoint(100, 100));
        clicked = platform::waitUntil([&] { return pane->evaluate(QStringLiteral("menus.length")).toInt() > 0; }, 1000);
    }
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(pane->evaluate(QStringLiteral("menus[0]")).toBool());
    platform::pumpFor(200);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible()) << w->objectName().toStdString();
    // Text in the pane can still be selected.
    EXPECT_FALSE(pane->evaluate(QStringLiteral("(function(){var ev=new Event('selectstart',{bubbles:true,cancelable:true});"
                                               "document.body.dispatchEvent(ev);return ev.defaultPrevented;})()"))
                     .toBool());

    // F1 in the window opens the online help.
    SeamRecorder seams;
    QTest::keyClick(input, Qt::Key_F1);
    ASSERT_TRUE(platform::waitUntil([&] { return !seams.calls().isEmpty(); }, 5000));
    EXPECT_EQ(seams.calls()[0].name, QStringLiteral("ShowBrowserWindow"));
    EXPECT_EQ(seams.calls()[0].address, m_service.url(QStringLiteral("/qem/pri/qem_faq.asp")));
}

TEST_F(MainWindowLinks, TheAgentsTestInformationPageStartsTheIntroductionOfThatTest)
{
    ASSERT_NE(startClient({QStringLiteral("ag.ini")}), nullptr);
    typeAndLogin(QStringLiteral("agent01"), QStringLiteral("agentpass"), QStringLiteral("12"));
    FrmAgent* agent = FrmAgent::current();
    ASSERT_NE(agent, nullptr);
    platform::WebPane* pane = agent->WB();
    ASSERT_TRUE(platform::waitUntil([&] { return pane->bodyText().contains(QStringLiteral("陈静")) && !pane->isLoading(); }, 30000));
    ASSERT_EQ(FrmIntro::current(), nullptr);

    // The client's test link (test 301, options AB); the service goes on to the test
    // information page, which carries the fee picture of a test that waits.
    clickLink(pane, QStringLiteral("a[href*=\"id=9001&\"]"));
    FrmIntro* intro = nullptr;
    const QString about = m_service.url(QStringLiteral("/qem/pri/about/qem_301.asp"));
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            intro = FrmIntro::current();
            return intro && intro->address() == about && !intro->WB()->isLoading();
        },
        60000))
        << pane->url().toString().toStdString();
    EXPECT_EQ(testUserInfo().OP, QStringLiteral("AB"));
    EXPECT_EQ(testUserInfo().OI, 9001);
    const QList<service::LogEntry> info = m_service.requestsTo(QStringLiteral("/qem/adv/user_testinfo.asp"));
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0].query, QStringLiteral("urid=501&id=9001")) << "the link is cut before its state and options";
    EXPECT_TRUE(info[1].query.startsWith(QStringLiteral("tid=301&urid=501&tname="))) << info[1].query.toStdString();
    EXPECT_TRUE(pane->documentHtml().contains(QStringLiteral("fee.gif")));
    // The introduction of that test, with the test name the page's address gave.
    EXPECT_EQ(selection().SelectedTestId, 301);
    EXPECT_EQ(intro->currentRow(), testIndexOf(301));
    EXPECT_EQ(intro->aboutPath(), QStringLiteral("/qem/pri/about/qem_301.asp"));
    EXPECT_EQ(agentTestName(), rowOf(301).TestName);
    EXPECT_TRUE(intro->isVisible());
    EXPECT_TRUE(intro->PicSubCmd(4)->isVisible());
    EXPECT_TRUE(intro->PicSubCmd(2)->isHidden()) << "the agent edition recommends nothing";
    EXPECT_TRUE(intro->PicSubCmd(3)->isHidden());
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/pri/about/qem_301.asp")).size(), 1);
    EXPECT_TRUE(errorReports().isEmpty());
}
