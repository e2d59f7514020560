#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Opens a web address in the user's browser. Only http and https addresses with a host are
// opened; anything else (files, scripts, mail) is refused with false.
bool shellOpen(const QString& url);
// True for an address shellOpen would open.
bool isWebAddress(const QString& url);

// A stand-in for the browser while it exists: addresses are recorded, never opened, so no
// real browser starts from a test. The newest recorder is the active one.
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    QStringList opened() const { return m_opened; }
    QStringList refused() const { return m_refused; }

private:
    friend bool shellOpen(const QString&);
    QStringList m_opened;
    QStringList m_refused;
    ShellRecorder* m_previous = nullptr;
};

} // namespace platform
