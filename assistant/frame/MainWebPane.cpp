/*
 * Carries out what happens in a page browser of the main window: clicked links, completed
 * documents, right clicks, menu commands and key rules. A click goes through the link router, and
 * the chosen route is tried first against the shared ones. A refresh spans two steps:
 * mainPaneMenuCommand stores the scroll position as a property of the pane and posts the page
 * again, and mainPaneDocumentComplete takes it back when a page has arrived. Addresses and
 * language come from globals(), membership from meInfo().
 */
#include "assistant/frame/MainWebPane.h"

#include "platform/SiteAddress.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/frame/FrmPilo_Body.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/FrmZUB_Loader.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "assistant/frame/WebEditMenu.h"
#include "common/ErrorReport.h"
#include "common/LangWrap.h"
#include "platform/Shell.h"

#include <QAction>

namespace pilo {

namespace {
// The scroll position a refresh from the edit menu keeps for the page it posts again.
const char* const kRememberedScroll = "rememberedScroll";
} // namespace

bool carryOutSharedRoute(const LinkRoute& route)
{
    switch (route.action) {
    case LinkRoute::SecondLine:
        loadSecondLineLoader();
        return true;
    case LinkRoute::CardOffer:
        CardOfferShow(route.address);
        return true;
    case LinkRoute::Music:
        MusicBoxOpen(route.address);
        return true;
    case LinkRoute::Body:
        FrmPilo_Body::open();
        return true;
    case LinkRoute::AskForHelp:
        askForHelpSend();
        return true;
    default:
        return false;
    }
}

LinkRoute mainPaneLinkClicked(platform::WebPane* pane, const QString& outerHtml, bool* postedInPlace)
{
    LinkRoute route;
    if (postedInPlace)
        *postedInPlace = false;
    try {
        const PiloGlobals& g = globals();
        route = routeMainPaneLink(QStringLiteral("A"), outerHtml, pane->url().toString(), g.BaseURL, g.ChatWebURL, meInfo().index);
        const QString& address = route.address;
        if (carryOutSharedRoute(route))
            return route;
        switch (route.action) {
        case LinkRoute::SystemBrowser:
            platform::shellOpen(address); // http and https only
            break;
        case LinkRoute::CloseWindow:
            if (platform::Form* main = platform::findForm(QStringLiteral("FrmPilo_Main"), QLatin1String(kLibraryOwner)))
                main->close(); // as by its close button
            break;
        case LinkRoute::PostHere:
            WebTo(address, QString(), pane);
            break;
        case LinkRoute::PostInPlace:
            if (postedInPlace)
                *postedInPlace = true;
            globals().lastWebToUrl.clear();
            WebTo(address, QString(), pane);
            break;
        case LinkRoute::NewWindow:
            // Member-information links are tried first, and a window opens only when infoLinkShow
            // turns the address down; addresses with /2008/ie/ skip that attempt.
            if (!address.contains(QLatin1String("/2008/ie/")) && infoLinkShow(address, 0))
                break;
            Pilo_UrlToGo(address, route.text, QString(), false);
            break;
        default:
            break;
        }
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("FrmPilo_Main_mdocDocument_onclick"), e, QString());
    }
    // After an error the route is returned as far as it was worked out: the default one if the
    // router itself threw.
    return route;
}

bool mainPaneDocumentComplete(platform::WebPane* pane, const QUrl& url)
{
    const QString address = url.toString();
    const PiloGlobals& g = globals();
    const bool service = platform::isServiceAddress(url, {g.BaseURL, g.ChatWebURL});
    // The service's addresses may have moved since the pane was made (the chat's web base).
    if (pane->inputRules() != mainPaneInputRules())
        pane->setInputRules(mainPaneInputRules());
    // The blank page is let through because navigating to it completes a document too, which would
    // otherwise lead to about:blank again without end. The page text is read only for service
    // addresses; a foreign page is refused by its address alone.
    if (address != QLatin1String("about:blank") && (!service || !IsNotErrorPage(pane->documentText()))) {
        pane->navigate(QUrl(QStringLiteral("about:blank")));
        return false;
    }
    if (service && g.language == 2) {
        const QString html = pane->bodyHtml();
        pane->setBodyHtml(common::lang::GB2BIG5(html));
    }
    // A refresh from the edit menu comes back where the page was.
    const int scroll = pane->property(kRememberedScroll).toInt();
    // An address with .asp# is left at the place its anchor names, and the stored position stays
    // for a later page. Setting the property to 0 makes it serve once; a pane that never had it
    // reads as 0.
    if (!address.contains(QLatin1String(".asp#")) && scroll > 0) {
        pane->setScrollTop(scroll);
        pane->setProperty(kRememberedScroll, 0);
    }
    return true;
}

