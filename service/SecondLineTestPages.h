#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace service {

class ClientContext;
class Server;

// The second line's test pages: the member's used tests and their deletion, the comments on a
// test, the done check and the start of a test (the points it costs decided here), and the
// per-test resource packs.
void registerSecondLineTestPages(Server& server, const std::shared_ptr<ClientContext>& context);

// A member's result of a test as the second line lists it.
struct SecondLineResult {
    int test = 0;
    int value = 0;      // the raw score
    QString time;       // "yyyy-MM-dd hh:mm:ss"
};
// A run the member began and did not finish.
struct SecondLineRun {
    int test = 0;
    int step = 0;
    QString keys;       // one character per item, "-" unanswered
    int daysAgo = 0;    // days since it began
};

// The state of a running service, read and set by tests (seeded from data/testpacks/usage.json
// at the first request). Every member starts with the points of its "points" value.
qint64 secondLinePoints(const Server& server, qint64 member);
void setSecondLinePoints(const Server& server, qint64 member, qint64 points);
QList<SecondLineResult> secondLineResults(const Server& server, qint64 member);
void addSecondLineResult(const Server& server, qint64 member, const SecondLineResult& result);
void setSecondLineRun(const Server& server, qint64 member, const SecondLineRun& run);

// What the test window saves reaches the done check: the answers so far keep the member's
// unfinished run (resumed at the instruction page, its answers skipped); the final upload makes
// the member's result and ends the run.
void keepSecondLineAnswers(const Server& server, qint64 member, int test, const QString& keys);
void finishSecondLineRun(const Server& server, qint64 member, int test, int score);

} // namespace service
