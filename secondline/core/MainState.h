#pragma once

#include "secondline/core/ZubGlobals.h"

#include <QList>
#include <QString>
#include <QVector>

// What the main window, its pages and the catalogue keep for the life of the library: the
// table of tests, the navigation table and the page cache, the status line's counters, and the
// addresses and flags the windows hand each other.
namespace zub {

// One row of the catalogue, indexed by test id (an id missing from the list leaves its row
// empty, id 0).
struct TestRow {
    QString title;
    qint32 id = 0;
    QString code;
    QString category;
    QString version;
    QString date;
    QString text;
    QString abstract;
    qint16 done = 0;
    QString doneDate;
    qint32 doneValue = 0;
    QString notesPage;
    qint32 noteCount = 0;
    qint32 type = 0;
    qint32 choices = 0;
    qint32 reportLevels = 0;
    qint32 points = 0;
    QString bookId, bookTitle, bookAuthor, bookPicture, bookPictureAddress, bookPages, bookTime, bookNote;
};

struct NavItem {
    QString element;
    QString title;
    bool shown = false;
};

// The text kept for each page element while another page is shown.
struct PageCache {
    QString welcome, testInfo, userInfo, feedback, help, community, gift, myResults, piloReg;
};

// The HTML message box's record.
struct MsgInfo {
    QString caption;
    QString body;
    qint16 seconds = 0;
    bool okOnly = false;
    bool yesNo = false;
    qint16 answer = 0;
};

struct MainState {
    QVector<TestRow> TestEntry;    // index = test id; row 0 unused
    QVector<CompRecord> TestFiles; // the per-test library records, same index
    QList<NavItem> NavItems;       // rows 1..11; row 0 unused
    PageCache Cache;
    QString defaultTestInfo; // the all-tests cards, page 2's default
    qint16 CurrentPage = 0;
    int barId = 0;
    int openTab = 0; // the list pane's open category tab
    qint32 CurrentTestId = 0;
    qint16 HeartbeatTicks = 0;
    qint32 OnlineMinutes = 0;
    QString AskedFlags;
    QString BookText; // the book list of the test-list library, for the gift page
    QString PendingBrowserUrl;
    QString LastWebUrl;
    MsgInfo Msg;
};

MainState& mainState();
void resetMainState();

// The highest test id of the catalogue (0 before it is loaded).
int highestTestId();
// The row of a listed test id, else null.
const TestRow* listedTest(qint32 id);
// True when a member is logged in (the current member has a name).
bool UserLoginCheck();

} // namespace zub
