/*
 * Holds the process-wide values and window hooks of the library, reads its settings with built-in
 * fallbacks, and runs operations under the shared error rule. globals() and seams() hand out
 * references to single objects, so a change made by one module is seen by the others. trapped()
 * reads ErrTrapOn from those same values at the moment of a failure, so an operation that changes
 * the flag also changes how its own later error is handled.
 */
#include "secondline/core/ZubGlobals.h"
#include "secondline/core/MainState.h"
#include "secondline/core/CurrentRecords.h"

#include "common/ErrorReport.h"
#include "platform/Settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZub, "qem.secondline")

namespace zub {

namespace {
ZubGlobals g_globals;
Seams g_seams;
} // namespace

ZubGlobals& globals() { return g_globals; }

// Leaves g_seams alone, so hooks installed by the windows survive a new library instance.
void resetGlobals()
{
    g_globals = ZubGlobals();
    resetMainState();
    resetCurrentRecords();
}

Seams& seams() { return g_seams; }

QString libraryVersion() { return QStringLiteral(ZUB_VERSION); }

QString shortVersion()
{
    const QStringList p = libraryVersion().split(QLatin1Char('.'));
    return p.value(0) + QLatin1Char('.') + p.value(1) + QLatin1Char('.') + p.value(3);
}

QString revision() { return libraryVersion().section(QLatin1Char('.'), 3, 3); }

QString defaultServerAddress()
{
    return platform::setting(QStringLiteral("SecondLine/DefaultServerAddress"), QStringLiteral("192.0.2.10")).toString();
}

QString developerNetworkPrefix()
{
    return platform::setting(QStringLiteral("SecondLine/DeveloperNetworkPrefix"), QStringLiteral("http://10.26.3.")).toString();
}

QString developerAccount() { return platform::setting(QStringLiteral("SecondLine/DeveloperAccount")).toString(); }

QString downloadHostName() { return platform::setting(QStringLiteral("SecondLine/DownloadHostName"), QStringLiteral("ZUB")).toString(); }

bool trapped(const QString& name, const QString& detail, const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const common::Error& e) {
        // The flag chooses between report and log; either way the exception stops here and the
        // caller gets false.
        if (g_globals.ErrTrapOn)
            common::errReport(name, e.number, e.description, detail);
        else
            qCWarning(lcZub) << "untrapped error in" << name << e.number << e.description << detail;
    } catch (const std::exception& e) {
        // A standard exception carries no error number, so it is reported under Custom.
        if (g_globals.ErrTrapOn)
            common::errReport(name, common::err::Custom, QString::fromLocal8Bit(e.what()), detail);
        else
            qCWarning(lcZub) << "untrapped error in" << name << e.what() << detail;
    }
    return false;
}

} // namespace zub
