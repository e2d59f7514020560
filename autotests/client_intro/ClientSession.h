#pragma once

#include "client/core/ClientState.h"
#include "service/Server.h"
#include "support/ClientFixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

// A member session of the main client against the stand-in service, as the login and the
// test-list steps leave it: the session cookie in the process's cookie store, the member's
// values and the test table with the member's done list.
namespace clienttest {

// Logs in by the service's login page; fills member() and AppCaption. False when refused.
bool logIn(const QString& name, const QString& password);
// Fills the test table from the service's catalogue and the member's done list.
bool loadTestTable();
// The table row of a test id (0 when none).
int rowOf(qint32 testId);
// Makes a row the selected test.
void select(int row);

// A page that keeps what reached it (the decoded "code" record, the query) and answers a set
// text; thread-safe, since the service's handlers run on its own thread.
class CapturedPage {
public:
    CapturedPage(service::Server& server, const QString& path, const QString& answer);
    void setAnswer(const QString& answer);
    QStringList records() const; // DeCyptSimple of each request's "code"
    QStringList queries() const; // each request's decoded query
    int count() const;

private:
    struct State {
        mutable std::mutex mutex;
        QString answer;
        QStringList records;
        QStringList queries;
    };
    std::shared_ptr<State> m_state;
};

// A client fixture with the start-up components installed, whose service serves the build's
// components (or those of extra folders in their place).
class ClientSessionTest : public ClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the repository's sample members and cards, changing members by name.
    static void writeMembers(const QString& dataDir, const std::function<void(const QString& name, QJsonObject& member)>& change);

    // Folders whose components replace the build's ones of the same name; call before SetUp
    // finishes (in the constructor of a derived fixture).
    QStringList m_extraServedFolders;

    // Logs a sample member in and loads the test table.
    void logInMember(const QString& name, const QString& password);
    // The balance the service holds for the member of the session.
    qint32 serviceBalance();
};

} // namespace clienttest
