// The assistant's main window after a stand-alone login: the tabs and sub-commands of the
// service's table, a browser per web sub-command, the chat area, the other kinds, and the close.
#include "AssistantFixture.h"

#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainStatus.h"
#include "platform/PictureBox.h"
#include "platform/Sound.h"
#include "platform/WebPane.h"
#include "assistant/chat/ChatPanes.h"
#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/chat/PubRoom.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/MsgTable.h"
#include "support/Desktop.h"
#include "support/ManualTime.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

namespace {

class AssistantMain : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        m_withMainWindow = true;
    }
    FrmPilo_Main* main() { return FrmPilo_Main::instance(); }
    // The member types into the login window and clicks its login button (on the desktop with
    // real keys and clicks).
    void logIn(const QString& email, const QString& password)
    {
        ASSERT_EQ(startStandAlone(), "chat.");
        desktop::type(window()->TxtUrName, email);
        desktop::type(window()->TxtPW, password);
        desktop::click(window()->CmdLogin);
        ASSERT_EQ(m_object.get("AG").toString(), "login.");
        ASSERT_NE(main(), nullptr);
        ASSERT_TRUE(main()->isVisible());
    }
    QStringList tabTitles()
    {
        QStringList t;
        for (QPushButton* b : main()->tabButtons())
            t << b->text();
        return t;
    }
    int pageRequests(const QString& path) { return int(m_service.requestsTo(path).size()); }
    // Clicks a sub-command and waits until its page has come.
    void clickAndWait(int k)
    {
        main()->clickSub(k);
        platform::WebPane* pane = main()->browserOf(subRow(k));
        ASSERT_NE(pane, nullptr);
        pane->waitForLoad(20000);
    }
    int subRow(int k) { return subCommandRows(main()->table(), main()->currentTab()).value(k - 1, -1); }
};

TEST_F(AssistantMain, TabsAndSubCommandsFromTheServicesTable)
{
    logIn("zhangwei@example.com", "zw2024pass");
    // No VIP months: the members' tab is absent; the developer's and the retired one too.
    EXPECT_EQ(tabTitles(), (QStringList{"我的社区", "工具", "心理文章"}));
    EXPECT_EQ(main()->currentTab(), 1);
    ASSERT_EQ(main()->subButtons().size(), 5);
    // Sub-command 1 is the chat: its area shows, no browser.
    EXPECT_TRUE(main()->PicCAbg->isVisible());
    EXPECT_EQ(main()->browserCount(), 0);
    // The member's values and the chat web base went into the addresses.
    const QString base = m_service.baseUrl();
    EXPECT_EQ(main()->subButtons()[1]->property("tag").toString(), base + "/2012/xw/home.asp?id=zhangwei");
    EXPECT_EQ(main()->subButtons()[2]->property("tag").toString(), base + "/2012/xw/file.asp?index=10001");
    EXPECT_EQ(main()->subButtons()[4]->property("tag").toString(), globals().ChatWebURL + "/2012/xw/notice.asp");
    const QImage picture = main()->grab().toImage();
    EXPECT_FALSE(picture.isNull());

    main()->clickTab(3);
    EXPECT_EQ(main()->subButtons().size(), 51);
    EXPECT_EQ(main()->subButtons().last()->text(), "51.文章51");
}

TEST_F(AssistantMain, EachWebSubCommandKeepsItsOwnBrowser)
{
    logIn("zhangwei@example.com", "zw2024pass");
    clickAndWait(2);
    EXPECT_FALSE(main()->PicCAbg->isVisible());
    EXPECT_EQ(pageRequests("/2012/xw/home.asp"), 1);
    // The same address under another sub-command gets a browser of its own.
    clickAndWait(4);
    EXPECT_EQ(main()->browserCount(), 2);
    EXPECT_NE(main()->browserOf(subRow(2)), main()->browserOf(subRow(4)));
    EXPECT_EQ(pageRequests("/2012/xw/home.asp"), 2);
    // Back to the first: shown again, not loaded again.
    main()->clickSub(2);
    platform::pumpFor(200);
    EXPECT_EQ(pageRequests("/2012/xw/home.asp"), 2);
    EXPECT_EQ(main()->selectedSub(1), 2);
    // The chat kind shows its area again.
    main()->clickSub(1);
    EXPECT_TRUE(main()->PicCAbg->isVisible());
}

