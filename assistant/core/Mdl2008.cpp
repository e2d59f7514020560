/*
 * Classifies addresses by substring tests and works out where a clicked link leads. GetUrlInfo
 * does the most: it strips quotes, finds the href, completes a relative address and compares page
 * keys from UrlPathKey to choose the window. IsServiceUrl and LegacyHostReplace read the global
 * settings at each call, so later changes take effect at once.
 */
#include "assistant/core/Mdl2008.h"

#include "platform/SiteAddress.h"
#include "assistant/core/PiloGlobals.h"
#include "common/EmailCheck.h"
#include "common/ErrorReport.h"
#include "platform/CodePage.h"
#include "platform/WebPane.h"

#include <QStringList>

namespace pilo {

bool IsForeignUrl(const QString& address)
{
    // An empty entry is skipped because every string contains the empty string, which would make
    // all addresses count as own.
    for (const QString& entry : ownDomainList().split(QLatin1Char(',')))
        if (!entry.isEmpty() && address.contains(entry))
            return false;
    return true;
}

bool IsServiceUrl(const QString& address)
{
    const PiloGlobals& g = globals();
    return platform::isServiceAddress(address, {g.BaseURL, g.ChatWebURL}) || address == QLatin1String("about:blank");
}

bool IsNotErrorPage(const QString& pageText)
{
    return !pageText.contains(QLatin1String("Please try the following:")) && !pageText.contains(QLatin1String("Internet Explorer"));
}

bool IsChatPagePath(const QString& address)
{
    return address.contains(QLatin1String("/2008/ie/")) || address.contains(QLatin1String("/2008/pubxw/")) ||
           address.contains(QLatin1String("/2005/online/"));
}

QString UrlPathKey(const QString& address)
{
    QString key = address.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const int scheme = int(key.indexOf(QLatin1String("http://")));
    if (scheme >= 0)
        key = key.mid(scheme + 7);
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Repeated because one pass over "////" still leaves "//".
    while (key.contains(QLatin1String("//")))
        key.replace(QLatin1String("//"), QLatin1String("/"));
    return key;
}

QString LegacyHostReplace(const QString& text)
{
    const QString legacy = legacyHostAddress();
    // Replacing an empty string would insert the base between all characters.
    if (legacy.isEmpty())
        return text;
    return QString(text).replace(legacy, globals().ChatWebURL);
}

bool GetUrlInfo(const QString& tagName, const QString& outerHtml, const QString& currentPage, QString& linkAddress,
                bool& newWindow)
{
    if (tagName.compare(QLatin1String("A"), Qt::CaseInsensitive) != 0)
        return false;
    QString html = outerHtml;
    html.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    const QString lower = html.toLower();
    newWindow = false;
    if (lower.contains(QLatin1String("href=#"))) {
        linkAddress = currentPage;
        return true;
    }
    if (lower.contains(QLatin1String("target=_blank")))
        newWindow = true;
    int from = 0, length = 0;
    if (!platform::hrefValueSpan(lower, from, length))
        return false;
    // The span was found in the lower-case copy but is cut from html, so the address keeps its
    // case.
    QString address = html.mid(from, length);
    // Resolved against the page's folder: "c.asp" on a page ending "/a/b.asp" becomes an address
    // ending "/a/c.asp".
    if (!address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        address = currentPage.left(currentPage.lastIndexOf(QLatin1Char('/')) + 1) + address;
    if (address.endsWith(QLatin1Char('#'))) {
        address.chop(1);
        newWindow = false;
    } else {
        // Keys ignore the query, so going from "list.asp?p=1" to "list.asp?p=2" stays in the same
        // window.
        newWindow = UrlPathKey(currentPage).toLower() != UrlPathKey(address).toLower();
    }
    linkAddress = address;
    return true;
}

bool EmailValid(const QString& text) { return common::isEmailValid(text); }

} // namespace pilo
