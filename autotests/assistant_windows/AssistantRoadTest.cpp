// The assistant as a member uses it, started with the library's own wiring: a second member in a
// process of its own talks with the sample member through the chat server, lines go out by the
// Enter key of the input box, the status bar follows the members, and every sub-command, host
// command, menu item, key and chat link opens its window or does its action.
#include "AssistantFixture.h"

#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/ChatPanes.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/MsgTable.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/frame/FrmPilo_Hide.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/WebEditMenu.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "support/ManualTime.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class AssistantRoad : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        m_withMainWindow = true;
        resetMsgs();
        m_service.server().chat().openLogin({QStringLiteral("王小明"), 35, 1, 1}, QHostAddress::LocalHost);
    }
    void TearDown() override
    {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.write("quit\n");
            if (!m_peer.waitForFinished(10000))
                m_peer.kill();
        }
        resetMsgs();
        AssistantFixture::TearDown();
    }
    FrmPilo_Main* main() { return FrmPilo_Main::instance(); }
    service::ChatServer& chat() { return m_service.server().chat(); }
    // What the other process does runs on the real clock: wait in real time, moving this
    // process's clock along so that its own timers keep up.
    bool untilReal(const std::function<bool()>& condition)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > 30000)
                return false;
            advanceClock(*m_clock, 50);
            platform::pumpFor(5);
        }
        return true;
    }
    void logInAndConnect()
    {
        logInMember();
        ASSERT_NE(main(), nullptr);
        ASSERT_TRUE(untilReal([&] { return main()->chatLink()->ChatIsConnected() && main()->chatLink()->table().size() > 0; }));
    }
    // The second member, 王小明, logged in to the chat from a process of his own.
    void startPeer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_peerHome.path());
        m_peer.setProcessEnvironment(env);
        QObject::connect(&m_peer, &QProcess::readyReadStandardOutput, [this] { m_said += QString::fromUtf8(m_peer.readAllStandardOutput()); });
        m_peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qem_chat_peer"),
                     {QStringLiteral("127.0.0.1"), QString::number(m_service.server().chatPort())});
        ASSERT_TRUE(m_peer.waitForStarted(10000));
        m_peer.write(QStringLiteral("login 王小明\nconnect\n").toUtf8());
        ASSERT_TRUE(untilReal([&] { return m_said.contains(QStringLiteral("list\n")); })) << qPrintable(m_said);
    }
    // Types into the input box as a member does: the text in its box, then the Enter key on the
    // pane's input widget.
    void typeAndEnter(const QString& text)
    {
        platform::WebPane* input = main()->WBto;
        input->setElementValue(QStringLiteral("txt"), text);
        input->runScript(QStringLiteral("document.getElementById('txt').focus()"));
        QTest::keyClick(paneInput(input), Qt::Key_Return);
    }
    // Clicks the first link of a pane that the selector finds; false when there is none.
    static bool clickLink(platform::WebPane* pane, const QString& selector)
    {
        return pane->evaluate(QStringLiteral("(function(){var a=document.querySelector(%1);if(!a)return false;a.click();return true;})()")
                                  .arg(jsString(selector)))
            .toBool();
    }
    // The captions of the loaded one-page web windows.
    static QStringList webWindowCaptions()
    {
        QStringList captions;
        for (FrmPilo_WB* w : openWebWindows())
            if (w->isLoaded())
                captions << w->vMyCap;
        return captions;
    }
    // Closes the web windows once their pages have come.
    static void closeWebWindows()
    {
        for (FrmPilo_WB* w : openWebWindows()) {
            platform::waitUntil([&] { return !w->WB->isLoading(); }, 20000);
            w->Unload();
        }
        platform::pumpFor(0);
    }
    // The windows an action showed; every other window of the library is hidden first.
    QStringList windowsShownBy(const std::function<void()>& action)
    {
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (f != main())
                f->hide();
        const QStringList before = shownForms();
        action();
        QStringList shown;
        for (const QString& name : shownForms())
            if (!before.contains(name))
                shown << name;
        return shown;
    }

    QTemporaryDir m_peerHome;
    QProcess m_peer;
    QString m_said;
    ScriptedTips m_tips;
};

