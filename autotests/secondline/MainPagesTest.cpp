// The second line's page texts and rules apart from its windows: the catalogue built from a
// test list, the navigation bar, the help list, the status text, the heartbeat's answer, the
// progress mapping and the repeat-test rule.
#include "secondline/core/Catalogue.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace zub;

namespace {

QString record(int id, const QString& title, const QString& category, const QString& code = QStringLiteral("AB"),
               const QString& notes = QStringLiteral("12074075071"), const QString& abstract = QStringLiteral("简介"))
{
    // The id goes in first and the five texts together in one pass, so a percent sign inside a
    // text would not be taken for a marker.
    return QStringLiteral("<l><i>%1</i><t>%2</t><d>11.01.01</d><a>%5</a><v>1.2.3</v><b></b><r>%4</r><s>10</s><c>%3</c><e>%6</e></l>")
        .arg(id)
        .arg(title, category, code, abstract, notes);
}

// Ten records, newest first: the first eight hold one 职业 record at place 3.
QString sampleList()
{
    // The codes "es", "../X" and "TOOLONG" are there for the library name check, "$" in a title or
    // abstract for the numbering, and the ids leave gaps so that empty rows can be seen.
    return record(90, QStringLiteral("甲$测验"), QStringLiteral("性格")) + record(80, QStringLiteral("乙"), QStringLiteral("健康")) +
           record(70, QStringLiteral("丙"), QStringLiteral("职业"), QStringLiteral("es")) + record(60, QStringLiteral("丁"), QStringLiteral("情感")) +
           record(50, QStringLiteral("戊"), QStringLiteral("观念"), QStringLiteral("../X")) + record(40, QStringLiteral("己"), QStringLiteral("关系")) +
           record(30, QStringLiteral("庚"), QStringLiteral("能力")) + record(20, QStringLiteral("辛"), QStringLiteral("性格")) +
           record(10, QStringLiteral("壬"), QStringLiteral("职业"), QStringLiteral("TOOLONG"), QStringLiteral("507006"), QStringLiteral("共$题")) +
           record(5, QStringLiteral("癸"), QStringLiteral("未知"));
}

// The body of tab i in the list HTML.
QString tabBody(const QString& html, int i)
{
    // The part ends where the next tab opens, whichever number that one has, because the tabs do
    // not stand in numerical order in the page. The last tab runs to the end of the text.
    const QString open = QStringLiteral("<div id='class%1' ").arg(i);
    const int from = int(html.indexOf(open));
    const int to = int(html.indexOf(QStringLiteral("<div id='class"), from + 1));
    return html.mid(from, to < 0 ? -1 : to - from);
}

} // namespace

