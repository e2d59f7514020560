#pragma once

#include "assistant/core/WebLinkRouter.h"
#include "platform/WebPane.h"

class QMenu;

// What the main window's web pane does with its pages: the link router's decisions carried out,
// foreign and error pages kept out, the Big5 conversion, and the keys the pane's pages get. The
// main window connects its page browsers to these.
namespace pilo {

// Carries out the routes both routers share (the second line, the card offer, the music box,
// the chart, a help request); false for any other route.
bool carryOutSharedRoute(const LinkRoute& route);

// Routes and carries out a link clicked in a page browser of the main window. `postedInPlace`
// is set when the link was posted into the same browser (the main window shows its waiting
// picture then).
LinkRoute mainPaneLinkClicked(platform::WebPane* pane, const QString& outerHtml, bool* postedInPlace = nullptr);

// A page browser's document completed: a foreign page or a browser error page is replaced by the
// blank page (false: nothing else is to happen); a service page is converted in Big5 mode.
bool mainPaneDocumentComplete(platform::WebPane* pane, const QUrl& url);

// The pane's key rules: Esc does nothing; F5 and keys with Ctrl show key code 67, but End and
// Home with Ctrl.
platform::KeyRules mainPaneKeyRules();

// Whether text selection is allowed on a page (not on the protected pages).
bool mainPaneSelectionAllowed(const QString& address);

// The pane's click rule for INPUT elements: one with a form among its ten nearest ancestors
// takes the click as usual; one outside any form does nothing.
platform::InputRules mainPaneInputRules();

// The chat's help request and member-information links, for the routers of every web page: the
// web window seams when a test set them, else the main window's chat features (nothing while
// there is no main window).
void askForHelpSend();
bool infoLinkShow(const QString& address, int flag);

class WebEditMenu;
// The pane's edit menu: the shared items 1 to 11 and a closing separator, item 12.
WebEditMenu* mainPaneEditMenu(QWidget* parent);
// Sets the edit menu up for a right click in the pane (the further-services menu, when given,
// goes under it). False on the face page, where no menu opens.
bool mainPaneContextMenu(platform::WebPane* pane, const platform::ContextMenuEvent& event, WebEditMenu* menu,
                         QMenu* moreServices = nullptr);
// Runs item n of the pane's edit menu. Refresh (9) keeps the page's scroll position, which the
// next completed document takes back (mainPaneDocumentComplete); the window shows its waiting
// picture then.
void mainPaneMenuCommand(platform::WebPane* pane, int n, QWidget* owner);

} // namespace pilo
