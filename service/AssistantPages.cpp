// The assistant's pages: the error report, kept decoded so that a test (or the developer reading
// the log) sees the values exactly as the assistant meant them.
#include "service/Pages.h"
#include "service/Server.h"

namespace service {

namespace {
constexpr const char* kErrorPage = "/2008/error/pilo_err.asp";
} // namespace

QList<QList<QPair<QString, QString>>> assistantErrorReports(const Server& server)
{
    return errorReports(server, QLatin1String(kErrorPage));
}

void registerAssistantPages(Server& server)
{
    // The assistant encodes each value as a form value: a blank travels as "+".
    addErrorReportPage(server, QLatin1String(kErrorPage), true, QStringLiteral("assistant error report"));
}

} // namespace service
