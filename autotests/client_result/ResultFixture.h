#pragma once

#include "ClientRoad.h"
#include "IntroTools.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/PendingResult.h"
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
#include "support/ClientFixture.h"
#include "support/ScriptedTips.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The client fixture with the sample content the result road reads, a folder for printed
// pages and the HTML boxes scripted.
class ResultTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prints.isValid());
        platform::setSetting(QStringLiteral("Print/Folder"), m_prints.path());
        ClientFixture::SetUp();
        if (HasFatalFailure())
            return;
        road::useSampleData(m_service.dataDir());
    }

    void TearDown() override
    {
        ClientFixture::TearDown();
        road::useSampleData({});
    }

    // Logs a sample member in.
    void login(const QString& name, const QString& password)
    {
        ASSERT_TRUE(road::login(m_service.baseUrl(), name, password)) << name.toStdString();
    }
    void loginZhang() { login(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")); }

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
    QString stem(int testId) const { return pending(testId).stem(); }
    static qemm::PendingResult pending(int testId) { return qemm::PendingResult(qemm::member().UserIndex, testId, QStringLiteral("0")); }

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

    QTemporaryDir m_prints;
    ScriptedTips m_tips;
};
