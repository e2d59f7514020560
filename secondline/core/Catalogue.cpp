/*
 * Turns the test list's text into lookup tables and ready-made HTML, and supplies the fixed tables
 * and page frames around them. The central pass takes one record at a time and, from the same
 * fields, fills the test's row, its library record, its card and its entries in the tabs. Test ids
 * index both tables, and in four digits they form the picture and library names, so the picture
 * table and the pages must build those names alike. The help functions work separately: one makes
 * the numbered entries from the resource text, the other puts the page's frame around a list.
 */
#include "secondline/core/Catalogue.h"

#include "common/Numeric.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/Routines.h"

#include <QRegularExpression>

#include <cmath>

namespace zub {

namespace {

// Seven words of two characters each, numbered from 1 by position. The same number picks the
// heading in kTabTitles, the counter and the tab body, so the orders must stay in step; number 5
// is 观念 here but its tab is headed 态度.
const QString kCategories = QStringLiteral("性格健康职业情感观念关系能力");
const QStringList kTabTitles = {QStringLiteral("最新"), QStringLiteral("性格"), QStringLiteral("健康"), QStringLiteral("职业"),
                                QStringLiteral("情感"), QStringLiteral("态度"), QStringLiteral("关系"), QStringLiteral("能力")};

// Only the last two digits are shown: the 100th entry of a tab is numbered 00 and the next one 01.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }

QString tabHead(int i, int classIndex)
{
    // With class 3 chosen, tab 3 is titled 全部 and tabs 1, 2 and 4 to 7 are hidden, which leaves it
    // beside tab 0. With class 0 all eight show their own titles.
    const QString title = (classIndex != 0 && i > 0) ? QStringLiteral("全部") : kTabTitles.at(i);
    QString style = QStringLiteral("padding:2px 2px 0px 3px;margin-bottom:0px;");
    if (classIndex > 0 && i != classIndex && i > 0)
        style += QStringLiteral("display:none;");
    if (i == 0)
        style += QStringLiteral("background:#CC0000;");
    else if (i != 7)
        style += QStringLiteral("border-right:1px solid #FFF;");
    return QStringLiteral("<span style='") + style + QStringLiteral("'><a href='cap.asp' id='cap") + QString::number(i) +
           QStringLiteral("' style='text-decoration:none;font-size:12px;line-height:11px;") +
           (i == 0 ? QStringLiteral("color:#FFF;") : QString()) + QStringLiteral("'>") + title + QStringLiteral("</a></span>");
}

} // namespace

int categoryNumber(const QString& word)
{
    if (word.size() != 2)
        return 0;
    // Steps by whole words, so two characters that straddle a boundary, such as 格健, match nothing.
    for (int k = 0; k < 7; ++k)
        if (kCategories.mid(k * 2, 2) == word)
            return k + 1;
    return 0;
}

QString fourDigits(qint32 id) { return QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')); }

QString checkedTestCode(const QString& code)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2,5}$"));
    const QString upper = code.toUpper();
    return form.match(upper).hasMatch() ? upper : QString();
}

// For a highest id of 3 the table has 29 entries: 25 fixed ones, 0003_test and three awards. An
// award's file name, once in lower case, must equal the address buildCatalogue writes into the
// pages, or the cards point at no picture.
QList<PictureEntry> pictureTable(int highestId)
{
    QList<PictureEntry> table;
    const QString png = QStringLiteral("PNG"), gif = QStringLiteral("GIF");
    for (int i = 1; i <= 5; ++i)
        table.append({QStringLiteral("STAR%1").arg(i), png});
    for (const char* n : {"MYLIST", "TESTBG", "SLIDER_BG", "SLIDER_DOT", "SLIDER_DOT_ACT", "SLIDER_RULER", "SORT_ASCENDING", "SORT_DESCENDING"})
        table.append({QLatin1String(n), png});
    for (const char* n : {"H1", "H2", "H3", "T1", "T2", "T3"})
        table.append({QLatin1String(n), gif});
    table.append({QStringLiteral("OUT_MINE"), png});
    table.append({QStringLiteral("OUT_MINE_TOP"), png});
    table.append({QStringLiteral("BT_BG"), gif});
    table.append({QStringLiteral("OUT_SPEED"), png});
    table.append({QStringLiteral("SCORE"), png});
    table.append({QStringLiteral("IBAR"), gif});
    table.append({fourDigits(highestId) + QStringLiteral("_test"), png});
    for (int id = 1; id <= highestId; ++id)
        table.append({fourDigits(id) + QStringLiteral("_award"), png});
    return table;
}