TEST(Catalogue, RowsRecordsAndPicturesFromTheList)
{
    // The remote addresses below are built from this global, so it has to be set before the
    // catalogue is built.
    globals().ServiceUrl = QStringLiteral("http://127.0.0.1:9");
    const CatalogueBuild c = buildCatalogue(sampleList(), 0, QStringLiteral("/p/img/"));
    EXPECT_EQ(c.records, 10);
    // Rows are indexed by test id, so the highest id 90 needs 91 rows, with row 0 among them.
    ASSERT_EQ(c.rows.size(), 91);
    EXPECT_EQ(c.rows.at(70).id, 70);
    EXPECT_EQ(c.rows.at(71).id, 0); // a gap stays empty
    // The eleven digits 12074075071 give 12, the two digits in front of the last nine.
    EXPECT_EQ(c.rows.at(90).noteCount, 12);
    EXPECT_EQ(c.rows.at(10).noteCount, 0); // fewer than ten digits
    EXPECT_EQ(c.rows.at(70).points, 10);
    // The code names the test's library only when it is two to five letters.
    EXPECT_EQ(c.files.at(70).FileName, QStringLiteral("KyX0070_ES.dll"));
    // The id is padded to four digits and the code put in capitals, while the address ends in .jpg
    // and the local file name is all lower case. The revision is the last part of the version
    // 1.2.3.
    EXPECT_EQ(c.files.at(70).RemoteAddress, QStringLiteral("http://127.0.0.1:9/test/img/dl/KyX0070_ES.jpg"));
    EXPECT_TRUE(c.files.at(70).LocalPath.endsWith(QStringLiteral("/kyx0070_es.dll")));
    EXPECT_EQ(c.files.at(70).Revision, 3);
    // "../X" has an allowed length but is not all letters, and "TOOLONG" has seven letters. Both
    // leave the file name empty, so no path is formed from them.
    EXPECT_TRUE(c.files.at(50).FileName.isEmpty());
    EXPECT_TRUE(c.files.at(10).FileName.isEmpty());

    const QList<PictureEntry> pictures = pictureTable(140);
    // The award picture of test 7 stands at 25 + 7 = 32. By the same count test 140 comes to 165,
    // the last place of 166.
    EXPECT_EQ(pictures.size(), 166);
    EXPECT_EQ(pictures.at(25).fileName(), QStringLiteral("0140_test.png"));
    EXPECT_EQ(pictures.at(21).fileName(), QStringLiteral("bt_bg.gif"));
    EXPECT_EQ(pictures.at(32).fileName(), QStringLiteral("0007_award.png"));
    EXPECT_EQ(pictures.at(8).fileName(), QStringLiteral("slider_dot.png"));
}

TEST(Catalogue, TabsNumberEntriesByPlaceAndFollowTheClassIndex)
{
    const CatalogueBuild all = buildCatalogue(sampleList(), 0, QStringLiteral("/p/img/"));
    // "$" becomes the entry's number in its tab; 观念 is listed under the tab titled 态度.
    EXPECT_TRUE(tabBody(all.listHtml, 0).contains(QStringLiteral("<span class='id'>01</span><span class='title'><a href=tabout.90.asp>甲01测验</a>")));
    // Numbers run by place within a tab, so the first entry here is 01 again although its record
    // comes later in the whole list.
    EXPECT_TRUE(tabBody(all.listHtml, 6).contains(QStringLiteral("<span class='id'>01</span>")));
    // "$" is replaced in the abstract too. Record 10 is the second 职业 record after record 70,
    // hence 02.
    EXPECT_TRUE(tabBody(all.listHtml, 3).contains(QStringLiteral("<div class='intro'>共02题</div>")));
    EXPECT_TRUE(all.listHtml.contains(QStringLiteral("id='cap5' style='text-decoration:none;font-size:12px;line-height:11px;'>态度</a>")));
    EXPECT_TRUE(tabBody(all.listHtml, 5).contains(QStringLiteral("tabout.50.asp")));
    EXPECT_FALSE(tabBody(all.listHtml, 0).contains(QStringLiteral("tabout.10.asp"))); // not among the first eight
    EXPECT_TRUE(all.listHtml.indexOf(QStringLiteral("id='class7'")) < all.listHtml.indexOf(QStringLiteral("id='class0'")));
    // A record whose category is 未知 still gets its card in the list of all tests.
    EXPECT_TRUE(all.allCards.contains(QStringLiteral("href='tabout.5.asp'>癸</a>")));

    // With a class index, tab 0 keeps only the records of that class among the newest eight.
    // Record 70 is the third of them and keeps 03 rather than becoming 01.
    const CatalogueBuild work = buildCatalogue(sampleList(), 3, QStringLiteral("/p/img/"));
    const QString tab0 = tabBody(work.listHtml, 0);
    EXPECT_EQ(tab0.count(QStringLiteral("class='tlist'")), 1);
    EXPECT_TRUE(tab0.contains(QStringLiteral("<span class='id'>03</span>")));
    EXPECT_EQ(tabBody(work.listHtml, 3).count(QStringLiteral("class='tlist'")), 2);
    EXPECT_EQ(tabBody(work.listHtml, 1).count(QStringLiteral("class='tlist'")), 0);
    // Only the heads 最新 and 全部 (tab 3) are visible.
    EXPECT_EQ(work.listHtml.count(QStringLiteral("margin-bottom:0px;display:none;")), 6);
    // Of the eight heads all but 最新 are titled 全部 in this mode, which makes seven, and so the name
    // 职业 is found in none of them.
    EXPECT_EQ(work.listHtml.count(QStringLiteral(">全部</a>")), 7);
    EXPECT_FALSE(work.listHtml.contains(QStringLiteral(">职业</a>")));
}

