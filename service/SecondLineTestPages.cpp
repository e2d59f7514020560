// The second line's test pages (every one answers for the member signed in on the request's
// session; without one the answer is empty, or "<INFO>False</INFO>" for a deletion):
//   /user/mytest_zub.asp        (POST) the member's used tests, newest first: the test id in four
//                               digits, the raw score, ".", the date and time, "#" after each
//   /test/delmyoutlog.asp       (POST txtid) deletes the member's own result of the test:
//                               "<INFO>True</INFO>", or "<INFO>False</INFO>" when there is none
//   /test/note/notelist_zub.asp (POST ID, page) ten comments a page, newest first, each a "list"
//                               element of no (running number, the newest carries the total),
//                               e0, urnm, tm, text and re
//   /test/zub_donecheck.asp     (POST id) NEEDSCORE, MYSCORE, DLLBACK ("False", or "True" with
//                               DAYSDONE, STEP and KEYLIST of the unfinished run), SCORE, P,
//                               DONETIME
//   /test/test_start.asp        (POST id) "True" and the points taken; a refusal text when the
//                               points do not cover the test or the member has a result of it
//   /test/img/dl/<file>.jpg     a per-test resource pack, as the manifest lists it
// The points each test costs, its comments, and the sample members' results and unfinished runs
// come from data/testpacks/usage.json.
#include "service/SecondLineTestPages.h"

#include "service/ClientContext.h"
#include "service/Pages.h"
#include "service/Server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>

#include <algorithm>

namespace service {

namespace {

// One comment on a test. readUsage fills it by position, so the order of the fields matters.
struct Note {
    int e0 = 0;
    QString name, time, text, reply;
};

// What a test costs and the comments on it. A test the usage file does not name reads as a default
// one: it costs 0 points and has no comments.
struct TestUsage {
    qint64 points = 0;
    QList<Note> notes; // oldest first
};

// One member's points, with at most one result and one unfinished run per test, both keyed by test
// id.
struct MemberUsage {
    qint64 points = 0;
    QMap<int, SecondLineResult> results;
    QMap<int, SecondLineRun> runs;
};

// Everything the test pages know for one server: seeded from the usage file, then changed by the
// pages and by the functions at the end.
struct State {
    qint64 startPoints = 0;
    QHash<int, TestUsage> tests;
    QHash<qint64, MemberUsage> members;

