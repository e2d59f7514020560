/*
 * Keeps settings in one INI file and derives from them the writable folder for the programs' other
 * files. Each read or write builds its own QSettings on the path from settingsFile, so no settings
 * object is shared between calls.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/qem/qem.ini";
}

QVariant setting(const QString& key, const QVariant& defaultValue)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void setSetting(const QString& key, const QVariant& value)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    // No value removes the setting, so that its default holds again.
    if (value.isValid())
        s.setValue(key, value);
    else
        s.remove(key);
    s.sync();
}

QString programFolder()
{
    QString folder = setting("ProgramFolder").toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qem";
    // The size test stops at one character, so "/" is not chopped to an empty path; "/data//"
    // becomes "/data".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    QDir().mkpath(folder);
    return folder;
}

QString programFile(const QString& name) { return programFolder() + '/' + name; }

} // namespace platform