WebEditMenu* mainPaneEditMenu(QWidget* parent)
{
    auto* menu = new WebEditMenu(parent);
    menu->addItem(QStringLiteral("-"));
    menu->resetForMember(meInfo().vip);
    return menu;
}

bool mainPaneContextMenu(platform::WebPane* pane, const platform::ContextMenuEvent& event, WebEditMenu* menu, QMenu* moreServices)
{
    const QString address = pane->url().toString();
    if (address == globals().BaseURL + QStringLiteral("/group/private/xw/xw_face.asp"))
        return false;
    // Must run first at each right click: the steps below start from its settings, and the limits
    // of the last click would otherwise remain.
    menu->resetForMember(meInfo().vip);
    if (meInfo().memberName.isEmpty()) {
        menu->enableItems(1, 11, false);
        // Without a member name item 2 alone stays on, and the checks below can still take it
        // away: outside TEXTAREA and INPUT it goes off with 3 and 4.
        menu->item(2)->setEnabled(true);
    }
    if (!mainPaneSelectionAllowed(address))
        menu->enableItems(1, 7, false);
    if (event.tag != QLatin1String("TEXTAREA") && event.tag != QLatin1String("INPUT"))
        menu->enableItems(2, 4, false);
    // The menu serves many right clicks, so a property on it records that the submenu is already
    // there; without that, each click would append another entry.
    if (moreServices && !menu->property("moreServices").toBool()) {
        menu->addMenu(moreServices)->setText(QStringLiteral("更多服务 ..."));
        menu->setProperty("moreServices", true);
    }
    return true;
}

void mainPaneMenuCommand(platform::WebPane* pane, int n, QWidget* owner)
{
    try {
        // True means the command was dealt with; otherwise item 9, the refresh, is handled below.
        if (runEditCommand(pane, n, owner,
                           QStringLiteral("<img src=%1/i/ext/chm.gif width=16 height=16> 是否需要了解如何成为正式会员？<br>"
                                          "你没有打印本页的权限！<br>本功能仅提供给正式会员使用！")
                               .arg(globals().BaseURL)))
            return;
        if (n == 9) {
            // Read before WebTo, since the page posted again replaces the one whose position is
            // wanted.
            pane->setProperty(kRememberedScroll, pane->scrollTop());
            globals().lastWebToUrl.clear();
            WebTo(pane->url().toString(), QString(), pane);
        }
    } catch (const common::Error&) {
        // The menu's handlers go on without a word.
    }
}

platform::KeyRules mainPaneKeyRules()
{
    platform::KeyRule esc;
    esc.keyCode = 27;
    esc.action = platform::KeyRule::Cancel;
    platform::KeyRule end;
    end.keyCode = 35;
    end.action = platform::KeyRule::Pass;
    platform::KeyRule home = end;
    home.keyCode = 36;
    platform::KeyRule f5;
    f5.keyCode = 116;
    platform::KeyRule ctrl;
    ctrl.onlyWithCtrl = true;
    // End and Home pass even with Ctrl, so their rules stand ahead of the general one for Ctrl; f5
    // and ctrl keep KeyRule's default action.
    return {esc, end, home, f5, ctrl};
}

bool mainPaneSelectionAllowed(const QString& address) { return !IsChatPagePath(address); }

platform::InputRules mainPaneInputRules()
{
    platform::InputRules rules;
    rules.report = true;
    rules.keepInsideForm = true;
    // Read from globals() at each call, so that mainPaneDocumentComplete sees a difference when
    // either address has changed and gives the pane new rules.
    rules.sites = {globals().BaseURL, globals().ChatWebURL};
    return rules;
}

void askForHelpSend()
{
    if (webWindowSeams().askForHelp)
        webWindowSeams().askForHelp();
    else if (FrmPilo_Main* main = FrmPilo_Main::instance(); main && main->chatFeatures())
        main->chatFeatures()->AskForHelpSend();
}

bool infoLinkShow(const QString& address, int flag)
{
    if (webWindowSeams().infoLinkShow)
        return webWindowSeams().infoLinkShow(address, flag);
    FrmPilo_Main* main = FrmPilo_Main::instance();
    // Without a main window or its chat features this is false, and mainPaneLinkClicked then opens
    // the address in a web window.
    return main && main->chatFeatures() && main->chatFeatures()->InfoLinkShow(address, flag != 0);
}

} // namespace pilo
