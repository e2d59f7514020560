// The assistant's main window after a stand-alone login: the tabs and sub-commands of the
// service's table, a browser per web sub-command, the chat area, the other kinds, and the close.
#include "AssistantFixture.h"

#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainStatus.h"
#include "platform/Sound.h"
#include "platform/WebPane.h"

namespace {

class AssistantMain : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        m_withMainWindow = true;
        mainSeams().openKind = [this](const QString& kind) { m_kinds << kind; };
    }
    void TearDown() override
    {
        mainSeams() = MainSeams();
        AssistantFixture::TearDown();
    }
    FrmPilo_Main* main() { return FrmPilo_Main::instance(); }
    void logIn(const QString& email, const QString& password)
    {
        ASSERT_EQ(startStandAlone(), "chat.");
        type(email, password);
        window()->LoginClick();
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

    QStringList m_kinds;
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

TEST_F(AssistantMain, TheOtherKindsReachTheirActions)
{
    logIn("zhangwei@example.com", "zw2024pass");
    main()->clickTab(2);
    // A tab without a chosen sub-command clicks its first one.
    EXPECT_EQ(m_kinds, QStringList{"exe_wb"});
    m_kinds.clear();
    const int selected = main()->selectedSub(2);
    for (int k = 1; k <= 6; ++k)
        main()->clickSub(k);
    EXPECT_EQ(m_kinds, (QStringList{"exe_wb", "exe_body", "exe_book", "exe_music", "exe_manlist", "exe_zub"}));
    EXPECT_EQ(main()->selectedSub(2), selected); // they leave the selection
    EXPECT_EQ(main()->browserCount(), 0);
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
