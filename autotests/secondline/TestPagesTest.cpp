// The texts of the pages around one test: the welcome page, the member's used tests, the
// information page's parts, the comments and the command buttons.
#include "secondline/core/FrmWb.h"
#include "secondline/core/TestPages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zub;

namespace {

// Sets just the fields the list texts need. Done state, date, description and book keep the
// defaults of TestRow, and tests that need them fill them in afterwards.
TestRow listed(qint32 id, const QString& title, const QString& category, qint32 notes = 0)
{
    TestRow r;
    r.id = id;
    r.title = title;
    r.category = category;
    r.noteCount = notes;
    return r;
}

QVector<TestRow> catalogue()
{
    // A row's index is its test id, so 30 slots reach the newest id, 29. The slots not filled
    // below stand for ids the catalogue lacks.
    QVector<TestRow> rows(30);
    rows[3] = listed(3, "时间管理", "职业", 5);
    rows[7] = listed(7, "情绪稳定性测验", "情感", 40);
    rows[12] = listed(12, "自尊水平量表", "性格", 20);
    rows[25] = listed(25, "睡眠质量", "健康", 0);
    rows[29] = listed(29, "最新测验", "健康", 10);
    return rows;
}

} // namespace

TEST(TestPages, MyTestsMarkTheRowsAndListTheCategoryByPlace)
{
    QVector<TestRow> rows = catalogue();
    // In each record the first four digits are the test id and the digits up to the point are the
    // value: 00123 is test 12 with value 3, and 002541 is test 25 with value 41. Records are
    // separated by #.
    const QString answer = "00123.2020-05-20 18:05:00#002541.2020-03-01 10:20:30#999912.2020-01-01 00:00:00#tail";
    // The call does two things: it marks the used tests in the rows passed in and returns the
    // list's HTML.
    const QString all = readMyTests(answer, rows, 0);
    EXPECT_EQ(rows[12].done, 1);
    EXPECT_EQ(rows[12].doneValue, 3);
    EXPECT_EQ(rows[12].doneDate, "2020-05-20 18:05:00");
    EXPECT_EQ(rows[25].doneValue, 41);
    EXPECT_TRUE(all.contains(">001</span><span style='font-size:14px;' id='t12'><a href=tabout.12.asp>"));
    // The date is rewritten in Chinese form and loses its seconds.
    EXPECT_TRUE(all.contains("2020年05月20日 18:05"));
    EXPECT_TRUE(all.contains(">002</span>"));
    EXPECT_FALSE(all.contains("9999")) << "an id the catalogue lacks is counted, never listed";

    // One category: only 健康, numbered by the place among all records.
    QVector<TestRow> again = catalogue();
    // Test 25 is the second record of the answer, so it keeps 002 although it is the only one
    // listed for this category. Fresh rows are used so that marks from the first call cannot
    // satisfy the checks.
    const QString health = readMyTests(answer, again, 2);
    EXPECT_FALSE(health.contains("tabout.12.asp"));
    EXPECT_TRUE(health.contains(">002</span><span style='font-size:14px;' id='t25'>"));
    EXPECT_EQ(again[12].done, 1) << "rows of other categories are marked all the same";
    EXPECT_TRUE(readMyTests("", again, 0).isEmpty());
}

TEST(TestPages, ThePopularBoxRanksByCommentsFromNinetyPercent)
{
    QVector<TestRow> rows = catalogue();
    // Shares are scaled so that the most commented test gets 90 %: test 7 has 40 comments, and
    // test 12 with 20 gets 20 / 40 * 90 = 45 %.
    const QString box = GetTopOrderList(1, rows, 29);
    const qsizetype seven = box.indexOf("tabout.7.asp"), twelve = box.indexOf("tabout.12.asp"), three = box.indexOf("tabout.3.asp");
    ASSERT_GE(seven, 0);
    EXPECT_LT(seven, twelve);
    EXPECT_LT(twelve, three);
    EXPECT_TRUE(box.contains("01.</span><a href=tabout.7.asp><font style='color:#880000;'>情绪稳定性测验</font></a>"));
    EXPECT_TRUE(box.contains("(90%)"));
    EXPECT_TRUE(box.contains("自尊水平</font>")) << "量表 is taken out of the title";
    EXPECT_TRUE(box.contains("tabout.12.asp><font style='color:#880000;'>自尊水平</font></a><span style='margin-left:5px;font-size:11px;"
                             "font-weight:bold;font-family:Arial;color:#888;'>(45%)"));
    EXPECT_EQ(box.count("tabout."), 5) << "ids the catalogue lacks are left out";

    // Nobody commented: every share is 0 %.
    for (TestRow& r : rows)
        r.noteCount = 0;
    // With no comments the highest count is zero, so the share cannot be had by dividing by it.
    // The five tests must still be listed.
    const QString empty = GetTopOrderList(1, rows, 29);
    EXPECT_EQ(empty.count("(0%)"), 5);
}

