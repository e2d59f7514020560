#pragma once

// For the main client's tests only (they link its library).
#include "client/core/CatMdlObj.h"
#include "client/core/ClientState.h"
#include "client/core/CompFiles.h"
#include "client/core/TestObject.h"
#include "common/ErrorReport.h"
#include "platform/CookieStore.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "service/Store.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The fixture every test of the main client starts from: a program folder of its own, the
// stand-in service on loopback (its member store readable beside it), the manual clock, and the
// client library as a newly created class leaves it. At the end the windows the test left are
// unloaded, the running test and download released and the settings taken back.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_state.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
        m_service.setStateDir(m_state.path());
        prepareServiceData(m_service.dataDir());
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_service.start());
        platform::setSetting(QStringLiteral("Client/MainSite"), m_service.baseUrl());
        platform::setSetting(QStringLiteral("Client/AssistantSite"), m_service.baseUrl());
        platform::setSetting(QStringLiteral("Client/AssistantHost"), QStringLiteral("127.0.0.1"));
        // The client's panes wait on the browser engine, which answers from other processes in
        // its own time: a wait that hears nothing for this long moves the manual clock on.
        platform::setManualQuietMs(500);
        platform::cookieStore()->clear();
        qemm::resetClientLibrary();
        qemm::state().DownloadBase = m_service.url(QStringLiteral("/qem/dll/dl/"));
        qemm::state().BrowserUserAgent = QStringLiteral("QEM test browser");
    }

    void TearDown() override
    {
        // The windows a test left open (the login window the start-up ends in) go first, and are
        // deleted now, not in a later test whose service they no longer have.
        qemm::UnloadAllForms(QString());
        platform::unloadForms(QLatin1String(qemm::kOwner), platform::UnloadMode::Code, true);
        // The whole library goes back to how a newly created class leaves it: the running test,
        // the download and the language object end with the test that made them.
        qemm::resetClientLibrary();
        platform::pumpFor(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_store.reset();
        m_service.stop();
        common::installReporter({});
        for (const char* key : {"ProgramFolder", "Client/MainSite", "Client/AssistantSite", "Client/AssistantHost",
                                "Screen/Width", "Screen/Height", "Print/Folder", "Print/PdfPrinter"})
            platform::setSetting(QLatin1String(key), QVariant());
        platform::setManualQuietMs(150);
    }

    // Lets a fixture write sample data of its own (members, a catalogue ...) into the service's
    // data folder before the service starts; what it leaves out comes from the repository.
    virtual void prepareServiceData(const QString& dataDir) { Q_UNUSED(dataDir) }

    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    void touch(const QString& name)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write("1");
    }

    // Transfers that reached the service at a path; a request that the network layer sends
    // again by itself after a dropped connection (the same request id) is one transfer.
    int requestCount(const QString& path)
    {
        QSet<QString> ids;
        for (const service::LogEntry& e : m_service.requestsTo(path)) {
            const QString id = e.header(QStringLiteral("X-Request-Id"));
            ids.insert(id.isEmpty() ? QStringLiteral("#%1").arg(e.sequence) : id);
        }
        return int(ids.size());
    }

    // The service's member database, read beside the service.
    service::Store& store()
    {
        if (!m_store) {
            m_store = std::make_unique<service::Store>();
            EXPECT_TRUE(m_store->open(m_state.path() + QStringLiteral("/qem-service.sqlite")));
        }
        return *m_store;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_state;
    ScopedManualClock m_clock;
    ServiceFixture m_service;
    std::unique_ptr<service::Store> m_store;
};
