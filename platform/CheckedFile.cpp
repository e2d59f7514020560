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

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

// Whether the file holds exactly the bytes of the copy, read and compared piece by piece: a
// check that hands no bytes back holds neither whole in memory (called under g_mutex, which
// guards the pieces).
bool sameFileBytes(const QString& file, const CheckedFile& copy)
{
    constexpr qint64 kPiece = 256 * 1024;
    static std::vector<char> fromFile(kPiece);
    static std::vector<char> fromCopy(kPiece);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && st.st_size == copy.size() && copy.size() > 0;
    for (qint64 at = 0; same && at < copy.size();) {
        const qint64 want = std::min(kPiece, copy.size() - at);
        const ssize_t a = ::pread(fd, fromFile.data(), size_t(want), off_t(at));
        const ssize_t b = ::pread(copy.descriptor(), fromCopy.data(), size_t(want), off_t(at));
        same = a > 0 && a == b && std::memcmp(fromFile.data(), fromCopy.data(), size_t(a)) == 0;
        at += a > 0 ? a : 0;
    }
    // Nothing may have been added behind the compared bytes meanwhile.
    char extra = 0;
    same = same && ::pread(fd, &extra, 1, off_t(copy.size())) == 0;
    ::close(fd);
    return same;
}

} // namespace

CheckedFile::~CheckedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

static QString tableName(const QString& path) { return QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath()); }

std::shared_ptr<const CheckedFile> checkFile(const QString& path, signing::Check* check, QByteArray* bytesOut)
{
    signing::Check dummy;
    signing::Check& result = check ? *check : dummy;
    result = signing::Check::Unreadable;
    if (path.trimmed().isEmpty())
        return {};
    const QString file = tableName(path);
    const QByteArray key = signing::publicKey();
    if (!bytesOut) {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto found = table().constFind(file);
        if (found != table().constEnd() && found->key == key && sameFileBytes(file, *found->copy)) {
            result = signing::Check::Valid;
            return found->copy;
        }
    }
    QByteArray bytes;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return {};
    }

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

bool replaceCheckedFile(const QString& path, const QByteArray& bytes, QString* error, const QByteArray& checkedWithKey)
{
    // The copy that stands for the checked file is made before the file is in place, so the
    // record never names bytes other than the ones checked.
    std::shared_ptr<const CheckedFile> copy;
    const bool recorded = !checkedWithKey.isEmpty() && checkedWithKey == signing::publicKey() && !bytes.isEmpty();
    if (recorded) {
        const int fd = sealedCopy(bytes);
        if (fd >= 0)
            copy.reset(new CheckedFile(fd, bytes.size()));
    }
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
    std::lock_guard<std::mutex> lock(g_mutex);
    // A file written over drops whatever was recorded of its earlier bytes.
    if (copy)
        table().insert(tableName(path), Entry{checkedWithKey, copy});
    else
        table().remove(tableName(path));
    return true;
}

int signatureChecksMade() { return g_checks.load(); }

} // namespace platform
