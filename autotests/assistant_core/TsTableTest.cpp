// The main window's navigation table: the tab filter, the member's values in the addresses, the
// limit of sub-commands and the comparison of page addresses.
#include "assistant/core/TsTable.h"

#include <gtest/gtest.h>

using namespace pilo;

namespace {

// Builds one tab for each class from 0 to 3 and a fifth named "big". The two children of a class
// tab cover both address forms: a path with "me" as placeholder for the member's values, and a
// full address on the legacy host.
QList<TsPageTab> pageTabs()
{
    QList<TsPageTab> tabs;
    for (int klass = 0; klass <= 3; ++klass) {
        TsPageTab t;
        t.klass = klass;
        t.title = QStringLiteral("tab%1").arg(klass);
        t.children.append({QStringLiteral("a"), QStringLiteral("web"), QStringLiteral("/x.asp?id=me&index=me")});
        t.children.append({QStringLiteral("b"), QStringLiteral("web"), QStringLiteral("http://legacy.example/p.asp")});
        tabs << t;
    }
    // The class is left at its default, and the filter test expects this tab for all four members.
    // Its 52 children are one more than the limit of sub-commands.
    TsPageTab big;
    big.title = QStringLiteral("big");
    for (int i = 1; i <= 52; ++i)
        big.children.append({QString::number(i), QStringLiteral("web"), QStringLiteral("/n.asp?n=%1").arg(i)});
    tabs << big;
    return tabs;
}

// Tabs are numbered from 1, while the table is one flat list of tab rows and sub-command rows.
// tabRow() turns the tab number into the index of its row.
QStringList tabTitles(const QList<TsItem>& table)
{
    QStringList titles;
    for (int n = 1; n <= tabCount(table); ++n)
        titles << table[tabRow(table, n)].title;
    return titles;
}

} // namespace

// Class 0 is shown to all four members, class 1 needs VIP months, class 2 needs the developer
// mark, and class 3 is dropped even for a developer with 12 months.
TEST(TsTable, TheClassFilter)
{
    const struct {
        int vip;
        bool developer;
        const char* tabs;
    } cases[] = {
        {0, false, "tab0,big"},
        {3, false, "tab0,tab1,big"},
        {0, true, "tab0,tab2,big"},
        {12, true, "tab0,tab1,tab2,big"}, // class 3 never
    };
    for (const auto& c : cases) {
        TsMember m;
        m.vipMonths = c.vip;
        m.developer = c.developer;
        EXPECT_EQ(tabTitles(buildTsTable(pageTabs(), m)).join(','), c.tabs) << c.vip << c.developer;
    }
}

TEST(TsTable, MemberValuesGoIntoTheAddressesEncoded)
{
    TsMember m;
    m.name = QStringLiteral("a&b");
    m.index = QStringLiteral("10001");
    m.legacyHost = QStringLiteral("http://legacy.example");
    m.chatWebUrl = QStringLiteral("http://127.0.0.1:8123");
    const QList<TsItem> table = buildTsTable(pageTabs(), m);
    // Row 0 is the tab itself, so its children are rows 1 and 2. The name "a&b" goes in as
    // "a%26b"; a plain "&" would end the id value and begin another field.
    EXPECT_EQ(table[1].url, "/x.asp?id=a%26b&index=10001");
    // The legacy host at the front is replaced by the chat service's address, and the path stays.
    EXPECT_EQ(table[2].url, "http://127.0.0.1:8123/p.asp");
    // An address that begins with a slash gets the base put in front; a full address, as in the
    // next check, is returned unchanged.
    EXPECT_EQ(subCommandAddress(table[1].url, "http://base"), "http://base/x.asp?id=a%26b&index=10001");
    EXPECT_EQ(subCommandAddress(table[2].url, "http://base"), table[2].url);
}

// A default member sees two tabs, tab0 as number 1 and "big" as number 2.
TEST(TsTable, AtMostFiftyOneSubCommands)
{
    const QList<TsItem> table = buildTsTable(pageTabs(), TsMember());
    const QList<int> rows = subCommandRows(table, 2);
    ASSERT_EQ(rows.size(), kMaxSubCommands);
    // The limit cuts from the end: children 1 to 51 stay and 52 is lost. The values in rows are
    // indices into the table, not titles.
    EXPECT_EQ(table[rows.last()].title, "51");
    EXPECT_EQ(subCommandRows(table, 1).size(), 2);
    // There is no third tab for this member; an unknown tab number gives an empty list.
    EXPECT_TRUE(subCommandRows(table, 3).isEmpty());
}

TEST(TsTable, SamePage)
{
    EXPECT_TRUE(samePage("http://h/a/b.asp?x=1", "http://h//a\\b.asp#top"));
    EXPECT_FALSE(samePage("http://h/a/b.asp", "http://h/a/c.asp"));
}

TEST(TsTable, TheTabsOfThePage)
{
    bool ok = false;
    // The class arrives as the text "1" and must come out as the number 1.
    const QList<TsPageTab> tabs = tsTabsFromJson(
        R"([{"class":"1","title":"T","type":"vip","children":[{"title":"s","type":"xw","url":"/c.asp"}]}])", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].klass, 1);
    ASSERT_EQ(tabs[0].children.size(), 1);
    EXPECT_EQ(tabs[0].children[0].type, "xw");
    // Empty text is no valid page. The flag was true from the first call, so the call has to set
    // it to false itself.
    tsTabsFromJson("", &ok);
    EXPECT_FALSE(ok);
}

TEST(TsTable, SixKindsOpenWindowsAndEveryOtherAPage)
{
    for (const char* kind : {"exe_wb", "exe_body", "exe_book", "exe_music", "exe_manlist", "exe_zub"})
        EXPECT_TRUE(opensWindow(QString::fromLatin1(kind))) << kind;
    // The kind must match exactly: the bare prefix, capitals and a trailing space all lead to a
    // page.
    for (const char* kind : {"xw", "web", "", "exe_", "exe_help", "EXE_WB", "exe_wb "})
        EXPECT_FALSE(opensWindow(QString::fromLatin1(kind))) << kind;
}
