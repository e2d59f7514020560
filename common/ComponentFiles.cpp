/*
 * Takes wrapped component files from a download to a checked and registered state on disk.
 * GetQEMDLFile fetches into the target and hands it to the caller's unpacker; FileDeCompress cuts
 * off the picture head through JpgFileClean, inflates and can save the result; GetInfo_DLL reads
 * the version, verifies the signature and registers through DLL_REG, and may delete a file that
 * does not pass. A raised Error ends in the handler of the routine at work, as a report and a
 * plain failure result. StageScope objects tell one shared observer when the steps begin and end.
 */
#include "common/ComponentFiles.h"

#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "platform/CheckedFile.h"
#include "platform/Component.h"
#include "platform/Signature.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <limits>
#include <optional>

namespace common {

namespace {

// The one observer that setStageObserver and the StageScope objects share. It is an empty function
// until one is set, so it must be tested before a call.
StageObserver& observer()
{
    static StageObserver o;
    return o;
}

QString singleSeparators(QString path)
{
    // One replace pass only halves a run of separators: four become two, and the next pass makes
    // them one. Hence the loop.
    while (path.contains(QLatin1String("\\\\")))
        path.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

// A whole number of a version part; a type mismatch when it is none.
qint64 versionNumber(const QString& part)
{
    if (!num::isNumeric(part))
        raise(err::TypeMismatch, QStringLiteral("Type mismatch"));
    // The cast drops any fraction, so parts compare as whole numbers.
    return qint64(num::toDouble(part));
}

// The part before the first "." and the rest behind it; an invalid call without ".".
QString takePart(QString& rest)
{
    // Consumes the text from the left: "6.2.15" returns "6" and leaves "2.15" in rest for the next
    // call.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        raise(err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    const QString part = rest.left(dot);
    rest = rest.mid(dot + 1);
    return part;
}

} // namespace

StageScope::StageScope(Stage stage, const QString& file) : m_stage(stage), m_file(file)
{
    if (observer())
        observer()(m_stage, m_file, true);
}

// Runs on early returns and raised errors too, so a begun stage is also told as ended. A
// destructor must not let an exception out, so the observer may not throw here.
StageScope::~StageScope()
{
    if (observer())
        observer()(m_stage, m_file, false);
}

// Takes effect at once: a scope already open reports its end to the new observer. An empty
// function turns the reports off.
void setStageObserver(StageObserver o) { observer() = std::move(o); }

// The record is filled only on success; on false it keeps what the caller had in it.
bool GetFileVerInfo(const QString& path, FileVerInfo& info, bool deleteWithoutVersion)
{
    try {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        const QString version = platform::fileVersionText(path);
        if (version.isEmpty()) {
            if (deleteWithoutVersion)
                QFile::remove(path);
            return false;
        }
        // Only the version text is read from the file, and it serves as both product and file
        // version. The other values are fixed.
        info.FileType = QStringLiteral("DLL");
        info.FileSubtype.clear();
        info.TargetSystem = QStringLiteral("Unknown");
        info.Flags.clear();
        info.ProductVersion = version;
        info.FileVersion = version;
        info.StructVersion = QStringLiteral("1.0");
        return true;
    } catch (const Error& e) {
        errReport(QStringLiteral("GetFileVerInfo"), e, path);
    }
    return false;
}

// The order matters: the signature is verified before the file is registered. A false result can
// still leave length set, and version too when only the registration failed.
bool GetInfo_DLL(const QString& pathIn, QString& version, qint32& length, const FileCheckRules& rules)
{
    const QString path = singleSeparators(pathIn);
    try {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        // Sizes beyond 2,147,483,647 bytes are held at that value so that they fit the 32-bit
        // result.
        length = qint32(std::min<qint64>(QFileInfo(path).size(), std::numeric_limits<qint32>::max()));
        FileVerInfo info;
        if (!GetFileVerInfo(path, info, !rules.keepUnreadable))
            return false;
        bool signedOk = false;
        {
            // The inner block ends the Verify stage before DLL_REG opens its Register stage, so
            // the two do not overlap.
            StageScope stage(Stage::Verify, QFileInfo(path).fileName());
            signedOk = platform::verifyFileSignature(path);
        }
        if (!signedOk) {
            // A file that fails the code check counts as missing and is fetched again.
            QFile::remove(path);
            return false;
        }
        version = info.ProductVersion;
        const QString lower = path.toLower();
        if (lower.contains(QLatin1String(".dll")) || lower.contains(QLatin1String(".ocx"))) {
            QString failure;
            if (!DLL_REG(path, failure, true)) {
                errReportUnnumbered(QStringLiteral("GetInfo_DLL"), path + QStringLiteral(" / ") + failure);
                if (rules.failOnRegistration)
                    return false;
            }
        }
        return true;
    } catch (const Error& e) {
        errReport(QStringLiteral("GetInfo_DLL"), e, path);
    }
    return false;
}

qint32 CompareVersion(const QString& installed, const QString& expected, const VersionRules& rules)
{
    try {
        const bool dots = installed.contains(QLatin1Char('.')) && expected.contains(QLatin1Char('.'));
        // Stands before the equality test, so two equal texts without a dot give -1 under this
        // flag, but 0 without it.
        if (!dots && rules.quietWithoutDot)
            return -1;
        if (installed == expected)
            return 0;
        QString iRest = installed;
        QString eRest = expected;
        // Major and minor: a lower installed part makes the file older; a higher one does not
        // by itself make it current, the revision still decides.
        for (int part = 0; part < 2; ++part) {
            // Each round consumes one part of both texts. A text with fewer than two dots raises
            // in takePart, unless a lower part has already returned -1.
            const qint64 i = versionNumber(takePart(iRest));
            const qint64 e = versionNumber(takePart(eRest));
            if (i < e)
                return -1;
        }
        QString iRevision = iRest;
        if (rules.form == VersionForm::InstalledFourParts) {
            // The installed fourth part pairs with the expected third.
            const qsizetype dot = iRest.indexOf(QLatin1Char('.'));
            // An installed text of only three parts has no dot left here, so its third part is
            // compared as it is.
            iRevision = dot < 0 ? iRest : iRest.mid(dot + 1);
        }
        const qint64 i = versionNumber(iRevision);
        const qint64 e = versionNumber(eRest);
        return i >= e ? qint32(i - e) : -1;
    } catch (const Error& e) {
        const QString details = rules.expectedFirst ? expected + QStringLiteral(" / ") + installed
                                                    : installed + QStringLiteral(" / ") + expected;
        errReport(QStringLiteral("CompareVersion"), e, details);
    }
    return -1;
}

void VerSplit(const QString& version, qint32& major, qint32& minor, qint32& revision)
{
    QString rest = version;
    const qsizetype first = rest.indexOf(QLatin1Char('.'));
    if (first >= 0) {
        major = qint32(num::val(rest.left(first)));
        rest = rest.mid(first + 1);
        const qsizetype second = rest.indexOf(QLatin1Char('.'));
        minor = qint32(num::val(second < 0 ? rest : rest.left(second)));
        const qsizetype last = rest.lastIndexOf(QLatin1Char('.'));
        revision = last < 0 ? 0 : qint32(num::val(rest.mid(last + 1)));
        return;
    }
    revision = qint32(num::val(rest));
}

void VerSplit(const QString& version, CompFileInfo& record) { VerSplit(version, record.Major, record.Minor, record.Revision); }

bool JpgFileClean(const QString& path, qint64 offset, QByteArray& output, QByteArray* skipped)
{
    try {
        StageScope stage(Stage::Unpack, QFileInfo(path).fileName());
        QFile f(path);
        // Holds the offset between 0 and the file size. An offset past the end yields an empty
        // output, with the whole file in skipped.
        const qint64 from = std::min<qint64>(std::max<qint64>(offset, 0), f.size());
        // Reading the head leaves the file position just behind it, so only the call without
        // skipped needs a seek. A short read counts as a failure.
        if (!f.open(QIODevice::ReadOnly) || !(skipped ? (*skipped = f.read(from)).size() == from : f.seek(from)))
            raise(err::FileNotFound, QStringLiteral("File not found"));
        output = f.readAll();
        return true;
    } catch (const Error& e) {
        errReport(QStringLiteral("JpgFileClean"), e, path);
    }
    return false;
}

bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip,
                    qint64 inflateCap)
{
    try {
        // The given bytes are only a fallback: when path names a present file, its content
        // replaces them.
        QByteArray in = input;
        QByteArray trailerHint;
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            QByteArray head;
            if (!JpgFileClean(path, strip ? kPictureHeadBytes : 0, in, &head))
                return false;
            // The head is cut from the data to inflate, but it may hold the trailer hint that lets
            // a signed file be checked while it inflates.
            if (strip)
                trailerHint = trailerInHead(head);
        }
        QByteArray inflated;
        bool ok = false;
        // The key a saved signed file passed its check with while it was inflated.
        QByteArray checkedWithKey;
        // A signed file being written while it inflates, and whether all of it was.
        std::optional<platform::CheckedFileWriter> writer;
        bool written = false;
        {
            StageScope stage(Stage::Inflate, QFileInfo(path).fileName());
            platform::ObjectRef decompressor = platform::createObject(QStringLiteral("KODECOMPRESS.Obj"));
            if (decompressor) {
                QVariantList args{in, 0, QVariant()};
                const QVariant result = decompressor.call(QStringLiteral("Decompress"), args);
                // Success needs a valid result, no call error and a return value of 0; only then
                // is the third argument read as the inflated bytes.
                ok = result.isValid() && decompressor.lastError() == 0 && result.toInt() == 0;
                if (ok)
                    inflated = args[2].toByteArray();
            } else if (save) {
                // Before the decompression component is installed (a first start, or the file
                // being fetched is the component itself) zlib takes its place; a signed file is
                // checked while it inflates, so that it is not read and checked again before use,
                // and written out as it inflates.
                platform::signing::Check check = platform::signing::Check::Missing;
                if (!trailerHint.isEmpty())
                    writer.emplace(path);
                ByteSink sink;
                // Without an open writer the sink stays empty and written stays false, so the file
                // is written whole further down.
                if (writer && writer->isOpen())
                    sink = [&writer](const char* piece, qint64 length) { return writer->append(piece, length); };
                ok = inflateSigned(in, &inflated, inflateCap, trailerHint, &check, &checkedWithKey, sink, &written) ==
                     InflateResult::Ok;
            } else {
                // Nothing is to be saved here, so the data is inflated without a signature check
                // or a writer.
                ok = inflateZlib(in, &inflated, inflateCap) == InflateResult::Ok;
            }
        }
        if (!ok)
            return false;
        // Handed over before saving, so the caller has the bytes even when the write fails and the
        // result is false.
        if (output)
            *output = inflated;
        if (save) {
            // A signed file is checked before every use, so one that a crash leaves torn fails
            // its check and is fetched again: it needs no wait for the disk. Other files do.
            QString why;
            const bool checkedBeforeUse = platform::signing::payloadLength(inflated) >= 0;
            bool done = false;
            // Commit is used only when the writer received the whole file; a signed file that was
            // not fully streamed is replaced in one go instead.
            if (checkedBeforeUse && written)
                done = writer->commit(inflated, &why, checkedWithKey);
            else if (checkedBeforeUse)
                done = platform::replaceCheckedFile(path, inflated, &why, checkedWithKey);
            else
                done = platform::replaceFile(path, inflated, &why);
            if (!done)
                raise(75, QStringLiteral("Path/File access error: ") + why);
        }
        return true;
    } catch (const Error& e) {
        errReport(QStringLiteral("FileDeCompress"), e, path);
    }
    return false;
}