TEST_F(AssistantRoad, AMemberTalksByTheEnterKeyAndTheStatusBarFollowsTheMembers)
{
    logInAndConnect();
    ASSERT_NO_FATAL_FAILURE(startPeer());
    // The arrival: the status line, the figure of the members online and the busy picture.
    ASSERT_TRUE(untilReal([&] { return main()->onlineFigure().startsWith(QStringLiteral("2人在线 / 平均")); }))
        << qPrintable(main()->onlineFigure());
    EXPECT_TRUE(main()->PicPB->isVisible());
    EXPECT_TRUE(main()->statusMessage().contains(QStringLiteral("王小明，来。"))) << qPrintable(main()->statusMessage());
    main()->NetBusyShow();
    EXPECT_EQ(main()->busyPicture(), 0);
    advanceClock(*m_clock, 150);
    EXPECT_EQ(main()->busyPicture(), 1);

    // He says something; the member opens his conversation from the list and answers by Enter.
    m_peer.write(QStringLiteral("say zhangwei 你好，在吗？\n").toUtf8());
    ASSERT_TRUE(untilReal([&] { return main()->chatPanes()->sectionLines(QStringLiteral("王小明")) == 1; }));
    const int index = main()->chatLink()->table().at(main()->chatLink()->table().UrIndexByName(QStringLiteral("王小明"))).ServerIndex;
    ASSERT_TRUE(clickLink(main()->WBUrList, QStringLiteral("[id=\"%1\"] a").arg(index)));
    ASSERT_TRUE(untilReal([&] { return main()->chatPanes()->openChat() == QStringLiteral("王小明"); }));
    advanceClock(*m_clock, 6000);
    typeAndEnter(QStringLiteral("hello 我在"));
    ASSERT_TRUE(untilReal([&] { return m_said.contains(QStringLiteral("private zhangwei hello 我在\n")); })) << qPrintable(m_said);
    EXPECT_TRUE(untilReal([&] { return main()->WBto->elementValue(QStringLiteral("txt")).isEmpty(); }));

    // A line the character shift cannot code stays in the box, and the member is told why.
    QString uncodable;
    for (const QString& candidate : {QStringLiteral("二"), QStringLiteral("服"), QStringLiteral("湖"), QStringLiteral("一二"),
                                     QStringLiteral("一服"), QStringLiteral("一湖"), QStringLiteral("一一二"), QStringLiteral("一一服")})
        if (uncodable.isEmpty() && !codePrivateText(ChatTextClean(candidate)))
            uncodable = candidate;
    ASSERT_FALSE(uncodable.isEmpty());
    advanceClock(*m_clock, 6000);
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("不能作为私人信息发送"));
    typeAndEnter(uncodable);
    ASSERT_TRUE(untilReal([&] { return m_tips.pendingAnswers() == 0; }));
    EXPECT_EQ(main()->WBto->elementValue(QStringLiteral("txt")), uncodable);
    EXPECT_EQ(main()->statusMessage(), QStringLiteral("这一行无法私人发送！"));
    // Mended, it goes at once: the refused line did not count as a send.
    typeAndEnter(QStringLiteral("ok"));
    ASSERT_TRUE(untilReal([&] { return m_said.contains(QStringLiteral("private zhangwei ok\n")); })) << qPrintable(m_said);

    // Enter within five seconds sends nothing and leaves the text.
    typeAndEnter(QStringLiteral("too soon"));
    platform::pumpFor(300);
    EXPECT_EQ(main()->WBto->elementValue(QStringLiteral("txt")), QStringLiteral("too soon"));

    // He leaves: the departure line and the figure.
    m_peer.write("close\n");
    ASSERT_TRUE(untilReal([&] { return main()->statusMessage().contains(QStringLiteral("王小明，去！停留")); }))
        << qPrintable(main()->statusMessage());
    EXPECT_TRUE(main()->onlineFigure().startsWith(QStringLiteral("1人在线 / 平均")));
}

