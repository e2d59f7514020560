#pragma once

#include "common/CallRecorder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The program actions the main window's pages lead to that other modules of the library carry
// out (the member's login and account, the test pages, the report, the maze, music, books and
// community): each is run by its name with one text argument. A module installs its routine
// under the name; while an ActionRecorder exists, calls are recorded instead and nothing runs,
// so that the routing of clicks can be checked on its own.
namespace zub {

struct ActionCall {
    QString name;
    QString argument;
};

using ActionRecorder = common::CallRecorder<ActionCall>;

using Action = std::function<void(const QString& argument)>;
// Installs (or with an empty routine removes) the routine of an action.
void setAction(const QString& name, Action routine);
bool hasAction(const QString& name);
// Runs the action: recorded while a recorder exists; otherwise its routine when one is
// installed (an action nobody carries out yet does nothing). True when it was recorded or ran.
bool runAction(const QString& name, const QString& argument = {});

// An action that answers (MidiCheckEnd's state, say): recorded like any action while a recorder
// exists, answering the fallback then and whenever nobody carries it out yet.
using Query = std::function<QString(const QString& argument)>;
void setQuery(const QString& name, Query routine);
QString askAction(const QString& name, const QString& argument, const QString& fallback);

} // namespace zub
