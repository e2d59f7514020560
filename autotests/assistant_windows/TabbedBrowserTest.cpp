// The tabbed browser with the stand-in service as "another site" (under the name localhost).
#include "AssistantFixture.h"

#include "assistant/frame/FrmPilo_IE.h"
#include "platform/WebPane.h"

#include <QPushButton>

namespace {

class AssistantTabbedBrowser : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com,127.0.0."));
        m_foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        globals().BaseURL = m_service.baseUrl();
    }
    void TearDown() override
    {
        // The window asks before closing several tabs: answered here, not by a box that waits.
        if (ie() && ie()->visibleTabs().size() > 1) {
            ScriptedTips tips;
            tips.answer(TipBoxAnswer::Confirm, QStringLiteral("确信要关闭所有的浏览页面？"));
            ie()->Unload();
        }
        AssistantFixture::TearDown();
    }
    FrmPilo_IE* ie() { return qobject_cast<FrmPilo_IE*>(platform::findForm(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))); }
    bool waitComplete(int n)
    {
        return platform::waitUntil([&] { return ie()->tabs[n].complete; }, 20000);
    }
    QString m_foreign;
};

TEST_F(AssistantTabbedBrowser, OwnAddressesRepeatsAndTheStartPage)
{
    OpenIEWindow(m_service.baseUrl() + QStringLiteral("/2012/xw/home.asp"));
    EXPECT_TRUE(ie() == nullptr || !ie()->isVisible());
    OpenIEWindow(QStringLiteral("about:blank"));
    ASSERT_NE(ie(), nullptr);
    EXPECT_TRUE(ie()->isVisible());
    EXPECT_TRUE(ie()->tabs[1].WB->bodyText().contains(QStringLiteral("PILO网址推荐")));
    EXPECT_FALSE(ie()->stopEnabled()); // on the blank page
    const QString page = m_foreign + QStringLiteral("/foreign/p.html");
    OpenIEWindow(page);
    ASSERT_EQ(ie()->tabCount(), 2);
    ASSERT_TRUE(waitComplete(2));
    EXPECT_FALSE(ie()->stopEnabled()); // after completion
    EXPECT_EQ(ie()->tabs[2].header->text(), QStringLiteral("外站页面"));
    OpenIEWindow(QStringLiteral("about:blank"));
    EXPECT_EQ(ie()->tabCount(), 3);
    EXPECT_EQ(ie()->activeTab, 3);
    OpenIEWindow(page); // the open tab comes to the front
    EXPECT_EQ(ie()->tabCount(), 3);
    EXPECT_EQ(ie()->activeTab, 2);
}

TEST_F(AssistantTabbedBrowser, TenTabsInANarrowWindowAndTheCloseRules)
{
    for (int i = 0; i < 10; ++i)
        OpenIEWindow(QStringLiteral("about:blank"));
    FrmPilo_IE* w = ie();
    ASSERT_EQ(w->tabCount(), 10);
    w->Move(w->Left(), w->Top(), 12000, 6000);
    w->layoutTabs();
    const QList<int> row = w->tabsInRow();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.last(), 10);
    EXPECT_GT(row.first(), 1); // taken from the left while the current tab is last
    for (int n : row)
        EXPECT_GE(platform::controlWidth(w->tabs[n].header), 1200);
    // Closing the active tab brings back the one active before it.
    w->activate(4);
    w->activate(7);
    w->closeActiveTab();
    EXPECT_EQ(w->activeTab, 4);
    EXPECT_TRUE(w->tabs[7].header->isHidden());
    // Without a recorded one, the next to the right.
    w->closeActiveTab();
    EXPECT_EQ(w->activeTab, 5);
}

TEST_F(AssistantTabbedBrowser, TwoOpenTabsAskBeforeClosing)
{
    ScriptedTips tips;
    OpenIEWindow(QStringLiteral("about:blank"));
    OpenIEWindow(QStringLiteral("about:blank"));
    QPointer<FrmPilo_IE> w = ie();
    tips.answer(TipBoxAnswer::Cancel, QStringLiteral("确信要关闭所有的浏览页面？"));
    EXPECT_FALSE(w->Unload(platform::UnloadMode::UserClose));
    ASSERT_TRUE(w);
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("确信要关闭所有的浏览页面？"));
    EXPECT_TRUE(w->Unload(platform::UnloadMode::UserClose));
}

TEST_F(AssistantTabbedBrowser, APopUpBecomesATab)
{
    OpenIEWindow(m_foreign + QStringLiteral("/foreign/popup.html"));
    ASSERT_NE(ie(), nullptr);
    ASSERT_TRUE(platform::waitUntil([&] { return ie()->tabCount() == 2; }, 20000));
    EXPECT_TRUE(platform::waitUntil([&] { return ie()->tabs[2].address == m_foreign + QStringLiteral("/foreign/second.html"); }, 20000));
}

} // namespace
