#pragma once

#include <QString>
#include <QStringList>

// The printer check before a page is printed: whether any printer is installed (the member is
// told when none is), and the description of the default printer.
namespace qemm {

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

// The installed printers: the "Printing/Printers" setting when it is set (names separated by
// ",", empty for none), else the system's printers and the PDF printer every print can use
// (unless "Printing/PdfPrinter" is false).
QStringList installedPrinters();
// The name of the PDF printer.
inline constexpr const char* kPdfPrinter = "PDF";

// True when a printer is installed (and the default printer's description was read); false
// after telling the member that there is none.
bool PrinterCHK();
// Reads the default printer's description; a field that cannot be read keeps its text.
void GetPrinterInfo();

} // namespace qemm
