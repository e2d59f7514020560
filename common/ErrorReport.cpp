#include "common/ErrorReport.h"

namespace common {

namespace {
Reporter g_reporter;
QList<ErrorRecord> g_recorded;
} // namespace

void raise(int number, const QString& description) { throw Error{number, description}; }

void installReporter(Reporter reporter) { g_reporter = std::move(reporter); }

namespace {

void deliver(const ErrorRecord& record)
{
    if (g_reporter) {
        try {
            g_reporter(record);
        } catch (...) {
            // A failing report is not reported again.
        }
        return;
    }
    g_recorded.append(record);
}

} // namespace

void errReport(const QString& procedure, int number, const QString& description, const QString& details)
{
    deliver(ErrorRecord{procedure, number, description, details});
}

void errReportUnnumbered(const QString& procedure, const QString& description, const QString& details)
{
    deliver(ErrorRecord{procedure, 0, description, details, true});
}

const QList<ErrorRecord>& recordedReports() { return g_recorded; }
void clearRecordedReports() { g_recorded.clear(); }

} // namespace common
