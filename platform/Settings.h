#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The run-time settings file (INI) in the per-user configuration folder. Every value the
// programs leave to the installation (addresses, host names, keys) is read here, with a
// built-in default that points at the stand-in service on loopback.
QString settingsFile();
QVariant setting(const QString& key, const QVariant& defaultValue = {});
// Stores a setting; an invalid (empty) QVariant removes it, so its default holds again.
void setSetting(const QString& key, const QVariant& value);

// The writable per-user folder that holds components, marker files, caches and pending
// results: the "ProgramFolder" setting, else the application's folder under XDG_DATA_HOME.
// Always ends without a slash; created on first use.
QString programFolder();
// A file of the program folder.
QString programFile(const QString& name);

} // namespace platform
