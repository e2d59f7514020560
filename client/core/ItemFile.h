#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

// The item file of a test: fetched as a bare zlib stream, inflated in place, read as text and
// deleted. Its header names the test library and the test's texts; each item carries its key
// and its text. The reader leaves what the hand-over to the test library needs.
namespace qemm {

// What the reader of an item file leaves for the hand-over.
struct PreparedTest {
    QString LibraryFile;    // the bare file name of the test library ("qem2010.dll")
    QString LibraryPath;    // in the program folder
    QString LibraryAddress; // download base + file name
    QString ProgId;
    QString LibraryVersion; // expected "a.b.c"
    qint32 LibraryLength = 0;
    QString WindowTitle;
    QString LicenseeText; // with the owner line joined to it
    qint32 ScoringCode = 0;
    QString Instructions; // "#LEN#" and "#TMR#" still in it
    QStringList ItemTexts; // item k at index k - 1: key, ".", text
    // The header named a library or class the client does not run.
    bool Refused = false;
    QString RefusalReason;
};
PreparedTest& preparedTest();

// The programmatic identifier of the test library's class, the only one an item file may name.
inline constexpr const char* kTestLibraryProgId = "DLL_QEM.QEMTESTCLS";

// The item file's address on the main site and its local file.
QString itemFileAddress(qint32 testId);
QString itemFilePath(qint32 testId);

// The library file name of an item header as the client uses it: "qem.dll" becomes
// "qem2010.dll" and a doubled backslash a single one. Empty when the result is not the bare
// name of a test library file ("qem", digits, ".dll"): no folder, no other kind of file.
QString testLibraryFileName(const QString& headerName);
bool isTestLibraryProgId(const QString& progId);

// The product's owner line (setting "Client/OwnerLine").
QString ownerLine();
// The licensee text with the owner line: one blank between them when the licensee text is
// narrower, in the font, than 1.5 times the owner line, else two line breaks.
QString licenseeWithOwnerLine(const QString& licensee, const QFont& font);

// The item text of a file: its lines joined without their line breaks.
QString joinedItemText(const QByteArray& fileBytes);

// Reads an item text into preparedTest() for the test of a table row: the header's nine fields
// and the row's number of items, reporting progress from startPercent up to 65 after each item
// (pending window messages run there). The header's test version goes into the row. False when
// the text has no header, a field is malformed (reported as "GetItems") or the header names a
// library the client refuses (Refused set, reported as well). Items missing at the end stay
// empty.
bool GetItems(int row, qint32 testId, const QString& text, int startPercent, const QFont& font,
              const std::function<void(int percent)>& progress = {});

} // namespace qemm
