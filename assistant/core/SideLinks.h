#pragma once

#include <QString>

// Where a link of the music box's and the reading room's pages leads, and which of their pages
// are blanked.
namespace pilo {

enum class SidePage { MusicList, MusicPlayer, BookList, BookContent };

struct SideRoute {
    enum Target { Nothing, ListPane, ContentPane, WebWindow, SystemBrowser };
    Target target = Nothing;
    QString address;
    bool waiting = false; // the music list shows its waiting panel
};

SideRoute routeSideLink(SidePage page, const QString& outerHtml, const QString& pageUrl, const QString& baseUrl);

// True when a completed page is to be replaced by the blank page: a browser error page, a
// foreign page, or a player page without "《".
bool sidePaneBlanked(SidePage page, const QString& address, const QString& text, const QString& baseUrl);

} // namespace pilo