// An empty path gives 0 and an unknown mode gives 2; other results are the platform layer's codes.
int RegisterComponent(const QString& path, int mode)
{
    if (path.isEmpty())
        return 0;
    StageScope stage(Stage::Register, QFileInfo(path).fileName());
    if (mode == 1)
        return int(platform::registerComponent(path));
    if (mode == 2)
        return int(platform::unregisterComponent(path));
    return 2;
}

bool DLL_REG(const QString& path, QString& failureText, bool doRegister)
{
    try {
        const int code = RegisterComponent(path.trimmed(), doRegister ? 1 : 2);
        // Codes 1 to 3 are failures that have a text. Success is 4 for registering and 5 for
        // unregistering. Any other code, such as 0 for a blank path, gives false and leaves
        // failureText untouched.
        if (code >= 1 && code <= 3) {
            failureText = platform::registrationFailureText(platform::RegistrationCode(code));
            return false;
        }
        return code == (doRegister ? 4 : 5);
    } catch (const Error& e) {
        errReport(QStringLiteral("DLL_REG"), e, path);
    }
    return false;
}

void GetQEMDLFile(const QString& fileName, const QString& downloadBase, const QString& target, const DirectFetch& how)
{
    QString served = fileName;
    // Only the requested name changes: "abc.dll" is asked for as "abc.jpg", while target keeps its
    // own name.
    if (served.endsWith(QLatin1String(".dll"), how.dllAnyCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        served = served.left(served.size() - 4) + QStringLiteral(".jpg");
    for (int attempt = 1;; ++attempt) {
        try {
            QByteArray bytes;
            {
                StageScope stage(Stage::Fetch, fileName);
                bytes = how.openUrlBytes(downloadBase + served);
            }
            if (bytes.size() <= 1000)
                raise(err::TransferTimeout, QStringLiteral("cannotdownload."));
            if (how.oldFileMustGo && QFile::exists(target) && !QFile::remove(target))
                raise(75, QStringLiteral("Path/File access error"));
            QString why;
            if (!platform::replaceCheckedFile(target, bytes, &why))
                raise(75, why);
            // A file that does not inflate is neither retried nor reported here; removing it is
            // the only trace.
            if (!how.inflate(target))
                QFile::remove(target);
            return;
        } catch (const Error& e) {
            // Only the transfer error repeats, whether raised for a short answer or by
            // openUrlBytes itself. Attempts 1 and 2 go round again; the third falls through to the
            // report.
            if (e.number == err::TransferTimeout && attempt < 3)
                continue;
            how.report(e, fileName);
            return;
        }
    }
}

} // namespace common
