#pragma once

#include <QString>
#include <QVariant>

// The assistant's error report: every trapped failure of the library goes to the chat web
// base's error page once per new error number, and into a local "error.log" for the developer
// account.
namespace pilo {

// Reports a failure: sent when the name is not "InetFunc" and the number differs from the last
// one sent; logged locally when the member is the developer account. Never fails its caller.
void ErrRecord(const QString& name, const QVariant& number, const QString& description, const QVariant& detail = {});
// The address of a report: each value percent-encoded whole, the login's "id=" value masked.
QString errRecordAddress(const QString& name, const QVariant& number, const QString& description, const QVariant& detail);
// An address or text with the value of every "id=" field masked: the login request carries the
// member's credentials there.
QString maskLoginValues(const QString& text);
// Makes ErrRecord the reporter of this library's shared helpers.
void installAssistantReporter();

} // namespace pilo
