/*
 * Decides what a clicked link leads to, without navigating itself. Each of the two routers, one
 * for the web window and one for the main pane, reads the address from the link's HTML, makes it
 * absolute and compares it with known paths of the service. The first match wins, so the order of
 * the tests is part of the behaviour. The answer is an action with the address and the link's
 * plain text for the caller to carry out; a default route comes back when there is nothing to
 * follow.
 */
#include "assistant/core/WebLinkRouter.h"

#include "assistant/core/Mdl2008.h"
#include "platform/SiteAddress.h"
#include "platform/WebPane.h"

#include <QRegularExpression>

namespace pilo {

namespace {

// The cleaning every link address gets, applied to a whole text.
QString cleaned(QString text)
{
    text.remove(QLatin1Char('"'));
    for (const char* wrapper : {"javascript:ques_done('", "javascript:views('", "javascript:viewprofile('", "')"})
        text.remove(QLatin1String(wrapper));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The address of a link as the web window reads it; empty when it has none.
QString readAddress(const QString& html)
{
    QString address = platform::linkTarget(html);
    address.remove(QStringLiteral("javascript:ques_done('"));
    if (address == QLatin1String("#")) {
        // A link that goes nowhere by itself: its click handler names the page.
        const QString all = cleaned(html);
        const qsizetype at = all.indexOf(QLatin1String("onclick="));
        if (at < 0)
            return {};
        // The 8 skips "onclick=". Since cleaned() has removed quotes and wrappers, a handler
        // "javascript:views('/a.asp');return false" has become /a.asp;return false, and the part
        // before ";return" is the address. Without that ending no address is found.
        const qsizetype from = at + 8;
        const qsizetype end = all.indexOf(QLatin1String(";return"), from);
        if (end < 0)
            return {};
        address = all.mid(from, end - from);
    }
    return address;
}

bool beginsWithHttp(const QString& address) { return address.startsWith(QLatin1String("http"), Qt::CaseInsensitive); }

QString upToLastSlash(const QString& url) { return url.left(url.lastIndexOf(QLatin1Char('/')) + 1); }

LinkRoute route(LinkRoute::Action action, const QString& address, const QString& text, bool result = false)
{
    return LinkRoute{action, address, text, result};
}

} // namespace

QString linkWithTarget(const QString& outerHtml, const QString& target)
{
    // Text that does not begin with a tag, or whose tag never closes, is handed back unchanged.
    const qsizetype end = outerHtml.indexOf(QLatin1Char('>'));
    if (!outerHtml.startsWith(QLatin1Char('<')) || end < 0)
        return outerHtml;
    QString start = outerHtml.left(end);
    // Matches a double-quoted, single-quoted or bare value together with the blanks before it, so
    // removal leaves no gap.
    static const QRegularExpression attribute(QStringLiteral("\\s+target\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    start.remove(attribute);
    // The new attribute goes right behind the tag name. With "_blank", <a href=x target=_self>
    // becomes <a target="_blank" href=x>. An empty target just removes the old attribute.
    const qsizetype name = start.indexOf(QLatin1Char(' ')) < 0 ? start.size() : start.indexOf(QLatin1Char(' '));
    if (!target.isEmpty())
        start.insert(name, QStringLiteral(" target=\"%1\"").arg(target));
    return start + outerHtml.mid(end);
}

QString linkText(const QString& outerHtml)
{
    QString text;
    bool inTag = false;
    for (const QChar c : outerHtml) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            text += c;
    }
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Must stay the last replacement: "&amp;lt;" then ends as the literal text "&lt;". Done
    // earlier, it would be decoded a second time into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

LinkRoute routeWebWindowLink(const QString& tagName, const QString& outerHtml, const QString& documentUrl,
                             const QString& baseUrl, const QString& chatWebUrl, qint64 ownIndex)
{
    if (tagName.compare(QLatin1String("INPUT"), Qt::CaseInsensitive) == 0)
        return route(LinkRoute::None, {}, {}, true);
    if (tagName.compare(QLatin1String("A"), Qt::CaseInsensitive) != 0)
        return {};
    // A link to "#" goes nowhere, unless its click handler names the page to open.
    if (!outerHtml.contains(QLatin1String("onclick="))) {
        QString withoutPage = outerHtml;
        // An href may hold the page's own address in front of the "#"; with that address taken
        // out, such a link is recognised as one to "#" as well.
        if (!documentUrl.isEmpty())
            withoutPage.remove(documentUrl);
        for (const QString& html : {outerHtml, withoutPage})
            if (html.contains(QLatin1String("href=\"#\"")))
                return {};
        if (outerHtml.contains(QLatin1String("href=#")) || outerHtml.contains(QLatin1String("href='#'")))
            return {};
    }
    const bool blank = outerHtml.contains(QLatin1String("_blank"));
    const bool script = outerHtml.contains(QLatin1String("javascript:"));
    QString address = readAddress(outerHtml);
    if (address.isEmpty())
        return {};
    address = LegacyHostReplace(address);
    const QString text = linkText(outerHtml);
    // Kept before the address is made absolute, because the SecondLine route passes on the link as
    // it was written.
    const QString given = address;
    if (address.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = documentUrl.indexOf(QLatin1Char('/'), 9);
        address = (slash < 0 ? documentUrl : documentUrl.left(slash)) + address;
    } else if (!beginsWithHttp(address)) {
        address = upToLastSlash(documentUrl) + address;
    }
    // The program's own routes are taken only for the service's addresses; any other site's
    // page with the same path opens as a page.
    const QStringList service{baseUrl, chatWebUrl};
    const auto has = [&](const char* marker) { return platform::servicePathHas(address, service, QLatin1String(marker)); };
    // Tested before the trailing "#" is handled, so such an address keeps its "#".
    if (has("/zub/") || has("/test/index.asp"))
        return route(LinkRoute::SecondLine, given, text);
    if (address.endsWith(QLatin1Char('#')))
        return route(LinkRoute::None, address.chopped(1), text, true);
    if (has("/qem/about/") || has("/qem/pri/about/"))
        return route(LinkRoute::CardOffer, address, text);
    if (has("/fee/dedizu/xw.asp"))
        return route(LinkRoute::None, address, text);
    if (platform::isServiceAddress(address, QStringList{chatWebUrl}) && address.contains(QLatin1String("resshow.asp?id=")))
        return route(LinkRoute::Pump, address, text, true);
    if (has("/class/regit.asp"))
        return route(LinkRoute::StateToSub, address, text);
    // A music address with "/dr.asp?" is left to the later tests and, if none of them matches,
    // opens as an ordinary page.
    if (has("/2005/music/") && !address.contains(QLatin1String("/dr.asp?")))
        return route(LinkRoute::Music, address, text);
    if (has("/2005/events/body.asp"))
        return route(LinkRoute::Body, address, text);
    if (has("/2005/online/askforhelp.asp"))
        return route(LinkRoute::AskForHelp, address, text);
    if (address.contains(QLatin1String("/2008/ie/paper")) || address.contains(QLatin1String("/2008/ie/image"))) {
        // Posted to the host of the page shown now, whatever host the link names.
        const qsizetype hostEnd = documentUrl.indexOf(QLatin1Char('/'), 7);
        const qsizetype pathStart = address.indexOf(QLatin1Char('/'), 7);
        // The left part keeps the slash after the host and the right part starts behind its own,
        // so they join with one. The index is added with "&", which relies on the address already
        // having a query.
        const QString posted = documentUrl.left(hostEnd + 1) + address.mid(pathStart + 1) + QStringLiteral("&index=") +
                               QString::number(ownIndex);
        return route(LinkRoute::PostHere, posted, text);
    }
    if (has("/group/private/exit.asp"))
        return route(LinkRoute::CloseWindow, address, text);
    if (has("/xw_end.asp"))
        return route(LinkRoute::EndLibrary, address, text);
    // A plain link stays in this window; "_blank" or a script anywhere in the link's HTML asks for
    // a new one.
    if (!blank && !script)
        return route(LinkRoute::OpenHere, address, text);
    return route(LinkRoute::NewWindow, address, text);
}

LinkRoute routeMainPaneLink(const QString& tagName, const QString& outerHtml, const QString& documentUrl,
                            const QString& baseUrl, const QString& chatWebUrl, qint64 ownIndex)
{
    if (tagName.compare(QLatin1String("A"), Qt::CaseInsensitive) != 0)
        return {};
    // Stricter than the web window: a link to "#" in these spellings is dropped even if it has a
    // click handler, and so is any script link.
    if (outerHtml.contains(QLatin1String("href=\"#\"")) || outerHtml.contains(QLatin1String("href=#")) ||
        outerHtml.contains(QLatin1String("javascript:")))
        return {};
    QString address = readAddress(outerHtml);
    if (address.isEmpty())
        return {};
    const QString text = linkText(outerHtml);
    // A leading "/" is resolved against the service base here, not against the host of the page
    // shown as in the web window.
    if (address.startsWith(QLatin1Char('/')))
        address = baseUrl + address;
    else if (!beginsWithHttp(address))
        address = upToLastSlash(documentUrl) + address;
    if (address.endsWith(QLatin1Char('#')))
        return route(LinkRoute::None, address.chopped(1), text);
    // Done after the address is absolute, so a host that came from the page or the base passes
    // through the replacement too.
    address = LegacyHostReplace(address);
    // Every route but the system browser is the service's: decided on the parsed address,
    // with the markers read in its path.
    const QStringList bases{baseUrl, chatWebUrl};
    const bool service = platform::isServiceAddress(address, bases);
    const auto has = [&](const char* part) { return platform::servicePathHas(address, bases, QLatin1String(part)); };
    if (has("/kyx") || has("/test/index.asp"))
        return route(LinkRoute::SecondLine, address, text);
    if (has("/qem/about/"))
        return route(LinkRoute::CardOffer, address, text);
    // The gate for all tests below: past this point the address is an ".asp" page of the service.
    // Other sites, the two excluded paths and the service's other files go to the system browser.
    if (!service || has("/js_asp_gb/") || has("/alipay/") || !has(".asp"))
        return route(LinkRoute::SystemBrowser, address, text);
    if (has("/fee/dedizu/xw.asp"))
        return route(LinkRoute::None, address, text);
    if (has("/2005/music/"))
        return route(LinkRoute::Music, address, text);
    if (has("/2005/events/body.asp"))
        return route(LinkRoute::Body, address, text);
    if (has("/2005/online/askforhelp.asp"))
        return route(LinkRoute::AskForHelp, address, text);
    if (has("/group/private/exit.asp"))
        return route(LinkRoute::CloseWindow, address, text);
    const auto onPageHost = [&] {
        // The authority includes a port if the page has one, so the rebuilt address reaches the
        // same server as the page shown.
        const QString host = QUrl(documentUrl).authority();
        const qsizetype pathStart = address.indexOf(QLatin1Char('/'), 7);
        return QStringLiteral("http://") + host + QLatin1Char('/') + address.mid(pathStart + 1);
    };
    // The lists are posted in the pane, while the single views open a new window and carry the
    // user's index.
    if (has("/2008/ie/paperlist.asp") || has("/2008/ie/imagelist.asp"))
        return route(LinkRoute::PostHere, onPageHost(), text);
    if (has("/2008/ie/paperview.asp") || has("/2008/ie/imageview.asp"))
        return route(LinkRoute::NewWindow, onPageHost() + QStringLiteral("&index=") + QString::number(ownIndex), text);
    const auto script = [](const QString& url) {
        const qsizetype at = url.indexOf(QLatin1String(".asp"));
        return at < 0 ? QString() : url.left(at + 4);
    };
    // Covers links such as paging: from /l.asp?p=1 to /l.asp?p=2 both sides reduce to /l.asp, so
    // the pane is reused. Host and path must match exactly, and "_blank" rules it out.
    if (!outerHtml.contains(QLatin1String("_blank")) && !script(documentUrl).isEmpty() && script(address) == script(documentUrl))
        return route(LinkRoute::PostInPlace, address, text);
    return route(LinkRoute::NewWindow, address, text);
}

} // namespace pilo
