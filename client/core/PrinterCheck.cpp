/*
 * Decides whether printing can go ahead and fills one printer description shared by the whole
 * program. PrinterCHK asks installedPrinters for the names, shows a message and stops when there
 * are none, and otherwise calls GetPrinterInfo, which picks a name and writes the record that
 * printerInfo hands out. Exceptions end inside PrinterCHK and GetPrinterInfo, so a caller sees at
 * most a false result or a record that is unchanged or partly filled.
 */
#include "client/core/PrinterCheck.h"

#include "platform/MessageBox.h"
#include "platform/Settings.h"

#include <QPrinterInfo>

namespace qemm {

namespace {
constexpr int kFieldLimit = 255;

void keep(QString& field, const QString& value) { field = value.left(kFieldLimit); }
} // namespace

PrinterInfo& printerInfo()
{
    static PrinterInfo info;
    return info;
}

QStringList installedPrinters()
{
    const QVariant configured = platform::setting(QStringLiteral("Printing/Printers"));
    if (configured.isValid()) {
        QStringList names;
        // Names are trimmed and blank pieces dropped: "A, ,B" gives A and B, while "," gives an
        // empty list.
        for (const QString& n : configured.toString().split(QLatin1Char(',')))
            if (!n.trimmed().isEmpty())
                names << n.trimmed();
        return names;
    }
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (platform::setting(QStringLiteral("Printing/PdfPrinter"), true).toBool())
        names << QLatin1String(kPdfPrinter);
    return names;
}

bool PrinterCHK()
{
    try {
        if (installedPrinters().isEmpty()) {
            platform::msgBox(QStringLiteral("当前系统尚未安装任何打印机！因此，无法完成打印任务！"),
                             platform::mb::Information | platform::mb::SystemModal, QStringLiteral("提示"));
            return false;
        }
        GetPrinterInfo();
        return true;
    } catch (...) {
    }
    return false;
}

void GetPrinterInfo()
{
    try {
        PrinterInfo& info = printerInfo();
        const QStringList printers = installedPrinters();
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        QString name = system.isNull() ? QString() : system.printerName();
        // The system's default counts only when the list holds it, so the setting can overrule it.
        // Otherwise the first entry is taken, and value(0) yields an empty name for an empty list.
        if (name.isEmpty() || !printers.contains(name))
            name = printers.value(0);
        if (name.isEmpty())
            return;
        const QPrinterInfo p = QPrinterInfo::printerInfo(name);
        keep(info.PrinterName, name);
        if (p.isNull()) {
            // A printer the system does not describe: the PDF printer, or one named in the settings.
            keep(info.ServerName, QString());
            keep(info.ShareName, QString());
            keep(info.PortName, name == QLatin1String(kPdfPrinter) ? QStringLiteral("FILE:") : QString());
            keep(info.DriverName, name == QLatin1String(kPdfPrinter) ? QStringLiteral("PDF") : QString());
            keep(info.Comment, QString());
            keep(info.Location, QString());
            return;
        }
        // Cleared rather than skipped, because the shared record may still hold the texts of a
        // printer read earlier.
        keep(info.ServerName, QString());
        keep(info.ShareName, QString());
        keep(info.PortName, QString());
        keep(info.DriverName, p.makeAndModel());
        keep(info.Comment, p.description());
        keep(info.Location, p.location());
    } catch (...) {
    }
}

} // namespace qemm
