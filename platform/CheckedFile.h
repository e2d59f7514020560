#pragma once

#include "platform/Signature.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// The signature check of a file that is run as code, made once for each content a path shows
// in this process. A file that passes is kept as a sealed copy in memory: what is registered,
// loaded or started afterwards are exactly the checked bytes, whatever happens to the file on
// disk meanwhile, and a later check of the same bytes compares them instead of checking the
// signature again.
class CheckedFile {
public:
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // A descriptor of the sealed copy; it stays open while this object lives, so its
    // "/proc/self/fd/N" name stays unique too.
    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }

private:
    friend std::shared_ptr<const CheckedFile> checkFile(const QString&, signing::Check*, QByteArray*);
    friend bool replaceCheckedFile(const QString&, const QByteArray&, QString*, const QByteArray&);
    CheckedFile(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd = -1;
    qint64 m_size = 0;
};

// Reads the file at `path` once and checks it against the key in force, or finds it checked
// before with the same bytes and the same key. The copy on success, else null; `check` tells
// how it went, `bytes` receives the bytes read (the checked ones on success).
std::shared_ptr<const CheckedFile> checkFile(const QString& path, signing::Check* check = nullptr,
                                              QByteArray* bytes = nullptr);

// Writes a file that is checked before every use (a component): to a temporary file beside it,
// then renamed over it, as replaceFile does, but without waiting for the disk. A file that a
// crash leaves damaged fails its check, counts as missing and is fetched again.
// `checkedWithKey`: the key in force that these very bytes were just checked against in this
// process (while they were inflated); the file is then recorded as checked, so the checks
// before its registration and its load compare bytes instead of computing the signature again.
bool replaceCheckedFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                        const QByteArray& checkedWithKey = {});

// How many times a signature has been computed in this process (for tests).
int signatureChecksMade();

} // namespace platform
