// The member's main window routes the links of the index page to program actions.
#include "client_login/LoginFixture.h"

#include "client/core/ClientSites.h"
#include "client/windows/SeamCalls.h"
#include "platform/Timer.h"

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
