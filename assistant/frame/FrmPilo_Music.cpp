/*
 * Runs two side windows, one for music and one for books, on a shared base that holds a list pane
 * on the left, a content pane on the right and a status strip below. A clicked link goes through
 * routeSideLink, which picks the pane, web window or system browser that gets the address. Page
 * keys and right clicks arrive tagged with the page they came from, and that tag picks the pane or
 * menu. The user's close box only hides a window, so the open functions look for an existing one
 * before they create another.
 */
#include "assistant/frame/FrmPilo_Music.h"

#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/core/WebLinkRouter.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "assistant/frame/WebEditMenu.h"
#include "assistant/core/MeInfo.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <cmath>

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
    PicSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    lblSB = new platform::Label(PicSB, QStringLiteral("lblSB"));
    lblSB->setCaption(QString());
    lblSB->Move(120, 90);
    lblSB->show();
    // Both panes get the same handlers; each lambda captures its own page tag, and later code
    // tells list from content by that tag alone.
    for (auto [pane, page] : {std::pair{WB, listPage}, std::pair{WB2, contentPage}}) {
        connect(pane, &platform::WebPane::contextMenu, this, [this, page](const platform::ContextMenuEvent&) { pageMenu(page); });
        // Queued: a command reads the page again, which it cannot do inside the page's report.
        connect(pane, &platform::WebPane::keyDown, this, [this, page](int key, bool ctrl, bool, bool, int) { pageKey(page, key, ctrl); },
                Qt::QueuedConnection);
        // The player and the book take no key at all while nobody is logged in.
        if (page == SidePage::MusicPlayer || page == SidePage::BookContent)
            connect(pane, &platform::WebPane::navigateComplete, this, [pane] {
                // The login state is read at each completed navigation, so a login or logout made
                // while a page is up changes the keys only with the pane's next page.
                platform::KeyRule any;
                pane->setKeyRules(meInfo().memberName.isEmpty() ? platform::KeyRules{any} : platform::blockedKeyRules());
            });
        connect(pane, &platform::WebPane::linkClicked, this, [this, pane, page](const QString& html) { linkClicked(page, pane, html); });
        connect(pane, &platform::WebPane::documentComplete, this, [pane, page](const QUrl& url, bool) {
            const QString address = url.toString();
            if (page == SidePage::BookContent && address.isEmpty())
                return;
            // The blank page put in place reports its own completion here too, so sidePaneBlanked
            // has to answer false for it, or the pane would navigate again and again.
            if (sidePaneBlanked(page, address, pane->documentText(), globals().BaseURL))
                pane->navigate(QUrl(kBlank));
        });
    }
}

void FrmPilo_TwoPanes::openIn(platform::WebPane* pane, const QString& address)
{
    // The remembered address is emptied first, so WebTo has no previous address to go by, even
    // when reloadList asks for the page already shown.
    globals().lastWebToUrl.clear();
    WebTo(address, QString(), pane);
}

void FrmPilo_TwoPanes::linkClicked(SidePage page, platform::WebPane* pane, const QString& html)
{
    // The pane's current address is part of the decision, so the route is worked out before any
    // case navigates that pane away.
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
    // The strip starts at h - 360 whatever stripGap() returns, since the gap is taken off the pane
    // height and added back to the strip's top. A gap therefore only shortens the panes. It also
    // narrows the strip to w - 20, where a zero gap lets it run past the right edge.
    const double w = ScaleWidth(), h = ScaleHeight();
    const double listHeight = h - kStripHeight - stripGap();
    platform::moveControl(WB, listLeft, -30, listWidth, listHeight);
    // The content pane takes what the list leaves: with listLeft -30 and listWidth 4000 it starts
    // at 4000, and with the list moved out to -4030 it starts at 0 and fills the window.
    const double contentLeft = listLeft + listWidth + 30;
    platform::moveControl(WB2, contentLeft, -30, w - contentLeft, listHeight);
    PicSB->Move(-10, listHeight + stripGap(), stripGap() > 0 ? w - 20 : w + 320, kStripHeight);
    DrawSBFrame(*PicSB, stripGap() == 0);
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
        // Cancelling keeps the window object alive, so a later open finds it with both pages as
        // they were. Other unload modes leave the flag as it came.
        cancel = true;
        hide();
    }
}

