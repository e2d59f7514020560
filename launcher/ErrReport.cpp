#include "launcher/ErrReport.h"

#include "common/ErrorReport.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SysInfo.h"

#include <QRegularExpression>

namespace launcher {

namespace {

bool g_reporting = false;

// Blanks and line breaks in the forms the service has always read, then percent-encoded, so
// that "&", "#", "%" or "=" in a text can neither cut nor add a field.
QString encodeValue(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("///")).replace(QLatin1Char(' '), QLatin1Char('_'));
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (char ch : platform::codepage::toGbk(value)) {
        const uchar c = uchar(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          QByteArray("-_.~/:(),@!*$;").contains(char(c));
        if (keep) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

void send(const QString& name, const QString& number, const QString& description, const QString& details)
{
    if (g_reporting)
        return; // the failure of a report is not reported again
    g_reporting = true;
    const QString url = state().mainHostAddress + QStringLiteral("/qem/pri/qem_error.asp") +
                        ErrQuery(name, number, description, details);
    QString answer;
    InetFunc(url, answer, nullptr, true, true, true, QStringLiteral("GET"), 8);
    g_reporting = false;
}

void deadlyError(int number)
{
    const int answer = platform::msgBox(
        QStringLiteral("Sorry, Deadly Error!\r\nWould you update to the lasted new version for resolving this problem?"),
        platform::mb::YesNo | platform::mb::Question | platform::mb::SystemModal, QStringLiteral("Message"));
    if (answer == platform::mb::Yes)
        platform::shellOpen(state().mainHostAddress + QStringLiteral("/qem/download.asp"));
    else
        FailCodeMsg(QStringLiteral("DE:%1").arg(number));
    AppEnd();
}

} // namespace

QString redactCodes(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("(code=)[^&\\s/]*"), QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(code, QStringLiteral("\\1***"));
}

QString ErrQuery(const QString& name, const QString& number, const QString& description, const QString& details)
{
    const LauncherState& s = state();
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyy-MM-dd.hh:mm:ss"));
    const QString fullDetails = redactCodes(details) + QLatin1Char('[') + stamp + QLatin1Char('/') +
                                (s.telvora ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("/0]/(") +
                                platform::sysInfoReportText(s.sysInfo) + QLatin1Char(')');
    return QStringLiteral("?func=") + encodeValue(name) + QStringLiteral("&errnum=") + encodeValue(number) +
           QStringLiteral("&errdes=") + encodeValue(redactCodes(description)) + QStringLiteral("&details=") +
           encodeValue(fullDetails) + QStringLiteral("&name=&ver=") + QString::number(defaults::kRevision);
}

void ErrReport(const QString& name, int number, const QString& description, const QString& details)
{
    try {
        LauncherState& s = state();
        const bool sendIt = number != s.lastReportedError || (number == common::err::Custom && name != QLatin1String("InetFunc"));
        s.lastReportedError = number;
        if (sendIt)
            send(name, QString::number(number), description, details);
        if (number == 339 || number == 372)
            deadlyError(number);
    } catch (...) {
    }
}

void ErrReportUnnumbered(const QString& name, const QString& description, const QString& details)
{
    try {
        send(name, QString(), description, details);
    } catch (...) {
    }
}

void installLauncherReporter()
{
    common::installReporter([](const common::ErrorRecord& r) { ErrReport(r.procedure, r.number, r.description, r.details); });
}

void resetErrReport() { g_reporting = false; }

} // namespace launcher
