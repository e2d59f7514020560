#pragma once

#include "client/core/CatMdlObj.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "common/ErrorReport.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The folder the build wraps and signs its components into for the service.
inline QString servedDir() { return QStringLiteral(QEM_SERVED_DIR); }

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The build's signing key, to sign the test's own programs as the service's publisher does.
inline QByteArray signingSecretKey()
{
    const QByteArray hex = readBytes(QStringLiteral(QEM_SIGNING_KEY_DIR) + QStringLiteral("/signing.key")).trimmed();
    return platform::signing::fromHex(hex, platform::signing::kSecretKeyBytes);
}

// Each test runs in a program folder of its own, against the stand-in service on loopback,
// on the manual clock, with the client's state as a freshly created class leaves it.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
        ASSERT_TRUE(m_service.start());
        platform::setSetting(QStringLiteral("Client/MainSite"), m_service.baseUrl());
        platform::setSetting(QStringLiteral("Client/AssistantSite"), m_service.baseUrl());
        platform::setSetting(QStringLiteral("Client/AssistantHost"), QStringLiteral("127.0.0.1"));
        // Loopback answers come within milliseconds, but a loaded machine may take longer; a
        // wait that hears nothing for this long moves the manual clock on.
        platform::setManualQuietMs(500);
        qemm::resetClientState();
        qemm::resetReportedNumber();
        qemm::installClientReporter();
        qemm::state().DownloadBase = m_service.url(QStringLiteral("/qem/dll/dl/"));
        qemm::state().BrowserUserAgent = QStringLiteral("QEM test browser");
    }

    void TearDown() override
    {
        // The windows a test left open (the login window the start-up ends in) go first.
        qemm::UnloadAllForms(QString());
        platform::unloadForms(QLatin1String(qemm::kOwner), platform::UnloadMode::Code, true);
        // Unloaded windows are deleted now, not in a later test whose service they no longer have.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_service.stop();
        common::installReporter({});
        for (const char* key : {"ProgramFolder", "Client/MainSite", "Client/AssistantSite", "Client/AssistantHost",
                                "Screen/Width", "Screen/Height"})
            platform::setSetting(QLatin1String(key), QVariant());
        platform::setManualQuietMs(150);
    }

    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    void touch(const QString& name) { writeBytes(file(name), "1"); }

    // Copies a signed component file of the build into the program folder and registers it.
    QString install(const QString& fromFolder, const QString& dllName)
    {
        const QString target = file(dllName);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(fromFolder + QLatin1Char('/') + dllName, target)) << dllName.toStdString();
        EXPECT_EQ(platform::registerComponent(target), platform::RegistrationCode::Registered) << dllName.toStdString();
        return target;
    }
    // The components the launcher leaves in place: the decompression component and the
    // language library, which the client's start-up checks, and the download library, which
    // every download of the client goes through (its version as the launcher hands it over).
    void installStartupComponents()
    {
        install(servedDir(), QStringLiteral("KODeCompress2010.dll"));
        install(servedDir(), QStringLiteral("QEML2010.dll"));
        installDownloadLibrary();
    }
    void installDownloadLibrary()
    {
        const QString path = install(servedDir(), QStringLiteral("qemd2010.dll"));
        const QStringList v = platform::fileVersionText(path).split(QLatin1Char('.'));
        ASSERT_EQ(v.size(), 4);
        qemm::state().DLVersion = v[0] + QLatin1Char('.') + v[1] + QLatin1Char('.') + v[3];
    }

    // Transfers that reached the service at a path; a request that the network layer sends
    // again by itself after a dropped connection (the same request id) is one transfer.
    int requestCount(const QString& path)
    {
        QSet<QString> ids;
        for (const service::LogEntry& e : m_service.requestsTo(path))
            ids.insert(e.header(QStringLiteral("X-Request-Id")));
        return int(ids.size());
    }
    QList<service::LogEntry> errorReports() { return m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")); }

    QTemporaryDir m_dir;
    ScopedManualClock m_clock;
    ServiceFixture m_service;
};
