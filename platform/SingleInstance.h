#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// Keeps a program to one running instance: a lock file in the program folder, named after a
// key (the application's caption). A lock left by an instance that died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object holds the lock now (taken here or before); false while another
    // instance holds it.
    bool tryAcquire();
    bool isHeld() const { return m_held; }
    // After a refused tryAcquire: whether another instance holds the lock. False when the
    // lock file could not be made at all (a program folder that cannot be written).
    bool heldByAnother() const;
    void release();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace platform
