#pragma once

#include <QString>
#include <QStringList>

// The printer check before a report page is printed: whether a printer is installed (telling
// the member when none is) and the description of the default printer. The client prints to
// its PDF printer, which writes each printed page as a PDF file into the print folder.
namespace qemm {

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

// The name of the client's PDF printer.
inline constexpr const char* kPdfPrinterName = "QEM PDF";

// The installed printers: the PDF printer, unless the setting "Print/PdfPrinter" is false.
QStringList installedPrinters();
// The folder the PDF printer writes into: the setting "Print/Folder", else the documents folder.
QString printFolder();

// True when a printer is installed (and printerInfo() has been read); false after a system
// message box has told the member that none is.
bool PrinterCHK();
// Fills printerInfo() for the default printer; a field that cannot be read keeps its text.
void GetPrinterInfo();

} // namespace qemm
