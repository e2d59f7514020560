#pragma once

#include "common/MemberTable.h"
#include "platform/Component.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The steps of the client's road that other windows take before the test watch, done directly
// for the result tests: the login through the service's login page (the session cookie lands in
// the shared store), the test's row from the service's catalogue, the hand-over's arrays, and a
// test library stand-in that ends its run with given strings.
namespace road {

// Logs in through the login page of the client's edition (the agent edition sends the service
// code of testUserInfo()) and fills the member's values; false when refused.
bool login(const QString& baseUrl, const QString& name, const QString& password);

// The sample content the rows and item keys come from: a service's data folder (the parts it
// lacks come from the repository); empty for the repository's own.
void useSampleData(const QString& dataDir);
// The repository's catalogue entry of a test (the JSON object), for a test of a test's own.
QJsonObject catalogueEntry(int testId);
// Writes a catalogue into a service's data folder: the repository's tests and the given ones,
// with the item files and picture packs made from them. False when it cannot.
bool writeCatalogue(const QString& dataDir, const QList<QJsonObject>& extraTests);

// Adds the catalogue's row of a test to the test table (used state "not yet known") and makes it
// the selected test; the row number. Paid: the row's paid amount.
int addTestRow(int testId, qint32 paidAmount = 0);

// The hand-over's part of a run of a row: the arrays sized to its item count, the item keys of
// its item texts, the scoring code and the test in progress.
void prepareRun(int row);

// What the stand-in test library reports: its state and, once it has ended, the item position
// and the two result strings. Shared with the test that steers it.
struct StandInRun {
    QString state = QStringLiteral("DOING.");
    int shown = 1;
    QString answers;
    QString times;
    bool readsFail = false;       // every read fails (a library that is gone)
    QStringList written;          // the members written, in order
    QHash<QString, QVariant> values;
};

// A test library object with the members the client writes (AL to RL) and reads (AG to DG).
class StandInTestLibrary : public common::MemberTable {
public:
    explicit StandInTestLibrary(std::shared_ptr<StandInRun> run);

private:
    std::shared_ptr<StandInRun> m_run;
};

// Puts a stand-in into the client's test object (as the hand-over's creation would).
std::shared_ptr<StandInRun> installStandIn();

// The answer string of a questionnaire: each option number as two digits.
QString answerString(const QList<int>& answers);
// The time string: each time followed by ".".
QString timeString(const QList<int>& times);

} // namespace road
