/*
 * Feeds raw server texts to a member table and checks the slots it gives out and the callbacks it
 * makes. A record is an index, "#", two digits of age, a digit for sex (1 male, 0 female), a digit
 * for rank (2 VIP, 0 ordinary), a letter and the name; in a list "$" ends each record. The list
 * has to come first, after which arrivals, exits and locks change the table and the fixture
 * collects what would be displayed.
 */
#include "assistant/core/UrTable.h"
#include "support/ScopedClock.h"

#include <gtest/gtest.h>

using namespace pilo;

namespace {

// The order of the members matters: me and views are built before the table, whose initialiser
// takes both. The figure starts at -1 so that a count of 0 can be told from a callback that never
// ran.
struct TableFixture {
    ScopedManualClock clock;
    ChatMe me;
    UrTableViews views;
    UrTable table{me, views};
    QStringList status;
    QList<QPair<QString, bool>> entries; // name, live
    QStringList gone;
    int figure = -1;
    QString caption;
    TableFixture()
    {
        me.name = QStringLiteral("bob");
        views.statusLine = [this](const QString& t) { status << t; };
        views.listEntry = [this](const UrInfo& r, bool live, int) { entries << qMakePair(r.Name, live); };
        views.entryGone = [this](const UrInfo& r) { gone << r.Name; };
        views.onlineFigure = [this](int n, const QString& c) {
            figure = n;
            caption = c;
        };
        table.connected = [] { return true; };
    }
};

} // namespace

TEST(UrTableTest, TheFirstListPinsItsFirstRecordAndArrivalsReuseFreeSlots)
{
    TableFixture f;
    f.table.NewLogin(QStringLiteral("9#3010Ccarl"));
    EXPECT_EQ(f.table.size(), 0) << "an arrival before the first list is ignored";

    ASSERT_TRUE(f.table.UserList(QStringLiteral("7#3511Bbob$3#2802Aann$4#4000Adan$")));
    EXPECT_EQ(f.table.anchorSlot(), 1);
    EXPECT_EQ(f.table.at(1).Name, QStringLiteral("bob"));
    EXPECT_EQ(f.me.serverIndex, 7);
    EXPECT_EQ(f.me.slot, 1);
    EXPECT_EQ(f.figure, 3);
    // The average is (35 + 28 + 40) / 3 = 34.33, shown with one decimal.
    EXPECT_EQ(f.caption, QStringLiteral("3人在线 / 平均34.3岁"));

    f.table.NewLogin(QStringLiteral("9#3010Ccarl"));
    ASSERT_EQ(f.table.size(), 4);
    EXPECT_TRUE(f.status.last().startsWith(QStringLiteral("4 - 普通会员 男/30岁，carl，来。 ")));

    f.clock->advance(90 * 1000);
    f.table.OneExit(QStringLiteral("ann"));
    EXPECT_EQ(f.gone, QStringList{QStringLiteral("ann")});
    // Ann came with the list and left 90 seconds later on the manual clock, which the status line
    // gives as 2 minutes.
    EXPECT_TRUE(f.status.last().startsWith(QStringLiteral("3 - 女/28岁，VIP会员 ann，去！停留2分钟。")));
    // The slot is looked up rather than assumed, because an exit can reorder the table.
    const int annSlot = f.table.UrIndexByName(QStringLiteral("ann"));
    EXPECT_FALSE(f.table.at(annSlot).Online);

    // A newcomer takes the lowest free slot without history; a returning member keeps his own.
    f.table.NewLogin(QStringLiteral("12#2200Aeve"));
    EXPECT_EQ(f.table.UrIndexByName(QStringLiteral("eve")), annSlot);
    EXPECT_EQ(f.table.size(), 4);

    // The user's own arrival only changes his index.
    f.table.NewLogin(QStringLiteral("15#3511Bbob"));
    EXPECT_EQ(f.me.serverIndex, 15);
    EXPECT_EQ(f.table.at(1).ServerIndex, 7);
}

TEST(UrTableTest, LockedMembersMoveToTheLockedGroup)
{
    TableFixture f;
    ASSERT_TRUE(f.table.UserList(QStringLiteral("7#3511Bbob$3#2802Aann$")));
    f.entries.clear();
    // Locked names stand between "#" marks. A lone "#" is an empty list, which brings ann back to
    // the live group below.
    f.table.SetLived(QStringLiteral("#ann#"));
    EXPECT_EQ(f.entries, (QList<QPair<QString, bool>>{{QStringLiteral("ann"), false}}));
    EXPECT_TRUE(f.table.at(2).Inactive);
    f.table.SetLived(QStringLiteral("#"));
    EXPECT_EQ(f.entries.last(), qMakePair(QStringLiteral("ann"), true));
}

TEST(UrTableTest, AListWithoutItsLastSeparatorIsHandledUpToTheBreak)
{
    TableFixture f;
    EXPECT_FALSE(f.table.UserList(QStringLiteral("7#3511Bbob$3#2802Aann")));
    EXPECT_EQ(f.table.size(), 1);
    EXPECT_EQ(f.table.at(1).Name, QStringLiteral("bob"));
}

TEST(UrTableTest, ReservedAccountsAreListedButNeverShownOrCounted)
{
    TableFixture f;
    ASSERT_TRUE(f.table.UserList(QStringLiteral("7#3511Bbob$2#5002A互助管理员1$")));
    // The reserved account takes slot 2 like any record, yet the online figure stays at 1 and bob
    // is the one entry listed.
    EXPECT_EQ(f.table.size(), 2);
    EXPECT_TRUE(f.table.at(2).IsSystem);
    EXPECT_EQ(f.figure, 1);
    EXPECT_EQ(f.entries.size(), 1);
    f.table.connected = [] { return false; };
    EXPECT_EQ(f.table.NowLivedCount(false), 0);
    EXPECT_EQ(f.caption, QString());
}

TEST(UrTableTest, ReorderingBringsOnlineMembersForwardAndLeavesTheFirstTwo)
{
    // Slots: 1 bob (anchor), 2 ann, 3 cy, 4 dan, 5 eve; cy and dan leave, a VIP stays at 5.
    TableFixture f;
    ASSERT_TRUE(f.table.UserList(QStringLiteral("1#3011Abob$2#3010Aann$3#3010Acy$4#3010Adan$5#3012Aeve$")));
    f.table.OneExit(QStringLiteral("cy"));
    f.table.OneExit(QStringLiteral("dan"));
    QString online;
    for (int s = 1; s <= f.table.size(); ++s)
        online += f.table.at(s).Online ? '+' : '-';
    // Two exits leave bob at 1, eve at 2 and ann at 3, with the two absent members behind them.
    EXPECT_EQ(online, QStringLiteral("+++--"));
    EXPECT_EQ(f.table.at(1).Name, QStringLiteral("bob"));
    EXPECT_EQ(f.table.at(2).Name, QStringLiteral("eve")) << "the VIP member comes before the ordinary one";
    // A moved record must carry its new position in Slot, or lookups by slot and by record would
    // disagree.
    for (int s = 1; s <= f.table.size(); ++s)
        EXPECT_EQ(f.table.at(s).Slot, s);
}
