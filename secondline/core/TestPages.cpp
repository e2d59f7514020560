/*
 * Builds the HTML of the test pages: the top list, the member's used tests, a test's information
 * page, its comments and its buttons. The functions return markup as text and leave showing it to
 * the caller. They share the table of TestRow, which is indexed by test id, so a row counts as
 * present only when its own id equals its index. readTestRow and readMyTests write into such rows,
 * and testInfoPage and testCmdButtons read them, so the rows must be filled first. Links and
 * buttons carry the test id or page number, and notesLinkPage reads a page number back out of a
 * link.
 */
#include "secondline/core/TestPages.h"

#include "common/Numeric.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/Routines.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace zub {

namespace {

QString number(qint32 n) { return QString::number(n); }

// Text that is not numeric counts as 0, so callers need no error path of their own.
qint32 wholeNumber(const QString& text)
{
    return common::num::isNumeric(text) ? common::num::cLng(common::num::val(text)) : 0;
}

// Text a member wrote, shown as text: markup escaped, line breaks kept.
QString memberText(const QString& text)
{
    // Escaping comes first, or the added <br> tags would be escaped as well. CR LF is replaced
    // before the single LF, or a stray CR would remain in front of each break.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

// Tries the forms in order and takes the first that parses. A text holding only a day becomes
// midnight of that day, and anything else gives an invalid QDateTime, which the caller has to test
// for.
QDateTime dateTimeOf(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-MM-dd HH:mm", "yyyy/M/d H:m"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    const QDate day = dateOf(t);
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

} // namespace

// Places the picture so that `before` characters follow it: with 500 characters and `before` 180
// it goes in after the first 320. A shorter text gets the picture at its front.
QString withPictureBefore(const QString& text, const QString& picture, int before)
{
    if (text.size() < before)
        return picture + text;
    return text.left(text.size() - before) + picture + text.right(before);
}

// Gives an empty text when the picture file is absent, so the result can be inserted without a
// check. The name matches the one readTestPackDefinition saves under, and the folder must end with
// its separator.
QString testPictureTag(const QString& imgFolder, qint32 id)
{
    const QString path = imgFolder + fourDigits(id) + QStringLiteral("_test.png");
    if (!QFile::exists(path))
        return {};
    return QStringLiteral("<img src='") + path + QStringLiteral("' style='float:right;margin:5px 10px 30px 20px;width:100px;height:100px;'>");
}

QString GetTopOrderList(int kind, const QVector<TestRow>& rows, int highestId)
{
    Q_UNUSED(kind) // only the count of comments is ranked
    QList<double> values;
    // Every id up to the highest adds a value, with 0 where the table is too short, so that the
    // rank of an id is found at index id - 1. Leaving out missing tests here would shift the ranks
    // of those after them.
    for (int id = 1; id <= highestId; ++id)
        values << (id < rows.size() ? rows.at(id).noteCount : 0);
    QList<int> ranks;
    QList<double> sorted;
    QuickSort(values, ranks, sorted);
    QList<int> order;
    // Rows whose id differs from their index are gaps in the table and are not listed.
    for (int id = 1; id <= highestId; ++id)
        if (id < rows.size() && rows.at(id).id == id)
            order << id;
    // QuickSort ranks ascending, so the largest rank belongs to the test with the most comments.
    // The stable sort keeps tests with equal counts in order of id.
    std::stable_sort(order.begin(), order.end(), [&ranks](int a, int b) { return ranks.at(a - 1) > ranks.at(b - 1); });
    order = order.mid(0, 10);

    QString html = QStringLiteral("<div style='margin-bottom:5px;padding:10px;border-bottom:1px solid #EEE;font-size:14px;letter-spacing:0px;"
                                  "background:#EEDDDD;'>* 最受欢迎的测试</div>");
    // The bars are relative to the leading test, which itself shows 90 %: with 200 comments in
    // first place, a test with 100 shows 100 * 0.9 * 100 / 200 = 45 %.
    const double first = order.isEmpty() ? 0 : rows.at(order.first()).noteCount;
    for (int r = 0; r < order.size(); ++r) {
        const TestRow& row = rows.at(order.at(r));
        // A first test without comments gives every one 0 %.
        const qint64 percent = first > 0 ? qint64(common::num::roundHalfEven(row.noteCount * 0.9 * 100 / first)) : 0;
        // The position is padded to two digits, as in "01.". The word is removed from a copy of
        // the title, so the row in the table stays unchanged.
        html += QStringLiteral("<div style='padding:3px 10px 3px 10px;'><span style='margin-right:5px;font-size:10px;font-weight:bold;"
                               "font-family:Verdana;color:#666;'>") +
                QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')) + QStringLiteral(".</span><a href=tabout.") + number(row.id) +
                QStringLiteral(".asp><font style='color:#880000;'>") + QString(row.title).remove(QStringLiteral("量表")) +
                QStringLiteral("</font></a><span style='margin-left:5px;font-size:11px;font-weight:bold;font-family:Arial;color:#888;'>(") +
                QString::number(percent) + QStringLiteral("%)</span></div>");
    }
    return html;
}

QString TestTopList(const QVector<TestRow>& rows, int highestId, int classIndex, const QString& imgFolder)
{
    // When the table does not reach the highest id, a blank row takes its place and the page is
    // still built, without title or text.
    const TestRow newest = highestId < rows.size() ? rows.at(highestId) : TestRow();
    // For a chosen class the box is hidden by its style but remains part of the page.
    const QString box = QStringLiteral("<div style='float:right;margin:20px 0px 20px 20px;border:1px solid #EEE;padding-bottom:10px;"
                                       "background:#F6F6F6;") +
                        (classIndex > 0 ? QStringLiteral("display:none;") : QString()) + QStringLiteral("'>") +
                        GetTopOrderList(1, rows, highestId) + QStringLiteral("</div>");
    const QString text = withPictureBefore(newest.text, testPictureTag(imgFolder, highestId), 180);
    return box + QStringLiteral("<div style='margin-bottom:15px;'>") +
           QStringLiteral("<div style='margin-bottom:10px;'><div style='font-size:13px;color:#34701b;margin-bottom:10px;'>【今日推荐】</div>") +
           QStringLiteral("<span style='font-size:19px;font-family:微软雅黑;font-weight:bold;color:#34701b;'>") + newest.title +
           QStringLiteral("</span>") + QStringLiteral("<span style='margin-left:25px;'><a href=tabout.") + number(highestId) +
           QStringLiteral(".asp><font style='color:#CC0000;font-size:12px;'>>> 查看详情，使用本测验 ...</font></a></span></div>") +
           QStringLiteral("<span style='font-size:12px;color:#34701b;'>") + text + QStringLiteral("</span>") + QStringLiteral("</div>") +
           QStringLiteral("<div id='notelistx' style='margin-top:20px;'></div>");
}

// Reads records that each end with "#": four characters of test id, then a value, a dot and the
// date. "0012305.2012-03-04 10:20:30#" gives test 12, value 305 and the rest as its date. It both
// updates the matching rows and returns the list's markup. Text after the last "#" is ignored.
QString readMyTests(const QString& answer, QVector<TestRow>& rows, int classIndex)
{
    QString list;
    int c = 0;
    qsizetype pos = 0;
    for (qsizetype end = answer.indexOf(QLatin1Char('#')); end >= 0; pos = end + 1, end = answer.indexOf(QLatin1Char('#'), pos)) {
        const QString record = answer.mid(pos, end - pos).trimmed();
        if (record.isEmpty())
            continue;
        // Counted before the id is checked, so the number shown is the record's place among the
        // non-blank records. Unknown tests and tests of other classes leave gaps in the numbering.
        ++c;
        const qint32 id = record.left(4).toInt();
        // Text that is no number converts to 0 and is dropped here too. The range test must come
        // before the row is accessed.
        if (id < 1 || id >= rows.size() || rows.at(id).id != id)
            continue;
        TestRow& row = rows[id];
        const QString rest = record.mid(4);
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // The row is marked before the class filter below, so a test hidden from this list still
        // counts as done elsewhere, for example in testCmdButtons.
        row.done = 1;
        row.doneValue = wholeNumber(dot < 0 ? rest : rest.left(dot));
        row.doneDate = dot < 0 ? QString() : rest.mid(dot + 1);
        // Class 0 lists the tests of all classes.
        if (classIndex != 0 && categoryNumber(row.category) != classIndex)
            continue;
        // A date that cannot be parsed is shown as the service sent it, with its markup escaped.
        const QDateTime when = dateTimeOf(row.doneDate);
        const QString idText = number(id);
        list += QStringLiteral("<div id='") + idText + QStringLiteral("' style='padding:0px 3px 20px 3px;'>") +
                QStringLiteral("<span style='color:#F6F6F6;font-size:10px;font-family:Arial;font-weight:bold;margin-right:10px;padding:3px;"
                               "background:#BBB;'>") +
                QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')) + QStringLiteral("</span>") +
                QStringLiteral("<span style='font-size:14px;' id='t") + idText + QStringLiteral("'><a href=tabout.") + idText +
                QStringLiteral(".asp><font color='#333333;'>") + row.title + QStringLiteral("</font></a></span>") +
                QStringLiteral("<span style='font-size:10px;font-family:Arial;letter-spacing:0px;color:#666;margin-left:5px;'>") +
                (when.isValid() ? when.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")) : row.doneDate.toHtmlEscaped()) +
                QStringLiteral("</span>") + QStringLiteral("</div>");
    }
    return list;
}

// `list` is inserted as finished markup, in the form readMyTests returns.
QString myTestsPane(const QString& list, const QString& imgFolder)
{
    return QStringLiteral("<div style='font-size:15px;letter-spacing:1px;color:#000;padding:0px 0px 25px 15px;font-weight:bold;'>") +
           QStringLiteral("<img src='") + imgFolder +
           QStringLiteral("mylist.png' width=32 height=32 style='float:right;margin-left:15px;' />我已经使用的测验") +
           QStringLiteral("</div>") + list;
}

QString myTestsBlankPane()
{
    return QStringLiteral("<div style='text-align:center;font-size:15px;letter-spacing:1px;color:#808080;padding:15px 0px 0px 5px;"
                          "font-weight:bold;'>") +
           QStringLiteral("我已经使用的测验</div>") +
           QStringLiteral("<div style='color:#AA0000;font-size:12px;padding:15px 0px 0px 24px;letter-spacing:1px;'>>> 登录后将会列出 ...</div>");
}

// The distribution is five fields of five characters, for one to five stars.
// "0000100002000030000400005" gives the counts 1, 2, 3, 4 and 5 with a sum of 15. A missing or
// unreadable field counts as 0.
QString TestInfoShow_NoteDistr(const QString& distribution, const QString& imgFolder)
{
    qint64 counts[5] = {};
    qint64 sum = 0;
    for (int i = 0; i < 5; ++i) {
        counts[i] = distribution.mid(i * 5, 5).toLongLong();
        sum += counts[i];
    }
    // With 10 ratings or fewer no table is shown. The return also keeps a zero sum away from the
    // division below.
    if (sum <= 10)
        return {};
    QString html = QStringLiteral("<div style='float:left;margin:10px 15px 10px 0px;border:2px solid #f3f6ef;padding:5px;background:#fefefe;'>"
                                  "<div style='color:#516f33;text-align:center;margin-bottom:10px;font-weight:Normal;font-size:12px;"
                                  "border-bottom:1px solid #F3F6EF;'><span style='font-family:Verdana;font-weight:Normal;'>≥") +
                   QString::number(sum) + QStringLiteral("</span>人 评论打分</div><table cellspacing=0 cellpadding=0 border=0>");
    for (int i = 1; i <= 5; ++i) {
        // The share serves as bar width in pixels and, rounded, as the label: 3 of 15 ratings give
        // a bar of 20px and "20%". The rounded labels need not add up to 100.
        const double share = 100.0 * double(counts[i - 1]) / double(sum);
        html += QStringLiteral("<tr><td width=60 height=15><img src='") + imgFolder + QStringLiteral("star") + QString::number(i) +
                QStringLiteral(".png' class='ruler'></td><td><table cellspacing=0 cellpadding=0 border=0><tr><td height=10 "
                               "style='background:#c0d0ac;width:") +
                QString::number(share) + QStringLiteral("px;'></td></tr></table></td><td><span style='text-align:left;font-size:9px;"
                                                        "font-family:Verdana;height:13px;border:0px;background:#FFF;color:#8ea770;'>") +
                QString::number(qint64(common::num::roundHalfEven(share))) + QStringLiteral("%</span></td></tr>");
    }
    return html + QStringLiteral("</table></div>");
}

// Each step of 100 is one star, and the half moves the boundary just above the full hundred: 100
// gives 1, 101 gives 2 and 500 gives 5. A value of 0 gives 0.
int ratingStars(const QString& e0) { return 1 + int(std::floor((common::num::val(e0) - 0.5) / 100)); }

// Turns the "list" blocks of an answer into markup and notes the numbers of the first and last
// comment for notesBar. It works on a copy, because reading consumes the blocks. An answer without
// blocks leaves the comments empty.
NotesPage readNotes(const QString& answerIn, const QString& imgFolder)
{
    NotesPage page;
    QString answer = answerIn;
    bool firstOne = true;
    for (;;) {
        // Removing the block is what moves the loop on; without it the same record would be read
        // forever. An empty block ends the loop just as a missing one does.
        const QString record = GetXML(answer, QStringLiteral("list"), true, {});
        if (record.isEmpty())
            break;
        const QString no = GetXML(record, QStringLiteral("no"));
        // The page folder holds its pictures by lower-case names.
        page.comments += QStringLiteral("<div style='padding-bottom:10px;border-bottom:1px dotted #CCC;margin-bottom:10px;width:100%'>") +
                         QStringLiteral("<div style='padding-bottom:10px;width:100%;'>") +
                         QStringLiteral("<div style='float:left;font-family:Arial;width:45px;font-size:12px;color:#666;'>") + no.toHtmlEscaped() +
                         QStringLiteral("</div>") + QStringLiteral("<div style='float:left;font-family:Arial;width:145px;color:#666;font-size:12px;'>") +
                         memberText(GetXML(record, QStringLiteral("urnm"))) + QStringLiteral("</div>") + QStringLiteral("<div style='float:left;'><img src='") +
                         imgFolder + QStringLiteral("star") + QString::number(ratingStars(GetXML(record, QStringLiteral("e0")))) +
                         QStringLiteral(".png' width=50 height=14 \\></div>") +
                         QStringLiteral("<div style='float:right;padding-right:20px;font-family:Verdana;letter-spacing:0px;font-size:10px;color:#888;'>") +
                         GetXML(record, QStringLiteral("tm")).toHtmlEscaped() + QStringLiteral("</div></div>") +
                         QStringLiteral("<div style='padding-left:45px;clear:both;font-size:14px;color:#000;'>") +
                         memberText(GetXML(record, QStringLiteral("text"))) + QStringLiteral("</div>") +
                         QStringLiteral("<div style='padding-left:45px;padding-top:10px;color:#AA0000'>") + GetXML(record, QStringLiteral("re")) +
                         QStringLiteral("</div></div>");
        // A flag marks the first record, since a number of 0 may also come from a text that is not
        // numeric.
        if (firstOne)
            page.first = wholeNumber(no);
        firstOne = false;
        page.last = wholeNumber(no);
    }
    return page;
}

// The links have the form nl.N.asp, from which notesLinkPage takes the page number. The next-page
// link is written whatever the count, so a page past the last one can be asked for.
QString notesBar(qint32 noteCount, const NotesPage& page, int pageNumber)
{
    return QStringLiteral("<div style='padding:10px;font-size:13px;background:#EEE;margin-bottom:30px;clear:both;width:100%;'>大家对本测验的评价 - "
                          "目前总计 ") +
           number(noteCount) + QStringLiteral(" 条评价信息 / 当前 ") + number(page.first) + QLatin1Char('-') + number(page.last) +
           QStringLiteral(" | <a href=nl.1.asp>首页</a> | <a href=nl.") + number(pageNumber + 1) + QStringLiteral(".asp>下一页</a></div>");
}

// Finds the page in a clicked link: "<a href=nl.3.asp>" gives 3. Any other element, a number that
// cannot be read or a negative one gives 0, which therefore means no page.
int notesLinkPage(const QString& outerHtml)
{
    const QString page = GetInfoFromUrl(outerHtml, QStringLiteral("nl."), QStringLiteral(".asp"));
    return common::num::isNumeric(page) ? std::max(0, wholeNumber(page)) : 0;
}

// Copies the definition's values into the row and leaves its other fields, such as id, title and
// the done marks, as they were. The score is not stored but returned, and testInfoPage takes the
// points as an argument of its own.
qint32 readTestRow(const FrmWb& wb, TestRow& row)
{
    const QString info = QStringLiteral("TESTINFO"), books = QStringLiteral("BOOKS_DANGDANG");
    row.type = wholeNumber(wb.GetValue(info, QStringLiteral("TYPE")));
    row.reportLevels = wholeNumber(wb.GetValue(QStringLiteral("EXPS"), QStringLiteral("COUNT")));
    row.choices = wholeNumber(wb.GetValue(info, QStringLiteral("CHS")));
    row.bookAuthor = wb.GetValue(books, QStringLiteral("C_DD_BOOKAUTHOR"));
    row.bookId = wb.GetValue(books, QStringLiteral("C_DD_BOOKID"));
    row.bookPicture = wb.GetValue(books, QStringLiteral("C_DD_BOOKIMG"));
    row.bookPictureAddress = wb.GetValue(books, QStringLiteral("C_DD_BOOKIMGURL"));
    row.bookNote = wb.GetValue(books, QStringLiteral("C_DD_BOOKNOTE"));
    row.bookPages = wb.GetValue(books, QStringLiteral("C_DD_BOOKPAGE"));
    row.bookTime = wb.GetValue(books, QStringLiteral("C_DD_BOOKTIME"));
    row.bookTitle = wb.GetValue(books, QStringLiteral("C_DD_BOOKTITLE"));
    row.noteCount = wholeNumber(wb.GetValue(QStringLiteral("NOTE"), QStringLiteral("NOTE_NUM")));
    return wholeNumber(wb.GetValue(info, QStringLiteral("SCORE")));
}

// Half the limit, divided by 60, is given as minutes: a limit of 600 yields 5. A limit that is not
// numeric gives an empty text, so the line on the page simply begins with the update date.
QString timeLine(const QString& timeLimit)
{
    if (!common::num::isNumeric(timeLimit))
        return {};
    const double minutes = common::num::roundHalfEven(common::num::val(timeLimit) / 2 / 60);
    return QStringLiteral("完成测评约需") + QString::number(qint64(minutes)) + QStringLiteral("分钟 | ");
}

// The sign decides the wording: 0 is free of points, -5 says that 5 points are awarded, and 5 says
// that 5 are needed. The minus is turned round so that a negative number is never displayed.
QString pointsSpan(qint32 points, const QString& imgFolder)
{
    const QString picture =
        QStringLiteral("<img src='") + imgFolder + QStringLiteral("score.png' width=20 height=20 style='float:right;margin-left:10px;display:none;' />");
    if (points < 1)
        return QStringLiteral("<span style='color:#CC0000;'>") + picture +
               (points == 0 ? QStringLiteral("免积分") : QStringLiteral("可获赠") + number(-points) + QStringLiteral("个积分")) + QStringLiteral("</span>");
    return QStringLiteral("<span style='color:#0000AA;'>") + picture + QStringLiteral("需要") + number(points) + QStringLiteral("个积分</span>");
}

// Combines values read straight from the definition with the book fields of `row`, which
// readTestRow has to fill beforehand. The divs "cmdtest" and "notelist" are left empty as places
// for the buttons and the comments.
QString testInfoPage(const FrmWb& wb, qint32 id, const TestRow& row, qint32 points, const QString& imgFolder)
{
    const QString info = QStringLiteral("TESTINFO");
    QString book;
    // The book link depends on the book id alone; without one the whole block is left out.
    if (!row.bookId.isEmpty())
        book = QStringLiteral("<div style='float:right;font-size:12px;font-weight:bold;color:#666;margin:30px 10px 0px 0px;border-bottom:1px dotted #666;"
                              "padding-bottom:10px;'>* 深入阅读：<a style='font-weight:bold;color:#CC0000;text-decoration:none;font-size:14px;' "
                              "href=ad.book.dangdang.show.asp?id=") +
               number(id) + QStringLiteral(">") + row.bookTitle + QStringLiteral("</a></div>");
    const QString about = withPictureBefore(wb.GetValue(info, QStringLiteral("ABOUT")), testPictureTag(imgFolder, id), 100);
    const QString titlePicture = imgFolder + fourDigits(id) + QStringLiteral("_title.gif");
    // The title picture replaces the name and abbreviation only when its file is in the page
    // folder, so a test without a saved picture still has a heading.
    const QString heading = QFile::exists(titlePicture)
                                ? QStringLiteral("<img src='") + titlePicture + QStringLiteral("' width=312 height=51 \\>")
                                : wb.GetValue(info, QStringLiteral("NAME")) + QLatin1Char(' ') + wb.GetValue(info, QStringLiteral("ABR"));
    const QString updated = wb.GetValue(info, QStringLiteral("TIME_UPDATE"));
    const QDate updatedDay = dateOf(updated);
    // An update date that dateOf cannot read is shown as it stands in the definition. The rating
    // table comes before the text because it floats to the left of it.
    return QStringLiteral("<div style='padding-bottom:25px;border-bottom:1px dotted #d5e0c6;margin-bottom:15px;'>") + book +
           QStringLiteral("<div style='margin-botton:0px;padding:10px 0px 15px 0px;'>") +
           QStringLiteral("<span style='font-size:34px;font-family:黑体;font-weight:bold;line-height:40px;color:#34701b;'>") + heading +
           QStringLiteral("</span>") + QStringLiteral("</div>") +
           TestInfoShow_NoteDistr(wb.GetValue(QStringLiteral("NOTE"), QStringLiteral("NOTE_SAME_DISTR")), imgFolder) + QStringLiteral("<div>") +
           QStringLiteral("<div style='font-size:12px;font-family:Arial;font-weight:bold;letter-spacing:1px;color:#666;margin:5px 0px 10px 0px;'>") +
           timeLine(wb.GetValue(info, QStringLiteral("TIME_LIMIT"))) + QStringLiteral("最近更新：") +
           (updatedDay.isValid() ? updatedDay.toString(QStringLiteral("yyyy年MM月dd日")) : updated) +
           QStringLiteral("<span style='margin-left:20px;font-size:12px;font-weight:bold;color:#666'>") + pointsSpan(points, imgFolder) +
           QStringLiteral("</span></div>") +
           QStringLiteral("<span style='font-size:14px;font-family:Verdana;font-weight:Normal;width:40px;color:#34701b;display:none;'>") + number(id) +
           QStringLiteral(".</span>") + QStringLiteral("<span style='font-size:15px;color:#34701b;'>") + about + QStringLiteral("</span></div>") +
           QStringLiteral("<div style='float:right;margin-top:10px;'>") + QStringLiteral("<span class='eng'>") +
           wb.GetValue(info, QStringLiteral("ENGLISH")) + QStringLiteral("</span>") + QStringLiteral("<span class='eng'>v.") +
           wb.GetValue(info, QStringLiteral("DLL")) + QStringLiteral("</span>") + QStringLiteral("</div>") + QStringLiteral("</div>") +
           QStringLiteral("<div class='cmd' id='cmdtest' style='margin-top:30px;'></div>") +
           QStringLiteral("<div id='notelist' style='margin-top:20px;'></div>");
}

// In each button the element id names the command and the name attribute carries the test id, so a
// click handler can learn both from the element. A test not yet done gets only the start button,
// besides the recommendation for a signed-in member.
QString testCmdButtons(qint32 id, bool signedIn, const TestRow& row, const QString& serverTime)
{
    const QString n = number(id);
    QString html = QStringLiteral("<table><tr>");
    if (signedIn)
        html += QStringLiteral("<td><input type='button' value='推荐给朋友/可获赠积分' name='") + n +
                QStringLiteral("' id='cmdtofriend' class='send' /></td>");
    if (row.done) {
        html += QStringLiteral("<td><input type='button' value='查询我的测评结果' style='background:#AA0000;' id='cmdtestquery' name='") + n +
                QStringLiteral("' class='send' /></td>");
        // The same 30 days as the repeat rule, so that a button shown is never refused.
        const std::optional<qint64> days = calendarDays(row.doneDate, serverTime);
        // The days are counted against the server's time, not the local clock. When no count can
        // be made, the delete and repeat buttons stay away; 29 days hide them and 30 show them.
        if (days && *days >= 30)
            html += QStringLiteral("<td><input type='button' value='删除当前测评结果' name='") + n +
                    QStringLiteral("' id='cmddelmyoutlog' class='send' /></td><td><input type='button' value='再次使用' name='") + n +
                    QStringLiteral("' id='cmdtestagain' class='send' /></td>");
    } else {
        html += QStringLiteral("<td><input type='button' value='开始使用本测验工具 Coming on' id='cmdteststart' name='") + n +
                QStringLiteral("' class='send' /></td>");
    }
    return html + QStringLiteral("</tr></table>");
}

// Returns a fixed text that depends on no test data, so it can be shown before the definition has
// been read.
QString testInfoWaiting()
{
    return QStringLiteral("<div style='text-align:center;font-size:15px;color:#666;font-weight:bold;letter-spacing:2px;padding:30px 0px 0px 0px;'>"
                          "正在准备相关信息，请稍候 ...</div>");
}

QString notesWaiting() { return QStringLiteral("<div style='background:#EEE;padding:10px;'>正在列出用户的评价信息，请稍候 ...</div>"); }

} // namespace zub
