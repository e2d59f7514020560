/*
 * Keeps text values in an INI file, opened anew through QSettings in each call that reads or
 * writes it. Writers sync before they read the status, so a failed write shows in their result.
 */
#include "platform/Registry.h"

#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace platform::registry {

namespace {

// The marker that makes a key exist without any value.
const QString kKeyMarker = QStringLiteral("__key__");

// QSettings nests groups by slash, so "A\B" becomes "A/B".
QString groupOf(const QString& keyPath)
{
    QString g = keyPath;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

} // namespace

QString file() { return QFileInfo(settingsFile()).absolutePath() + QStringLiteral("/registry.ini"); }

bool keyExists(const QString& keyPath)
{
    QSettings reg(file(), QSettings::IniFormat);
    reg.beginGroup(groupOf(keyPath));
    // Subkeys count too: writing a value into "A\B" makes "A" exist as well.
    return !reg.childKeys().isEmpty() || !reg.childGroups().isEmpty();
}

bool createKey(const QString& keyPath)
{
    if (keyExists(keyPath))
        return true;
    QSettings reg(file(), QSettings::IniFormat);
    reg.setValue(groupOf(keyPath) + QLatin1Char('/') + kKeyMarker, QString());
    reg.sync();
    return reg.status() == QSettings::NoError;
}

std::optional<QString> value(const QString& keyPath, const QString& name)
{
    // The marker is hidden from readers, so a key just created appears to have no values.
    if (name == kKeyMarker)
        return std::nullopt;
    QSettings reg(file(), QSettings::IniFormat);
    const QString key = groupOf(keyPath) + QLatin1Char('/') + name;
    if (!reg.contains(key))
        return std::nullopt;
    return reg.value(key).toString();
}

bool setValue(const QString& keyPath, const QString& name, const QString& text)
{
    QSettings reg(file(), QSettings::IniFormat);
    reg.setValue(groupOf(keyPath) + QLatin1Char('/') + name, text);
    reg.sync();
    return reg.status() == QSettings::NoError;
}

} // namespace platform::registry