TEST_F(AssistantRoad, EverySubCommandHostCommandMenuItemAndKeyOpensItsWindow)
{
    logInAndConnect();
    // The tools tab: each sub-command opens its window; a kind no window stands for is a page.
    main()->clickTab(2);
    const struct {
        int sub;
        QStringList windows;
    } tools[] = {{1, {"FrmPilo_IE"}}, {2, {"FrmPilo_Body"}}, {3, {"FrmPilo_Book"}}, {4, {"FrmPilo_Music"}}, {5, {"FrmPilo_WB"}}};
    for (const auto& t : tools)
        EXPECT_EQ(windowsShownBy([&] { main()->clickSub(t.sub); }), t.windows) << t.sub;
    EXPECT_TRUE(webWindowCaptions().contains(QStringLiteral("在线会员分析")));
    // The tabbed browser now holds two pages: closing it asks first.
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("确信要关闭所有的浏览页面"));
    platform::findForm(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))->Unload();
    main()->clickSub(7);
    EXPECT_EQ(main()->selectedSub(2), 7);
    EXPECT_NE(main()->browserOf(subCommandRows(main()->table(), 2).value(6)), nullptr);

    // The host's commands.
    EXPECT_EQ(windowsShownBy([&] { m_object.set("QL", "book"); }), QStringList{"FrmPilo_Book"});
    EXPECT_EQ(windowsShownBy([&] { m_object.set("QL", "body"); }), QStringList{"FrmPilo_Body"});
    EXPECT_EQ(windowsShownBy([&] { m_object.set("QL", "music"); }), QStringList{"FrmPilo_Music"});

    // The "更多服务" menu, item by item.
    closeWebWindows();
    const struct {
        int item;
        QStringList windows;
        const char* caption;
    } more[] = {{1, {"FrmPilo_Book"}, nullptr},
                {2, {"FrmPilo_Body"}, nullptr},
                {3, {"FrmPilo_WB"}, "购买互助VIP会员月卡"},
                {4, {"FrmPilo_Music"}, nullptr},
                {5, {"FrmPilo_WB"}, "Korvane百宝箱"},
                {6, {"FrmPilo_WB"}, "Korvane访谈记录"},
                {7, {"FrmPilo_WB"}, "会员图片库"}};
    for (const auto& m : more) {
        EXPECT_EQ(windowsShownBy([&] { main()->moreServices(m.item); }), m.windows) << m.item;
        if (m.caption)
            EXPECT_TRUE(webWindowCaptions().contains(QString::fromUtf8(m.caption))) << m.item;
        closeWebWindows();
    }

    // The keys: F1 the rescue page, F7 the music for paying members.
    EXPECT_EQ(windowsShownBy([&] { QTest::keyClick(main(), Qt::Key_F1); }), QStringList{"FrmPilo_WB"});
    EXPECT_TRUE(webWindowCaptions().contains(QStringLiteral("紧急救援SOS")));
    closeWebWindows();
    meInfo().memberClass = 1;
    EXPECT_EQ(windowsShownBy([&] { QTest::keyClick(main(), Qt::Key_F7); }), QStringList{"FrmPilo_Music"});

    // F8: only the strip is left, inside the screen and tall enough to be seen and pressed; F8
    // on it brings back what was shown.
    FrmPilo_Book::open();
    const QStringList before = shownForms();
    QTest::keyClick(main(), Qt::Key_F8);
    EXPECT_EQ(shownForms(), QStringList{"FrmPilo_Hide"});
    auto* strip = qobject_cast<FrmPilo_Hide*>(platform::findForm(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner)));
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(strip->Top(), 0);
    EXPECT_GE(strip->height(), 20);
    EXPECT_LE(strip->Left() + strip->Width(), platform::screenWidthTwips() + 40 + 15); // a pixel for the rounding
    EXPECT_GE(strip->Left(), 0);
    QTest::keyClick(strip, Qt::Key_F8);
    EXPECT_EQ(shownForms(), before);
    // And again, from the menu.
    main()->moreServices(9);
    EXPECT_EQ(shownForms(), QStringList{"FrmPilo_Hide"});
    QTest::keyClick(platform::findForm(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner)), Qt::Key_F8);
    EXPECT_EQ(shownForms(), before);
}

