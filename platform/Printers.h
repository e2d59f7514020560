#pragma once

#include <QString>
#include <QStringList>

// The printers of this machine: one PDF printer that writes each printed page as a PDF file
// into the print folder.
namespace platform::printers {

// The name of the PDF printer.
inline constexpr const char* kPdfPrinterName = "QEM PDF";

// The installed printers: the PDF printer, unless the setting "Print/PdfPrinter" is false.
QStringList installed();
// The folder the PDF printer writes into: the setting "Print/Folder", else the documents folder.
QString printFolder();

} // namespace platform::printers
