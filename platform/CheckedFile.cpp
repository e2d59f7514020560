#include "platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

struct Entry {
    QByteArray key;
    std::shared_ptr<const CheckedFile> copy;
};

std::mutex g_mutex;
std::atomic<int> g_checks{0};

QHash<QString, Entry>& table()
{
    static QHash<QString, Entry> entries;
    return entries;
}

// A memory file holding the bytes, sealed so that nothing can change them any more.
int sealedCopy(const QByteArray& bytes)
{
    const int fd = ::memfd_create("qem-checked", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sameBytes(const CheckedFile& copy, const QByteArray& bytes)
{
    if (copy.size() != bytes.size() || bytes.isEmpty())
        return false;
    void* mapped = ::mmap(nullptr, size_t(bytes.size()), PROT_READ, MAP_SHARED, copy.descriptor(), 0);
    if (mapped == MAP_FAILED)
        return false;
    const bool same = std::memcmp(mapped, bytes.constData(), size_t(bytes.size())) == 0;
    ::munmap(mapped, size_t(bytes.size()));
    return same;
}

} // namespace

CheckedFile::~CheckedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<const CheckedFile> checkFile(const QString& path, signing::Check* check, QByteArray* bytesOut)
{
    signing::Check dummy;
    signing::Check& result = check ? *check : dummy;
    result = signing::Check::Unreadable;
    if (path.trimmed().isEmpty())
        return {};
    const QString file = QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
    QByteArray bytes;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return {};
    }
    const QByteArray key = signing::publicKey();

    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = table().constFind(file);
    if (found != table().constEnd() && found->key == key && sameBytes(*found->copy, bytes)) {
        result = signing::Check::Valid;
        if (bytesOut)
            *bytesOut = std::move(bytes);
        return found->copy;
    }
    ++g_checks;
    // A key that is no key (a setting that does not parse) lets nothing pass.
    result = key.isEmpty() ? signing::Check::Invalid : signing::checkBytes(bytes, key);
    std::shared_ptr<const CheckedFile> copy;
    if (result == signing::Check::Valid) {
        const int fd = sealedCopy(bytes);
        if (fd >= 0)
            copy.reset(new CheckedFile(fd, bytes.size()));
        else
            result = signing::Check::Unreadable;
    }
    if (copy)
        table().insert(file, Entry{key, copy});
    else
        table().remove(file);
    if (bytesOut)
        *bytesOut = std::move(bytes);
    return copy;
}

bool replaceCheckedFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush() ||
        !temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther) ||
        ::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = temporary.errorString().isEmpty() ? QStringLiteral("cannot write %1").arg(path) : temporary.errorString();
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

int signatureChecksMade() { return g_checks.load(); }

} // namespace platform
