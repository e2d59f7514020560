#pragma once

#include "common/ComponentFiles.h"
#include "common/TagText.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {
class Form;
class Surface;
class WebPane;
} // namespace platform

// Client-wide actions the windows share: a test's introduction and result query, service
// pages in the in-program browser, printing a page, leaving the program, releasing the
// library's objects, hiding and showing the client's windows around a foreground task,
// painting title and status strips, and the loader routines of component records.
namespace qemm {

using common::CompFileInfo;

// Opens the introduction of the test in a table row under its rules (a row must be chosen;
// test 237 needs a newer system; test 101 asks for tests 258 and 259 first).
void ShowTestAbout(int row, platform::Form* owner);
// The test id of an introduction address ("/qem/about/<id>.asp" or
// "/qem/pri/about/qem_<id>.asp"); raises when there is none.
qint32 aboutUrlTestId(const QString& address);
// Selects the test of an introduction address and opens its introduction.
void DealWithAboutUrl(const QString& address);
// Queries the result of a done test and opens the report window.
void TestQuery(int row, platform::Form* owner);

// Shows a service page in the in-program browser window (modal), posting the form text when
// there is one. Only the address and the form text are used.
void UrlToGO(const QString& address, const QString& caption, QWidget* owner, const QString& formText = {},
             int flags1 = 0, int flags2 = 0, int flags3 = 0, int width = 0, int height = 0);
// The free-account registration page.
void RegFormShow();

// Prints the pane's page (to a PDF file) with the browser's page-setup values set for the
// print and put back afterwards; nothing when no printer is installed.
void PrintMe(platform::WebPane* browser, QWidget* owner);
// The file the next print goes to: a new file in the print folder (PrinterCHK.h), named after
// the date and time.
QString printOutputFile();
// The file the last print went to ("" when none).
QString lastPrintFile();

// Leaves the program: hides the windows, tells the service, unloads the login window (which
// ends the client). Always true.
bool AppExit(QWidget* window, bool flag);

// Releases the library's objects and sets "END.": the end when no login window is loaded.
void endClientNow();

// The main window of the running edition (agent window, simple list or main window), or null.
platform::Form* currentMainWindow();

// Paints a title strip: the title icon and the caption, shadowed.
void DrawTitle(platform::Surface* picture, const QString& caption, int colourIndex);
// Paints a sunken status-strip frame (only when the flag is true).
void DrawSBFrame(platform::Surface* picture, bool flag);

using common::GetTagText;
using common::VerSplit;
// Starts the download of a component record's file.
void CompFileDownload(const CompFileInfo& record);

// Deletes every file of the program folder that matches a wildcard pattern ("*.ads");
// errors are ignored.
void DelFile(const QString& pattern);

// Releases the download object, the test library object and the language object, and deletes
// the leftover "*.ads" files. Errors are ignored.
void ReleaseAll();
// The test library object's release, installed by the step that creates one.
void setTestObjectRelease(void (*release)());

// Hides every visible window of the library except the named one, marking it "hidden".
void HideForms(const QString& name, bool flag);
// Shows the windows marked "hidden" (and a hidden in-program browser window) again.
void ReShowForms();

// The mark HideForms leaves in a window's Tag.
inline constexpr const char* kHiddenTag = "hidden";

} // namespace qemm
