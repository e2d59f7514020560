#pragma once

#include "secondline/core/MainState.h"

#include <QString>
#include <QVector>

// The texts of the pages around one test: the welcome page with today's test and the most
// popular ones, the member's list of used tests, a test's information page with its comments and
// command buttons. They are built from the catalogue's rows and the test's definition; the main
// window writes them into its panes.
namespace zub {

class FrmWb;

// The text with the picture standing `before` characters before its end; a shorter text gets it
// in front.
QString withPictureBefore(const QString& text, const QString& picture, int before);
// The test's picture from the page folder ("0007_test.png") as the pages float it right; empty
// when the file is not there.
QString testPictureTag(const QString& imgFolder, qint32 id);

// The box of the ten tests with the most comments, highest first; the first shows 90 % and the
// others their share of its count (0 % each when it has none). Unlisted ids are left out.
QString GetTopOrderList(int kind, const QVector<TestRow>& rows, int highestId);
// The welcome page: the popular box (hidden while one category is shown), the newest test with
// its picture and description, and the place of its comments.
QString TestTopList(const QVector<TestRow>& rows, int highestId, int classIndex, const QString& imgFolder);

// Reads the member's used tests ("0012" + score + "." + date and time, "#" after each), marks
// their rows done with score and date, and gives the list of those in the category (every one
// with category 0), numbered by their place among all records. Records of ids not listed are
// counted, never shown.
QString readMyTests(const QString& answer, QVector<TestRow>& rows, int classIndex);
// The my-tests pane with the list, and the pane before a login.
QString myTestsPane(const QString& list, const QString& imgFolder);
QString myTestsBlankPane();

// The rating box of a test's comments (25 digits: five counts of five digits, one to five
// stars); empty for ten ratings or fewer.
QString TestInfoShow_NoteDistr(const QString& distribution, const QString& imgFolder);
// The stars of a rating 1..500.
int ratingStars(const QString& e0);

// One page of comments as the notes answer gives it. The member's name and comment are shown as
// text; the service's reply stays HTML.
struct NotesPage {
    QString comments;
    qint32 first = 0; // the first comment's number (on page 1 the total)
    qint32 last = 0;
};
NotesPage readNotes(const QString& answer, const QString& imgFolder);
// The bar above the comments with the count and the paging links.
QString notesBar(qint32 noteCount, const NotesPage& page, int pageNumber);
// The page of a paging link ("nl.3.asp"); 0 when it holds none.
int notesLinkPage(const QString& outerHtml);

// What a test's information page shows of its definition (the definition window holds it): the
// row's type, choices, report levels, book and comment count, and the points of the test
// (TESTINFO/SCORE, 0 when no number).
qint32 readTestRow(const FrmWb& wb, TestRow& row);
// The time line: "完成测评约需" + minutes + "分钟 | " for a number of seconds (half of them), else
// empty.
QString timeLine(const QString& timeLimit);
// The points the test gives or costs.
QString pointsSpan(qint32 points, const QString& imgFolder);
// The information page of test `id`.
QString testInfoPage(const FrmWb& wb, qint32 id, const TestRow& row, qint32 points, const QString& imgFolder);

// The command buttons of a test: recommend (signed in), query the result (done), delete and use
// again (done, and done 30 days or more before the server time), start (not done).
QString testCmdButtons(qint32 id, bool signedIn, const TestRow& row, const QString& serverTime);

// The waiting texts of the pages.
QString testInfoWaiting();
QString notesWaiting();

} // namespace zub
