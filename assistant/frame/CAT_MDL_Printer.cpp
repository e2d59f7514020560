/*
 * Prints a web pane to a PDF file, one print at a time. PrintMe first has PrinterCHK approve the
 * default printer, then raises g_printing, swaps the page settings through PageSetupScope, writes
 * the file and keeps pumping messages before it returns. Two scope objects undo the flag and the
 * settings on each way out, exceptions included.
 */
#include "assistant/frame/CAT_MDL_Printer.h"

#include "assistant/core/PubClass_MDL.h"
#include "common/ErrorReport.h"
#include "common/cRegerister.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QDir>
#include <QPointer>
#include "platform/Printers.h"

namespace pilo {

// Both tests and tells: an unsuitable printer brings up a message box before false is returned.
bool printerUsable(const common::PrinterInfo& info, int installedPrinters)
{
    const QString& port = info.PortName;
    // This system prints through its PDF printer, whose port is the folder it writes into.
    const bool devicePort = port.contains(QLatin1String("LPT")) || port.contains(QLatin1String("USB")) ||
                            port.contains(QLatin1String("COM")) || port.contains(QLatin1String("DOT4")) ||
                            (!port.isEmpty() && port == platform::printers::printFolder());
    // The port must look like a device, the location must be empty, and the names must not point
    // to a virtual printer.
    if (info.Location.isEmpty() && devicePort && !info.DriverName.contains(QLatin1String("Adobe")) &&
        !info.PrinterName.contains(QLatin1String("Adobe")) && !info.Location.contains(QLatin1String("pdf")) &&
        !info.PrinterName.contains(QLatin1String("Microsoft")))
        return true;
    const QString crlf = QStringLiteral("\r\n");
    platform::msgBox(QStringLiteral("当前默认打印机：") + info.PrinterName + crlf + QStringLiteral("当前默认打印设备无法完成打印任务！") + crlf +
                         crlf +
                         (installedPrinters == 1 ? QStringLiteral("请确认本系统内已经正确安装和设置可用的打印机设备！")
                                                 : QStringLiteral("建议到控制面板重新设置打印机！")),
                     platform::mb::OkOnly | platform::mb::Information | platform::mb::SystemModal, QStringLiteral("提示"));
    return false;
}

// A false from the common check returns at once, without printerUsable's message. Any exception
// counts as no usable printer.
bool PrinterCHK()
{
    try {
        if (!common::PrinterCHK())
            return false;
        return printerUsable(common::printerInfo(), int(platform::printers::installed().size()));
    } catch (...) {
        return false;
    }
}

namespace {

// PrintMe pumps messages while it works, so a second print request can arrive inside the first;
// this flag turns it away.
bool g_printing = false;
QString g_lastPrintFile;

// The member's page settings, read before a print and written back, in this order, after it.
class PageSetupScope {
public:
    // Two loops, so that all the old values are kept before the first one is changed.
    PageSetupScope()
    {
        common::ensureBrowserPageSetup();
        for (Value& v : m_values)
            m_reg.GetStringValue(QLatin1String(v.key), QLatin1String(v.name), v.kept);
        for (const Value& v : m_values)
            m_reg.SetStringValue(QLatin1String(v.key), QLatin1String(v.name), QLatin1String(v.printed));
    }
    ~PageSetupScope()
    {
        for (const Value& v : m_values)
            m_reg.SetStringValue(QLatin1String(v.key), QLatin1String(v.name), v.kept);
    }

private:
    struct Value {
        const char* key;
        const char* name;
        const char* printed;
        QString kept;
    };
    common::cRegerister m_reg;
    // The array size must match the number of rows: a missing row would send a null key and name
    // through the loops.
    Value m_values[5] = {{common::kPageSetupKey, "header", "", {}},
                         {common::kPageSetupKey, "footer", "", {}},
                         {common::kBrowserMainKey, "Print_Background", "yes", {}},
                         {common::kPageSetupKey, "margin_left", "0.75000", {}},
                         {common::kPageSetupKey, "margin_top", "0.75000", {}}};
};

} // namespace

QString lastPrintFile() { return g_lastPrintFile; }

bool PrintMe(platform::WebPane* browser, QWidget* owner)
{
    Q_UNUSED(owner)
    if (g_printing)
        return false;
    QPointer<platform::WebPane> pane(browser);
    // Read now because an error report needs it later, when the pane may be gone.
    const QString address = pane ? pane->url().toString() : QString();
    try {
        if (!PrinterCHK())
            return false;
        g_printing = true;
        // Declared before the settings, so it is destroyed after them: the member's values are
        // back before another print can start.
        struct Done {
            ~Done() { g_printing = false; }
        } done;
        PageSetupScope settings;
        LoopTime(3);
        bool printed = false;
        // The QPointer is tested again, since it turns null if the pane was destroyed in the
        // meantime. Without a pane nothing is printed and the result is false.
        if (pane) {
            const QString folder = platform::printers::printFolder();
            QDir().mkpath(folder);
            // The milliseconds keep the names of two prints within the same second apart.
            const QString file = folder + QStringLiteral("/pilo-") +
                                 platform::clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) + QStringLiteral(".pdf");
            // A failing print is not told to the member.
            printed = pane->printToPdf(file);
            if (printed)
                g_lastPrintFile = file;
        }
        // Runs while the print settings are still in force and g_printing is still set; both are
        // undone only when the function returns.
        platform::pumpFor(12000);
        return printed;
    } catch (const common::Error& e) {
        // Unwinding has already restored the settings and the flag when the report is made.
        common::errReport(QStringLiteral("PrintMe"), e, address);
    } catch (...) {
        common::errReport(QStringLiteral("PrintMe"), common::err::Custom, QStringLiteral("unexpected failure"), address);
    }
    return false;
}

} // namespace pilo
