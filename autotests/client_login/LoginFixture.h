#pragma once

#include "client_core/ClientFixture.h"

#include "client/core/CatMdlObj.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestTable.h"
#include "client/core/TestUserInfo.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmTestList.h"
#include "platform/CookieStore.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"

#include <QLineEdit>
#include <memory>

// A client started the way the launcher starts it, up to its login window, against the
// stand-in service; the HTML boxes are scripted (an unexpected question fails the test).
class LoginTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        if (HasFatalFailure())
            return;
        installStartupComponents();
        qemm::state().CompatCode = QLatin1String(qemm::kCompatCode);
        m_tips = std::make_unique<ScriptedTips>();
        m_boxes = std::make_unique<ScriptedBoxes>();
    }

    void TearDown() override
    {
        // The windows go before the scripts that answer their boxes.
        qemm::UnloadAllForms(QString());
        platform::unloadForms(QLatin1String(qemm::kOwner), platform::UnloadMode::Code, true);
        m_tips.reset();
        m_boxes.reset();
        ClientTest::TearDown();
    }

    ScriptedTips& tips() { return *m_tips; }
    ScriptedBoxes& boxes() { return *m_boxes; }

    // The client's start-up with these marker files; the login window it ends in.
    qemm::FrmLogin* startClient(const QStringList& markers = {})
    {
        for (const QString& m : markers)
            touch(m);
        qemm::Main();
        return qemm::FrmLogin::current();
    }

    // Types the member into the login window and sends it; returns when the login has run
    // its course (the main window loaded, or the refusal answered).
    void typeAndLogin(const QString& name, const QString& password, const QString& code = {})
    {
        qemm::FrmLogin* w = qemm::FrmLogin::current();
        ASSERT_NE(w, nullptr);
        w->TxtUserName()->setText(name);
        w->TxtUserPW()->setText(password);
        w->txtAgent()->setText(code);
        w->LoginQEM();
    }

    // The main window once its index page is ready (the waiting panel gone).
    qemm::FrmTestList* waitForIndexPage()
    {
        qemm::FrmTestList* main = nullptr;
        const bool ready = platform::waitUntil(
            [&] {
                main = qemm::FrmTestList::current();
                return main && main->picWB()->isVisible() && !main->PicWaiting()->isVisible();
            },
            60000);
        EXPECT_TRUE(ready) << "the index page did not become ready";
        return ready ? main : nullptr;
    }

    // Logs the member in through the login window and waits for the index page.
    qemm::FrmTestList* loginToIndexPage(const QString& name, const QString& password)
    {
        if (!startClient())
            return nullptr;
        typeAndLogin(name, password);
        return waitForIndexPage();
    }

    // The client started again in the same program folder, as the launcher hands it over.
    void restartClient()
    {
        const QString downloadVersion = qemm::state().DLVersion;
        qemm::UnloadAllForms(QString());
        platform::unloadForms(QLatin1String(qemm::kOwner), platform::UnloadMode::Code, true);
        qemm::resetClientState();
        qemm::state().CompatCode = QLatin1String(qemm::kCompatCode);
        qemm::state().DownloadBase = m_service.url(QStringLiteral("/qem/dll/dl/"));
        qemm::state().DLVersion = downloadVersion;
        qemm::resetTestTable();
        qemm::resetLoginCalls();
    }

    int catalogueRequests() { return requestCount(QStringLiteral("/qem/pri/jpg/qem_listtest2006.jpg")); }
    int loginRequests() { return requestCount(QStringLiteral("/qem/pri/qem_login2005.asp")); }

    std::unique_ptr<ScriptedTips> m_tips;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

// The row of a test id in the test table (0 when absent).
inline const qemm::TestRec& rowOf(qint32 id)
{
    return qemm::testTable()[qemm::testIndexOf(id)];
}
