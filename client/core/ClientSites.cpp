/*
 * Looks up the site addresses and caption texts in the settings at each call and keeps no copy
 * here. The sites fall back to the main site in the client state, so they follow it when the
 * launcher writes another one; the portal login tries the partner site first.
 */
#include "client/core/ClientSites.h"

#include "client/core/ClientState.h"
#include "platform/Settings.h"

namespace qemm {

namespace {

QString site(const char* key, const QString& fallback)
{
    QString s = platform::setting(QLatin1String(key), fallback).toString().trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

} // namespace

QString serviceDomain() { return platform::setting(QStringLiteral("Client/ServiceDomain"), mainHostName()).toString(); }
QString accountSite() { return site("Client/AccountSite", state().MainSite); }
QString sisterSite() { return site("Client/SisterSite", state().MainSite); }
QString partnerSite() { return site("Client/PartnerSite", state().MainSite); }
QString portalLoginSite() { return site("Client/PortalLoginSite", partnerSite()); }

QString productTitle()
{
    return platform::setting(QStringLiteral("Texts/ProductTitle"), QStringLiteral("QEM专业心理测评系统")).toString();
}

QString productTitleEnglish()
{
    return platform::setting(QStringLiteral("Texts/ProductTitleEnglish"), QStringLiteral("QEM Professional Assessment")).toString();
}

QString productYears() { return platform::setting(QStringLiteral("Texts/ProductYears"), QStringLiteral("2004-2026")).toString(); }

QString registerCaption()
{
    return platform::setting(QStringLiteral("Texts/RegisterCaption"), QStringLiteral("免费申请QEM会员帐号")).toString();
}

QString versionText()
{
    const QStringList parts = libraryVersion().split(QLatin1Char('.'));
    if (parts.size() < 4)
        return libraryVersion();
    return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[3];
}

} // namespace qemm
