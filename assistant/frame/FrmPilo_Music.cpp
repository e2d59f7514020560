#include "assistant/frame/FrmPilo_Music.h"

#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/core/WebLinkRouter.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

namespace pilo {

namespace {
const QString kBlank = QStringLiteral("about:blank");
constexpr double kStripHeight = 360;
} // namespace

FrmPilo_TwoPanes::FrmPilo_TwoPanes(const QString& name, SidePage listPage, SidePage contentPage, double width)
    : platform::Form(name, QLatin1String(kLibraryOwner)), listWidth(width)
{
    WB = new platform::WebPane(this);
    WB2 = new platform::WebPane(this);
    for (auto [pane, page] : {std::pair{WB, listPage}, std::pair{WB2, contentPage}}) {
        connect(pane, &platform::WebPane::linkClicked, this, [this, pane, page](const QString& html) { linkClicked(page, pane, html); });
        connect(pane, &platform::WebPane::documentComplete, this, [pane, page](const QUrl& url, bool) {
            const QString address = url.toString();
            if (page == SidePage::BookContent && address.isEmpty())
                return;
            if (sidePaneBlanked(page, address, pane->documentText(), globals().BaseURL))
                pane->navigate(QUrl(kBlank));
        });
    }
}

void FrmPilo_TwoPanes::openIn(platform::WebPane* pane, const QString& address)
{
    globals().lastWebToUrl.clear();
    WebTo(address, QString(), pane);
}

void FrmPilo_TwoPanes::linkClicked(SidePage page, platform::WebPane* pane, const QString& html)
{
    const SideRoute r = routeSideLink(page, html, pane->url().toString(), globals().BaseURL);
    switch (r.target) {
    case SideRoute::ListPane:
        if (r.waiting)
            showWaiting();
        openIn(WB, r.address);
        break;
    case SideRoute::ContentPane:
        openIn(WB2, r.address);
        break;
    case SideRoute::WebWindow:
        Pilo_UrlToGo(r.address, linkText(html), QString(), false);
        break;
    case SideRoute::SystemBrowser:
        platform::shellOpen(r.address);
        break;
    case SideRoute::Nothing:
        break;
    }
}

void FrmPilo_TwoPanes::layoutPanes()
{
    const double w = ScaleWidth(), h = ScaleHeight();
    platform::moveControl(WB, listLeft, -30, listWidth, h - kStripHeight);
    const double contentLeft = listLeft + listWidth + 30;
    platform::moveControl(WB2, contentLeft, -30, w - contentLeft, h - kStripHeight);
}

void FrmPilo_TwoPanes::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layoutPanes();
}

void FrmPilo_TwoPanes::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    // The close box hides: the panes keep their pages (a song keeps playing).
    if (mode == platform::UnloadMode::UserClose) {
        cancel = true;
        hide();
    }
}

FrmPilo_Music::FrmPilo_Music()
    : FrmPilo_TwoPanes(QStringLiteral("FrmPilo_Music"), SidePage::MusicList, SidePage::MusicPlayer, 5800)
{
    setCaption(QStringLiteral("Music Box 2012"));
    setBackColor(QColor(240, 233, 233));
    Move((platform::screenWidthTwips() - 12000) / 2, (platform::screenHeightTwips() - 8600) / 2, 12210, 9330);
    WB2->navigate(QUrl(kBlank));
    WebTo(globals().BaseURL + QStringLiteral("/2005/music/index.asp"), QString(), WB);
}

FrmPilo_Music* FrmPilo_Music::instance()
{
    if (auto* w = qobject_cast<FrmPilo_Music*>(platform::findForm(QStringLiteral("FrmPilo_Music"), QLatin1String(kLibraryOwner))))
        return w;
    return new FrmPilo_Music;
}

FrmPilo_Music* FrmPilo_Music::open(const QString& songAddress)
{
    FrmPilo_Music* w = instance();
    w->Show(false);
    if (!songAddress.isEmpty())
        w->MusicShow(songAddress);
    return w;
}

void FrmPilo_Music::MusicShow(const QString& url) { openIn(WB2, url); }

FrmPilo_Book::FrmPilo_Book() : FrmPilo_TwoPanes(QStringLiteral("FrmPilo_Book"), SidePage::BookList, SidePage::BookContent, 4000)
{
    setCaption(QStringLiteral("读书会 2012"));
    setKeyPreview(true);
    Move((platform::screenWidthTwips() - 12000) / 2, (platform::screenHeightTwips() - 8100) / 2, 12000, 8100);
    WB2->navigate(QUrl(kBlank));
    openIn(WB, globals().BaseURL + QStringLiteral("/2005/book/index.asp"));
}

FrmPilo_Book* FrmPilo_Book::open()
{
    auto* w = qobject_cast<FrmPilo_Book*>(platform::findForm(QStringLiteral("FrmPilo_Book"), QLatin1String(kLibraryOwner)));
    if (!w)
        w = new FrmPilo_Book;
    w->Show(false);
    return w;
}

void FrmPilo_Book::toggleList()
{
    listLeft = listLeft == -30 ? -listWidth - 30 : -30;
    layoutPanes();
}

void FrmPilo_Book::onKeyDown(int& keyCode, int)
{
    if (keyCode == 114) { // F3
        keyCode = 0;
        toggleList();
    }
}

} // namespace pilo
