#include "platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <vector>

#include <fcntl.h>
#include <stdlib.h>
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

} // namespace

// What a check compares with: the held bytes, or the sealed copy once it was made (called
// under g_mutex, which guards both).
struct CheckedBytes {
    // Makes the sealed copy from the held bytes if it is not made yet; its descriptor or -1.
    static int sealed(const CheckedFile& copy)
    {
        if (copy.m_fd < 0 && copy.m_size > 0) {
            copy.m_fd = sealedCopy(copy.m_bytes);
            if (copy.m_fd >= 0)
                copy.m_bytes = QByteArray();
        }
        return copy.m_fd;
    }

    // The `length` bytes of the checked copy from `at` into `into` (a pointer to them while
    // they are held in memory); false when they cannot be read.
    static bool piece(const CheckedFile& copy, qint64 at, qint64 length, char* into, const char** bytes)
    {
        if (copy.m_fd < 0) {
            *bytes = copy.m_bytes.constData() + at;
            return copy.m_bytes.size() == copy.m_size;
        }
        *bytes = into;
        return ::pread(copy.m_fd, into, size_t(length), off_t(at)) == ssize_t(length);
    }

    static bool same(const CheckedFile& copy, const QByteArray& bytes)
    {
        if (copy.m_size != bytes.size() || bytes.isEmpty())
            return false;
        if (copy.m_fd < 0)
            return copy.m_bytes == bytes;
        void* mapped = ::mmap(nullptr, size_t(bytes.size()), PROT_READ, MAP_SHARED, copy.m_fd, 0);
        if (mapped == MAP_FAILED)
            return false;
        const bool same = std::memcmp(mapped, bytes.constData(), size_t(bytes.size())) == 0;
        ::munmap(mapped, size_t(bytes.size()));
        return same;
    }

    // Whether the file holds exactly the checked bytes, read and compared piece by piece: a
    // check that hands no bytes back holds no second whole copy in memory.
    static bool sameAsFile(const QString& file, const CheckedFile& copy)
    {
        constexpr qint64 kPiece = 256 * 1024;
        static std::vector<char> fromFile(kPiece);
        static std::vector<char> fromCopy(kPiece);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        bool same = ::fstat(fd, &st) == 0 && st.st_size == copy.m_size && copy.m_size > 0;
        for (qint64 at = 0; same && at < copy.m_size;) {
            const qint64 want = std::min(kPiece, copy.m_size - at);
            const ssize_t got = ::pread(fd, fromFile.data(), size_t(want), off_t(at));
            const char* checked = nullptr;
            same = got > 0 && piece(copy, at, got, fromCopy.data(), &checked) &&
                   std::memcmp(fromFile.data(), checked, size_t(got)) == 0;
            at += got > 0 ? got : 0;
        }
        // Nothing may have been added behind the compared bytes meanwhile.
        char extra = 0;
        same = same && ::pread(fd, &extra, 1, off_t(copy.m_size)) == 0;
        ::close(fd);
        return same;
    }
};

// Shares the bytes when the array owns them (nothing can change them without copying them
// first); bytes the array only points at (no room of its own) are copied.
CheckedFile::CheckedFile(const QByteArray& bytes)
    : m_bytes(bytes.capacity() >= bytes.size() ? bytes : QByteArray(bytes.constData(), bytes.size())), m_size(bytes.size())
{
}

CheckedFile::~CheckedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int CheckedFile::descriptor() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return CheckedBytes::sealed(*this);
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
        if (found != table().constEnd() && found->key == key && CheckedBytes::sameAsFile(file, *found->copy)) {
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
    if (found != table().constEnd() && found->key == key && CheckedBytes::same(*found->copy, bytes)) {
        result = signing::Check::Valid;
        if (bytesOut)
            *bytesOut = std::move(bytes);
        return found->copy;
    }
    ++g_checks;
    // A key that is no key (a setting that does not parse) lets nothing pass.
    result = key.isEmpty() ? signing::Check::Invalid : signing::checkBytes(bytes, key);
    std::shared_ptr<const CheckedFile> copy;
    if (result == signing::Check::Valid)
        copy.reset(new CheckedFile(bytes));
    if (copy)
        table().insert(file, Entry{key, copy});
    else
        table().remove(file);
    if (bytesOut)
        *bytesOut = std::move(bytes);
    return copy;
}

CheckedFileWriter::CheckedFileWriter(const QString& path) : m_path(path)
{
    m_temporary = QFile::encodeName(path) + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    m_errno = m_fd < 0 ? errno : 0;
    if (m_fd >= 0 && ::fchmod(m_fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) != 0) {
        m_errno = errno;
        ::close(m_fd);
        ::unlink(m_temporary.constData());
        m_fd = -1;
    }
}

CheckedFileWriter::~CheckedFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.constData());
    }
}

bool CheckedFileWriter::append(const char* piece, qint64 length)
{
    while (!m_failed && m_fd >= 0 && length > 0) {
        const ssize_t n = ::write(m_fd, piece, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_errno = n < 0 ? errno : ENOSPC;
            m_failed = true;
            break;
        }
        piece += n;
        length -= n;
        m_written += n;
    }
    return !m_failed && m_fd >= 0;
}

bool CheckedFileWriter::commit(const QByteArray& bytes, QString* error, const QByteArray& checkedWithKey)
{
    const auto fail = [&](int why) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(why)));
        return false;
    };
    if (m_fd < 0)
        return fail(m_errno);
    if (m_failed || m_written != bytes.size())
        return fail(m_failed ? m_errno : EIO);
    // The record of the checked bytes is taken before the file is in place, so it never
    // names bytes other than the ones checked.
    std::shared_ptr<const CheckedFile> copy;
    if (!checkedWithKey.isEmpty() && checkedWithKey == signing::publicKey() && !bytes.isEmpty())
        copy.reset(new CheckedFile(bytes));
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        const int why = errno;
        ::unlink(m_temporary.constData());
        return fail(why);
    }
    // The file it replaces goes first: renaming over it would have the file system write the
    // new file out at once, a wait that a file checked before every use does not need (as
    // with a crash, a file missing for a moment counts as not installed).
    const QByteArray target = QFile::encodeName(m_path);
    ::unlink(target.constData());
    if (::rename(m_temporary.constData(), target.constData()) != 0) {
        const int why = errno;
        ::unlink(m_temporary.constData());
        return fail(why);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // A file written over drops whatever was recorded of its earlier bytes.
    if (copy)
        table().insert(tableName(m_path), Entry{checkedWithKey, copy});
    else
        table().remove(tableName(m_path));
    return true;
}

bool replaceCheckedFile(const QString& path, const QByteArray& bytes, QString* error, const QByteArray& checkedWithKey)
{
    CheckedFileWriter writer(path);
    writer.append(bytes.constData(), bytes.size());
    return writer.commit(bytes, error, checkedWithKey);
}

int signatureChecksMade() { return g_checks.load(); }

} // namespace platform
