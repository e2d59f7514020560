#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A remembered login: "e-mail#password#time" sealed in the user's secret store under a name.
// A value an older version left scrambled in the registry is read once, kept sealed and
// blanked in the registry, so that nothing stays there readable.
namespace common::remembered {

struct Login {
    QString email;
    QString password;
    QDateTime time;
};

// Keeps the login under the name, with the time; an empty address removes the entry.
bool keep(const QString& name, const QString& email, const QString& password, const QDateTime& at);
bool forget(const QString& name);
// The kept text under the name, else the older scrambled value of the registry key (moved into
// the store); none when neither holds anything.
std::optional<QString> text(const QString& name, const QString& olderKey, const QString& olderValue);
// The parts of a kept text; none unless it holds an address with "@" and a readable time. The
// address ends at the first "#", the time follows the last: a password may hold "#".
std::optional<Login> parse(const QString& text);

} // namespace common::remembered
