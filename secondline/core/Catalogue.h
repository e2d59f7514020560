#pragma once

#include "secondline/core/MainState.h"

#include <QList>
#include <QString>

#include <functional>

// The test catalogue as the test list of the test-list library gives it: the table of tests,
// the per-test library records, the tabbed list of the list pane and the all-tests cards, the
// pictures to copy into the page folder, and the page skeleton of the main pane.
namespace zub {

// The category number of a category word by its place in "性格健康职业情感观念关系能力"; 0 when
// not found.
int categoryNumber(const QString& word);
// A test id in four digits ("0007").
QString fourDigits(qint32 id);
// A test's short code as it may name a file, address or programmatic identifier: the code
// upper-cased when it is two to five letters A-Z, else empty.
QString checkedTestCode(const QString& code);

struct PictureEntry {
    QString name;
    QString type;
    // The file it is written to in the page folder: the name and type in lower case.
    QString fileName() const { return name.toLower() + QLatin1Char('.') + type.toLower(); }
};
// The 25 fixed pictures, the newest test's picture and an award picture per id 1..highestId.
QList<PictureEntry> pictureTable(int highestId);

// The navigation table as the catalogue load fills it (rows 1..11, row 0 unused).
QList<NavItem> defaultNavItems();

struct CatalogueBuild {
    QVector<TestRow> rows;      // index = test id
    QVector<CompRecord> files;  // index = test id; empty where the code is refused
    QString listHtml;           // the list pane's body
    QString allCards;           // page 2's default
    int records = 0;
};
// Reads the "<l>" records of the list one by one. imgFolder is what the pages put before a
// picture's file name; progress gets 55 + the tenth of the records read (at most 65).
CatalogueBuild buildCatalogue(const QString& list, int classIndex, const QString& imgFolder,
                              const std::function<void(int)>& progress = {});

// The main pane's body: one element per page, the bar on top.
QString pageSkeleton();
// The help list of the help resource, and the help page's cached text around it.
QString HelpPageCreate(const QString& helpText);
QString helpPage(const QString& helpList);

} // namespace zub