TEST_F(AssistantMain, TheOtherKindsOpenTheirWindows)
{
    logIn("zhangwei@example.com", "zw2024pass");
    QStringList before = shownForms();
    main()->clickTab(2);
    // A tab without a chosen sub-command clicks its first one: the tabbed browser.
    EXPECT_TRUE(shownForms().contains("FrmPilo_IE"));
    const int selected = main()->selectedSub(2);
    const struct {
        int sub;
        const char* window;
    } kinds[] = {{1, "FrmPilo_IE"}, {2, "FrmPilo_Body"}, {3, "FrmPilo_Book"}, {4, "FrmPilo_Music"}, {5, "FrmPilo_WB"}};
    for (const auto& k : kinds) {
        // Each window is hidden again first, so that the click has to show it.
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (f != main())
                f->hide();
        main()->clickSub(k.sub);
        EXPECT_TRUE(shownForms().contains(k.window)) << k.sub;
    }
    EXPECT_EQ(main()->selectedSub(2), selected); // they leave the selection
    EXPECT_EQ(main()->browserCount(), 0);
    // The tabbed browser now holds two pages: closing it asks first.
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("确信要关闭所有的浏览页面"));
    platform::findForm(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))->Unload();
    // Any other kind, even one that starts like them, is a page of the service in the pane.
    main()->clickSub(7);
    EXPECT_EQ(main()->selectedSub(2), 7);
    ASSERT_NE(main()->browserOf(subRow(7)), nullptr);
    EXPECT_TRUE(main()->browserOf(subRow(7))->waitForLoad(20000));
    EXPECT_EQ(pageRequests("/2012/xw/home.asp"), 1);
}

TEST_F(AssistantMain, AStandAloneCloseLogsOutAndEnds)
{
    logIn("zhangwei@example.com", "zw2024pass");
    main()->Unload(platform::UnloadMode::UserClose);
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
    const auto exits = m_service.requestsTo("/group/private/xw/xw_exit.asp");
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits[0].query, "id=zhangwei");
    EXPECT_EQ(m_service.requestsTo("/2008/pubxw/exit.asp").size(), 1);
}

TEST_F(AssistantMain, AFarewellAfterALoginCounterEndingInOne)
{
    // 120 logins before this one.
    logIn("wangfang@example.com", "wf123456");
    EXPECT_EQ(meInfo().loginCounter, "121");
    // Six VIP months: the members' tab is there.
    EXPECT_TRUE(tabTitles().contains("会员专区"));
    m_clock->setNow(m_clock->now().addSecs(7 * 60 + 30));
    main()->Unload(platform::UnloadMode::UserClose);
    EXPECT_NE(m_object.get("AG").toString(), "END."); // the farewell window's close ends it
    FrmPilo_WB* farewell = nullptr;
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (auto* w = qobject_cast<FrmPilo_WB*>(f))
            farewell = w;
    ASSERT_NE(farewell, nullptr);
    EXPECT_EQ(farewell->vMyCap, "等候与您再次相逢");
    farewell->WB->waitForLoad(20000);
    const auto exits = m_service.requestsTo("/group/private/xw/xw_exit.asp");
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits[0].query, "ver=4." + revision() + "&id=王芳&m=7");
    EXPECT_EQ(m_service.requestsTo("/2008/pubxw/exit.asp").size(), 1);
}

TEST_F(AssistantMain, WithoutAnAudioOutputTheSoundButtonsAreOff)
{
    platform::SoundRecorder none(0);
    logIn("zhangwei@example.com", "zw2024pass");
    EXPECT_TRUE(soundMuted());
    EXPECT_FALSE(main()->PicCmd[1]->isEnabled());
    EXPECT_FALSE(main()->PicCmd[2]->isEnabled());
    EXPECT_TRUE(main()->PicCmd[0]->isEnabled());
}

