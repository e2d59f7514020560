#pragma once

#include "common/ErrorReport.h"
#include "launcher/ComponentFiles.h"
#include "launcher/ComponentSteps.h"
#include "launcher/ErrReport.h"
#include "launcher/FrmMain.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Wait.h"
#include "service/Pages.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The served folders: the build's components and the stand-in main client of these tests.
inline QStringList servedFolders()
{
    return {QStringLiteral(QEM_SERVED_DIR), QStringLiteral(QEM_LAUNCHER_TEST_SERVED_DIR)};
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback port nobody listens on: connections to it are refused.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The launcher started in this process against the stand-in service on a loopback port, with
// a fresh program folder, the manual clock, scripted message boxes and a recording browser.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_folder.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
        launcher::resetLauncher();
        launcher::installLauncherReporter();
        ASSERT_TRUE(m_service.start());
        // The four components the launcher keeps current; the build serves others too (the test
        // library, later the real main client, which the stand-in replaces here).
        const QStringList launcherFiles = {QStringLiteral("KODeCompress2010.dll"), QStringLiteral("QEML2010.dll"),
                                           QStringLiteral("qemd2010.dll"), QStringLiteral("QEMM2010.dll")};
        m_components = servedComponents(servedFolders());
        m_components.removeIf([&](const ServedComponent& c) { return !launcherFiles.contains(c.fileName); });
        ASSERT_EQ(m_components.size(), 4) << "the build serves the decompression component, the language and "
                                             "download libraries, and the tests the stand-in client";
        useBaseAddresses({m_service.url(QStringLiteral("/b1/"))});
    }

    void TearDown() override
    {
        launcher::resetLauncher();
        common::installReporter({});
        m_service.stop();
        QFile::remove(platform::settingsFile());
    }

    // The nine base addresses: these, then empty ones (passed over).
    void useBaseAddresses(const QStringList& list)
    {
        for (int i = 1; i <= launcher::defaults::kBaseAddressCount; ++i)
            platform::setSetting(launcher::defaults::baseAddressKey(i), list.value(i - 1));
    }

    void serviceSetting(const QString& key, const QString& value)
    {
        QSettings s(m_service.dataDir() + QStringLiteral("/launcher.ini"), QSettings::IniFormat);
        s.setValue(key, value);
    }

    const ServedComponent& component(const QString& fileName) const
    {
        for (const ServedComponent& c : m_components)
            if (c.fileName == fileName)
                return c;
        throw std::logic_error("no such component");
    }

    void serve(const QHash<QString, QString>& answerVersions = {}) { serveComponents(m_service, m_components, answerVersions); }

    void installAll(const QStringList& except = {})
    {
        for (const ServedComponent& c : m_components) {
            if (!except.contains(c.fileName)) {
                ASSERT_FALSE(installComponent(c).isEmpty()) << c.fileName.toStdString();
            }
        }
    }

    QString programFile(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }

    bool waitFor(const std::function<bool()>& condition, qint64 ms = 600000) { return platform::waitUntil(condition, ms); }

    // The members the stand-in client received, in order.
    QList<QPair<QString, QString>> clientWrites() const
    {
        QList<QPair<QString, QString>> writes;
        for (const QString& line : QString::fromUtf8(fileBytes(programFile(QStringLiteral("standin-client.log"))))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            writes.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
        return writes;
    }
    bool handedOver() const
    {
        for (const auto& w : clientWrites())
            if (w.first == QLatin1String("token"))
                return true;
        return false;
    }
    void startAndWaitForHandOver(const QString& commandLine = {})
    {
        launcher::Main(commandLine);
        ASSERT_TRUE(waitFor([this] { return handedOver() || launcher::hasEnded(); }));
    }
    void letClientEnd()
    {
        QFile f(programFile(QStringLiteral("standin-client.end")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The files fetched from the download base, in order.
    QStringList downloads()
    {
        QStringList paths;
        for (const service::LogEntry& e : m_service.requestLog())
            if (e.path.startsWith(QLatin1String("/qem/dll/dl/"), Qt::CaseInsensitive))
                paths << e.path.mid(12);
        return paths;
    }
    // Transfers of an address; the network layer may send a cut request once more by itself,
    // under the same request id.
    int requestCount(const QString& path)
    {
        QSet<QString> ids;
        for (const service::LogEntry& e : m_service.requestsTo(path))
            ids.insert(e.header(QLatin1String(service::Server::RequestIdHeader)));
        return int(ids.size());
    }
    QList<QList<QPair<QString, QString>>> errorReports() { return service::launcherErrorReports(m_service.server()); }

    ScopedManualClock m_clock;
    QTemporaryDir m_folder;
    ServiceFixture m_service;
    QList<ServedComponent> m_components;
    platform::ShellRecorder m_shell;
    ScriptedBoxes m_boxes;
};

inline QString field(const QList<QPair<QString, QString>>& fields, const QString& name)
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return QStringLiteral("<absent>");
}
