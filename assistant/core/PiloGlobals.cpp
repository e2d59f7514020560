/*
 * Holds the library's single set of shared values and reads the configurable addresses and lists.
 * Each setting is looked up again on every call and falls back to a built-in value, so nothing is
 * cached here.
 */
#include "assistant/core/PiloGlobals.h"

#include "common/ServiceDefaults.h"
#include "platform/Settings.h"

namespace pilo {

namespace {
PiloGlobals g_globals;
} // namespace

PiloGlobals& globals() { return g_globals; }
// Assigns defaults into the same object, so references obtained from globals() stay valid and see
// the reset values.
void resetGlobals() { g_globals = PiloGlobals(); }

QString libraryVersion() { return QStringLiteral(PILO_VERSION); }
QString revision() { return libraryVersion().section(QLatin1Char('.'), -1); }

QString defaultServiceAddress()
{
    return platform::setting(QStringLiteral("Assistant/DefaultServiceAddress"), common::shared::loopbackServiceSite()).toString();
}

QString defaultChatHost()
{
    return platform::setting(QStringLiteral("Assistant/DefaultChatHost"), QStringLiteral("127.0.0.1:%1").arg(common::shared::kServicePort)).toString();
}

QString ownDomainList()
{
    // Ten host names of the service and one numeric prefix.
    return platform::setting(QStringLiteral("Assistant/OwnDomainList"),
                             QStringLiteral("korvane.com,korvane.net,korvane.cn,qemtest.com,qemtest.net,qemtest.cn,"
                                            "pilohelper.com,pilohelper.net,pilohelper.cn,localhost,127.0.0."))
        .toString();
}

QString developerAccount()
{
    return platform::setting(QStringLiteral("Assistant/DeveloperAccount"),
                             QString::fromLatin1(common::servicedefaults::kDeveloperAccount))
        .toString();
}

QString legacyHostAddress()
{
    return platform::setting(QStringLiteral("Assistant/LegacyHostAddress"), QStringLiteral("http://10.0.0.18")).toString();
}

} // namespace pilo
