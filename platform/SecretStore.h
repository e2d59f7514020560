#pragma once

#include <QString>
#include <optional>

namespace platform {

// Remembered secrets of the current user (remembered logins): every value is sealed with an
// authenticated secret-key box under a key of this user, kept in a file only the user may read;
// the sealed entries lie in a second such file. Nothing is stored plain. An entry that does not
// open (changed, sealed under another key, or moved to another name) reads as missing.
class SecretStore {
public:
    // The store in a folder; by default the per-user configuration folder of the settings.
    explicit SecretStore(const QString& folder = {});

    // Seals and keeps a value under a name ("pilo/xw_login/urinfo"); an empty value removes
    // the entry. False when the key or the entries cannot be written.
    bool put(const QString& name, const QString& value);
    // The value kept under a name; none when there is none or it does not open.
    std::optional<QString> get(const QString& name) const;
    bool remove(const QString& name);

    QString keyFile() const;
    QString entriesFile() const;

private:
    QString m_folder;
};

} // namespace platform
