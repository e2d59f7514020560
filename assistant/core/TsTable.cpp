/*
 * Builds a flat table from the service's nested tab list and answers questions about it. The JSON
 * becomes tabs with children, the tabs are filtered for the member, and the survivors are written
 * out as one header row followed by its sub-command rows. An empty url marks a header, and the
 * lookups by tab number rest on that mark and on the row order.
 */
#include "assistant/core/TsTable.h"

#include "common/UrlEncode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QRegularExpression>

namespace pilo {

bool tabPasses(int klass, const TsMember& member)
{
    return klass == 0 || (klass == 1 && member.vipMonths > 0) || (klass == 2 && member.developer);
}

QList<TsItem> buildTsTable(const QList<TsPageTab>& tabs, const TsMember& member)
{
    QList<TsItem> rows;
    for (const TsPageTab& tab : tabs) {
        // A tab that fails takes its children with it, so later tabs move up in the numbering that
        // tabRow uses.
        if (!tabPasses(tab.klass, member))
            continue;
        TsItem t;
        t.title = tab.title;
        t.type = tab.type;
        rows << t;
        for (const TsPageTab::Child& c : tab.children) {
            TsItem row;
            row.title = c.title;
            row.type = c.type;
            row.url = c.url;
            // Member values go in encoded: a name may hold "&" or "#" and must not change the address.
            row.url.replace(QStringLiteral("id=me"), QStringLiteral("id=") + common::url::URLEnCode(member.name));
            row.url.replace(QStringLiteral("index=me"), QStringLiteral("index=") + common::url::URLEnCode(member.index));
            // The guard matters: replacing an empty string would insert the chat address between
            // all characters of the url.
            if (!member.legacyHost.isEmpty())
                row.url.replace(member.legacyHost, member.chatWebUrl);
            rows << row;
        }
    }
    return rows;
}

QList<TsPageTab> tsTabsFromJson(const QByteArray& json, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // On a parse error or a top level that is no array, doc.array() is empty, so the result is an
    // empty list; ok tells this from a valid empty page.
    if (ok)
        *ok = error.error == QJsonParseError::NoError && doc.isArray();
    QList<TsPageTab> tabs;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        TsPageTab tab;
        // The class is read as text; text that is no number gives 0, the class that passes for
        // everyone.
        tab.klass = o.value(QLatin1String("class")).toString().trimmed().toInt();
        tab.title = o.value(QLatin1String("title")).toString();
        tab.type = o.value(QLatin1String("type")).toString();
        for (const QJsonValue& c : o.value(QLatin1String("children")).toArray()) {
            const QJsonObject co = c.toObject();
            tab.children.append({co.value(QLatin1String("title")).toString(), co.value(QLatin1String("type")).toString(),
                                 co.value(QLatin1String("url")).toString()});
        }
        tabs << tab;
    }
    return tabs;
}

int tabRow(const QList<TsItem>& table, int tab)
{
    int n = 0;
    // Headers are counted from 1: with rows tab, a, b, tab, c, tab 2 is found at row 3. Tab 0 or a
    // number past the last gives -1.
    for (int i = 0; i < table.size(); ++i)
        if (table[i].url.isEmpty() && ++n == tab)
            return i;
    return -1;
}

int tabCount(const QList<TsItem>& table)
{
    int n = 0;
    for (const TsItem& row : table)
        if (row.url.isEmpty())
            ++n;
    return n;
}

QList<int> subCommandRows(const QList<TsItem>& table, int tab)
{
    QList<int> rows;
    const int first = tabRow(table, tab);
    if (first < 0)
        return rows;
    for (int i = first + 1; i < table.size() && !table[i].url.isEmpty() && rows.size() < kMaxSubCommands; ++i)
        rows << i;
    return rows;
}

QString subCommandAddress(const QString& url, const QString& baseUrl)
{
    return url.contains(QLatin1String("http://")) ? url : baseUrl + url;
}

bool opensWindow(const QString& type)
{
    static const QStringList kinds = {QStringLiteral("exe_wb"),    QStringLiteral("exe_body"),    QStringLiteral("exe_book"),
                                      QStringLiteral("exe_music"), QStringLiteral("exe_manlist"), QStringLiteral("exe_zub")};
    return kinds.contains(type);
}

bool samePage(const QString& a, const QString& b)
{
    // The query is cut first so that slashes inside it play no part. "h//a\b.asp?x=1" and
    // "h/a/b.asp#t" both become "h/a/b.asp" and match; letter case still counts.
    const auto norm = [](QString s) {
        s = s.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
        s.remove(QStringLiteral("http://"));
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        static const QRegularExpression slashes(QStringLiteral("/{2,}"));
        s.replace(slashes, QStringLiteral("/"));
        return s;
    };
    return norm(a) == norm(b);
}

} // namespace pilo
