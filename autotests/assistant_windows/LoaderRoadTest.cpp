// The whole road from the assistant to the second line and back: the assistant's loader fetches
// the real second-line library the service serves, hands it the start values, the second line
// takes the caller and runs, and when it ends the assistant comes back.
#include "AssistantFixture.h"

#include "assistant/frame/FrmZUB_Loader.h"
#include "platform/Form.h"

#include <QApplication>

namespace {

class AssistantToSecondLine : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
        QList<ServedComponent> served = servedComponents({QStringLiteral(QEM_SERVED_DIR)});
        // The second line and the test-list library its main window fetches.
        served.removeIf([](const ServedComponent& c) {
            return c.fileName != QLatin1String("ZUB_DLL.DLL") && c.fileName != QLatin1String("ZUB_TestList.dll");
        });
        ASSERT_EQ(served.size(), 2);
        serveComponents(m_service, served);
        m_withMainWindow = true;
        loaderAttempts() = 0;
    }
    FrmZUB_Loader* loader() { return FrmZUB_Loader::instance(); }
    void tick()
    {
        m_clock->advance(3000);
        platform::pumpFor(50);
    }
};

TEST_F(AssistantToSecondLine, TheSecondLineRunsAndTheAssistantComesBackAtItsEnd)
{
    ASSERT_EQ(startStandAlone(), "chat.");
    type("zhangwei@example.com", "zw2024pass");
    window()->LoginClick();
    ASSERT_EQ(m_object.get("AG").toString(), "login.");
    FrmPilo_Main* main = FrmPilo_Main::instance();
    ASSERT_NE(main, nullptr);

    m_object.set("QL", "KYX");
    ASSERT_NE(loader(), nullptr);
    // Fetched, unpacked, verified and registered, then created by its identifier.
    EXPECT_EQ(m_service.requestsTo("/qem/dll/dl/ZUB_DLL.jpg").size(), 1);
    EXPECT_TRUE(platform::verifyFileSignature(m_folder.path() + "/ZUB_DLL.DLL"));
    EXPECT_FALSE(platform::registeredPath("ZUB.ZUB_DLL").isEmpty());
    platform::ObjectRef& second = loader()->secondLine();
    ASSERT_FALSE(second.isNull());
    // The second line took the assistant's token and name: it runs.
    EXPECT_EQ(second.get("AG").toString(), "TEST.");
    EXPECT_FALSE(main->isVisible());
    // Its windows came with the class: its main window is up.
    EXPECT_TRUE(platform::waitUntil(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<platform::Form*>(w); form && form->name() == "FrmMain" && form->isVisible())
                    return true;
            return false;
        },
        20000));
    tick();
    EXPECT_FALSE(loader()->isVisible());
    tick();
    EXPECT_TRUE(loader() != nullptr && loader()->isLoaded());

    // The second line ends: the loader goes and the assistant is back.
    second.set("SL", "END.");
    tick();
    EXPECT_TRUE(loader() == nullptr || !loader()->isLoaded());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(m_object.get("AG").toString(), "login.");
}

} // namespace
