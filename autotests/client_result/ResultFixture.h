#pragma once

#include "ClientRoad.h"
#include "IntroTools.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/ResultRec.h"
#include "client/core/TestObject.h"
#include "client/core/TestTable.h"
#include "client/core/TestUserInfo.h"
#include "common/ErrorReport.h"
#include "platform/CookieStore.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "service/Store.h"
#include "support/ScopedClock.h"
#include "support/ScriptedTips.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Each test runs in a program folder of its own against the stand-in service on loopback (whose
// member database it can read), on the manual clock, with the HTML boxes scripted and the
// client as a fresh library leaves it.
class ResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
        platform::setSetting(QStringLiteral("Print/Folder"), m_prints.path());
        m_service.setStateDir(m_state.path());
        prepareServiceData(m_service.dataDir());
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_service.start());
        road::useSampleData(m_service.dataDir());
        for (const char* key : {"Client/MainSite", "Client/AssistantSite"})
            platform::setSetting(QLatin1String(key), m_service.baseUrl());
        platform::setSetting(QStringLiteral("Client/AssistantHost"), QStringLiteral("127.0.0.1"));
        // The service is a real peer: a wait that hears nothing for this long moves the clock.
        platform::setManualQuietMs(250);
        platform::cookieStore()->clear();
        qemm::resetClientState();
        qemm::resetTestTable();
        qemm::resetTestRun();
        qemm::resetReportedNumber();
        qemm::resetTestUserInfo();
        qemm::installClientReporter();
    }

    void TearDown() override
    {
        platform::unloadForms(QLatin1String(qemm::kOwner), platform::UnloadMode::Code, true);
        qemm::resetTestRun();
        platform::pumpFor(0);
        m_store.reset();
        m_service.stop();
        common::installReporter({});
        road::useSampleData({});
        qemm::resetTestUserInfo();
        for (const char* key : {"ProgramFolder", "Print/Folder", "Print/PdfPrinter", "Client/MainSite", "Client/AssistantSite",
                                "Client/AssistantHost"})
            platform::setSetting(QLatin1String(key), QVariant());
        platform::setManualQuietMs(150);
    }

    // Lets a fixture write sample data of its own (a catalogue ...) into the service's data
    // folder before the service starts; what it leaves out comes from the repository.
    virtual void prepareServiceData(const QString& dataDir) { Q_UNUSED(dataDir) }

    // Logs a sample member in.
    void login(const QString& name, const QString& password)
    {
        ASSERT_TRUE(road::login(m_service.baseUrl(), name, password)) << name.toStdString();
    }
    void loginZhang() { login(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")); }

    // The service's member database, read beside the service.
    service::Store& store()
    {
        if (!m_store) {
            m_store = std::make_unique<service::Store>();
            EXPECT_TRUE(m_store->open(m_state.path() + QStringLiteral("/qem-service.sqlite")));
        }
        return *m_store;
    }
    qint64 memberIndex() const { return qemm::member().UserIndex.toLongLong(); }

    // The error reports of the client that reached the service under a procedure name.
    QStringList reportsOf(const QString& procedure)
    {
        QStringList out;
        for (const service::LogEntry& e : m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")))
            if (e.query.startsWith(QStringLiteral("func=") + procedure + QLatin1Char('&')))
                out << e.query;
        return out;
    }
    // The queries of the requests to a path, in order.
    QStringList queriesTo(const QString& path)
    {
        QStringList out;
        for (const service::LogEntry& e : m_service.requestsTo(path))
            out << e.query;
        return out;
    }

    // The transfers to a path (with this query, when one is given): a request the network
    // layer repeats by itself after a dropped connection carries the same id and counts once.
    int transfers(const QString& path, const QString& query = {})
    {
        QSet<QString> ids;
        for (const service::LogEntry& e : m_service.requestsTo(path))
            if (query.isNull() || e.query == query) {
                const QString id = e.header(QStringLiteral("X-Request-Id"));
                ids.insert(id.isEmpty() ? QStringLiteral("#%1").arg(e.sequence) : id);
            }
        return int(ids.size());
    }

    QStringList pendingFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.atd")}, QDir::Files, QDir::Name);
    }
    QString stem(int testId) const
    {
        return qemm::pendingFileStem(qemm::member().UserIndex, testId, QStringLiteral("0"));
    }

    // The member opens a test of the list as the main window does: its row selected, the test's
    // introduction window opens; waits until its page has loaded. The window, or null.
    qemm::FrmIntro* openIntroduction(qint32 testId)
    {
        const int row = clienttest::rowOf(testId);
        clienttest::select(row);
        qemm::ShowTestAbout(row, nullptr);
        return clienttest::waitForIntroduction();
    }

    template <class T = platform::Form>
    T* form(const QString& name)
    {
        return static_cast<T*>(platform::findForm(name, QLatin1String(qemm::kOwner)));
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_state;
    QTemporaryDir m_prints;
    ScopedManualClock m_clock;
    ServiceFixture m_service;
    std::unique_ptr<service::Store> m_store;
    ScriptedTips m_tips;
};
