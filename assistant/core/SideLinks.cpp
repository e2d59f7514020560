/*
 * Turns a clicked link into an absolute address and a place to open it, and judges whether a
 * completed page gives way to the blank page. Both functions work from their arguments alone and
 * keep no state, so the caller does the navigating.
 */
#include "assistant/core/SideLinks.h"

#include "platform/SiteAddress.h"
#include "platform/WebPane.h"

namespace pilo {

SideRoute routeSideLink(SidePage page, const QString& outerHtml, const QString& pageUrl, const QString& baseUrl)
{
    SideRoute r;
    QString a = platform::linkTarget(outerHtml);
    if (a.isEmpty())
        return r;
    // Three forms are resolved: "/x.asp" goes behind the base, an "http" address stays, and
    // "x.asp" joins the folder of the page. A pageUrl without "/" yields an empty folder, which
    // leaves the link relative.
    if (a.startsWith(QLatin1Char('/')))
        a = baseUrl + a;
    else if (!a.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        a = pageUrl.left(pageUrl.lastIndexOf(QLatin1Char('/')) + 1) + a;
    if ((page == SidePage::MusicList || page == SidePage::BookList) && a.endsWith(QLatin1Char('#')))
        a.chop(1);
    r.address = a;
    const auto has = [&](const char* part) { return a.contains(QLatin1String(part)); };
    switch (page) {
    case SidePage::MusicList:
        if (has("/2005/music/index.asp")) {
            r.target = SideRoute::ListPane;
            r.waiting = true;
        } else {
            r.target = has("/SG.") ? SideRoute::ContentPane : SideRoute::WebWindow;
        }
        break;
    case SidePage::MusicPlayer:
        r.target = has("/SG.") ? SideRoute::ContentPane : SideRoute::WebWindow;
        break;
    case SidePage::BookList:
        // The list page must be tested first, because it is an ".asp" page too and would otherwise
        // end in the web window.
        if (has("/2005/book/index.asp"))
            r.target = SideRoute::ListPane;
        else if (has(".asp") && platform::isServiceAddress(a, {baseUrl}))
            r.target = has("/book/goto.asp") ? SideRoute::ContentPane : SideRoute::WebWindow;
        else
            r.target = SideRoute::SystemBrowser;
        break;
    case SidePage::BookContent:
        r.target = (has("/info.asp?id=") || has("/dr.asp?id=") || has("/e.asp?id=") || has("/note_form.asp?id="))
                       ? SideRoute::WebWindow
                       : SideRoute::ContentPane;
        break;
    }
    return r;
}

bool sidePaneBlanked(SidePage page, const QString& address, const QString& text, const QString& baseUrl)
{
    if (text.contains(QLatin1String("Internet Explorer")) || text.contains(QLatin1String("Please try the following:")))
        return true;
    const bool blank = address == QLatin1String("about:blank");
    if (!address.isEmpty() && !blank && (baseUrl.isEmpty() || !address.startsWith(baseUrl)))
        return true;
    // The blank page is exempt, or it would ask to be blanked again for lacking the mark.
    return page == SidePage::MusicPlayer && !blank && !text.contains(QStringLiteral("《"));
}

} // namespace pilo
