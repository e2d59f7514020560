#pragma once

#include <QString>
#include <QVariant>

// The main client's error reporters: ErrReport sends every trapped run-time error of the
// library to the main site's error page; ErrRecord, for the few routines that must not go
// through the request routine, to the assistant site's error record page.
namespace qemm {

// Sends the report once per new error number, and every time for 999 unless it comes from
// "InetFunc" (the failure of a report request is thus reported once at most). Errors 7 and
// 50003 also show a notice. Nothing inside it fails its caller.
void ErrReport(const QString& name, const QVariant& number, const QString& description, const QVariant& details = {});
// The same report sent whatever the last number was (a failed registration).
void ErrReportAlways(const QString& name, const QVariant& number, const QString& description,
                     const QVariant& details = {});

// Fetches the error record once, when the name is not "InetFunc" and the number is new.
void ErrRecord(const QString& name, const QVariant& number, const QString& description, const QVariant& details = {});

// The query ErrReport appends to the main site's error page, blanks made "_" and CR LF "///".
QString ErrQuery(const QString& name, const QVariant& number, const QString& description, const QVariant& details);
// The full address of an error record.
QString errRecordAddress(const QString& name, const QVariant& number, const QString& description,
                         const QVariant& details);

// The last reported error number (shared by both reporters) and its reset.
qint64 lastReportedNumber();
void resetReportedNumber();

// Installs ErrReport as the reporter of this library's common helpers.
void installClientReporter();

} // namespace qemm
