#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace common {

// Error numbers the programs branch on.
namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PathNotFound = 76;
constexpr int ObjectRequired = 424;
constexpr int CannotCreateObject = 429;
constexpr int Custom = 999;
constexpr int TransferTimeout = 35761;
} // namespace err

// The failure a procedure raises inside itself; it never leaves the library. The procedure's
// handler turns it into an error report and a neutral result.
struct Error {
    int number = err::Custom;
    QString description;
};

[[noreturn]] void raise(int number, const QString& description = {});

// One error report as a procedure's handler sends it.
struct ErrorRecord {
    QString procedure;
    int number = 0;
    QString description;
    QString details;
    // A report without an error number, sent whatever was reported before it.
    bool unnumbered = false;
};

// Each library installs its own reporter (which sends the report to the service). Until one is
// installed, reports are kept in a list that tests read.
using Reporter = std::function<void(const ErrorRecord&)>;
void installReporter(Reporter reporter);
void errReport(const QString& procedure, int number, const QString& description, const QString& details = {});
inline void errReport(const QString& procedure, const Error& e, const QString& details = {})
{
    errReport(procedure, e.number, e.description, details);
}
void errReportUnnumbered(const QString& procedure, const QString& description, const QString& details = {});

// A text as an error report may carry it off the machine: every path below the program folder,
// the user's home folder or the temporary folder is cut to its file name, and such a folder
// named alone to its last part, so that no report tells the user's folder names.
QString withoutLocalPaths(QString text);
// A text as every library's error report carries it: local folders cut as above and the values
// of "code=" masked.
QString reportText(const QString& text);

// Reports that reached no installed reporter, oldest first.
const QList<ErrorRecord>& recordedReports();
void clearRecordedReports();

} // namespace common
