#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The file that keeps a result record until the service has accepted it: its name, its writing
// (a new file beside it, synced, renamed over it), the rename to ".fail.atd" after a refused
// upload, the reload and re-send before the test starts again, and the setting aside of a file
// the reload cannot place. Every step checks what the file system answered; a failure is
// reported and leaves the record where it was, so nothing kept is ever lost by a failing step.
namespace qemm {

// The file operations the pending files use. The real ones by default; a test puts one in place
// that fails on purpose.
class PendingFiles {
public:
    virtual ~PendingFiles();
    virtual bool exists(const QString& path);
    // Writes a new file beside `path`, syncs it to the disk and renames it over `path`.
    virtual bool write(const QString& path, const QByteArray& bytes);
    virtual std::optional<QByteArray> read(const QString& path);
    // Renames `from` to `to`, replacing a file of that name in the same step.
    virtual bool rename(const QString& from, const QString& to);
    virtual bool remove(const QString& path);
    virtual bool makeFolder(const QString& path);
};
// The operations in use; `files` replaces them (not owned) until it is set back to nullptr.
PendingFiles& pendingFiles();
void installPendingFiles(PendingFiles* files);

// The name of the folder, inside the program folder, that takes the files set aside.
inline constexpr char kAsideFolder[] = "aside";

class PendingResult {
public:
    // The file of a member's test: user index + test id + service code (0 outside the agent
    // edition), directly joined, in the program folder.
    PendingResult(const QString& userIndex, qint32 testId, const QString& serviceCode);
    // The logged-in member's file of a test, with the edition's service code.
    static PendingResult ofMember(qint32 testId);

    QString stem() const { return m_stem; }
    QString readyPath() const;
    QString failPath() const;

    // Keeps a new record (the once-scrambled result record) as the ".ready.atd" file, scrambled
    // once more in lines of 70 characters. False, reported, when it could not be written; an
    // older file of that name is then left as it was.
    bool keep(const QString& scrambledOnce);
    // The service accepted the record: the ".ready.atd" file goes.
    bool accepted();
    // The upload failed: the ".ready.atd" file becomes the ".fail.atd" file.
    bool refused();
    // Sends a kept record of this member's test again (0 nothing sent, 1 sent and removed, 2
    // the upload failed again and the ".fail.atd" file stays). A record of another member
    // under the same name stays for its owner; one the member's record cannot be read from,
    // or one without a usable list number or stale by the member's, is set aside.
    qint16 resend(int row);
    // Removes the test's kept files (the member deleted the test's result on the service).
    bool discard();

    // The once-scrambled record of a file; nullopt when it cannot be read.
    static std::optional<QString> read(const QString& path);

private:
    bool moveAside(const QString& path, const QString& why);
    bool replace(const QString& from, const QString& to, const QString& step);
    bool removeChecked(const QString& path, const QString& step);

    QString m_stem;
    QString m_userIndex;
    qint32 m_testId = 0;
    QString m_serviceCode;
};

// Whether a kept record is stale by the member's current list number (both 8 digits).
bool isStaleRecord(const QString& recordNumber, const QString& listNumber);
// The list number of a record as 8 digits (a plain decimal number of at most 8 digits, padded
// with zeros); empty when the record carries none.
QString recordListNumber(const QString& record);

} // namespace qemm
