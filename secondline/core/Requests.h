#pragma once

#include <QString>

class QWidget;

// The second line's requests to its service and its error report: every answer page is asked
// for through InetFunc, and every trapped failure goes to the service's error page through
// ErrToWeb.
namespace zub {

// The header lines every request carries ("User-Agents", with the s, is what the service reads).
QString inetHeaders();

// One synchronous request with retries: 3 tries (6 with `moreTries`), 3 seconds apart, each
// waiting at most `timeOutSeconds` on the monotonic clock for a complete answer. Each try has
// its own transfer and answer, so a request a timer starts during another's wait leaves the
// other's answer alone. With `busy` the pointer shows busy and the owner's Enabled is
// `enabledWhileWaiting` during a try. True with the answer (CR LF removed with `strip`) once a
// try completed; a failed request is never reported (the callers decide).
bool InetFunc(const QString& address, QString& answer, QWidget* owner = nullptr, bool strip = true, bool moreTries = false,
              bool enabledWhileWaiting = false, const QString& method = QStringLiteral("POST"), int timeOutSeconds = 25,
              const QString& body = {}, bool busy = false);

// Waits the given seconds on the monotonic clock, pumping window messages.
void LoopTime(double seconds);

// The system's locale as its classic number (2052 for simplified Chinese); 0 when unknown.
qint32 GetOSLang();

// The error record of a report, as tagged text in the fixed order lang ... ver.
QString errQuery(const QString& name, qint64 number, const QString& description, const QString& detail);

// Sends an error report to the service unless it has the number of the report sent last: a
// POST of "pars=" and the scrambled record, else the same as a GET query. For the developer
// account "error.log" in the program folder is replaced by the report's line. Never fails.
void ErrToWeb(const QString& name, qint64 number, const QString& description, const QString& detail = {});

// Makes ErrToWeb the reporter of this library's shared helpers.
void installSecondLineReporter();

} // namespace zub
