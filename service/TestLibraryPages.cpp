#include "service/Pages.h"
#include "service/Server.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServiceReports, "qem.service.reports")

namespace service {

namespace {

// The error page that the libraries report their failures to.
constexpr const char* kErrorPage = "/qem/pri/qem_error.asp";

} // namespace

void registerTestLibraryPages(Server& server)
{
    server.addPage(QLatin1String(kErrorPage), [](Call& call) {
        // The request log keeps the whole decoded query; the fields go to the service's log.
        QStringList fields;
        for (const auto& field : decodeFields(call.rawQuery(), false)) {
            const QString value = field.first.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("***")
                : field.second;
            fields << field.first + QLatin1Char('=') + value;
        }
        qCInfo(lcServiceReports).noquote() << "error report:" << fields.join(QLatin1String(" | "));
        call.answer(QStringLiteral("OK."));
    });
}

} // namespace service
