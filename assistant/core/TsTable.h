#pragma once

#include <QList>
#include <QString>

// The main window's navigation table: tabs and their sub-commands as the service's TS page
// lists them, filtered for the member, with the member's values put into the addresses.
namespace pilo {

struct TsItem {
    QString url;   // empty for a tab row
    QString title;
    QString type;
    int backEnabled = 0;
    int forwardEnabled = 0;
    int loaded = 0;
    int browserNumber = 0; // 0: no browser yet
    int lastChosen = 0;
};

// One tab of the page as read from its element "ts", with its children.
struct TsPageTab {
    int klass = 0;
    QString title;
    QString type;
    struct Child {
        QString title, type, url;
    };
    QList<Child> children;
};

// Who the table is for.
struct TsMember {
    int vipMonths = 0;
    bool developer = false;
    QString name;
    QString index;
    QString chatWebUrl;
    QString legacyHost;
};

// Class 0 always, 1 for members with VIP months, 2 for the developer account; no other class.
bool tabPasses(int klass, const TsMember& member);
// The rows in page order: each passing tab, then its sub-commands with "id=me", "index=me" and
// the legacy host replaced (the member's values percent-encoded).
QList<TsItem> buildTsTable(const QList<TsPageTab>& tabs, const TsMember& member);
// The page's tabs from the JSON the page loader reads of the element "ts".
QList<TsPageTab> tsTabsFromJson(const QByteArray& json, bool* ok = nullptr);

// The table row of tab n (1-based), or -1.
int tabRow(const QList<TsItem>& table, int tab);
int tabCount(const QList<TsItem>& table);
// The rows of tab n's sub-commands: those after its row up to the next tab, at most 51.
QList<int> subCommandRows(const QList<TsItem>& table, int tab);
inline constexpr int kMaxSubCommands = 51;

// The address a sub-command button carries: the service base put in front when it holds no
// "http://".
QString subCommandAddress(const QString& url, const QString& baseUrl);
// Whether a sub-command of that kind opens a window of the library ("exe_wb", "exe_body",
// "exe_book", "exe_music", "exe_manlist", "exe_zub"); every other kind shows a web page.
bool opensWindow(const QString& type);

// Whether two addresses show the same page: cut at "?" and "#", "http://" removed, "\" as "/",
// repeated "/" as one.
bool samePage(const QString& a, const QString& b);

} // namespace pilo
