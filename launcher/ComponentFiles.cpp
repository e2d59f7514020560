#include "launcher/ComponentFiles.h"

#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "launcher/ErrReport.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Settings.h"
#include "platform/Signature.h"

#include <QFile>
#include <QFileInfo>

namespace launcher {

namespace {

StageObserver& observer()
{
    static StageObserver o;
    return o;
}

QString singleSeparators(QString path)
{
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

// A whole number of a version part; raises a type mismatch when it is none.
qint64 versionNumber(const QString& part)
{
    if (!common::num::isNumeric(part))
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    return qint64(common::num::toDouble(part));
}

} // namespace

StageScope::StageScope(Stage stage, const QString& file) : m_stage(stage), m_file(file)
{
    if (observer())
        observer()(m_stage, m_file, true);
}

StageScope::~StageScope()
{
    if (observer())
        observer()(m_stage, m_file, false);
}

void setStageObserver(StageObserver o) { observer() = std::move(o); }

QString programPath(const QString& fileName) { return singleSeparators(platform::programFolder() + QLatin1Char('/') + fileName); }

bool GetFileVerInfo(const QString& path, FileVerInfo& info)
{
    try {
        const QString version = platform::fileVersionText(path);
        if (version.isEmpty()) {
            QFile::remove(path);
            return false;
        }
        info.productVersion = version;
        info.fileVersion = version;
        info.fileType = QStringLiteral("DLL");
        info.fileSubtype.clear();
        info.targetSystem = QStringLiteral("Unknown");
        info.flags.clear();
        info.structVersion = QStringLiteral("1.0");
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetFileVerInfo"), e.number, e.description, path);
        return false;
    }
}

bool GetInfo_DLL(const QString& pathIn, QString& version, qint32& length)
{
    const QString path = singleSeparators(pathIn);
    try {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        length = qint32(std::min<qint64>(QFileInfo(path).size(), std::numeric_limits<qint32>::max()));
        FileVerInfo info;
        if (!GetFileVerInfo(path, info))
            return false;
        bool signedOk = false;
        {
            StageScope stage(Stage::Verify, QFileInfo(path).fileName());
            signedOk = platform::verifyFileSignature(path);
        }
        if (!signedOk) {
            // A file that fails the code check counts as missing and is fetched again.
            QFile::remove(path);
            return false;
        }
        version = info.productVersion;
        const QString lower = path.toLower();
        if (lower.contains(QLatin1String(".dll")) || lower.contains(QLatin1String(".ocx"))) {
            QString failure;
            if (!DLL_REG(path, failure, true))
                ErrReportUnnumbered(QStringLiteral("GetInfo_DLL"), path + QStringLiteral(" / ") + failure, QString());
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetInfo_DLL"), e.number, e.description, path);
        return false;
    }
}

qint32 CompareVersion(const QString& installed, const QString& expected)
{
    try {
        if (installed == expected)
            return 0;
        const int i1 = installed.indexOf(QLatin1Char('.'));
        const int e1 = expected.indexOf(QLatin1Char('.'));
        if (i1 < 0 || e1 < 0)
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        const qint64 iMajor = versionNumber(installed.left(i1));
        const qint64 eMajor = versionNumber(expected.left(e1));
        if (iMajor < eMajor)
            return -1;
        QString iRest = installed.mid(i1 + 1);
        QString eRest = expected.mid(e1 + 1);
        const int i2 = iRest.indexOf(QLatin1Char('.'));
        const int e2 = eRest.indexOf(QLatin1Char('.'));
        if (i2 < 0 || e2 < 0)
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        const qint64 iMinor = versionNumber(iRest.left(i2));
        const qint64 eMinor = versionNumber(eRest.left(e2));
        const bool newer = iMajor > eMajor || (iMajor == eMajor && iMinor > eMinor);
        if (!newer && iMinor < eMinor)
            return -1;
        iRest = iRest.mid(i2 + 1);
        eRest = eRest.mid(e2 + 1);
        // The installed fourth part against the expected third.
        const int i3 = iRest.indexOf(QLatin1Char('.'));
        const qint64 iRevision = versionNumber(i3 < 0 ? QString() : iRest.mid(i3 + 1));
        const qint64 eRevision = versionNumber(eRest);
        if (iRevision >= eRevision)
            return qint32(iRevision - eRevision);
        return newer ? 0 : -1;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CompareVersion"), e.number, e.description, installed + QStringLiteral(" / ") + expected);
        return -1;
    }
}

void VerSplit(const QString& version, int& major, int& minor, int& revision)
{
    QString rest = version;
    const int first = rest.indexOf(QLatin1Char('.'));
    if (first >= 0) {
        major = int(common::num::val(rest.left(first)));
        rest = rest.mid(first + 1);
        const int second = rest.indexOf(QLatin1Char('.'));
        minor = int(common::num::val(second < 0 ? rest : rest.left(second)));
        const int last = rest.lastIndexOf(QLatin1Char('.'));
        revision = last < 0 ? 0 : int(common::num::val(rest.mid(last + 1)));
        return;
    }
    revision = int(common::num::val(rest));
}

bool JpgFileClean(const QString& path, int offset, QByteArray& out)
{
    try {
        StageScope stage(Stage::Unpack, QFileInfo(path).fileName());
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
        if (!f.seek(std::min<qint64>(offset, f.size())))
            common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
        out = f.readAll();
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("JpgFileClean"), e.number, e.description, path);
        return false;
    }
}

bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip)
{
    try {
        QByteArray in;
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            if (strip) {
                if (!JpgFileClean(path, common::kPictureHeadBytes, in))
                    return false;
            } else {
                StageScope stage(Stage::Unpack, QFileInfo(path).fileName());
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
                in = f.readAll();
            }
        } else {
            in = input;
        }
        QByteArray inflated;
        bool ok = false;
        {
            StageScope stage(Stage::Inflate, QFileInfo(path).fileName());
            QString why;
            platform::ObjectRef decompressor = platform::createObject(QStringLiteral("KODECOMPRESS.Obj"), &why);
            if (decompressor) {
                QVariantList args{in, 0, QVariant()};
                const QVariant result = decompressor.call(QStringLiteral("Decompress"), args);
                ok = decompressor.lastError() == 0 && result.toInt() == 0;
                if (ok)
                    inflated = args[2].toByteArray();
            } else {
                // Before the decompression component is installed (a first start), zlib
                // takes its place.
                ok = common::inflateZlib(in, &inflated, defaults::inflateCap()) == common::InflateResult::Ok;
            }
        }
        if (!ok)
            return false;
        if (output)
            *output = inflated;
        if (save) {
            QString error;
            if (!platform::replaceFile(path, inflated, &error))
                common::raise(75, error);
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FileDeCompress"), e.number, e.description, path);
        return false;
    }
}

void GetQEMDLFile(const QString& fileName)
{
    for (int attempt = 1;; ++attempt) {
        try {
            QString name = fileName;
            if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
                name = name.left(name.size() - 4) + QStringLiteral(".jpg");
            QByteArray bytes;
            {
                StageScope stage(Stage::Fetch, fileName);
                bytes = OpenURLBytes(state().downloadBase + name);
            }
            if (bytes.size() <= 1000)
                common::raise(common::err::TransferTimeout, QStringLiteral("cannotdownload."));
            const QString target = programPath(fileName);
            QString error;
            if (!platform::replaceFile(target, bytes, &error))
                common::raise(75, error);
            // A file that does not inflate is no component: it goes, and the check fetches again.
            if (!FileDeCompress(target, {}, nullptr, true, true))
                QFile::remove(target);
            return;
        } catch (const common::Error& e) {
            if (e.number == common::err::TransferTimeout && attempt < 3)
                continue;
            ErrReport(QStringLiteral("GetQEMDLFile"), e.number, e.description, fileName);
            return;
        }
    }
}

void DL_DLL_CHK()
{
    const QString path = programPath(QLatin1String(kDownloadFile));
    for (int pass = 0; pass < 4; ++pass) {
        QString version;
        qint32 length = 0;
        if (GetInfo_DLL(path, version, length) && CompareVersion(version, state().dlV) >= 0)
            return;
        GetQEMDLFile(QLatin1String(kDownloadFile));
    }
}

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
        if (code >= 1 && code <= 3) {
            failureText = platform::registrationFailureText(platform::RegistrationCode(code));
            return false;
        }
        return code == (doRegister ? 4 : 5);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("DLL_REG"), e.number, e.description, path);
        return false;
    }
}

} // namespace launcher
