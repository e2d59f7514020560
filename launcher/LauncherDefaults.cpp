/*
 * Supplies the launcher's installation-dependent values: every getter looks up a run-time setting
 * and falls back to a built-in default. Nothing is cached here, so each call asks the settings
 * again.
 */
#include "launcher/LauncherDefaults.h"

#include "platform/Settings.h"

namespace launcher::defaults {

namespace {

QString text(const char* key, const QString& builtIn)
{
    return platform::setting(QLatin1String(key), builtIn).toString();
}

QString loopback() { return QStringLiteral("127.0.0.1:%1").arg(kServicePort); }

} // namespace

QString baseAddressKey(int index) { return QStringLiteral("Launcher/BaseAddress%1").arg(index); }

QString builtInBaseAddress(int index)
{
    // Each base address has a path of its own on the one stand-in service.
    const QString host = index <= 7 ? QStringLiteral("localhost:%1").arg(kServicePort) : loopback();
    // Index 3 gives "localhost" with the service port and the path "/b3/"; 8 and 9 use the numeric
    // host.
    return QStringLiteral("http://%1/b%2/").arg(host).arg(index);
}

// The order matters: GetServerPair tries the addresses from first to last and stops at the first
// usable answer. It appends its path directly, so a configured address must end with a slash.
QStringList baseAddresses()
{
    QStringList list;
    for (int i = 1; i <= kBaseAddressCount; ++i) {
        const QString address = platform::setting(baseAddressKey(i), builtInBaseAddress(i)).toString().trimmed();
        if (!address.isEmpty())
            list << address;
    }
    return list;
}

QString mainHost() { return text("Launcher/MainHost", loopback()); }
QString assistantHost() { return text("Launcher/AssistantHost", loopback()); }
QString uninstallSite() { return text("Launcher/UninstallSite", QStringLiteral("http://") + loopback()); }
QString supportEmail() { return text("Launcher/SupportEmail", QStringLiteral("support@korvane.invalid")); }
QString serviceHostName() { return text("Launcher/HostName", QStringLiteral("127.0.0.1")); }
QString productTitle() { return text("Launcher/ProductTitle", QStringLiteral("Korvane Online Evaluation")); }

qint64 inflateCap()
{
    bool ok = false;
    const qint64 v = platform::setting(QLatin1String(kInflateCapKey)).toLongLong(&ok);
    // A missing, non-numeric, zero or negative setting falls back to the built-in 268435456 bytes
    // (256 MiB).
    return ok && v > 0 ? v : kInflateCap;
}

} // namespace launcher::defaults
