#pragma once

#include "common/PrinterCHK.h"

class QWidget;
namespace platform {
class WebPane;
}

// The assistant's printer check: a printer must be installed, and the default one must be a
// device that can print a page as it is.
namespace pilo {

// True when the default printer is usable; otherwise the member is told why in a system
// message box.
bool PrinterCHK();
// The rule for one printer record, telling the member when it fails: no location, a device
// port (LPT, USB, COM, DOT4, or the folder of this system's PDF printer), no "Adobe" driver or
// printer, no "pdf" location, no "Microsoft" printer.
bool printerUsable(const common::PrinterInfo& info, int installedPrinters);

// Prints the pane's page to the PDF printer without a dialog, with the browser's page settings
// of the assistant (no header or footer, 0.75 margins, backgrounds), keeping the windows alive
// for about 15 seconds. The member's own settings come back on every path, and a print asked
// for while one waits is refused, so that it never takes the changed settings for the member's.
// True when a page was printed.
bool PrintMe(platform::WebPane* browser, QWidget* owner);
// The file the last print wrote.
QString lastPrintFile();

} // namespace pilo
