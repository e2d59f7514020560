/*
 * Keeps a result record on disk while its upload is undecided and sends it again later. A record
 * begins as the ready file written by keep(); accepted() deletes it and refused() renames it to
 * the fail file. resend() first turns a ready file left by an ended client into the fail file,
 * then checks owner and list number, renames it back to ready and uploads it. The file holds the
 * record scrambled twice: read() takes off one layer, giving the form that is uploaded, and
 * resend() takes off the second only to inspect the tags. Disk access goes through pendingFiles(),
 * which can be swapped.
 */
#include "client/core/PendingResult.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/ResultRec.h"
#include "client/core/TestUserInfo.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace qemm {

namespace {

// read() removes the line breaks whatever their spacing, so files written with another width still
// load.
constexpr int kLineWidth = 70;
constexpr int kFileAccessError = 75;
const QString kProcedure = QStringLiteral("PendingResult");

// Returns a reference to the pointer, so that installPendingFiles() and pendingFiles() share one
// slot. Being a local static, it is set up on first use.
PendingFiles*& installedFiles()
{
    static PendingFiles* files = nullptr;
    return files;
}

// Reports carry the file's name, never the folder (it holds the user's home folder name).
QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

void reportFault(const QString& path, const QString& what)
{
    qCWarning(lcClient) << "pending result" << fileName(path) << what;
    ErrReportAlways(kProcedure, kFileAccessError, QStringLiteral("Path/File access error"), fileName(path) + QLatin1Char(' ') + what);
}

bool hasTag(const QString& record, const QString& tag, const QString& value)
{
    // The closing tag is part of the search, so test 1 is not found in "<TI>12</TI>".
    return record.contains(QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>'));
}

// Who a kept record belongs to, as far as this member can tell.
enum class Owner { Member, Other, Unreadable };

// A text without both the UN and UI tags did not decode to a result record. Otherwise name, test
// and index must all match, and in the agent edition the service code too, so this member's record
// of a different test also counts as Other.
Owner ownerOf(const QString& record, qint32 testId, const QString& serviceCode)
{
    const MemberInfo& m = member();
    if (!record.contains(QStringLiteral("<UN>")) || !record.contains(QStringLiteral("<UI>")))
        return Owner::Unreadable;
    const bool mine = hasTag(record, QStringLiteral("UN"), m.UserName) &&
                      hasTag(record, QStringLiteral("TI"), QString::number(testId)) &&
                      hasTag(record, QStringLiteral("UI"), m.UserIndex) &&
                      (!state().AgentEdition || hasTag(record, QStringLiteral("AG"), serviceCode));
    return mine ? Owner::Member : Owner::Other;
}

QString editionServiceCode() { return state().AgentEdition ? QString::number(testUserInfo().GI) : QStringLiteral("0"); }

} // namespace

PendingFiles::~PendingFiles() = default;

bool PendingFiles::exists(const QString& path) { return QFileInfo::exists(path); }

bool PendingFiles::write(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a file beside the target, syncs it and renames it over the target: the
    // old file stays whole until the new one is on the disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, must not reach commit(), which would put a cut-off record
    // in the target's place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> PendingFiles::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error, so the error state is checked or part of
    // a record would pass for the whole. An empty file is no error and gives empty bytes, not
    // nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// QFile::rename refuses when the target exists, but resend() and refused() count on replacing an
// older file of the same name.
bool PendingFiles::rename(const QString& from, const QString& to)
{
    // One step that replaces the target: there is no moment without either file.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool PendingFiles::remove(const QString& path) { return QFile::remove(path); }

bool PendingFiles::makeFolder(const QString& path) { return QDir().mkpath(path); }

PendingFiles& pendingFiles()
{
    static PendingFiles real;
    return installedFiles() ? *installedFiles() : real;
}

void installPendingFiles(PendingFiles* files) { installedFiles() = files; }

// The parts are joined without separators, so different tests can share a name: member "12" with
// test 34 and member "1" with test 234 both give "12340". ownerOf() therefore checks the content.
// m_stem is initialised before m_serviceCode, so it must use the parameter and repeat the "0"
// default.
PendingResult::PendingResult(const QString& userIndex, qint32 testId, const QString& serviceCode)
    : m_stem(platform::programFolder() + QLatin1Char('/') + userIndex + QString::number(testId) +
             (serviceCode.isEmpty() ? QStringLiteral("0") : serviceCode)),
      m_userIndex(userIndex), m_testId(testId), m_serviceCode(serviceCode.isEmpty() ? QStringLiteral("0") : serviceCode)
{
}

PendingResult PendingResult::ofMember(qint32 testId)
{
    return PendingResult(member().UserIndex, testId, editionServiceCode());
}

QString PendingResult::readyPath() const { return m_stem + QStringLiteral(".ready.atd"); }
QString PendingResult::failPath() const { return m_stem + QStringLiteral(".fail.atd"); }

bool PendingResult::keep(const QString& scrambledOnce)
{
    QByteArray bytes;
    // Adds the second scrambling layer, which read() removes. All lines are gathered first, so the
    // file is written in one call.
    for (const QString& line : cutLines(common::CyptSimple(scrambledOnce), kLineWidth))
        bytes += platform::codepage::toSystem(line) + "\r\n";
    if (pendingFiles().write(readyPath(), bytes))
        return true;
    reportFault(readyPath(), QStringLiteral("could not be written"));
    return false;
}

bool PendingResult::accepted()
{
    // A file that stays is sent again when the test is next opened; the service knows it.
    return removeChecked(readyPath(), QStringLiteral("accepted"));
}

bool PendingResult::refused() { return replace(readyPath(), failPath(), QStringLiteral("refused")); }

bool PendingResult::discard()
{
    bool ok = true;
    // A missing file counts as discarded; without the exists() check its failed removal would be
    // reported as a fault. removeChecked() stands left of && so that the second file is still
    // tried after the first one fails.
    for (const QString& path : {readyPath(), failPath()})
        if (pendingFiles().exists(path))
            ok = removeChecked(path, QStringLiteral("discarded")) && ok;
    return ok;
}

std::optional<QString> PendingResult::read(const QString& path)
{
    const std::optional<QByteArray> bytes = pendingFiles().read(path);
    if (!bytes)
        return std::nullopt;
    QString joined = platform::codepage::fromSystem(*bytes);
    // The breaks were added after scrambling and are not part of the text, so they must go before
    // it is decoded.
    joined.remove(QLatin1Char('\r'));
    joined.remove(QLatin1Char('\n'));
    return common::DeCyptSimple(joined);
}

bool PendingResult::replace(const QString& from, const QString& to, const QString& step)
{
    if (pendingFiles().rename(from, to))
        return true;
    reportFault(from, step + QStringLiteral(": could not be renamed to ") + fileName(to));
    return false;
}

bool PendingResult::removeChecked(const QString& path, const QString& step)
{
    if (pendingFiles().remove(path))
        return true;
    reportFault(path, step + QStringLiteral(": could not be removed"));
    return false;
}

bool PendingResult::moveAside(const QString& path, const QString& why)
{
    const QString folder = platform::programFolder() + QLatin1Char('/') + QLatin1String(kAsideFolder);
    // The time stamp, down to milliseconds, keeps a file set aside earlier under the same name
    // from being replaced.
    const QString target = folder + QLatin1Char('/') + fileName(path) + QLatin1Char('.') +
                           platform::clock().now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    qCWarning(lcClient) << "pending result" << fileName(path) << "set aside:" << why;
    // Reported before the move, so the reason is known even when the folder or the rename fails
    // and the file stays where it was.
    ErrReportAlways(kProcedure, common::err::Custom, QStringLiteral("Set aside: ") + why, fileName(path));
    if (!pendingFiles().makeFolder(folder)) {
        reportFault(folder, QStringLiteral("could not be made"));
        return false;
    }
    return replace(path, target, QStringLiteral("set aside"));
}

QString recordListNumber(const QString& record)
{
    QString value;
    GetTagValue(record, QStringLiteral("NT"), value);
    // Without exactly this form the split in isStaleRecord() would mean nothing. "123" becomes
    // "00000123", while "12a", "-5" and nine digits give an empty result.
    if (value.isEmpty() || value.size() > 8)
        return {};
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return value.rightJustified(8, QLatin1Char('0'));
}

// Compares the leading four digits, then the last four. With equal leads a record more than 10
// ahead is stale: against list number 00120005, 00120016 is and 00120015 is not. If the record's
// lead is higher, it passes only when the list's last four are at least 1000 above its own:
// 00119995 against 00120003 passes, 00110500 does not. A record with a lower lead is not stale.
bool isStaleRecord(const QString& recordNumber, const QString& listNumber)
{
    const QString a = listNumber, b = recordNumber;
    const int aLast = a.right(4).toInt(), bLast = b.right(4).toInt();
    const int order = QString::compare(a.left(4), b.left(4));
    if (order < 0)
        return aLast - bLast < 1000;
    if (order == 0)
        return bLast - aLast > 10;
    return false;
}

qint16 PendingResult::resend(int row)
{
    const QString fail = failPath();
    const QString ready = readyPath();

    // A record that is still "ready" while no upload runs was left by a client that ended
    // during its upload; it takes the place of an older failed one of the same member.
    if (pendingFiles().exists(ready) && !isSendingResult()) {
        const std::optional<QString> s = read(ready);
        if (!s) {
            reportFault(ready, QStringLiteral("could not be read"));
            return 0;
        }
        switch (ownerOf(common::DeCyptSimple(*s), m_testId, m_serviceCode)) {
        case Owner::Member:
            // From here the record takes the same path as one that was refused, starting with the
            // checks on the fail file below.
            if (!replace(ready, fail, QStringLiteral("left while sending")))
                return 0;
            break;
        case Owner::Other:
            break;
        case Owner::Unreadable:
            moveAside(ready, QStringLiteral("not a result record"));
            break;
        }
    }
    if (!pendingFiles().exists(fail))
        return 0;

    // Read from the disk again, because the fail file may be the one just renamed or an older one
    // not yet looked at.
    const std::optional<QString> s = read(fail);
    if (!s) {
        reportFault(fail, QStringLiteral("could not be read"));
        return 0;
    }
    const QString r = common::DeCyptSimple(*s);
    switch (ownerOf(r, m_testId, m_serviceCode)) {
    case Owner::Member:
        break;
    case Owner::Other:
        // Another member's record under the same name: it waits for its owner.
        return 0;
    case Owner::Unreadable:
        moveAside(fail, QStringLiteral("not a result record"));
        return 0;
    }

    const QString number = recordListNumber(r);
    if (number.isEmpty()) {
        moveAside(fail, QStringLiteral("no list number"));
        return 0;
    }
    // The member's number is padded because the comparison splits after the fourth digit: 1234567
    // must become "01234567".
    if (isStaleRecord(number, QString::number(member().ListNumber).rightJustified(8, QLatin1Char('0')))) {
        moveAside(fail, QStringLiteral("stale list number ") + number);
        return 0;
    }

    // Renamed before the upload, so that if the client ends halfway the next resend() finds a
    // ready file and picks it up. When the rename fails nothing is sent.
    if (!replace(fail, ready, QStringLiteral("sending")))
        return 0;
    // Sends the once-scrambled text, not the decoded r. The return value tells only how the upload
    // went; accepted() and refused() report their own file faults.
    if (SaveToMDB(row, *s, false)) {
        accepted();
        return 1;
    }
    refused();
    return 2;
}

} // namespace qemm
