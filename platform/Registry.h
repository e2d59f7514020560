#pragma once

#include <QString>
#include <optional>

// The per-user registry of text values, kept as an INI file beside the settings file
// ("registry.ini"): one group per key path ("HKEY_CURRENT_USER\Software\..."), so a key exists
// without values too.
namespace platform::registry {

QString file();
bool keyExists(const QString& keyPath);
// Creates a key (true when it exists afterwards).
bool createKey(const QString& keyPath);
// A value of a key as stored; none when the key or the value is missing.
std::optional<QString> value(const QString& keyPath, const QString& name);
// Writes a value into a key; false when the file cannot be written.
bool setValue(const QString& keyPath, const QString& name, const QString& text);

} // namespace platform::registry
