#pragma once

#include <QString>

// The printer check before a page is printed: whether a printer is installed (telling the
// member when none is) and the description of the default printer, one record per library.
namespace common {

// The default printer's description.
struct PrinterInfo {
    QString ServerName;
    QString PrinterName;
    QString ShareName;
    QString PortName;
    QString DriverName;
    QString Comment;
    QString Location;
};
PrinterInfo& printerInfo();

// True when a printer is installed (and printerInfo() has been read); false after a system
// message box has told the member that none is.
bool PrinterCHK();
// Fills printerInfo() for the default printer; a field that cannot be read keeps its text.
void GetPrinterInfo();

} // namespace common