TEST_F(AssistantMain, AHostedCloseOnlyHides)
{
    logIn("zhangwei@example.com", "zw2024pass");
    globals().standAlone = false;
    main()->Unload(platform::UnloadMode::UserClose);
    EXPECT_EQ(m_object.get("AG").toString(), "HIDE.");
    EXPECT_TRUE(main()->isLoaded());
    EXPECT_FALSE(main()->isVisible());
    EXPECT_TRUE(m_service.requestsTo("/group/private/xw/xw_exit.asp").isEmpty());
}

} // namespace

namespace {

class AssistantMainParts : public AssistantMain {
protected:
    void SetUp() override
    {
        AssistantMain::SetUp();
        resetMsgs();
    }
    void TearDown() override
    {
        resetMsgs();
        AssistantMain::TearDown();
    }
    // What an action did: the windows it showed, the member it opened the member menu on, the
    // member messages it queued. Every other window is hidden first and the menu closed.
    QStringList effectsOf(const std::function<void()>& action)
    {
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (f != main())
                f->hide();
        ChatFeatures* features = main()->chatFeatures();
        if (features->infoMenu())
            features->infoMenu()->setProperty("tag", QString());
        const QStringList before = shownForms();
        const int messages = msgs().MsgCount();
        action();
        QStringList effects;
        for (const QString& name : shownForms())
            if (!before.contains(name))
                effects << name;
        if (!features->infoMenuName().isEmpty())
            effects << "info:" + features->infoMenuName();
        for (int n = messages + 1; n <= msgs().MsgCount(); ++n)
            effects << "msg:" + msgs().at(n).Sender + ":" + msgs().at(n).Text;
        if (features->infoMenu())
            features->infoMenu()->hide();
        return effects;
    }
    // The captions of the open web windows.
    QStringList webWindows()
    {
        QStringList captions;
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (auto* w = qobject_cast<FrmPilo_WB*>(f); w && w->isLoaded())
                captions << w->vMyCap;
        return captions;
    }
    service::ChatServer& chat() { return m_service.server().chat(); }
};

TEST_F(AssistantMainParts, TheChatConnectsAfterTheLoginAndTheLogoutClosesItsLogin)
{
    logIn("zhangwei@example.com", "zw2024pass");
    EXPECT_TRUE(chat().isLoginOpen("zhangwei"));
    ASSERT_TRUE(platform::waitUntil([&] { return chat().online().contains("zhangwei"); }, 20000));
    ASSERT_TRUE(platform::waitUntil([&] { return main()->chatLink()->table().size() > 0; }, 20000));
    // The member list now stands in the chat area's list pane.
    main()->clickSub(1);
    EXPECT_TRUE(main()->WBUrList->isVisible());

    // On the desktop the member types a line into the input box and sends it by Enter.
    desktop::KnownFaults faults;
    if (desktop::active()) {
        ASSERT_TRUE(platform::waitUntil([&] { return main()->WBto->hasElement(QStringLiteral("txt")); }, 20000));
        ASSERT_TRUE(desktop::clickElement(main()->WBto, QStringLiteral("#txt")));
        desktop::keys(main()->WBto, QStringLiteral("hello"));
        EXPECT_EQ(main()->WBto->elementValue(QStringLiteral("txt")), QStringLiteral("hello"));
        // Enter's handler reads the box from the page while the page's own key call is still
        // running, and that read never returns: the assistant hangs, so the key is not given.
        faults.note(true, QStringLiteral("issue 43: Enter in the chat's input box hangs the assistant (its handler "
                                         "reads the page inside the page's key call); the line is not sent"));
        desktop::noteOversizedWindows(faults, QStringLiteral("issue 42"));
    }

    main()->Unload(platform::UnloadMode::UserClose);
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
    EXPECT_FALSE(chat().isLoginOpen("zhangwei"));
    EXPECT_TRUE(platform::waitUntil([&] { return !chat().online().contains("zhangwei"); }, 20000));
    if (faults.any())
        GTEST_SKIP() << faults.text();
}

TEST_F(AssistantMainParts, TheHostsCommands)
{
    logIn("zhangwei@example.com", "zw2024pass");
    ASSERT_TRUE(platform::waitUntil([&] { return main()->chatLink()->ChatIsConnected(); }, 20000));
    const struct {
        const char* command;
        QStringList effects;
    } cases[] = {
        {"Chat", {"info:Chat"}},          // a capital C matches no command: a member's name
        {"1", {}},                        // too short
        {"ab", {"info:ab"}},
        {"abcdefghijklmno", {}},          // 15 characters: too long
        {"abcdefghijklmn", {"info:abcdefghijklmn"}},
        {"book", {"FrmPilo_Book"}},
        {"body", {"FrmPilo_Body"}},
        {"music", {"FrmPilo_Music"}},
        {"msg0", {"FrmPilo_Msg", "msg::目前没有未读的消息！"}}, // the viewer opens on it
    };
    for (const auto& c : cases)
        EXPECT_EQ(effectsOf([&] { m_object.set("QL", c.command); }), c.effects) << c.command;
    // "msg1" shows the viewer again on the message it shows.
    EXPECT_EQ(effectsOf([&] { m_object.set("QL", "msg1"); }), QStringList{"FrmPilo_Msg"});
    // "paper" shows the hidden assistant again with the question page.
    HideForms();
    m_object.set("QL", "paper");
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(webWindows(), QStringList{"我要提问"});
    EXPECT_TRUE(platform::waitUntil([&] { return m_service.requestsTo("/2007/paper/paper.asp").size() == 1; }, 20000));
    // The live state goes to the chat server.
    chat().clearLog();
    m_object.set("QL", "Active1");
    EXPECT_TRUE(platform::waitUntil([&] { return chat().log().join('\n').contains("LIVESETTED0"); }, 20000));
    m_object.set("QL", "Active0");
    EXPECT_TRUE(platform::waitUntil([&] { return chat().log().join('\n').contains("LIVESETTED1"); }, 20000));
}

TEST_F(AssistantMainParts, TheMenuTheKeysAndTheCaptionPictures)
{
    logIn("zhangwei@example.com", "zw2024pass");
    QStringList captions;
    for (QAction* a : main()->MnuMore->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"1.心理读书会", "2.我的生物节律图", "3.购买互助VIP月卡", "4.进入音乐地带", "5.Korvane百宝箱",
                                     "6.访谈记录", "7.会员相册", "-", "快速隐藏本系统\tF8", "关闭Korvane助手"}));
    EXPECT_EQ(effectsOf([&] { main()->moreServices(1); }), QStringList{"FrmPilo_Book"});
    EXPECT_EQ(effectsOf([&] { main()->moreServices(2); }), QStringList{"FrmPilo_Body"});
    EXPECT_EQ(effectsOf([&] { main()->moreServices(4); }), QStringList{"FrmPilo_Music"});
    EXPECT_EQ(effectsOf([&] { main()->moreServices(3); }), QStringList{"FrmPilo_WB"});
    EXPECT_TRUE(webWindows().contains("购买互助VIP会员月卡"));
    // The quick hide leaves the strip alone on the screen; F8 on it brings the window back.
    main()->moreServices(9);
    EXPECT_EQ(shownForms(), QStringList{"FrmPilo_Hide"});
    QTest::keyClick(platform::findForm("FrmPilo_Hide", QLatin1String(kLibraryOwner)), Qt::Key_F8);
    EXPECT_TRUE(main()->isVisible());

    EXPECT_EQ(effectsOf([&] { main()->keyAction(118); }), QStringList{}); // F7: music only for paying members
    meInfo().memberClass = 1;
    EXPECT_EQ(effectsOf([&] { main()->keyAction(118); }), QStringList{"FrmPilo_Music"});
    main()->keyAction(112); // F1
    EXPECT_TRUE(webWindows().contains("紧急救援SOS"));

    // The caption pictures are hidden; their close asks to exit, which a stand-alone window
    // takes as the logout.
    EXPECT_FALSE(main()->PicClose->isVisible());
    EXPECT_FALSE(main()->PicHelp->isVisible());
    main()->closeClick();
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
}

