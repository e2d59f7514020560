/*
 * Turns a failure into a web request and, for the developer account, a line in a local log. The
 * reporter installed at the end passes the shared helpers' failures to ErrRecord, which builds the
 * address with errRecordAddress; both outputs mask login values in the detail. The last number
 * sent is kept in the globals.
 */
#include "assistant/core/ErrRecord.h"

#include "assistant/core/PiloGlobals.h"
#include "common/ErrorReport.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/Inet.h"
#include "platform/Settings.h"

#include <QFile>
#include <QRegularExpression>

namespace pilo {

QString maskLoginValues(const QString& text)
{
    // The field must start the text or follow "?" or "&", so "userid=5" is left alone.
    // "?ID=ann&v=2" becomes "?ID=***&v=2".
    static const QRegularExpression id(QStringLiteral("((?:^|[?&])id=)[^&#]*"), QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(id, QStringLiteral("\\1***"));
}

QString errRecordAddress(const QString& name, const QVariant& number, const QString& description, const QVariant& detail)
{
    // The query-value form: the form-value form leaves "?" and "#" as they are, and a detail
    // holding an address would cut the report short or make it a malformed request.
    using common::url::queryValue;
    const PiloGlobals& g = globals();
    // The detail is masked before it is encoded; afterwards its "=" would be encoded and the
    // pattern would find nothing.
    return g.ChatWebURL + QStringLiteral("/2008/error/pilo_err.asp?func=") + queryValue(name) + QStringLiteral("&errnum=") +
           queryValue(number.toString()) + QStringLiteral("&errdes=") + queryValue(common::reportText(description)) + QStringLiteral("&details=") +
           queryValue(maskLoginValues(common::reportText(detail.toString()))) + QStringLiteral("&name=") + queryValue(g.memberName) +
           QStringLiteral("&ver=") + revision();
}

void ErrRecord(const QString& name, const QVariant& number, const QString& description, const QVariant& detail)
{
    try {
        PiloGlobals& g = globals();
        const qint64 n = number.toLongLong();
        // Only the last number is remembered, so 5, 7, 5 sends three reports and 5, 5 one. A
        // number that is not numeric counts as 0.
        if (name != QLatin1String("InetFunc") && n != g.lastErrNum) {
            platform::Inet inet;
            inet.OpenURL(errRecordAddress(name, number, description, detail));
            // Set after the request, so one that throws leaves the number unsent.
            g.lastErrNum = n;
        }
        const QString developer = developerAccount();
        // Without the empty check, an unset developer account would match an empty member name.
        if (!developer.isEmpty() && g.memberName == developer) {
            QFile log(platform::programFile(QStringLiteral("error.log")));
            if (log.open(QIODevice::Append | QIODevice::Text)) {
                const QString line = platform::clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                                     QStringLiteral(" func = ") + name + QStringLiteral(" errnum=") + number.toString() +
                                     QStringLiteral(" errdes=") + common::reportText(description) + QStringLiteral(" details=") +
                                     maskLoginValues(common::reportText(detail.toString())) + QStringLiteral(" name=") + g.memberName +
                                     QStringLiteral(" ver=") + revision() + QLatin1Char('\n');
                log.write(line.toUtf8());
            }
        }
    } catch (...) {
    }
}

void installAssistantReporter()
{
    common::installReporter([](const common::ErrorRecord& r) { ErrRecord(r.procedure, r.number, r.description, r.details); });
}

} // namespace pilo
