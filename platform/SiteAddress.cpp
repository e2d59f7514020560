/*
 * Decides whether an address belongs to one of several base addresses by comparing parsed parts.
 * The string forms parse first and then share the QUrl form, which accepts the first base whose
 * site matches and whose path encloses the address.
 */
#include "platform/SiteAddress.h"

namespace platform {

namespace {

bool webScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

QUrl parsed(const QString& address) { return QUrl(address.trimmed()); }

// The base's path as the prefix of its addresses' paths, without a closing slash.
QString basePath(const QUrl& base)
{
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool underBase(const QUrl& address, const QUrl& base)
{
    if (!sameSite(address, base))
        return false;
    const QString prefix = basePath(base);
    if (prefix.isEmpty())
        return true;
    const QString path = address.path();
    // The added slash keeps the match to whole path segments: base "/api" takes "/api" and
    // "/api/x" but not "/apix".
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

} // namespace

bool sameSite(const QUrl& a, const QUrl& b)
{
    // Only the first scheme is tested, since the second must equal it below.
    if (!a.isValid() || !b.isValid() || !webScheme(a.scheme()) || a.host().isEmpty())
        return false;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool isServiceAddress(const QUrl& address, const QStringList& bases)
{
    for (const QString& base : bases)
        if (!base.trimmed().isEmpty() && underBase(address, parsed(base)))
            return true;
    return false;
}

bool isServiceAddress(const QString& address, const QStringList& bases)
{
    return isServiceAddress(parsed(address), bases);
}

bool servicePathHas(const QString& address, const QStringList& bases, const QString& marker)
{
    const QUrl url = parsed(address);
    return isServiceAddress(url, bases) && url.path().contains(marker);
}

} // namespace platform