TEST(TestPages, TheWelcomePageHidesItsBoxForOneCategoryAndPlacesThePicture)
{
    QTemporaryDir dir;
    const QString img = dir.path() + "/";
    QFile picture(img + "0029_test.png");
    // The tag depends on the picture file being there, not on its content, so three bytes of text
    // are enough.
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    QVector<TestRow> rows = catalogue();
    rows[29].text = QString(200, QChar(u'甲'));
    const QString page = TestTopList(rows, 29, 0, img);
    EXPECT_TRUE(page.startsWith("<div style='float:right;margin:20px 0px 20px 20px;border:1px solid #EEE;padding-bottom:10px;background:#F6F6F6;'>"));
    const QString tag = testPictureTag(img, 29);
    ASSERT_FALSE(tag.isEmpty());
    // The description has 200 characters and the picture goes 180 before its end, which leaves 20
    // in front of it.
    EXPECT_TRUE(page.contains(QString(20, QChar(u'甲')) + tag + QString(180, QChar(u'甲')) + "</span>"));
    EXPECT_TRUE(page.contains("<a href=tabout.29.asp>"));
    EXPECT_TRUE(page.endsWith("<div id='notelistx' style='margin-top:20px;'></div>"));
    EXPECT_TRUE(TestTopList(rows, 29, 2, img).contains("background:#F6F6F6;display:none;'>"));

    EXPECT_EQ(withPictureBefore("abc", "<img>", 180), "<img>abc") << "a short text has the picture in front";
    // Test 7 has no picture file in the folder, so its tag is empty and no broken image is shown.
    EXPECT_TRUE(testPictureTag(img, 7).isEmpty());
}

TEST(TestPages, TheRatingBoxNeedsMoreThanTenRatings)
{
    // The text is five counts of five digits each. Here they are 2, 3, 1, 2 and 2, ten ratings in
    // all, which is one too few for the box.
    EXPECT_EQ(TestInfoShow_NoteDistr("0000200003000010000200002", "/img/"), "");
    const QString box = TestInfoShow_NoteDistr("0000200003000010000200003", "/img/");
    EXPECT_TRUE(box.contains("≥11</span>人 评论打分"));
    EXPECT_TRUE(box.contains("<img src='/img/star5.png' class='ruler'>"));
    // With the last count at 3 there are 11 ratings. A count of 2 is 2 / 11 = 18.1818 %, used
    // unrounded as the width in pixels, while the label shows 18 %. A count of 3 is labelled 27 %.
    EXPECT_TRUE(box.contains("width:18.1818px;")) << "the bar's width is not rounded";
    EXPECT_TRUE(box.contains(">18%</span>"));
    EXPECT_TRUE(box.contains(">27%</span>"));
}

