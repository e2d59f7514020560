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
#include "support/ClientFixture.h"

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

// The client's tests of its class, start-up and procedures, with the components the build
// serves at hand.
class ClientTest : public ClientFixture {
protected:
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

    QList<service::LogEntry> errorReports() { return m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")); }
};
