#include "launcher/ComponentFiles.h"

#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "launcher/ErrReport.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/CheckedFile.h"
#include "platform/Settings.h"
#include "platform/Signature.h"

#include <QFile>
#include <QFileInfo>

namespace launcher {

namespace {

QString singleSeparators(QString path)
{
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

} // namespace

QString programPath(const QString& fileName) { return singleSeparators(platform::programFolder() + QLatin1Char('/') + fileName); }

bool FileDeCompress(const QString& path, const QByteArray& input, QByteArray* output, bool save, bool strip)
{
    return common::FileDeCompress(path, input, output, save, strip, defaults::inflateCap());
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
            if (!platform::replaceCheckedFile(target, bytes, &error))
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

} // namespace launcher
