#pragma once

#include <QString>

class QWidget;

namespace platform {
class WebPane;
}

// Printing a browser page: the page goes to the installed printer, the client's PDF printer,
// with the margins and the background the reports are made for.
namespace qemm {

// Prints the pane's page without asking, the owner showing the busy pointer meanwhile. Nothing
// is printed when no printer is installed (PrinterCHK has told the member).
void PrintMe(platform::WebPane* browser, QWidget* owner);

// The file of the last page printed ("" when none was).
QString lastPrintedFile();

} // namespace qemm
