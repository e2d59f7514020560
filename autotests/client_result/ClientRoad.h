#pragma once

#include "common/MemberTable.h"
#include "platform/Component.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The steps of the client's road that other windows take before the test watch, done directly
// for the result tests: the login through the service's login page (the session cookie lands in
// the shared store), the test's row from the service's catalogue, the hand-over's arrays, and a
// test library stand-in that ends its run with given strings.
namespace road {

// Logs in through the login page and fills the member's values; false when refused.
bool login(const QString& baseUrl, const QString& name, const QString& password);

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