// The empty first item keeps each page's index equal to its row number, so an insertion in the
// middle renumbers the pages after it.
QList<NavItem> defaultNavItems()
{
    return {
        {},
        {QStringLiteral("test_welcome"), QStringLiteral("最新服务"), true},
        {QStringLiteral("test_info"), QStringLiteral("测验大全"), true},
        {QStringLiteral("user_info"), QStringLiteral("账户管理"), true},
        {QStringLiteral("pilo_class"), QStringLiteral("互助社区"), true},
        {QStringLiteral("user_gift"), QStringLiteral("百宝箱"), true},
        {QStringLiteral("user_say"), QStringLiteral("联系我们"), true},
        {QStringLiteral("test_help"), QStringLiteral("测验介绍"), false},
        {QStringLiteral("out_grahplist"), QStringLiteral("我的测评"), true},
        {QStringLiteral("software"), QStringLiteral("心理软件"), true},
        {QStringLiteral("card"), QStringLiteral("积分制度"), true},
        {QStringLiteral("piloreg"), QStringLiteral("Pilo注册"), false},
    };
}

// Records are taken out of a local copy until none is left, so the caller's text stays whole. A
// repeated id overwrites the earlier row, yet both records leave their own card and tab entries.
// The class chosen affects only the tabs; rows, library records and cards cover each record with a
// usable id.
CatalogueBuild buildCatalogue(const QString& listIn, int classIndex, const QString& imgFolder, const std::function<void(int)>& progress)
{
    CatalogueBuild out;
    QString list = listIn;
    int counters[8] = {};
    QString tabs[8];
    for (;;) {
        const QString record = GetXML(list, QStringLiteral("l"), true, {});
        if (record.isEmpty())
            break;
        // Counted before the id is checked, so the total includes records that are left out below.
        ++out.records;
        const qint32 id = GetXML(record, QStringLiteral("i")).trimmed().toInt();
        if (id < 1 || id > 9999) // a row of the table per id: a record without a usable id is left out
            continue;
        // Both tables grow together, to one more than the id, and ids that never appear keep empty
        // rows. The limit of 9999 bounds them at 10000 rows. References into the tables are taken
        // only after this, as growing may move the rows.
        if (id >= out.rows.size()) {
            out.rows.resize(id + 1);
            out.files.resize(id + 1);
        }
        TestRow& row = out.rows[id];
        row.title = GetXML(record, QStringLiteral("t"));
        row.id = id;
        row.code = GetXML(record, QStringLiteral("r"));
        row.category = GetXML(record, QStringLiteral("c"));
        row.version = GetXML(record, QStringLiteral("v"));
        row.date = GetXML(record, QStringLiteral("d"));
        row.text = GetXML(record, QStringLiteral("b"));
        row.abstract = GetXML(record, QStringLiteral("a"));
        row.points = GetXML(record, QStringLiteral("s")).trimmed().toInt();
        const QString notes = GetXML(record, QStringLiteral("e")).trimmed();
        // The last nine characters are cut off and the rest is read as the count, so at least ten
        // are needed: in a text of 11 characters the first two are the number. A rest that is no
        // number gives 0.
        row.noteCount = notes.size() >= 10 ? notes.left(notes.size() - 9).toInt() : 0;

        const QString code = checkedTestCode(row.code);
        if (!code.isEmpty()) {
            CompRecord& file = out.files[id];
            // Id 7 with code iq gives KyX0007_IQ, the stem shared by the local file and the remote
            // address. When the code is refused, this id's library record is not touched.
            const QString name = QStringLiteral("KyX") + fourDigits(id) + QLatin1Char('_') + code;
            file.Version = row.version;
            SetVersionLong(row.version, file);
            file.FileName = name + QStringLiteral(".dll");
            file.LocalPath = localComponentPath(file.FileName);
            file.RemoteAddress = globals().ServiceUrl + QStringLiteral("/test/img/dl/") + name + QStringLiteral(".jpg");
        }

        const QString award = imgFolder + fourDigits(id) + QStringLiteral("_award.png");
        const QString shortTitle = row.title.left(6);
        QString entry = QStringLiteral("<div class='tlist'><div class='tbar'>");
        if (row.points != 0)
            entry += QStringLiteral("<img src='") + imgFolder +
                     QStringLiteral("score.png' width=20 height=20 style='float:right;margin-left:10px;' />");
        // The dollar sign holds the place of the entry's number. One entry can stand in tab 0 and
        // in its category tab under different numbers, so each is filled in on a copy.
        entry += QStringLiteral("<span><img src='") + award + QStringLiteral("' class='png'></span><span class='id'>$</span>") +
                 QStringLiteral("<span class='title'><a href=tabout.") + QString::number(id) + QStringLiteral(".asp>") + shortTitle +
                 QStringLiteral("</a></span></div><div class='intro'>") + row.abstract + QStringLiteral("</div></div>");
        out.allCards += QStringLiteral("<div style='width:300px;float:left;margin:0px 5px 30px 0px;'><img src='") + award +
                        QStringLiteral("' width='32' height='32' style='float:left;margin:5px 5px 0px 0px;' />") +
                        QStringLiteral("<a style='margin-right:5px;font-weight:bold;font-size:14px;' href='tabout.") + QString::number(id) +
                        QStringLiteral(".asp'>") + shortTitle + QStringLiteral("</a>") + row.abstract + QStringLiteral("</div>");

        const int k = categoryNumber(row.category);
        const bool shown = classIndex == 0 || classIndex == k;
        // Tab 0 covers the first eight usable records of the list. The counter moves on even when
        // the chosen class hides the entry, so if only the second and fifth belong to the class,
        // the tab shows them as 02 and 05.
        if (counters[0] < 8) {
            ++counters[0];
            if (shown)
                tabs[0] += QString(entry).replace(QLatin1Char('$'), twoDigits(counters[0]));
        }
        // A word that names no category has no tab of its own.
        if (k > 0) {
            ++counters[k];
            if (shown)
                tabs[k] += QString(entry).replace(QLatin1Char('$'), twoDigits(counters[k]));
        }
        // Forty records read give 59, and from a hundred on the value stays at 65. Records left
        // out for their id make no call, though they do count toward the next value.
        if (progress)
            progress(55 + std::min(10, int(common::num::roundHalfEven(out.records / 10.0))));
    }

    QString html = QStringLiteral("<div id='myface'></div><div id='timeupdate' style='clear:both;'></div>"
                                  "<div style='background:#EEE;padding:5px 0px 0px 1px;margin:0px;text-align:center;"
                                  "border-bottom:3px solid #CC0000;'>");
    for (int i = 0; i <= 7; ++i)
        html += tabHead(i, classIndex);
    html += QStringLiteral("</div>");
    // Body and heading share a number, class3 belonging to cap3, and the bodies are written from 7
    // down to 0. Only body 0 starts visible, even when a class is chosen.
    for (int i = 7; i >= 0; --i)
        html += QStringLiteral("<div id='class") + QString::number(i) + QStringLiteral("' ") +
                (i == 0 ? QString() : QStringLiteral("style='display:none;'")) + QStringLiteral(">") + tabs[i] + QStringLiteral("</div>");
    out.listHtml = html;
    return out;
}

