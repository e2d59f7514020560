#include "platform/SingleInstance.h"

#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QLockFile>
#include <QRegularExpression>

namespace platform {

SingleInstance::SingleInstance(const QString& key)
{
    QString safe = key;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // The hash keeps keys apart that differ only in characters a file name cannot hold.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    m_path = programFile(safe.left(40) + QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A live instance may run for days: only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

bool SingleInstance::heldByAnother() const { return !m_held && m_lock->error() == QLockFile::LockFailedError; }

void SingleInstance::release()
{
    if (m_held) {
        m_lock->unlock();
        m_held = false;
    }
}

} // namespace platform