TEST(MainPages, TheBarHighlightsThePageAndSeparatesShownItems)
{
    // The list is this test's own, so showing item 11 further down changes no other test's bar.
    QList<NavItem> items = defaultNavItems();
    const QString bar = navigateBarCells(items, 2);
    EXPECT_TRUE(bar.startsWith(QStringLiteral("<table><tr><td nowrap><div class='abar' style='padding:2px 3px 2px 3px;'><a href=/bar_1>最新服务</a></td>")));
    EXPECT_TRUE(bar.contains(QStringLiteral("background:#CC0000;padding:2px 3px 2px 3px;'>测验大全</div></td>")));
    // The current page is plain text in a coloured cell, not a link to itself.
    EXPECT_FALSE(bar.contains(QStringLiteral("/bar_2>")));
    EXPECT_FALSE(bar.contains(QStringLiteral("测验介绍")));
    // Eight shown items but the last: separators after 1..6, 8, 9 — none after 10 while 11 is hidden.
    EXPECT_EQ(bar.count(QStringLiteral(">|</td>")), 8);
    EXPECT_TRUE(bar.endsWith(QStringLiteral("积分制度</a></td></tr></table>")));
    // With item 11 shown, item 10 is no longer the last one, so it gains a separator and the count
    // goes from 8 to 9.
    items[11].shown = true;
    EXPECT_EQ(navigateBarCells(items, 2).count(QStringLiteral(">|</td>")), 9);
    // A page without an entry highlights nothing.
    EXPECT_FALSE(navigateBarCells(items, 6000).contains(QStringLiteral("#CC0000")));
}

TEST(MainPages, HelpEntriesAreNumberedAndInCapitals)
{
    // Numbers follow the order of the entries and not their TID: 4, 9 and 12 become 01, 02 and 03.
    // Tags are read in either case, and the second entry shows that VALID may be absent.
    const QString help = HelpPageCreate(QStringLiteral(
        "<HELPS><HELP TID=\"4\" VALID=\"1\"><TITLE>What is ZUB?</TITLE><SAY>a {b}test{/b} tool</SAY></HELP>"
        "<HELP TID=\"9\"><TITLE>第二</TITLE><SAY>二</SAY></HELP><help tid=\"12\"><title>third</title><say>x</say></help></HELPS>"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("<div style='float:right;")));
    EXPECT_TRUE(help.contains(QStringLiteral("color:#7a965b;'>01.</SPAN>WHAT IS ZUB?</div>")));
    EXPECT_TRUE(help.contains(QStringLiteral("02.</SPAN>第二")));
    EXPECT_TRUE(help.contains(QStringLiteral("03.</SPAN>THIRD")));
    // Braces become tags and the text is put in capitals, tags included, so {b} ends as <B>.
    EXPECT_TRUE(help.contains(QStringLiteral("A <B>TEST</B> TOOL")));
    EXPECT_FALSE(help.contains(QStringLiteral("04.")));
}