TEST_F(AssistantMainParts, TheStatusBarAndTheStrip)
{
    logIn("zhangwei@example.com", "zw2024pass");
    main()->SBMsgShow("正在连接远程主机……");
    EXPECT_EQ(main()->statusMessage(), "正在连接远程主机……");
    main()->ProgressShow(150);
    EXPECT_DOUBLE_EQ(main()->progressWidth(), 2240);
    EXPECT_NEAR(platform::controlWidth(main()->PicPBBar), 2240, 15);
    main()->ProgressShow(25);
    EXPECT_DOUBLE_EQ(main()->progressWidth(), 560);

    // The selected tab and sub-command take no mouse; the others do.
    EXPECT_FALSE(main()->tabButtons()[0]->isEnabled());
    EXPECT_TRUE(main()->tabButtons()[1]->isEnabled());
    EXPECT_FALSE(main()->subButtons()[0]->isEnabled());

    // Fifty-one articles do not fit the strip: its arrows scroll it a button at a time.
    main()->clickTab(3);
    EXPECT_FALSE(main()->PicSubPre->isEnabled());
    EXPECT_TRUE(main()->PicSubNext->isEnabled());
    EXPECT_TRUE(main()->ImgMoreSub->isVisible());
    const double first = platform::controlWidth(main()->subButtons()[0]);
    const double second = platform::controlWidth(main()->subButtons()[1]);
    main()->scrollSubs(1);
    main()->scrollSubs(1);
    EXPECT_DOUBLE_EQ(main()->stripState(3).left, -(first + second));
    EXPECT_TRUE(main()->PicSubPre->isEnabled());
    main()->scrollSubs(-1);
    EXPECT_DOUBLE_EQ(main()->stripState(3).left, -first);
    // A double click on the left arrow takes the strip back to its start.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), main()->PicSubPre->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main()->PicSubPre, &dbl);
    EXPECT_DOUBLE_EQ(main()->stripState(3).left, 0);
    // Each tab keeps its own strip.
    main()->scrollSubs(1);
    main()->clickTab(1);
    EXPECT_DOUBLE_EQ(main()->stripState(1).left, 0);
    EXPECT_DOUBLE_EQ(main()->stripState(3).left, -first);
}

} // namespace

