// The whole road from the launcher to the client: the real launcher chooses its servers,
// installs every component from the service into an empty program folder, and hands over to
// the real main client, whose start-up runs inside the launcher's token write.
#include "common/ErrorReport.h"
#include "launcher/ErrReport.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Signature.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList& clientMessages()
{
    static QStringList messages;
    return messages;
}

QtMessageHandler g_previous = nullptr;

// The client library logs its steps under its own category; the test keeps them.
void keepClientMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qem.client") == 0)
        clientMessages() << message;
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

TEST(LauncherToClient, TheLaunchersHandOverRunsTheClientsStartUpToTheLoginWindow)
{
    QFile::remove(platform::settingsFile());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::setSetting(QStringLiteral("ProgramFolder"), folder.path());
    ScopedManualClock clock;
    launcher::resetLauncher();
    launcher::installLauncherReporter();

    ServiceFixture service;
    ASSERT_TRUE(service.start());
    const QList<ServedComponent> components = servedComponents({QStringLiteral(QEM_SERVED_DIR)});
    QStringList names;
    for (const ServedComponent& c : components)
        names << c.fileName.toLower();
    for (const char* name : {"kodecompress2010.dll", "qeml2010.dll", "qemd2010.dll", "qemm2010.dll"})
        ASSERT_TRUE(names.contains(QLatin1String(name))) << name;
    serveComponents(service, components);
    for (int i = 1; i <= launcher::defaults::kBaseAddressCount; ++i)
        platform::setSetting(launcher::defaults::baseAddressKey(i), i == 1 ? service.url(QStringLiteral("/b1/")) : QString());

    ScriptedBoxes boxes;
    platform::ShellRecorder shell;
    clientMessages().clear();
    g_previous = qInstallMessageHandler(keepClientMessages);
    launcher::Main(QString());
    // The client's start-up ends in its login window; closing it ends the client, and the
    // launcher with it.
    const auto loginWindow = [] { return platform::findForm(QStringLiteral("FrmLogin"), QStringLiteral("QEMM")); };
    const bool loginShown = platform::waitUntil([&] { return loginWindow() && loginWindow()->isVisible(); }, 600000);
    EXPECT_TRUE(loginShown) << "the client's start-up opens the login window";
    if (platform::Form* login = loginWindow()) {
        EXPECT_TRUE(login->caption().contains(QStringLiteral(" v"))) << login->caption().toStdString();
        login->Unload(platform::UnloadMode::UserClose);
    }
    const bool ended = platform::waitUntil([] { return launcher::hasEnded(); }, 600000);
    qInstallMessageHandler(g_previous);
    ASSERT_TRUE(ended) << "the launcher ends when the client reports \"END.\"";

    // Every component came from the service, signed; the client is the build's own.
    for (const char* name : {"KODeCompress2010.dll", "QEML2010.dll", "qemd2010.dll", "QEMM2010.dll"}) {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(platform::verifyFileSignature(path)) << name;
    }
    EXPECT_EQ(platform::readComponentRecord(folder.path() + QStringLiteral("/QEMM2010.dll"))->classes,
              (QStringList{"QEMM.QEMMCLS", "QEMM.Cls_Md5"}));
    // The client accepted the launcher's token, found its components, and its start-up reached
    // the login step and its login window.
    EXPECT_TRUE(clientMessages().join('\n').contains("start-up reached the login step: the login window")) << clientMessages().join('\n').toStdString();
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/qem/dll/dl/qem_setup.jpg")).isEmpty());
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")).isEmpty());

    launcher::resetLauncher();
    common::installReporter({});
    service.stop();
    QFile::remove(platform::settingsFile());
}
