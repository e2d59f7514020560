/*
 * Turns errors into GET requests to the main host's error page. Shared helpers arrive through the
 * installed reporter and launcher code calls ErrReport directly; both ways build the address with
 * ErrQuery and send it with InetFunc. The last reported number in the launcher's state holds back
 * repeats, and a flag stops a report from starting another one.
 */
#include "launcher/ErrReport.h"

#include "common/CodeMask.h"
#include "common/ErrorReport.h"
#include "common/UrlEncode.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SysInfo.h"


namespace launcher {

namespace {

// True while a report is being sent. InetFunc can itself end in a report, which would otherwise
// call send again without end.
bool g_reporting = false;

void send(const QString& name, const QString& number, const QString& description, const QString& details)
{
    if (g_reporting)
        return; // the failure of a report is not reported again
    g_reporting = true;
    const QString url = state().mainHostAddress + QStringLiteral("/qem/pri/qem_error.asp") +
                        ErrQuery(name, number, description, details);
    QString answer;
    // The answer is received but not used.
    InetFunc(url, answer, nullptr, true, true, true, QStringLiteral("GET"), 8);
    g_reporting = false;
}

void deadlyError(int number)
{
    // Either reply ends the launcher. Yes opens the download page first; anything else shows a
    // code such as "DE:339".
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

QString ErrQuery(const QString& name, const QString& number, const QString& description, const QString& details)
{
    const LauncherState& s = state();
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyy-MM-dd.hh:mm:ss"));
    // The details gain a suffix with the time, the telvora flag and the system information. It is
    // added after reportText has treated the caller's text, so the suffix itself is only
    // percent-encoded.
    const QString fullDetails = common::reportText(details) + QLatin1Char('[') + stamp + QLatin1Char('/') +
                                (s.telvora ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("/0]/(") +
                                platform::sysInfoReportText(s.sysInfo) + QLatin1Char(')');
    return QStringLiteral("?func=") + common::url::reportValue(name) + QStringLiteral("&errnum=") + common::url::reportValue(number) +
           QStringLiteral("&errdes=") + common::url::reportValue(common::reportText(description)) + QStringLiteral("&details=") +
           common::url::reportValue(fullDetails) + QStringLiteral("&name=&ver=") + QString::number(defaults::kRevision);
}

void ErrReport(const QString& name, int number, const QString& description, const QString& details)
{
    // Callers use this inside their own catch blocks, so nothing may be thrown out of it.
    try {
        LauncherState& s = state();
        // Just the previous number is remembered: the errors 13, 13, 70, 13 give three reports,
        // since the last 13 differs from 70.
        const bool sendIt = number != s.lastReportedError || (number == common::err::Custom && name != QLatin1String("InetFunc"));
        s.lastReportedError = number;
        if (sendIt)
            send(name, QString::number(number), description, details);
        // Tested even when the report was held back as a repeat.
        if (number == 339 || number == 372)
            deadlyError(number);
    } catch (...) {
    }
}

void ErrReportUnnumbered(const QString& name, const QString& description, const QString& details)
{
    try {
        // Leaves the last reported number alone, so an unnumbered report does not affect which
        // numbered one counts as a repeat.
        send(name, QString(), description, details);
    } catch (...) {
    }
}

void installLauncherReporter()
{
    common::installReporter([](const common::ErrorRecord& r) {
        if (r.unnumbered)
            ErrReportUnnumbered(r.procedure, r.description, r.details);
        else
            ErrReport(r.procedure, r.number, r.description, r.details);
    });
}

void resetErrReport() { g_reporting = false; }

} // namespace launcher