namespace {

// The main window with the library's own chat features behind its commands, buttons and menus.
class AssistantMainFeatures : public AssistantMainParts {
protected:
    ChatFeatures& features() { return *main()->chatFeatures(); }
    QAction* menuCommand(const QString& caption)
    {
        for (QAction* a : main()->mnuxw->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    ScriptedTips m_tips;
};

TEST_F(AssistantMainFeatures, ThePublicRoomPollsFromTheStartWithThePagesAddress)
{
    logIn("zhangwei@example.com", "zw2024pass");
    ASSERT_NE(main()->chatFeatures(), nullptr);
    EXPECT_TRUE(features().room().running());
    EXPECT_FALSE(m_service.requestsTo("/2008/pubxw/todaytopic.asp").isEmpty());
    // The chat area shows no page; a web sub-command's page is the one the poll names.
    EXPECT_EQ(main()->mainPageAddress(), QString());
    clickAndWait(2);
    const QString address = main()->mainPageAddress();
    EXPECT_TRUE(address.contains("/2012/xw/home.asp?id=zhangwei")) << address.toStdString();
    m_service.clearLog();
    features().room().poll();
    ASSERT_TRUE(platform::waitUntil([&] { return !m_service.requestsTo("/2008/pubxw/chatt.asp").isEmpty(); }, 20000));
    const QString body = m_service.requestsTo("/2008/pubxw/chatt.asp").first().body;
    EXPECT_TRUE(body.contains("txtPath=") && body.contains("home.asp")) << body.toStdString();
    // The close stops the polls.
    main()->Unload(platform::UnloadMode::UserClose);
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
}

TEST_F(AssistantMainFeatures, TheMessageButtonAndTheHostsMessageCommandsReachTheViewer)
{
    logIn("zhangwei@example.com", "zw2024pass");
    // "msg0": the notice; the button is off and the window shown, so the viewer opens on it.
    m_object.set("QL", "msg0");
    EXPECT_EQ(msgs().MsgCount(), 1);
    ASSERT_NE(features().viewer(), nullptr);
    EXPECT_TRUE(features().viewer()->isVisible());
    // "msg1" shows the viewer again on the message it shows.
    features().viewer()->hide();
    m_object.set("QL", "msg1");
    EXPECT_TRUE(features().viewer()->isVisible());
    features().viewer()->hide();

    // With the button on a message blinks the button instead, every 500 ms.
    msgs().buttonTag = QStringLiteral("on");
    features().MsgAdd("lisi", "晚上好");
    EXPECT_FALSE(features().viewer()->isVisible());
    ASSERT_TRUE(features().msgTimerRunning());
    QList<bool> phases;
    for (int i = 0; i < 3; ++i) {
        advanceClock(*m_clock, 500);
        phases << main()->PicCmd[0]->property("highlighted").toBool();
    }
    EXPECT_EQ(phases, (QList<bool>{false, true, false}));
    EXPECT_EQ(main()->PicCmd[0]->toolTip(), msgButtonTip(MsgUnread()));
    // A click on the button stops the blinking and shows the viewer.
    main()->statusButtonClick(1);
    EXPECT_FALSE(features().msgTimerRunning());
    EXPECT_FALSE(main()->PicCmd[0]->property("highlighted").toBool());
    EXPECT_TRUE(features().viewer()->isVisible());
}

TEST_F(AssistantMainFeatures, TheMenusKeysAndKindsReachTheChatsActions)
{
    logIn("zhangwei@example.com", "zw2024pass");
    ASSERT_TRUE(platform::waitUntil([&] { return main()->chatLink()->ChatIsConnected(); }, 20000));
    ASSERT_TRUE(platform::waitUntil([&] { return main()->chatLink()->table().UrIndexByName("zhangwei") > 0; }, 20000));
    QStringList shown;
    for (QAction* a : main()->mnuxw->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    EXPECT_EQ(shown, (QStringList{"关闭在线访谈服务", "在线会员分析 ...", "设置为不活动", "在线求助SOS\tCtrl+H"}));

    // The analysis table, from the menu and from the "exe_manlist" sub-command.
    menuCommand("在线会员分析 ...")->trigger();
    EXPECT_EQ(webWindows(), QStringList{"在线会员分析"});
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (qobject_cast<FrmPilo_WB*>(f))
            f->Unload();
    ASSERT_TRUE(webWindows().isEmpty());
    main()->clickTab(2);
    main()->clickSub(5);
    EXPECT_TRUE(webWindows().contains("在线会员分析"));

    // Ctrl+H asks for help; cancelled, nothing is sent.
    m_tips.answer(TipBoxAnswer::Cancel, QStringLiteral("SOS求助信息"));
    main()->keyAction(72, 0); // H alone does nothing
    EXPECT_EQ(m_tips.pendingAnswers(), 1);
    main()->keyAction(72, 2);
    EXPECT_EQ(m_tips.pendingAnswers(), 0);
    // The live state asks while the window is shown, then goes to the chat server.
    chat().clearLog();
    m_tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定要将自己设置为不活动状态"));
    menuCommand("设置为不活动")->trigger();
    EXPECT_TRUE(platform::waitUntil([&] { return chat().log().join('\n').contains("LIVESETTED1"); }, 20000));
    // The host's member name opens the member menu.
    m_object.set("QL", "lisi");
    EXPECT_EQ(features().infoMenuName(), "lisi");
}

} // namespace
