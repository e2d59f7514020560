#pragma once

#include <QString>

namespace launcher {

// Sends a trapped run-time error to the service's error page: once per new error number, and
// for 999 every time unless it comes from InetFunc. Errors 339 and 372 (a component missing,
// not registered or too old) then offer the update and end the launcher.
void ErrReport(const QString& name, int number, const QString& description, const QString& details);
// A report without an error number; sent every time.
void ErrReportUnnumbered(const QString& name, const QString& description, const QString& details);

// The query of a report: the fields, with blanks written "_" and line breaks "///", each value
// percent-encoded from code page 936; a "code=" value is never part of it.
QString ErrQuery(const QString& name, const QString& number, const QString& description, const QString& details);

// Makes the launcher's reporter the one the shared helpers report through.
void installLauncherReporter();
void resetErrReport();

} // namespace launcher
