/*
 * Decides whether the client can print and describes its one printer, which exists as a setting
 * and a target folder. PrinterCHK asks installedPrinters() and, when there is one, has
 * GetPrinterInfo fill the shared printerInfo().
 */
#include "client/core/PrinterCHK.h"

#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"

#include <QDir>

namespace qemm {

PrinterInfo& printerInfo()
{
    static PrinterInfo info;
    return info;
}

QStringList installedPrinters()
{
    if (!platform::setting(QStringLiteral("Print/PdfPrinter"), true).toBool())
        return {};
    return {QLatin1String(kPdfPrinterName)};
}

QString printFolder()
{
    QString folder = platform::setting(QStringLiteral("Print/Folder")).toString();
    if (folder.isEmpty())
        folder = platform::cSpecialFolders().GetSpecialFolder(platform::folder::Documents);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Trailing slashes go because callers add their own: "/a/b//" becomes "/a/b", while the root
    // "/" stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool PrinterCHK()
{
    try {
        if (installedPrinters().isEmpty()) {
            platform::msgBox(QStringLiteral("当前系统尚未安装任何打印机！因此，无法完成打印任务！"),
                             platform::mb::OkOnly | platform::mb::Information | platform::mb::SystemModal,
                             QStringLiteral("提示"));
            return false;
        }
        GetPrinterInfo();
        return true;
    } catch (...) {
        return false;
    }
}

void GetPrinterInfo()
{
    const QStringList printers = installedPrinters();
    // With no printer the description keeps its earlier values.
    if (printers.isEmpty())
        return;
    PrinterInfo& info = printerInfo();
    const auto field = [](const QString& text) { return text.left(255); };
    info.ServerName = QString();
    info.PrinterName = field(printers.constFirst());
    info.ShareName = QString();
    // The printer writes into a folder, so the folder stands in for the port, cut to 255
    // characters like the name.
    info.PortName = field(printFolder());
    info.DriverName = QStringLiteral("PDF");
    info.Comment = QString();
    info.Location = QString();
}

} // namespace qemm
