#pragma once

#include "secondline/core/GiftList.h"
#include "secondline/core/PiloClass.h"

#include <QRect>
#include <QString>

#include <functional>

namespace platform {
class Timer;
}

// The extras of the second line as its main window reaches them: the maze task, the biorhythm
// chart, the music box, the book reader and the community pages. The main window calls these
// entry functions from its page-command dispatcher and installs the seams it offers.
namespace zub::extras {

// The signed-in member as the extras read it.
struct Member {
    QString email;
    QString name;
    QString sex;   // "1" male, "2" female
    QString birth; // the birth date text ("1988-06-15")
    qint32 index = 0;
    bool signedIn() const { return !email.isEmpty(); }
};

// What the extras ask of the main window. Each has a fallback that works without it.
struct Seams {
    std::function<Member()> currentUser;                   // else the library's member e-mail and id
    std::function<QRect()> mainGeometry;                   // else the screen's centre
    std::function<void(bool visible)> showMain;            // the main window shown or hidden
    std::function<void(const QString& id, const QString& html)> setElement; // the main page's element ("" hides it)
    std::function<void()> showLoginPage;                   // the main window's login page
    // The second line's message box: title, HTML text, question, OK button, seconds to close.
    std::function<int(const QString& title, const QString& html, bool question, bool ok, int seconds)> msgPop;
};
Seams& seams();
Member currentUser();
int msgPop(const QString& title, const QString& html, bool question, bool ok, int seconds);

// Settings: the maze site's base ("SecondLine/MazeSiteBase"), the service base of the maze
// sign-in ("SecondLine/MazeServiceBase"), the paper site ("SecondLine/PaperSiteBase") and the
// developer e-mail ("SecondLine/DeveloperEmail"); the first three default to the service the
// version answer named.
QString mazeSiteBase();
QString mazeServiceBase();
QString paperSiteBase();
QString developerEmail();

// "maze.asp": opens the maze window and hides the main window (signed-in members only).
void openMaze();
// "body.asp": the biorhythm chart of the member.
void openBody();
// The extras page with the books of the test-list library's BOOKS text.
QString giftPage(const QString& booksText);
// The books text the extras page and the reader know.
void setBooksText(const QString& booksText);
QString booksText();
// The music box of the main window: the page command "midi_play." (true starts the 5000 ms
// timer), "midi_stop.asp", and the timer's tick.
gift::MusicBox& musicBox();
bool midiPlayLink(const QString& link);
// The one music timer (the main window's TmrMidi): each tick goes to the music box, which stops
// it when nothing plays.
platform::Timer* midiTimer();
void midiStop();
// "book." links: opens or shows the reader, or fetches the book's library first.
void BookUrlDeal(const QString& link);
// The community page of a class (0 the main classes); empty when the library is missing (its
// download started) or unreadable. "pilo_class_sub." links give their number to it.
QString PiloClassList(int classNumber);
void PiloClassUrlDeal(const QString& link);
const pilo::PaperLists& paperLists();
// "pilopaper." links: opens or shows the viewer.
void PiloPaperUrlDeal(const QString& link);
// Installs the download poller's next steps of the book, community and music jobs.
void installNextSteps();

} // namespace zub::extras
