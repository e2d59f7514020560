/*
 * Asks the platform layer for the installed printers and, when there is one, copies its
 * description into a single record shared through printerInfo().
 */
#include "common/PrinterCHK.h"

#include "platform/MessageBox.h"
#include "platform/Printers.h"

namespace common {

PrinterInfo& printerInfo()
{
    static PrinterInfo info;
    return info;
}

bool PrinterCHK()
{
    try {
        if (platform::printers::installed().isEmpty()) {
            platform::msgBox(QStringLiteral("当前系统尚未安装任何打印机！因此，无法完成打印任务！"),
                             platform::mb::OkOnly | platform::mb::Information | platform::mb::SystemModal,
                             QStringLiteral("提示"));
            return false;
        }
        GetPrinterInfo();
        return true;
    } catch (...) {
        // A failure while asking or reading counts as no usable printer, and the exception stops
        // here.
        return false;
    }
}

void GetPrinterInfo()
{
    const QStringList printers = platform::printers::installed();
    if (printers.isEmpty())
        return;
    PrinterInfo& info = printerInfo();
    // Texts are cut to their first 255 characters.
    const auto field = [](const QString& text) { return text.left(255); };
    info.ServerName = QString();
    // The first printer in the list supplies the name. Fields without a source here are emptied,
    // so nothing from an earlier call remains.
    info.PrinterName = field(printers.constFirst());
    info.ShareName = QString();
    info.PortName = field(platform::printers::printFolder());
    info.DriverName = QStringLiteral("PDF");
    info.Comment = QString();
    info.Location = QString();
}

} // namespace common