TEST(TestPages, PointsTimeAndStars)
{
    // The sign picks the wording: a negative number is points given to the member, shown without
    // its minus, zero is free, and a positive number is the price.
    const struct {
        qint32 points;
        const char* shown;
        const char* colour;
    } points[] = {{-5, "可获赠5个积分", "#CC0000"}, {0, "免积分", "#CC0000"}, {20, "需要20个积分", "#0000AA"}};
    for (const auto& p : points) {
        const QString span = pointsSpan(p.points, "/img/");
        EXPECT_TRUE(span.startsWith(QStringLiteral("<span style='color:%1;'><img src='/img/score.png'").arg(p.colour))) << p.points;
        EXPECT_TRUE(span.endsWith(QString::fromUtf8(p.shown) + "</span>")) << p.points;
    }
    // The limit is in seconds and the line shows half of it in minutes: 1800 / 60 / 2 = 15.
    EXPECT_EQ(timeLine("1800"), "完成测评约需15分钟 | ");
    EXPECT_EQ(timeLine("1500"), "完成测评约需12分钟 | ") << "12.5 minutes round half to even";
    EXPECT_EQ(timeLine(""), "");
    // A limit that is not a number leaves the line out, just as an empty one does.
    EXPECT_EQ(timeLine("soon"), "");

    // The rating is in hundredths of a star and is rounded up: 101 already gives 2 stars, 250
    // gives 3, and 1 still gives 1.
    const struct {
        const char* e0;
        int stars;
    } ratings[] = {{"100", 1}, {"101", 2}, {"500", 5}, {"1", 1}, {"250", 3}};
    for (const auto& r : ratings)
        EXPECT_EQ(ratingStars(r.e0), r.stars) << r.e0;
}

TEST(TestPages, CommentsShowMembersTextAsTextAndTheReplyAsWritten)
{
    // The first comment has markup in the name, the text and the reply, because the three are
    // treated differently: name and text are escaped, the reply is passed through. The line break
    // in the text must come out as a br tag.
    const QString answer = "<list><no>12</no><e0>101</e0><urnm><b>夜航</b></urnm><tm>2009-10-18 23:40</tm>"
                           "<text>好<script>alert(1)</script>\r\n再来</text><re><b>谢谢</b></re></list>"
                           "<list><no>11</no><e0>500</e0><urnm>石榴</urnm><tm>t</tm><text>推荐</text><re></re></list>";
    const NotesPage page = readNotes(answer, "/img/");
    // First and last are the numbers of the first and last comment in the answer, so they run
    // downwards.
    EXPECT_EQ(page.first, 12);
    EXPECT_EQ(page.last, 11);
    EXPECT_TRUE(page.comments.contains("&lt;b&gt;夜航&lt;/b&gt;"));
    EXPECT_TRUE(page.comments.contains("好&lt;script&gt;alert(1)&lt;/script&gt;<br>再来"));
    EXPECT_FALSE(page.comments.contains("<script>"));
    EXPECT_TRUE(page.comments.contains("color:#AA0000'><b>谢谢</b></div>"));
    EXPECT_TRUE(page.comments.contains("<img src='/img/star2.png' width=50 height=14"));
    EXPECT_TRUE(page.comments.contains("<img src='/img/star5.png' width=50 height=14"));

    // The total comes from the first argument, the range from the page read, and the links from
    // the page number: on page 2 the next link leads to page 3.
    EXPECT_EQ(notesBar(27, page, 2), "<div style='padding:10px;font-size:13px;background:#EEE;margin-bottom:30px;clear:both;width:100%;'>"
                                     "大家对本测验的评价 - 目前总计 27 条评价信息 / 当前 12-11 | <a href=nl.1.asp>首页</a> | "
                                     "<a href=nl.3.asp>下一页</a></div>");
    EXPECT_EQ(readNotes("", "/img/").first, 0);
    EXPECT_EQ(notesLinkPage("<a href=\"nl.3.asp\">下一页</a>"), 3);
    // A link without a page number gives 0, which is no valid page as pages count from 1.
    EXPECT_EQ(notesLinkPage("<a href=\"nl.x.asp\">"), 0);
}