TEST_F(AssistantRoad, TheRightClickMenusOfTheChatPanes)
{
    // The developer may leave the chat from the member list's menu.
    platform::setSetting(QStringLiteral("Assistant/DeveloperAccount"), QStringLiteral("zhangwei"));
    logInAndConnect();
    main()->clickSub(1);
    ASSERT_TRUE(untilReal([&] { return main()->WBUrList->hasElement(QStringLiteral("urlist")); }));

    // The member list: a right click opens its menu with the live state for the member.
    ASSERT_TRUE(rightClick(main()->WBUrList, QStringLiteral("urlist")));
    ASSERT_TRUE(untilReal([&] { return main()->mnuxw->isVisible(); }));
    EXPECT_EQ(main()->mnuxw_lived->text(), QStringLiteral("设置为锁定状态"));
    EXPECT_TRUE(main()->mnuxw_close->isEnabled());
    main()->mnuxw->hide();

    // Its commands: the analysis table, the inactive state, leaving the chat.
    for (QAction* a : main()->mnuxw->actions())
        if (a->text() == QStringLiteral("在线会员分析 ..."))
            a->trigger();
    EXPECT_TRUE(webWindowCaptions().contains(QStringLiteral("在线会员分析")));
    closeWebWindows();
    chat().clearLog();
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定要将自己设置为不活动状态"));
    main()->mnuxw_lived->trigger();
    EXPECT_TRUE(untilReal([&] { return chat().log().join('\n').contains(QStringLiteral("LIVESETTED1")); }));
    ASSERT_TRUE(untilReal([&] {
        const UrTable& t = main()->chatLink()->table();
        return t.at(t.UrIndexByName(QStringLiteral("zhangwei"))).Inactive;
    }));
    ASSERT_TRUE(rightClick(main()->WBUrList, QStringLiteral("urlist")));
    EXPECT_EQ(main()->mnuxw_lived->text(), QStringLiteral("解除锁定恢复活动状态"));
    main()->mnuxw->hide();

    // The conversation pane: its edit menu, whose select all reaches the pane.
    ASSERT_TRUE(rightClick(main()->WBChat, QStringLiteral("enview")));
    ASSERT_TRUE(untilReal([&] { return main()->mnuchat->isVisible(); }));
    main()->mnuchat->hide();
    main()->mnuchat->item(6)->trigger();
    EXPECT_TRUE(untilReal([&] { return main()->WBChat->evaluate(QStringLiteral("window.getSelection().toString().length")).toInt() > 0; }));

    // Leaving the chat: asked, then only a paying member leaves.
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定要关闭在线访谈"));
    main()->mnuxw_close->trigger();
    EXPECT_TRUE(main()->chatLink()->ChatIsConnected());
    EXPECT_TRUE(main()->chatLink()->exitFlag());
    meInfo().vip = true;
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定要关闭在线访谈"));
    main()->mnuxw_close->trigger();
    EXPECT_TRUE(untilReal([&] { return !main()->chatLink()->ChatIsConnected(); }));
    EXPECT_TRUE(chat().log().join('\n').contains(QStringLiteral("SYSTEMINFO")));
    EXPECT_EQ(main()->onlineFigure(), QString());
}

