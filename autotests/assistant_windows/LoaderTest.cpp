// The assistant's loader of the second line after a stand-alone login: a recording second line
// served by the stand-in service is fetched, unpacked, verified, registered and handed the start
// values; the assistant hides while it runs and comes back at its end.
#include "AssistantFixture.h"

#include "assistant/frame/FrmZUB_Loader.h"
#include "common/SecondLineLoader.h"

namespace {

class AssistantLoader : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
        serveComponents(m_service, servedComponents({QStringLiteral(PILO_TEST_SERVED_DIR)}));
        m_withMainWindow = true;
        loaderAttempts() = 0;
        ASSERT_EQ(startStandAlone(), "chat.");
        type("zhangwei@example.com", "zw2024pass");
        window()->LoginClick();
        ASSERT_EQ(m_object.get("AG").toString(), "login.");
        ASSERT_NE(FrmPilo_Main::instance(), nullptr);
    }
    FrmZUB_Loader* loader() { return FrmZUB_Loader::instance(); }
    QString library() const { return m_folder.path() + "/ZUB_DLL.DLL"; }
    // One tick of the state poll.
    void tick()
    {
        m_clock->advance(3000);
        platform::pumpFor(50);
    }
};

TEST_F(AssistantLoader, TheSecondLineIsFetchedAndHandedTheStartValues)
{
    m_object.set("QL", "kyx0301");
    ASSERT_NE(loader(), nullptr);
    EXPECT_EQ(m_service.requestsTo("/qem/dll/dl/ZUB_DLL.jpg").size(), 1);
    EXPECT_TRUE(QFile::exists(library()));
    EXPECT_EQ(loader()->percent(), 100);
    platform::ObjectRef& second = loader()->secondLine();
    ASSERT_FALSE(second.isNull());
    const QStringList members = second.get("WrittenMembers").toStringList();
    EXPECT_EQ(members, (QStringList{"AL", "nl", "HL", "vL", "TL"}));
    const QVariantList values = second.get("WrittenValues").toList();
    ASSERT_EQ(values.size(), 5);
    // After the login the caller value is the member's name, carried as it stands.
    EXPECT_TRUE(common::token::checkSecondLineToken(values[0].toString(), "zhangwei"));
    EXPECT_EQ(values[1].toString(), "zhangwei");
    EXPECT_EQ(values[2].toString(), "1." + revision());
    EXPECT_TRUE(values[3].toString().startsWith("<INFO>1</INFO>"));
    EXPECT_EQ(values[4].toString(), "2026-03-02 10:00:00");
    // The assistant hides while the second line runs.
    EXPECT_FALSE(FrmPilo_Main::instance()->isVisible());

    second.set("Script", "TEST.,TEST.,DOING.,END.");
    tick();
    EXPECT_FALSE(loader()->isVisible());
    loader()->showMinimized(); // shown again by hand: a second "TEST." leaves it
    tick();
    EXPECT_TRUE(loader()->isVisible());
    tick();
    tick();
    EXPECT_TRUE(loader() == nullptr || !loader()->isLoaded());
    EXPECT_TRUE(FrmPilo_Main::instance()->isVisible());
}

TEST_F(AssistantLoader, ACurrentLibraryIsNotFetchedAgain)
{
    // The tools tab's "exe_zub" sub-command.
    FrmPilo_Main::instance()->clickTab(2);
    FrmPilo_Main::instance()->clickSub(6);
    ASSERT_NE(loader(), nullptr);
    ASSERT_EQ(m_service.requestsTo("/qem/dll/dl/ZUB_DLL.jpg").size(), 1);
    loader()->secondLine().set("Script", "END.");
    tick();
    ASSERT_TRUE(loader() == nullptr || !loader()->isLoaded());
    platform::pumpFor(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_object.set("QL", "KYX");
    ASSERT_NE(loader(), nullptr);
    EXPECT_EQ(m_service.requestsTo("/qem/dll/dl/ZUB_DLL.jpg").size(), 1);
    EXPECT_EQ(loader()->secondLine().get("WrittenMembers").toStringList().size(), 5);
}

TEST_F(AssistantLoader, NoServerAnswers)
{
    QFile f(QDir(m_service.dataDir()).filePath("secondline.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Probe]\nAnswering=\"0\"\n");
    f.close();
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, "Failed to connect the ZUB web server!");
    m_object.set("QL", "KYX");
    EXPECT_TRUE(loader() == nullptr || !loader()->isLoaded());
    EXPECT_TRUE(FrmPilo_Main::instance()->isVisible());
    EXPECT_TRUE(m_service.requestsTo("/test/2008/version2010.asp").isEmpty());
}

TEST_F(AssistantLoader, TheFourthAttemptGivesUp)
{
    // Three hand-overs have failed since the last success.
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, "Fail to inialize!");
    loaderAttempts() = 3;
    m_object.set("QL", "KYX");
    EXPECT_TRUE(loader() == nullptr || !loader()->isLoaded());
    EXPECT_TRUE(FrmPilo_Main::instance()->isVisible());
    EXPECT_TRUE(m_service.requestsTo("/qem/dll/dl/ZUB_DLL.jpg").isEmpty());
}

} // namespace