    // Finds the member, or adds one holding the starting points. The reference points into the
    // hash, which may move its values when it grows, so use it under g_mutex and before another
    // member is looked up.
    MemberUsage& member(qint64 index)
    {
        auto it = members.find(index);
        if (it == members.end()) {
            it = members.insert(index, {});
            it->points = startPoints;
        }
        return *it;
    }
};

// Guards g_states against the server's worker threads. It is not recursive: code that holds it
// must not call the public functions below, which take it themselves.
QMutex g_mutex;
// Keyed by the server's address; registering the pages replaces whatever state stood there.
QHash<const Server*, State> g_states;

constexpr int kNotesPerPage = 10;

// Builds the starting state from the JSON file. An unreadable file gives a warning and an empty
// state, in which members start with 0 points and tests cost nothing; a file that does not parse
// gives the same state without the warning.
State readUsage(const QString& path)
{
    State s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("qem-service: the second line's usage file cannot be read: %s", qPrintable(path));
        return s;
    }
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // Must be read before the results and runs, because member() copies it into each member they
    // create.
    s.startPoints = root.value(QStringLiteral("points")).toInteger();
    for (const QJsonValue& v : root.value(QStringLiteral("tests")).toArray()) {
        const QJsonObject t = v.toObject();
        // A repeated id lands on the same entry: its points replace the earlier ones and its notes
        // are added to them.
        TestUsage& usage = s.tests[t.value(QStringLiteral("id")).toInt()];
        usage.points = t.value(QStringLiteral("points")).toInteger();
        for (const QJsonValue& n : t.value(QStringLiteral("notes")).toArray()) {
            const QJsonObject o = n.toObject();
            usage.notes.append({o.value(QStringLiteral("e0")).toInt(), o.value(QStringLiteral("name")).toString(),
                                o.value(QStringLiteral("time")).toString(), o.value(QStringLiteral("text")).toString(),
                                o.value(QStringLiteral("reply")).toString()});
        }
    }
    for (const QJsonValue& v : root.value(QStringLiteral("results")).toArray()) {
        const QJsonObject r = v.toObject();
        const SecondLineResult result{r.value(QStringLiteral("test")).toInt(), r.value(QStringLiteral("value")).toInt(),
                                      r.value(QStringLiteral("time")).toString()};
        // Creates the member if needed. A later result of the same test replaces the earlier one.
        s.member(r.value(QStringLiteral("member")).toInteger()).results.insert(result.test, result);
    }
    for (const QJsonValue& v : root.value(QStringLiteral("runs")).toArray()) {
        const QJsonObject r = v.toObject();
        const SecondLineRun run{r.value(QStringLiteral("test")).toInt(), r.value(QStringLiteral("step")).toInt(),
                                r.value(QStringLiteral("keys")).toString(), r.value(QStringLiteral("days")).toInt()};
        s.member(r.value(QStringLiteral("member")).toInteger()).runs.insert(run.test, run);
    }
    return s;
}

QString tag(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

// The test id of a request's field: a whole number, else 0.
int testId(const Call& call, const QString& key)
{
    bool ok = false;
    const int id = ClientContext::postField(call, key).trimmed().toInt(&ok);
    // Text that is no number, a number too large for an int and a negative one all end as 0, which
    // the pages treat as no test.
    return ok && id > 0 ? id : 0;
}

// Lists the member's results. They are copied under the lock, then sorted and written out without
// it.
void myTests(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        call.answer(QString());
        return;
    }
    QList<SecondLineResult> results;
    {
        QMutexLocker lock(&g_mutex);
        results = g_states[&call.server()].member(m->index).results.values();
    }
    // The times are compared as text, which follows time order because the format runs from year
    // to second with fixed widths. Results with equal times stay in ascending test id, the order
    // of the map.
    std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
    QString answer;
    // Test 7 with a raw score of 35 begins "000735.", followed by the time and "#". The fixed four
    // digits are what separates the id from the score.
    for (const SecondLineResult& r : results)
        answer += QStringLiteral("%1%2.%3#").arg(r.test, 4, 10, QLatin1Char('0')).arg(r.value).arg(r.time);
    call.answer(answer);
}

void deleteResult(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const int id = testId(call, QStringLiteral("txtid"));
    bool deleted = false;
    if (m && id > 0) {
        QMutexLocker lock(&g_mutex);
        MemberUsage& usage = g_states[&call.server()].member(m->index);
        deleted = usage.results.remove(id) > 0;
        // An unfinished run goes along with the result, so the next done check offers no resume.
        // The answer tells only whether a result was there: with a run alone, the run is removed
        // and the answer is still False. Points are not given back.
        usage.runs.remove(id);
    }
    call.answer(tag(QStringLiteral("INFO"), deleted ? QStringLiteral("True") : QStringLiteral("False")));
}

// Answers one page of a test's comments and needs no member. An unknown test, or a page past the
// last one, gives an empty answer.
void noteList(Call& call)
{
    const int id = testId(call, QStringLiteral("ID"));
    // A page number that cannot be read becomes 0 and is raised to 1, the newest comments.
    const int page = std::max(1, ClientContext::postField(call, QStringLiteral("page")).trimmed().toInt());
    QList<Note> notes;
    {
        QMutexLocker lock(&g_mutex);
        notes = g_states[&call.server()].tests.value(id).notes;
    }
    const int total = int(notes.size());
    QString answer;
    // The notes are stored oldest first, so k counts back from the end. With 23 notes, page 3
    // takes k from 20 to 22, which are the indexes 2, 1 and 0, numbered 3, 2 and 1.
    for (int k = (page - 1) * kNotesPerPage; k < std::min(total, page * kNotesPerPage); ++k) {
        const Note& n = notes.at(total - 1 - k);
        answer += tag(QStringLiteral("list"), tag(QStringLiteral("no"), QString::number(total - k)) + tag(QStringLiteral("e0"), QString::number(n.e0)) +
                                                  tag(QStringLiteral("urnm"), n.name) + tag(QStringLiteral("tm"), n.time) +
                                                  tag(QStringLiteral("text"), n.text) + tag(QStringLiteral("re"), n.reply));
    }
    call.answer(answer);
}

// Tells the test window what the test costs, what the member has, and whether there is a run to
// resume or a result already.
void doneCheck(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const int id = testId(call, QStringLiteral("id"));
    if (!m || id == 0) {
        call.answer(QString());
        return;
    }
    // Held until the answer is built, because usage, run and result all refer into the shared
    // state.
    QMutexLocker lock(&g_mutex);
    State& s = g_states[&call.server()];
    const qint64 need = std::max<qint64>(0, s.tests.value(id).points);
    MemberUsage& usage = s.member(m->index);
    QString answer = tag(QStringLiteral("NEEDSCORE"), QString::number(need)) + tag(QStringLiteral("MYSCORE"), QString::number(usage.points));
    // A lookup that adds nothing: an empty run created here would make the next check offer a
    // resume.
    const auto run = usage.runs.constFind(id);
    if (run == usage.runs.cend()) {
        answer += tag(QStringLiteral("DLLBACK"), QStringLiteral("False"));
    } else {
        answer += tag(QStringLiteral("DLLBACK"), QStringLiteral("True")) + tag(QStringLiteral("DAYSDONE"), QString::number(run->daysAgo)) +
                  tag(QStringLiteral("STEP"), QString::number(run->step)) + tag(QStringLiteral("KEYLIST"), run->keys);
    }
    // Looked up apart from the run, so an answer can carry both. Without a result, SCORE and
    // DONETIME are sent empty.
    const auto result = usage.results.constFind(id);
    answer += tag(QStringLiteral("SCORE"), result == usage.results.cend() ? QString() : QString::number(result->value)) +
              tag(QStringLiteral("P"), QString()) +
              tag(QStringLiteral("DONETIME"), result == usage.results.cend() ? QString() : result->time);
    call.answer(answer);
}

// Starts a test for the member. Each refusal comes before the first change, so a refused start
// costs no points and leaves an existing run alone.
void testStart(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const int id = testId(call, QStringLiteral("id"));
    if (!m) {
        call.answer(QStringLiteral("请先登录您的账户！"));
        return;
    }
    if (id == 0) {
        call.answer(QStringLiteral("没有找到这个测验！"));
        return;
    }
    QMutexLocker lock(&g_mutex);
    State& s = g_states[&call.server()];
    const qint64 need = std::max<qint64>(0, s.tests.value(id).points);
    MemberUsage& usage = s.member(m->index);
    // Only a result blocks a start. A test with an unfinished run can be started again: it takes
    // the points again and replaces the run.
    if (usage.results.contains(id)) {
        call.answer(QStringLiteral("您已经使用过本测验，请先删除原有的测评结果，再重新使用！"));
        return;
    }
    // Points equal to the cost are enough: with 30 points, a test that costs 30 starts and leaves
    // 0.
    if (usage.points < need) {
        call.answer(QStringLiteral("您的积分不足，暂时不能使用本测验！"));
        return;
    }
    // Checked and taken under one lock, so two requests at once cannot spend the same points.
    usage.points -= need;
    // The fields are test, step, keys and days. From here on the done check reports a run at step
    // 0 with an empty KEYLIST.
    usage.runs.insert(id, {id, 0, QString(), 0});
    call.answer(QStringLiteral("True"));
}

} // namespace

void registerSecondLineTestPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    {
        // The file is read before the lock is taken, so that pages of another server do not wait
        // for the disk. The state is then replaced whole, and nothing remains from a server that
        // had the same address.
        const State seeded = readUsage(context->data().folder(QStringLiteral("testpacks")) + QStringLiteral("/usage.json"));
        QMutexLocker lock(&g_mutex);
        g_states[&server] = seeded;
    }
    server.addPage(QStringLiteral("/user/mytest_zub.asp"), [context](Call& call) { myTests(call, *context); });
    server.addPage(QStringLiteral("/test/delmyoutlog.asp"), [context](Call& call) { deleteResult(call, *context); });
    server.addPage(QStringLiteral("/test/note/notelist_zub.asp"), [](Call& call) { noteList(call); });
    server.addPage(QStringLiteral("/test/zub_donecheck.asp"), [context](Call& call) { doneCheck(call, *context); });
    server.addPage(QStringLiteral("/test/test_start.asp"), [context](Call& call) { testStart(call, *context); });
    addServedFilesPrefix(server, QStringLiteral("/test/img/dl/"));
}

// Asking about an unknown member also creates it, with the starting points.
qint64 secondLinePoints(const Server& server, qint64 member)
{
    QMutexLocker lock(&g_mutex);
    return g_states[&server].member(member).points;
}

void setSecondLinePoints(const Server& server, qint64 member, qint64 points)
{
    QMutexLocker lock(&g_mutex);
    g_states[&server].member(member).points = points;
}

QList<SecondLineResult> secondLineResults(const Server& server, qint64 member)
{
    QMutexLocker lock(&g_mutex);
    return g_states[&server].member(member).results.values();
}

// Replaces an earlier result of the same test, and leaves the member's points and unfinished run
// as they are.
void addSecondLineResult(const Server& server, qint64 member, const SecondLineResult& result)
{
    QMutexLocker lock(&g_mutex);
    g_states[&server].member(member).results.insert(result.test, result);
}

void setSecondLineRun(const Server& server, qint64 member, const SecondLineRun& run)
{
    QMutexLocker lock(&g_mutex);
    g_states[&server].member(member).runs.insert(run.test, run);
}

// Called for each temporary save of a signed-in member. It creates the run when there is none, and
// takes no points.
void keepSecondLineAnswers(const Server& server, qint64 member, int test, const QString& keys)
{
    QMutexLocker lock(&g_mutex);
    SecondLineRun& run = g_states[&server].member(member).runs[test];
    run.test = test;
    // The same step however many items are answered; how far the member got shows in the keys
    // alone.
    run.step = 3;
    run.keys = keys;
    run.daysAgo = 0;
}

// Turns the run into a result dated now, replacing an earlier one. The done check then offers no
// resume, and testStart refuses the test until the result is deleted.
void finishSecondLineRun(const Server& server, qint64 member, int test, int score)
{
    QMutexLocker lock(&g_mutex);
    auto& usage = g_states[&server].member(member);
    usage.results.insert(test, {test, score, ClientContext::nowText()});
    usage.runs.remove(test);
}

} // namespace service