TEST(TestPages, TheInformationPageFromTheDefinition)
{
    FrmWb wb;
    wb.setBody("<div id=\"TESTINFO\"><NAME>情绪稳定性测验</NAME><ABR>ES</ABR><TYPE>1</TYPE><CHS>5</CHS><SCORE>-5</SCORE>"
               "<TIME_LIMIT>1800</TIME_LIMIT><TIME_UPDATE>2009-09-09</TIME_UPDATE><ENGLISH>ESI</ENGLISH><DLL>1.0.4</DLL>"
               "<ABOUT>关于</ABOUT></div><div id=\"EXPS\"><COUNT>3</COUNT></div>"
               "<div id=\"NOTE\"><NOTE_SAME_DISTR>0000100001000010000100001</NOTE_SAME_DISTR><NOTE_NUM>5</NOTE_NUM></div>"
               "<div id=\"BOOKS_DANGDANG\"><C_DD_BOOKID>88</C_DD_BOOKID><C_DD_BOOKTITLE>安住</C_DD_BOOKTITLE></div>");
    TestRow row = listed(7, "情绪稳定性测验", "情感");
    // Fills the row from the definition and returns the points, which are not kept in the row. The
    // caller hands them on to the page.
    const qint32 points = readTestRow(wb, row);
    EXPECT_EQ(points, -5);
    EXPECT_EQ(row.type, 1);
    EXPECT_EQ(row.choices, 5);
    EXPECT_EQ(row.reportLevels, 3);
    EXPECT_EQ(row.noteCount, 5);
    EXPECT_EQ(row.bookId, "88");

    // The folder does not exist, so no title picture is found and the heading falls back to name
    // and code.
    const QString page = testInfoPage(wb, 7, row, points, "/nowhere/");
    EXPECT_TRUE(page.contains("line-height:40px;color:#34701b;'>情绪稳定性测验 ES</span>")) << "no title picture: name and code";
    EXPECT_TRUE(page.contains("完成测评约需15分钟 | 最近更新：2009年09月09日"));
    EXPECT_TRUE(page.contains("可获赠5个积分"));
    EXPECT_TRUE(page.contains("href=ad.book.dangdang.show.asp?id=7>安住</a>"));
    // The five counts are 1 each, which stays below the eleven ratings the box needs.
    EXPECT_FALSE(page.contains("人 评论打分")) << "five ratings show no box";
    EXPECT_TRUE(page.contains("<span class='eng'>v.1.0.4</span>"));
    // Both containers are empty here. Their ids are what the buttons and the comments are placed
    // by, so they must stay as they are.
    EXPECT_TRUE(page.endsWith("<div class='cmd' id='cmdtest' style='margin-top:30px;'></div><div id='notelist' style='margin-top:20px;'></div>"));

    // The definition still names a book, so it is the row's book id that decides whether the
    // reading section appears.
    row.bookId.clear();
    EXPECT_FALSE(testInfoPage(wb, 7, row, 0, "/nowhere/").contains("深入阅读"));
}

TEST(TestPages, CommandButtonsFollowTheDoneStateAndDate)
{
    TestRow row = listed(7, "t", "情感");
    // Days are counted by calendar date. From 10:00 on 30 April to 08:00 on 30 May is two hours
    // short of 30 full days, yet it counts as 30 and brings the delete and repeat buttons.
    const QString now = "2020-05-30 08:00:00";
    const struct {
        bool signedIn;
        bool done;
        const char* date;
        QStringList ids;
    } cases[] = {
        {false, false, "", {"cmdteststart"}},
        {true, false, "", {"cmdtofriend", "cmdteststart"}},
        {true, true, "2020-05-01 10:00:00", {"cmdtofriend", "cmdtestquery"}},           // 29 days
        {true, true, "2020-04-30 10:00:00", {"cmdtofriend", "cmdtestquery", "cmddelmyoutlog", "cmdtestagain"}}, // 30 days
        {false, true, "", {"cmdtestquery"}},
        {true, false, "2019-01-01 10:00:00", {"cmdtofriend", "cmdteststart"}}, // a date without a result
    };
    for (const auto& c : cases) {
        // State and date are set apart from each other, so the last case can have an old date
        // without a result. The done mark decides, not the date.
        row.done = c.done ? 1 : 0;
        row.doneDate = QString::fromLatin1(c.date);
        const QString html = testCmdButtons(7, c.signedIn, row, now);
        QStringList ids;
        // Collects the value of each id attribute in page order, skipping the four characters of
        // id=' and stopping at the closing quote. The comparison therefore checks the order of the
        // buttons too.
        for (qsizetype at = html.indexOf("id='"); at >= 0; at = html.indexOf("id='", at + 1))
            ids << html.mid(at + 4, html.indexOf('\'', at + 4) - at - 4);
        EXPECT_EQ(ids, c.ids) << c.date;
        // Each button carries the test's id as its name, so the two counts must agree.
        EXPECT_EQ(html.count("name='7'"), ids.size());
    }
}