TEST(MainPages, StatusTextHeartbeatAndProgress)
{
    EXPECT_EQ(statusText(QDateTime(QDate(2020, 5, 30), QTime(9, 5)), 17),
              QStringLiteral("农历庚子(鼠)年闰四月初八 05月30日 星期六 09:05 当前在线17分钟"));

    const HeartbeatAnswer number = readHeartbeat(QStringLiteral("<SCORE>135</SCORE><INFO>42</INFO>"));
    // value_or supplies something that cannot match, so a missing value fails the comparison
    // instead of being read from an empty optional.
    EXPECT_EQ(number.score.value_or(QString()), QStringLiteral("135"));
    EXPECT_EQ(number.minutes.value_or(-1), 42);
    EXPECT_FALSE(number.invalid);
    const HeartbeatAnswer letters = readHeartbeat(QStringLiteral("<SCORE>12a</SCORE><INFO>busy</INFO>"));
    // A score counts only when it is all digits: "12a" is dropped whole and not read as 12. "busy"
    // is neither a number of minutes nor the word that ends the session.
    EXPECT_FALSE(letters.score);
    EXPECT_FALSE(letters.minutes);
    EXPECT_FALSE(letters.invalid);
    EXPECT_TRUE(readHeartbeat(QStringLiteral("<INFO>InVaLiD</INFO>")).invalid);
    EXPECT_TRUE(readHeartbeat(QStringLiteral("<info>invalid</info>")).invalid);
    EXPECT_FALSE(readHeartbeat(QString()).score);

    // There is no percentage for a maximum of 0, for a value above the maximum or for a negative
    // value.
    EXPECT_FALSE(progressPercent(50, 0));
    EXPECT_FALSE(progressPercent(50, 40));
    EXPECT_FALSE(progressPercent(-1, 40));
    EXPECT_EQ(progressPercent(50, 200).value_or(-1), 25);
    EXPECT_EQ(progressPercent(1, 8).value_or(-1), 12); // 12.5 to the even neighbour
    EXPECT_EQ(progressCaption(30), QStringLiteral("30% Service Loading ..."));
    // Zero means that nothing is loading, so there is no caption at all.
    EXPECT_EQ(progressCaption(0), QString());
}

TEST(MainPages, ARepeatIsOfferedThirtyDaysAfterTheDoneDate)
{
    // By calendar date 31 - 2 is 29 and 31 - 1 is 30, so the thirtieth day itself is already
    // allowed.
    const QString server = QStringLiteral("2011-03-31 10:00:00");
    EXPECT_FALSE(repeatAllowed(QStringLiteral("2011-03-02 23:59:00"), server, false)); // 29 days
    EXPECT_TRUE(repeatAllowed(QStringLiteral("2011-03-01 00:01:00"), server, false));  // 30 days
    // The third argument waives the wait: one day is enough here. The done date may also come
    // without a time.
    EXPECT_TRUE(repeatAllowed(QStringLiteral("2011-03-30"), server, true));
    EXPECT_FALSE(repeatAllowed(QString(), server, false));
}

TEST(MainPages, TestLinksStartOnlyListedTests)
{
    // The main state is shared by the whole process, so it is emptied before the test and again at
    // its end.
    resetMainState();
    mainState().TestEntry.resize(8);
    mainState().TestEntry[7].id = 7;
    EXPECT_EQ(myTestGoId(QStringLiteral("<a href=\"/test/mytestgo.asp?id=7\">go</a>")), 7);
    // Row 6 lies inside the table but was given no id, so it is not a listed test. In the next two
    // links the first has more text after the id and the second has an id beyond the eight rows;
    // both also give 0.
    EXPECT_EQ(myTestGoId(QStringLiteral("<a href=\"/test/mytestgo.asp?id=6\">go</a>")), 0);
    EXPECT_EQ(myTestGoId(QStringLiteral("<a href=\"/test/mytestgo.asp?id=7&amp;x=1\">go</a>")), 0);
    EXPECT_EQ(myTestGoId(QStringLiteral("<a href=\"/test/mytestgo.asp?id=1234\">go</a>")), 0);
    EXPECT_EQ(barText(QStringLiteral("<a href=\"/bar_3\">账户</a>")), QStringLiteral("3"));
    // The part after "/bar_" comes back as text, digits or not, so a caller has to check it before
    // using it as a page number.
    EXPECT_EQ(barText(QStringLiteral("<a href=\"/bar_x\">x</a>")), QStringLiteral("x"));
    resetMainState();
}
