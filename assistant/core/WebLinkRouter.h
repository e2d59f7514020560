#pragma once

#include <QString>

// Where a link clicked in one of the assistant's web pages leads: the routers of the one-page web
// window and of the main window's pane read the link's markup and decide, by ordered address
// tests, what the window does. The windows carry the decisions out.
namespace pilo {

struct LinkRoute {
    enum Action {
        None,           // nothing happens
        SecondLine,     // load the second-line loader
        CardOffer,      // the prepaid-card offer for the address
        Pump,           // pump window messages (the browser follows the link)
        StateToSub,     // the host sees "SUB."
        Music,          // the music box on the address
        Body,           // the biorhythm chart
        AskForHelp,     // send a help request
        PostHere,       // post the address into this pane (WebTo, empty body)
        CloseWindow,    // unload this window (the main window: as by its close button)
        EndLibrary,     // unload this window, library state "END."
        OpenHere,       // open in this window: foreign by GET, own by post
        NewWindow,      // a member-information link, else a new web window captioned `text`
        SystemBrowser,  // the system's web browser (http and https only)
        PostInPlace,    // the main pane: posted into the current browser, in-place flag set
    };
    Action action = None;
    QString address;
    QString text;   // the link's text, for a caption
    bool result = false; // whether the browser acts on the click itself
};

// The link's own text: its markup without tags, the common entities decoded, trimmed.
QString linkText(const QString& outerHtml);

// The link's outer HTML with its start tag's target attribute replaced: none when `target` is
// empty, else target="<target>" (the menus' "open here" and "open in a new window").
QString linkWithTarget(const QString& outerHtml, const QString& target);

// The one-page web window's router: the clicked element's tag and outer HTML, the document's
// address, the service's and the chat's web bases and the member's own index. The program's
// own routes (second line, card offer, music, closing, ending) are taken only for addresses of
// the service (platform/SiteAddress.h).
LinkRoute routeWebWindowLink(const QString& tagName, const QString& outerHtml, const QString& documentUrl,
                             const QString& baseUrl, const QString& chatWebUrl, qint64 ownIndex);

// The main window pane's router (an INPUT is the page's business and is not asked here).
LinkRoute routeMainPaneLink(const QString& tagName, const QString& outerHtml, const QString& documentUrl,
                            const QString& baseUrl, const QString& chatWebUrl, qint64 ownIndex);

} // namespace pilo