FrmPilo_Music::FrmPilo_Music()
    : FrmPilo_TwoPanes(QStringLiteral("FrmPilo_Music"), SidePage::MusicList, SidePage::MusicPlayer, 5800)
{
    setCaption(QStringLiteral("Music Box 2012"));
    setBackColor(QColor(240, 233, 233));
    setKeyPreview(true);
    PicWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    PicWaiting->setBackColor(QColor(200, 200, 200));
    PicSpeed = new platform::PictureBox(PicWaiting, QStringLiteral("PicSpeed"));
    PicSpeed->setBackColor(Qt::white);
    PB = new platform::PictureBox(PicSpeed, QStringLiteral("PB"));
    PB->setBackColor(QColor(132, 130, 132));
    PB->hide();
    TmrPB = new platform::Timer(this);
    // Runs once after a finished load: it stops itself, empties the bar for the next page and
    // uncovers the list.
    connect(TmrPB, &platform::Timer::timeout, this, [this] {
        TmrPB->stop();
        PB->Move(0, 0, 0, PicSpeed->Height());
        PB->Cls();
        PB->hide();
        PicWaiting->hide();
    });
    connect(WB, &platform::WebPane::progressChanged, this, &FrmPilo_Music::listProgress);
    // While it is shown this picture lies over the list pane and receives the clicks meant for it,
    // so a right click is passed on to the list's menu.
    connect(PicWaiting, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == 2)
            pageMenu(SidePage::MusicList);
    });

    mnufiles = new QMenu(this);
    connect(mnufiles->addAction(QStringLiteral("加入我喜欢的音乐 ...")), &QAction::triggered, this, &FrmPilo_Music::addFavouriteSong);
    connect(mnufiles->addAction(QStringLiteral("随便播放一曲")), &QAction::triggered, this, &FrmPilo_Music::playAnySong);
    connect(mnufiles->addAction(QStringLiteral("停止播放\tF8")), &QAction::triggered, this, &FrmPilo_Music::stopPlaying);
    connect(mnufiles->addAction(QStringLiteral("刷新列表\tF5")), &QAction::triggered, this, &FrmPilo_Music::reloadList);
    // The order matters: each text's index plus one is the number given to runEditCommand, so copy
    // is 1, paste 2, cut 3 and delete 4, as in pageKey's list table.
    static const char* const edits[] = {"复制      Ctrl+C", "粘贴      Ctrl+V", "剪切      Ctrl+X", "删除      Ctrl+D"};
    for (int i = 0; i < 4; ++i)
        connect(mnufiles->addAction(QString::fromUtf8(edits[i])), &QAction::triggered, this, [this, i] { runEditCommand(WB, i + 1, this); });
    connect(mnufiles->addAction(QStringLiteral("关闭本窗口")), &QAction::triggered, this, [this] { Unload(); });

    mnuedit = new WebEditMenu(this);
    // playerCommand relies on these positions: number 11 plays any song, and the item added next
    // is handled as 12, which stops the player.
    mnuedit->item(11)->setText(QStringLiteral("随便播放一曲"));
    mnuedit->addItem(QStringLiteral("停止播放 F8"));
    connect(mnuedit, &WebEditMenu::command, this, &FrmPilo_Music::playerCommand);

    Move((platform::screenWidthTwips() - 12000) / 2, (platform::screenHeightTwips() - 8600) / 2, 12210, 9330);
    WB2->navigate(QUrl(kBlank));
    showWaiting();
    WebTo(globals().BaseURL + QStringLiteral("/2005/music/index.asp"), QString(), WB);
}

void FrmPilo_Music::showWaiting()
{
    PicWaiting->show();
    PicWaiting->raise();
}

void FrmPilo_Music::pageMenu(SidePage page)
{
    if (page == SidePage::MusicList)
        mnufiles->popup(QCursor::pos());
    else
        mnuedit->popup(QCursor::pos());
}

void FrmPilo_Music::addFavouriteSong()
{
    Pilo_UrlToGo(globals().BaseURL + QStringLiteral("/2005/music/add_form.asp"), QString(), QString(), false);
}

void FrmPilo_Music::playAnySong() { openIn(WB2, globals().BaseURL + QStringLiteral("/2005/music/SG.play.asp")); }

// Leaving the player page is what ends the song; the window and the list pane stay as they are.
void FrmPilo_Music::stopPlaying() { WB2->navigate(QUrl(kBlank)); }

void FrmPilo_Music::reloadList()
{
    showWaiting();
    openIn(WB, WB->url().toString());
}

// Numbers 9, 11 and 12 are handled here, 5, 8 and 10 do nothing, and the rest go to runEditCommand
// on the player pane. pageKey also calls this with 9 to reload the player on F5.
void FrmPilo_Music::playerCommand(int n)
{
    if (n == 11) {
        playAnySong();
    } else if (n == 12) {
        stopPlaying();
    } else if (n == 9) {
        openIn(WB2, WB2->url().toString());
    } else if (n != 5 && n != 8 && n != 10) {
        runEditCommand(WB2, n, this);
    }
}

