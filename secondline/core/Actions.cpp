/*
 * Keeps two tables of routines keyed by name, one for actions that only run and one for queries
 * that answer with text. The routine is looked up at each call, so installing or removing one
 * takes effect from the next call. An active recorder is asked before the table, so even a name
 * without a routine is recorded.
 */
#include "secondline/core/Actions.h"

#include <QHash>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZub)

namespace zub {

namespace {
// Built on first use, so a routine can be installed even during another module's static start-up.
QHash<QString, Action>& routines()
{
    static QHash<QString, Action> table;
    return table;
}
QHash<QString, Query>& queries()
{
    static QHash<QString, Query> table;
    return table;
}
} // namespace

void setAction(const QString& name, Action routine)
{
    if (routine)
        routines().insert(name, std::move(routine));
    else
        routines().remove(name);
}

bool hasAction(const QString& name) { return routines().contains(name); }

bool runAction(const QString& name, const QString& argument)
{
    if (ActionRecorder* recorder = ActionRecorder::active()) {
        recorder->record({name, argument});
        return true;
    }
    const auto it = routines().constFind(name);
    if (it == routines().cend()) {
        qCDebug(lcZub) << "no routine for" << name;
        return false;
    }
    // A copy: the routine may replace itself.
    const Action routine = it.value();
    routine(argument);
    return true;
}

void setQuery(const QString& name, Query routine)
{
    if (routine)
        queries().insert(name, std::move(routine));
    else
        queries().remove(name);
}

QString askAction(const QString& name, const QString& argument, const QString& fallback)
{
    if (ActionRecorder* recorder = ActionRecorder::active()) {
        recorder->record({name, argument});
        return fallback;
    }
    const auto it = queries().constFind(name);
    if (it == queries().cend())
        return fallback;
    // A copy, as in runAction: the query may replace or remove itself while it runs.
    const Query routine = it.value();
    return routine(argument);
}

} // namespace zub