// Apart from the bar, the face and the login parts, the element ids repeat the names in
// defaultNavItems and must change with them; software is the one name there without an element
// here.
QString pageSkeleton()
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("<div id='top_bar' style='margin-bottom:10px;padding-bottom:2px;border-bottom:dotted #c0d0ac 1px;"
                               "text-align:center;'></div>") +
                crlf +
                QStringLiteral("<div  id='myface'></div><div id='login' style='text-align:left;margin-bottom:20px;'></div>") +
                QStringLiteral("<div id='frmloginmsg' style='display:none;margin-bottom:10px;'></div>") +
                QStringLiteral("<div id='test_welcome'></div>") + crlf + QStringLiteral("<div id='test_info'></div>") + crlf;
    const QStringList rest = {QStringLiteral("out_grahplist"), QStringLiteral("user_say"), QStringLiteral("card"),
                              QStringLiteral("piloreg"),       QStringLiteral("test_help"), QStringLiteral("user_gift"),
                              QStringLiteral("user_info"),     QStringLiteral("pilo_class")};
    for (int i = 0; i < rest.size(); ++i)
        s += QStringLiteral("<div id='") + rest.at(i) + QStringLiteral("'></div>") + (i + 1 < rest.size() ? crlf : QString());
    return s;
}

QString HelpPageCreate(const QString& helpText)
{
    // The text is upper-cased first so that the tag names match in whatever case they were
    // written, which also turns the Latin letters of the help texts into capitals. Each help
    // element is then rewritten as a plain div, its TID moving into an image tag, so that the loop
    // can find it by a name without attributes.
    QString block = GetXML(helpText.toUpper(), QStringLiteral("HELPS"));
    block.replace(QStringLiteral("<HELP TID=\""), QStringLiteral("<div><img id=\"help_"));
    block.replace(QStringLiteral("</HELP>"), QStringLiteral("</div>"));
    QString entries;
    for (int i = 1; i <= 9999; ++i) {
        const QString entry = GetXML(block, QStringLiteral("div"), true, {});
        if (entry.isEmpty())
            break;
        // Braces stand for tags inside the answer, {B} becoming a real bold tag. They are
        // converted only after the answer has been taken out, so this markup cannot disturb the
        // reading of the entry.
        QString say = GetXML(entry, QStringLiteral("SAY"));
        say.replace(QLatin1Char('{'), QLatin1Char('<')).replace(QLatin1Char('}'), QLatin1Char('>'));
        entries += QStringLiteral("<div style='color:#39571f;font-size:14px;font-weight:Bold;letter-spacing:1px;border-bottom:1px solid "
                                  "#d5e0c6;padding-bottom:3px;'><SPAN STYLE='FONT-SIZE:12PX;FONT-FAMILY:Arial;margin-right:15px;"
                                  "color:#7a965b;'>") +
                   (QStringLiteral("00") + QString::number(i)).right(2) + QStringLiteral(".</SPAN>") + GetXML(entry, QStringLiteral("TITLE")) +
                   QStringLiteral("</div><div style='color:#223c0f;font-size:13px;font-weight:Normal;padding:3px 0px 35px 34px;"
                                  "letter-spacing:1px;ling-height:21px;'>") +
                   say + QStringLiteral("</div>");
    }
    return QStringLiteral("<div style='float:right;margin:10px;border:1px solid #DDD;background:#F6F6F6;padding:15px;width:300px;"
                          "font-size:13px;line-height:21px;'><b>我们对您的服务承诺</b><br>1.提供专业可靠的心理测验，并非游戏<br>"
                          "2.您可完全免费使用测验和查询测验结果<br>3.严格保密您的隐私信息和测验结果<br>4.允许您自由公开地对测验进行评价<br>"
                          "5.不向未订阅用户发送电子邮件<br></div>") +
           entries;
}

QString helpPage(const QString& helpList)
{
    return QStringLiteral("<div style='padding:15px;margin:10px 0px 15px 0px;background:#3f5d24;color:#FFF;font-size:15px;"
                          "font-weight:bold;letter-spacing:1px;'>欢迎使用《Calvexa》服务！</div><div id='help'>") +
           helpList + QStringLiteral("</div><div style='height:100px;'></div>");
}

} // namespace zub
