#pragma once

#include <QDateTime>
#include <QString>

// The test library's error report: every procedure's handler sends its name, the error number,
// the description and a detail text to the service's error page.
namespace qemtest {

// Sends a report unless the number equals the last one sent (999 is sent every time); for out
// of memory (7, -2000000000) and unknown errors (50003) it also shows a system message box and
// sets the state "ERROR.". Never fails. A report whose own request fails is not reported again.
void ErrReport(const QString& name, int number, const QString& description, const QString& details);

// The report's address: WebBase & ErrorPath & "?func=DLL_" ... "&ver=" revision, with blanks
// made "_" and CR LF made "///". Each value also has "%", "&", "#", "+" and "?" escaped, so that
// a detail holding an address cannot cut or add fields, and the value of every "code=" in it is
// hidden.
QString errorReportUrl(const QString& name, int number, const QString& description, const QString& details,
                       const QDateTime& now);


// For the request routine: true (once) when the request it is starting carries a report, whose
// own failure is then not reported.
bool takeReportFlag();

} // namespace qemtest
