/*
 * Prints a browser page to a new PDF file and remembers that file's path once the print has
 * succeeded. PrintMe checks for a printer first, and each way out of it restores the owner's
 * pointer.
 */
#include "client/core/PrintMe.h"

#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/PrinterCHK.h"
#include "common/ErrorReport.h"
#include "platform/Clock.h"
#include "platform/WebPane.h"

#include <QDir>
#include <QFile>

namespace qemm {

namespace {
QString g_lastPrinted;

// A new file name in the print folder for each printed page.
QString nextPrintFile()
{
    const QString folder = printFolder();
    QDir().mkpath(folder);
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = folder + QStringLiteral("/QEM-") + stamp + QStringLiteral(".pdf");
    // The stamp is only exact to the second, so a second page within it gets "-2" before ".pdf", a
    // third "-3".
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + QStringLiteral("/QEM-") + stamp + QStringLiteral("-%1.pdf").arg(n);
    return path;
}

} // namespace

QString lastPrintedFile() { return g_lastPrinted; }

void PrintMe(platform::WebPane* browser, QWidget* owner)
{
    try {
        MousePointerSet(false, owner);
        if (!PrinterCHK()) {
            MousePointerSet(true, owner);
            return;
        }
        // Raised only to reach the catch below, which reports it; browser may be null there too,
        // hence the check before its url is read.
        if (!browser)
            common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
        // The page has a moment to settle its layout before it is printed.
        LoopTime(3);
        const QString path = nextPrintFile();
        if (!browser->printToPdf(path))
            common::raise(482, QStringLiteral("Printer error"));
        // Set after printToPdf() succeeds, so a failed print leaves the previous path in place.
        g_lastPrinted = path;
        MousePointerSet(true, owner);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("PrintMe"), e.number, e.description, browser ? browser->url().toString() : QString());
        MousePointerSet(true, owner);
    }
}

} // namespace qemm
