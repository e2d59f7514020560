/*
 * Puts component files into the program folder on the launcher's terms. The shared routines do the
 * fetching and unpacking; the code here gives them the folder, the download base, the inflate cap
 * and a reporter that sends failures through ErrReport.
 */
#include "launcher/ComponentFiles.h"

#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "launcher/ErrReport.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace launcher {

namespace {

QString singleSeparators(QString path)
{
    // One pass turns "///" into "//", so the replacement repeats until no pair is left.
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
    common::DirectFetch how;
    how.openUrlBytes = &OpenURLBytes;
    how.inflate = [](const QString& path) { return FileDeCompress(path, {}, nullptr, true, true); };
    how.report = [](const common::Error& e, const QString& name) {
        ErrReport(QStringLiteral("GetQEMDLFile"), e.number, e.description, name);
    };
    common::GetQEMDLFile(fileName, state().downloadBase, programPath(fileName), how);
}

void DL_DLL_CHK()
{
    const QString path = programPath(QLatin1String(kDownloadFile));
    // The version is tested before each fetch, so a current file costs no transfer. The result of
    // the fourth fetch is not tested here; FileDownload reads the file again before it relies on
    // it.
    for (int pass = 0; pass < 4; ++pass) {
        QString version;
        qint32 length = 0;
        if (GetInfo_DLL(path, version, length) && CompareVersion(version, state().dlV) >= 0)
            return;
        GetQEMDLFile(QLatin1String(kDownloadFile));
    }
}

} // namespace launcher
