#pragma once

#include "platform/Signature.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// The signature check of a file that is run as code, made once for each content a path shows
// in this process. A file that passes is kept in memory as it was checked: what is registered,
// loaded or started afterwards are exactly the checked bytes, whatever happens to the file on
// disk meanwhile, and a later check of the same bytes compares them instead of checking the
// signature again.
class CheckedFile {
public:
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // A descriptor of a sealed memory file holding the checked bytes, made on the first call
    // (so only for what is loaded or started), or -1 when it cannot be made; it stays open
    // while this object lives, so its "/proc/self/fd/N" name stays unique too. Nothing can
    // change the bytes behind it.
    int descriptor() const;
    qint64 size() const { return m_size; }

private:
    friend std::shared_ptr<const CheckedFile> checkFile(const QString&, signing::Check*, QByteArray*);
    friend class CheckedFileWriter;
    friend struct CheckedBytes;
    explicit CheckedFile(const QByteArray& bytes);
    // Until the sealed copy is made: the checked bytes, held by nothing that may change them.
    mutable QByteArray m_bytes;
    mutable int m_fd = -1;
    qint64 m_size = 0;
};

// Reads the file at `path` once and checks it against the key in force, or finds it checked
// before with the same bytes and the same key. The copy on success, else null; `check` tells
// how it went, `bytes` receives the bytes read (the checked ones on success).
std::shared_ptr<const CheckedFile> checkFile(const QString& path, signing::Check* check = nullptr,
                                              QByteArray* bytes = nullptr);

// A file that is checked before every use (a component), written while its bytes are still
// being produced: to a temporary file beside it, put in place by commit(), as
// replaceCheckedFile does. A writer that is not committed leaves nothing behind.
class CheckedFileWriter {
public:
    explicit CheckedFileWriter(const QString& path);
    ~CheckedFileWriter();
    CheckedFileWriter(const CheckedFileWriter&) = delete;
    CheckedFileWriter& operator=(const CheckedFileWriter&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Writes the next piece; may be called from another thread than the rest, one at a time.
    bool append(const char* piece, qint64 length);
    // Puts the file in place, once `bytes`, its whole content, were appended (the writer then
    // holds exactly as many bytes); `checkedWithKey` as for replaceCheckedFile.
    bool commit(const QByteArray& bytes, QString* error = nullptr, const QByteArray& checkedWithKey = {});

private:
    QString m_path;
    QByteArray m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
    int m_errno = 0;
    bool m_failed = false;
};

// Writes a file that is checked before every use (a component): to a temporary file beside it,
// then renamed to its name, as replaceFile does, but without waiting for the disk. A file that
// a crash leaves damaged or missing fails its check, counts as missing and is fetched again.
// `checkedWithKey`: the key in force that these very bytes were just checked against in this
// process (while they were inflated); the file is then recorded as checked, so the checks
// before its registration and its load compare bytes instead of computing the signature again.
bool replaceCheckedFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                        const QByteArray& checkedWithKey = {});

// How many times a signature has been computed in this process (for tests).
int signatureChecksMade();

} // namespace platform
