#pragma once

#include "common/MemberTable.h"
#include "secondline/core/ZubGlobals.h"

#include <QString>

namespace zub {

// The library's public class ("ZUB.ZUB_DLL"): the host writes the token (AL), its name (nl),
// its version (HL), the version answer (VL, which starts the library) and the server time (TL),
// then polls AG. A setter never reports a failure to the host.
class ZUB_DLL : public common::MemberTable {
public:
    ZUB_DLL();
    ~ZUB_DLL() override;

    // The class termination: every window unloaded, the state "END.".
    static void terminate();
};

// The CL rule: an empty or non-numeric text counts as 0; the whole part of the number is taken;
// a result above 7 or below 0 becomes 1.
qint16 classIndexOf(const QString& text);
// The XL rule: the title of the stand-alone program starts with these words.
bool isStandAloneTitle(const QString& title);

// Reads one block of the version answer into a record: file name (only a bare name; otherwise
// the block counts as missing and the record is left empty), length, remote address (as
// `address` makes it from F), local path in the program folder and version.
void readBlock(const QString& answer, const QString& outerTag, CompRecord& record,
               const std::function<QString(const QString& f)>& address);

// The VL write: the version answer into the settings and records, then the caller check and
// the start.
void parseAndStart(const QString& answer);
// The caller check of the token written to AL against the name written to nl.
bool CHKMyName();
// After the caller check: "TEST." and the start, else "END.".
void ShowForm();
// The start: the page folder and its blank page, the title, the proxy, the main window.
void SystemStart();

} // namespace zub