void FrmPilo_Music::pageKey(SidePage page, int keyCode, bool ctrl)
{
    // Without a login the player page's keys are dropped here, while the list's keys still work.
    if (page == SidePage::MusicPlayer && meInfo().memberName.isEmpty())
        return;
    platform::WebPane* pane = page == SidePage::MusicList ? WB : WB2;
    if (!ctrl) {
        if (keyCode == 116) {
            if (page == SidePage::MusicList)
                reloadList();
            else
                playerCommand(9);
        }
        return;
    }
    // With Ctrl: the page's edit commands by their letters, F8 stops playing.
    const QList<std::pair<int, int>> list{{67, 1}, {68, 4}, {86, 2}, {88, 3}};
    // The player has no pairs for cut and delete: Ctrl+D (68) gives command 4 in the list pane but
    // matches nothing here.
    const QList<std::pair<int, int>> player{{65, 6}, {67, 1}, {85, 7}, {86, 2}};
    if (keyCode == 119) {
        stopPlaying();
        return;
    }
    for (const auto& [key, item] : page == SidePage::MusicList ? list : player)
        if (key == keyCode)
            runEditCommand(pane, item, this);
}

void FrmPilo_Music::onKeyDown(int& keyCode, int)
{
    if (keyCode == 19) // Pause
        stopPlaying();
}

void FrmPilo_Music::listProgress(int percent)
{
    // Reports outside 0 to 100 are dropped, so they neither move the bar nor start the timer that
    // uncovers the list.
    if (percent < 0 || percent > 100)
        return;
    // The full bar is 1935 wide, the width resizeEvent gives PicSpeed; 50 percent gives 967.5,
    // floored to 967.
    PB->Move(0, 0, std::floor(double(std::min(percent, 100)) * 1935 / 100), PicSpeed->Height());
    PB->show();
    if (percent == 100)
        TmrPB->start(500);
}

void FrmPilo_Music::resizeEvent(QResizeEvent* event)
{
    // The base lays out the panes first, because the waiting picture then copies the list pane's
    // new position and size.
    FrmPilo_TwoPanes::resizeEvent(event);
    PicWaiting->Move(platform::controlLeft(WB), platform::controlTop(WB), platform::controlWidth(WB), platform::controlHeight(WB));
    PicSpeed->Move((PicWaiting->Width() - 1935) / 2, (PicWaiting->Height() - 240) / 2, 1935, 240);
    DrawTitle(*this, QStringLiteral("音乐分享 Music Box"), 180 + 150 * 256 + 130 * 65536, backColor(), false);
}

// Looks the window up by name and owner and builds one only when none is found, so a window hidden
// by its close box is used again.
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
    // With an empty address the window is just shown, and a song already playing goes on.
    if (!songAddress.isEmpty())
        w->MusicShow(songAddress);
    return w;
}

void FrmPilo_Music::MusicShow(const QString& url) { openIn(WB2, url); }

FrmPilo_Book::FrmPilo_Book() : FrmPilo_TwoPanes(QStringLiteral("FrmPilo_Book"), SidePage::BookList, SidePage::BookContent, 4000)
{
    setCaption(QStringLiteral("读书会 2012"));
    setKeyPreview(true);
    mnubook = new QMenu(this);
    mnubook_showlist = mnubook->addAction(QStringLiteral("关闭书目列表\tF3"));
    connect(mnubook_showlist, &QAction::triggered, this, &FrmPilo_Book::toggleList);
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == 2)
            pageMenu(SidePage::BookContent);
    });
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
    // Switches between -30 (shown) and -listWidth - 30 (off the left edge), which is -4030 for the
    // width of 4000. The pane is moved, not hidden, so it keeps its page. The window's size does
    // not change, so layoutPanes is called directly.
    listLeft = listLeft == -30 ? -listWidth - 30 : -30;
    layoutPanes();
}

bool FrmPilo_Book::prepareMenu(SidePage page)
{
    // A false answer keeps pageMenu from opening the menu over the list for this account. The
    // check for an empty name keeps a logged-out user from matching an empty developerAccount().
    if (page == SidePage::BookList && !meInfo().memberName.isEmpty() && meInfo().memberName == developerAccount())
        return false;
    mnubook_showlist->setText(listLeft == -30 ? QStringLiteral("关闭书目列表") : QStringLiteral("显示书目列表"));
    return true;
}

void FrmPilo_Book::pageMenu(SidePage page)
{
    if (prepareMenu(page))
        mnubook->popup(QCursor::pos());
}

void FrmPilo_Book::onKeyDown(int& keyCode, int)
{
    if (keyCode == 114) { // F3
        // keyCode is a reference, so zeroing it keeps the caller from seeing F3 after the list has
        // been toggled.
        keyCode = 0;
        toggleList();
    }
}

} // namespace pilo
