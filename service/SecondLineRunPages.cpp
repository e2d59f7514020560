/*
 * Takes what the test window uploads during a test and at its end, and keeps the latest save of
 * each member and test in a list per server. Both pages fill a SecondLineSave from the form and
 * pass it to keep; for a signed-in member they then hand the outcome to the test pages' state,
 * which the done check answers from. Registering the pages empties the server's list, and the two
 * functions at the end give out copies.
 */
#include "service/SecondLineRunPages.h"

#include "service/ClientContext.h"
#include "service/SecondLineTestPages.h"
#include "service/Server.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>

namespace service {

namespace {

// Guards g_runs, as pages run on the server's worker threads. keep releases it before the test
// pages take their own lock, so the two are never held together.
QMutex g_mutex;
QHash<const Server*, QList<SecondLineSave>> g_runs;

bool refusing(const Server& server)
{
    if (server.options().dataDir.isEmpty())
        return false;
    QSettings s(QDir(server.options().dataDir).filePath(QStringLiteral("secondline.ini")), QSettings::IniFormat);
    return s.value(QStringLiteral("Save/Refuse")).toString() == QLatin1String("1");
}

void keep(const Server& server, SecondLineSave run)
{
    QMutexLocker lock(&g_mutex);
    QList<SecondLineSave>& runs = g_runs[&server];
    for (SecondLineSave& r : runs) {
        if (r.member == run.member && r.testId == run.testId) {
            // Replaced in place, so the list keeps the order of first saves; the score and the
            // finished flag are replaced too.
            r = std::move(run);
            return;
        }
    }
    runs << std::move(run);
}

QString memberOf(Call& call, ClientContext& context)
{
    const QString member = context.sessionValue(call, QStringLiteral("member"));
    // Visitors without a login share "0", and so one kept run per test.
    return member.isEmpty() ? QStringLiteral("0") : member;
}

} // namespace

void registerSecondLineRunPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    {
        // A new server may take the address of an ended one.
        QMutexLocker lock(&g_mutex);
        g_runs.remove(&server);
    }
    server.addPage(QStringLiteral("/test/datasave_temp.asp"), [context](Call& call) {
        SecondLineSave run;
        run.member = memberOf(call, *context);
        run.testId = call.form(QStringLiteral("index")).toInt();
        run.keys = call.form(QStringLiteral("keylist"));
        run.times = call.form(QStringLiteral("timelist"));
        run.savedAt = ClientContext::nowText();
        // A missing or unreadable index reads as 0, and such a save is dropped without a word to
        // the caller.
        if (run.testId > 0 && !run.keys.isEmpty()) {
            keep(call.server(), run);
            if (const std::optional<MemberRecord> m = context->member(call))
                keepSecondLineAnswers(call.server(), m->index, run.testId, run.keys);
        }
        call.answer(QString());
    });
    // The prefix only fixes the path's start; this checks the whole path and yields the test id.
    // Static, so the page can use it after registration returns.
    static const QRegularExpression savePage(QStringLiteral("^/test/save/save_(\\d+)\\.asp$"),
                                                QRegularExpression::CaseInsensitiveOption);
    server.addPrefix(QStringLiteral("/test/save/save_"), [context](Call& call) {
        const QRegularExpressionMatch m = savePage.match(call.path());
        if (!m.hasMatch()) {
            call.notFound();
            return;
        }
        bool scored = false;
        SecondLineSave run;
        run.member = memberOf(call, *context);
        run.testId = m.captured(1).toInt();
        run.score = call.form(QStringLiteral("txtscore")).toInt(&scored);
        run.keys = call.form(QStringLiteral("txtKeys"));
        run.times = call.form(QStringLiteral("txtItems"));
        run.finished = true;
        run.savedAt = ClientContext::nowText();
        // A score of 0 passes, a missing or non-numeric one does not; an id too large for an int
        // reads as 0 and is refused.
        if (refusing(call.server()) || !scored || run.keys.isEmpty() || run.testId <= 0) {
            call.answer(QStringLiteral("False"));
            return;
        }
        keep(call.server(), run);
        if (const std::optional<MemberRecord> m = context->member(call))
            finishSecondLineRun(call.server(), m->index, run.testId, run.score);
        call.answer(QStringLiteral("True"));
    });
}

std::optional<SecondLineSave> secondLineSave(const Server& server, const QString& member, int testId)
{
    QMutexLocker lock(&g_mutex);
    for (const SecondLineSave& r : g_runs.value(&server))
        if (r.member == member && r.testId == testId)
            return r;
    return std::nullopt;
}

QList<SecondLineSave> secondLineSaves(const Server& server)
{
    QMutexLocker lock(&g_mutex);
    return g_runs.value(&server);
}

} // namespace service