TEST_F(AssistantRoad, TheLinksOfTheConversationPane)
{
    logInAndConnect();
    ASSERT_NO_FATAL_FAILURE(startPeer());
    m_peer.write(QStringLiteral("say zhangwei 看看我的记录\n").toUtf8());
    ASSERT_TRUE(untilReal([&] { return main()->chatPanes()->sectionLines(QStringLiteral("王小明")) == 1; }));
    main()->chatPanes()->ShowChatName(QStringLiteral("王小明"), false);
    platform::WebPane* pane = main()->WBChat;

    // The section header: the record and the letter open their pages, the member's board the
    // member menu.
    const struct {
        const char* selector;
        const char* caption;
    } pages[] = {{"[id=\"王小明\"] a[href*=\"xw_loglist.asp\"]", "记录"}, {"[id=\"王小明\"] a[href*=\"mail/index.asp\"]", "写信"}};
    for (const auto& p : pages) {
        ASSERT_TRUE(clickLink(pane, QString::fromUtf8(p.selector))) << p.selector;
        EXPECT_TRUE(untilReal([&] { return webWindowCaptions().contains(QString::fromUtf8(p.caption)); })) << p.caption;
        closeWebWindows();
    }
    ASSERT_TRUE(clickLink(pane, QStringLiteral("[id=\"王小明\"] a[href*=\"info.asp\"]")));
    EXPECT_TRUE(untilReal([&] { return main()->chatFeatures()->infoMenuName() == QStringLiteral("王小明"); }));
    main()->chatFeatures()->infoMenu()->hide();

    // A public line's sender opens the conversation with a member online.
    main()->chatPanes()->WordsShow(true, QStringLiteral("王小明"), QStringLiteral("大家好"), false, QStringLiteral("20:00:00"), 0);
    main()->chatPanes()->ShowChatName(QStringLiteral("zhangwei"), false);
    ASSERT_TRUE(clickLink(pane, QStringLiteral("[id=\"zhangwei\"] a[href=\"/chat.asp\"]")));
    EXPECT_TRUE(untilReal([&] { return main()->chatPanes()->openChat() == QStringLiteral("王小明"); }));
    main()->chatPanes()->ShowChatName(QStringLiteral("zhangwei"), false);

    // Today's topic: the older topics for paying members only, the full record for everyone.
    ASSERT_TRUE(untilReal([&] { return pane->evaluate(QStringLiteral("!!document.querySelector('#topic a[href*=\"topiclist.asp\"]')")).toBool(); }));
    {
        ScriptedBoxes boxes;
        boxes.answer(platform::mb::Ok, QStringLiteral("抱歉，您尚未获得进入此栏目的资格！"));
        ASSERT_TRUE(clickLink(pane, QStringLiteral("#topic a[href*=\"topiclist.asp\"]")));
        EXPECT_TRUE(untilReal([&] { return boxes.pendingAnswers() == 0; }));
    }
    EXPECT_TRUE(webWindowCaptions().isEmpty());
    meInfo().vip = true;
    ASSERT_TRUE(clickLink(pane, QStringLiteral("#topic a[href*=\"topiclist.asp\"]")));
    EXPECT_TRUE(untilReal([&] { return webWindowCaptions().contains(QStringLiteral("其它较早期议题@VIP")); }));
    closeWebWindows();
    // The topic's title and its full record open their pages.
    ASSERT_TRUE(clickLink(pane, QStringLiteral("#topic a[target]")));
    EXPECT_TRUE(untilReal([&] { return webWindowCaptions().contains(QStringLiteral("下班以后，你怎样让自己真正放松？")); }))
        << qPrintable(webWindowCaptions().join(','));
    closeWebWindows();
    ASSERT_TRUE(clickLink(pane, QStringLiteral("#topic a[href*=\"page=1\"]")));
    EXPECT_TRUE(untilReal([&] { return webWindowCaptions().contains(QStringLiteral("完整交谈记录")); }))
        << qPrintable(webWindowCaptions().join(','));
}

} // namespace
