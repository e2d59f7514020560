/*
 * Turns a tagged service answer into the HTML of a class page and maps the links clicked on that
 * page back to numbers. PiloClassList writes links such as pilo_class_sub.12.asp and
 * pilopaper.3.asp, and classNumberOf and paperEntryOf look for the same patterns, so both sides
 * must change together. A paper link carries only a position, so the PaperLists filled while
 * building a page are needed to resolve its links later. The remaining functions supply the
 * request text, the link filter and the progress figure for opening a paper. Nothing is stored
 * here between calls; the caller keeps the lists.
 */
#include "secondline/core/PiloClass.h"

#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "common/UrlEncode.h"
#include "secondline/core/Routines.h"

namespace zub::pilo {

namespace {

// Two is a minimum width: 7 becomes "07", while 123 stays "123".
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Flattens both separators of the answer, $ and #, into commas before splitting. Anything that
// depends on which separator stood where has to be read from the raw text first. The parameter is
// a copy, so the caller's text keeps its separators.
QStringList listOf(QString text)
{
    text.replace(QLatin1Char('$'), QLatin1Char(','));
    text.replace(QLatin1Char('#'), QLatin1Char(','));
    return GetSplit(text, QLatin1Char(','));
}


// Only the exact name "tmp" is replaced by the label for unclassified; the comparison is
// case-sensitive.
QString shownName(const QString& name) { return name == QLatin1String("tmp") ? QStringLiteral("未分类") : name; }

QString heading(const QString& version)
{
    return QStringLiteral("<div style='font-size:15px;font-weight:bold;letter-spacing:1px;padding:10px 0px 15px 0px;margin:20px 0px 25px 0px;"
                          "text-align:center;'><span style='background:#356108;padding:5px;color:#FEFEFE;'>Pilo心理互助社区 - 分类大全 "
                          "<span style='font-family:Verdana;font-size:10px;letter-spacing:0px;'>v") +
           version + QStringLiteral("</span></span></div>");
}

// "y/m/d" as "yy.mm.dd".
QString paperDate(const QString& where)
{
    // "2009/3/7/GP.12" gives "09.03.07". Without "/GP." indexOf is -1 and left(-1) keeps the whole
    // text, so a bare "2009/3/7" works too. Fewer than three parts give an empty string, and a
    // part that is not a number counts as 0.
    const QStringList p = where.left(where.indexOf(QStringLiteral("/GP."))).split(QLatin1Char('/'));
    if (p.size() < 3)
        return {};
    return QStringLiteral("%1.%2.%3")
        .arg(p[0].toInt() % 100, 2, 10, QLatin1Char('0'))
        .arg(p[1].toInt(), 2, 10, QLatin1Char('0'))
        .arg(p[2].toInt(), 2, 10, QLatin1Char('0'));
}

} // namespace

// The value of c only chooses the layout: 0 gives the table of main classes, anything else the
// page of one class with its papers. Which class that is comes from itemText. `papers` may be null
// and is written only for a class page; after the main table it still holds what the caller had in
// it.
QString PiloClassList(const QString& itemText, int c, const QString& version, const QString& footer, int year, PaperLists* papers)
{
    const QString cls = GetXML(itemText, QStringLiteral("CLASS"));
    const QString nameText = common::DBasse64(GetXML(cls, QStringLiteral("NAME")));
    // The number of $ signs gives the position of the current class: names before it are its
    // parents, names after it its subclasses. For "A$B$C#D" L is 2, so A is a parent link, B the
    // heading, and C and D are listed below. It is counted on the raw text because listOf turns
    // both separators into commas.
    const int L = int(nameText.count(QLatin1Char('$')));
    const QStringList names = listOf(nameText);
    const QStringList ids = listOf(GetXML(cls, QStringLiteral("ID")));
    const QStringList counts = listOf(GetXML(cls, QStringLiteral("COUNT")));
    // The added # makes an empty first description visible as "##", which then becomes "#-#". The
    // "-" holds the place of a missing description so that later ones stay with their class.
    QString des = QLatin1Char('#') + common::DBasse64(GetXML(cls, QStringLiteral("DES")));
    des.replace(QStringLiteral("##"), QStringLiteral("#-#"));
    const QStringList descriptions = listOf(des);

    QString content;
    if (c == 0) {
        QString cells;
        int cell = 0;
        // The names are walked from last to first, so `cell` counts separately to break the row
        // after every third cell; seven names give rows of 3, 3 and 1.
        for (int i = int(names.size()) - 1; i >= 0; --i, ++cell) {
            if (cell > 0 && cell % 3 == 0)
                cells += QStringLiteral("</tr><tr bgcolor=#FFFFFF>");
            const QString id = ids.value(i);
            cells += QStringLiteral("<td width=33% style='font-weight:Normal;font-size:12px;color:#54721c;height:70px;' nowrap>"
                                    "<div><span style='font-size:12px;font-family:Arial;padding-right:5px;'>") +
                     twoDigits(id.toInt()) + QStringLiteral(".</span><a href=pilo_class_sub.") + id +
                     QStringLiteral(".asp><span style='font-size:14px;font-weight:Bold;'>") + shownName(names[i]) +
                     QStringLiteral("</span></a></div>") + descriptions.value(i) + QStringLiteral("</td>");
        }
        content = heading(version) +
                  QStringLiteral("<table border=0 width=100% cellspacing=1 cellpadding=5 style='font-size:12pt;line-height:150%;letter-spacing:1pt' "
                                 "bgcolor=#FFFFFF><tr bgcolor=#FFFFFF>") +
                  cells + QStringLiteral("</table>");
    } else {
        // `text` first collects the parent links, is then wrapped into the header when the current
        // class is reached, and afterwards grows by the subclasses. The loop has to run in
        // ascending order for this.
        QString text;
        for (int n = 1; n <= names.size(); ++n) {
            const QString name = shownName(names[n - 1]);
            const QString id = ids.value(n - 1);
            if (n < L) {
                text += QStringLiteral("<a href=pilo_class_sub.") + id + QStringLiteral(".asp>") + name + QStringLiteral("</a> |> ");
            } else if (n == L) {
                text += QStringLiteral("<span style='color:#888;'>") + name + QStringLiteral(" .</span>");
                // Rebuilds `text` instead of appending: the title goes in front, and the path
                // gathered so far moves into the right-hand block behind the link to class 0.
                text = QStringLiteral("<div style='height:30px;'><div style='color:#CC0000;font-weight:bold;font-size:15px;margin-bottom:5px;"
                                      "float:left;padding-left:15px;'>") + name +
                       QStringLiteral("</div><div style='margin:0px 0px 15px 25px;font-size:12px;float:right;'>* <a href=pilo_class_sub.0.asp>主类</a> |> ") +
                       text + QStringLiteral("</div></div>");
                const QString d = descriptions.value(n - 1);
                // A description of one character is not shown, which also hides the "-"
                // placeholder.
                if (d.size() >= 2)
                    text += QStringLiteral("<div style='padding:5px 0px 5px 13px;font-size:12px;background:#edeedc;color:#333;font-size:13px;"
                                           "font-weight:normal;'>") + d + QStringLiteral("</div>");
                // This block stays open for the subclasses and is closed after the loop, where the
                // heading is added.
                text += QStringLiteral("<div style='margin:20px 0px 30px 10px;line-height:30px;font-size:15px;color:#000;'>");
            } else {
                const QString count = counts.value(n - 1);
                // A subclass with count 0 appears as grey text without a link. A count that is
                // missing or not a number also converts to 0 and is treated the same way.
                const QString label = count.toInt() == 0
                                          ? QStringLiteral("<span style='font-size:14px;font-weight:normal;color:#888;'>") + name + QStringLiteral("</span>")
                                          : QStringLiteral("<a href=pilo_class_sub.") + id + QStringLiteral(".asp>") + name + QStringLiteral("</a>");
                // Numbering restarts after the current class: with L = 2 the third name is shown
                // as "01.".
                text += QStringLiteral("<span style='width:210px;overflow:hidden;'><span style='font-size:10px;font-family:Verdana;padding-right:5px;"
                                       "color:#666;'>") + twoDigits(n - L) + QStringLiteral(".</span><b>") + label +
                        QStringLiteral("</b><span style='font-size:10px;font-family:Verdana;padding-left:5px;color:#666;letter-spacing:0px;'>(") +
                        count + QStringLiteral(")</span></span>");
            }
        }
        content = heading(version) + text + QStringLiteral("</div>");

        const QString paper = GetXML(itemText, QStringLiteral("PAPER"));
        PaperLists lists;
        lists.titles = listOf(common::DBasse64(GetXML(paper, QStringLiteral("NAME"))));
        lists.ids = listOf(GetXML(paper, QStringLiteral("ID")));
        lists.sizes = listOf(GetXML(paper, QStringLiteral("PBYTE")));
        // An empty place keeps its position: the lists stay aligned by entry.
        lists.wheres = GetXML(paper, QStringLiteral("WHERE")).replace(QLatin1Char('$'), QLatin1Char('#')).split(QLatin1Char('#'));
        const QStringList re = listOf(GetXML(paper, QStringLiteral("RE")));
        const QStringList kb = listOf(GetXML(paper, QStringLiteral("BYTE")));
        const QStringList view = listOf(GetXML(paper, QStringLiteral("VIEW")));
        const QStringList authors = listOf(common::DBasse64(GetXML(paper, QStringLiteral("URNAME"))));
        QString sexText = GetXML(paper, QStringLiteral("URSEX"));
        // Each digit becomes its label plus a comma, so digits with nothing between them are still
        // separated: "12" turns into "男,女,".
        sexText.replace(QLatin1Char('1'), QStringLiteral("男,"));
        sexText.replace(QLatin1Char('2'), QStringLiteral("女,"));
        const QStringList sexes = listOf(sexText);
        const QStringList years = listOf(GetXML(paper, QStringLiteral("URYEAR")));
        QString rc = QLatin1Char('#') + common::DBasse64(GetXML(paper, QStringLiteral("URRC")));
        // One pass is not enough for neighbouring gaps, because replaced pairs do not overlap:
        // "###" becomes "#-##" first and "#-#-#" only on the second pass.
        while (rc.contains(QStringLiteral("##")))
            rc.replace(QStringLiteral("##"), QStringLiteral("#-#"));
        const QStringList regions = listOf(rc);
        int k = 0;
        // j is the position in the lists and goes into the link, while k numbers the rows shown.
        // With three ids and the places "a", "" and "b", the rows read 01 and 02 but link to
        // pilopaper.1.asp and pilopaper.3.asp. Using k in the link would open the wrong paper.
        for (int j = 1; j <= lists.ids.size(); ++j) {
            const QString where = lists.wheres.value(j - 1);
            if (where.isEmpty())
                continue;
            ++k;
            content += QStringLiteral("<div style='border-top:1px solid #EEE;padding:5px 0px 5px 0px;'><span style='font-weight:Normal;color:#1d2f10;"
                                      "letter-spacing:0px;font-size:11px;font-family:Verdana;'>") + twoDigits(k) +
                       QStringLiteral(".</span><span style='display:none;'>") + view.value(j - 1) + QStringLiteral("</span> <span style='display:none;'>") +
                       re.value(j - 1) + QStringLiteral("</span><span style='width:280px;overflow:hidden;'><a href='pilopaper.") + QString::number(j) +
                       QStringLiteral(".asp' ><span style='font-weight:Normal;font-size:14px;'>") + lists.titles.value(j - 1) +
                       QStringLiteral("</span></a></span> <span style='font-weight:Normal;color:#1d2f10;font-family:Verdana;font-size:11px;width:45px;'>") +
                       kb.value(j - 1) + QStringLiteral("k</span><span style='font-weight:Normal;color:#1d2f10;font-size:11px;font-family:宋体;'>") +
                       sexes.value(j - 1) + QLatin1Char('[') + years.value(j - 1) +
                       QStringLiteral("]</span> <span style='font-weight:Normal;color:#1d2f10;font-size:14px;letter-spacing:0px;font-family:宋体;"
                                      "width:128px;height:20px;overflow:hidden;'>") + authors.value(j - 1) +
                       QStringLiteral("</span> <span style='font-weight:Normal;color:#666;letter-spacing:0px;font-size:12px;font-family:宋体;width:40px;"
                                      "height:20px;overflow:hidden;'>") + regions.value(j - 1).section(QLatin1Char('.'), 0, 0) +
                       QStringLiteral("</span> <span style='font-weight:Normal;letter-spacing:0px;padding-left:8px;color:#1d2f10;font-size:11px;"
                                      "font-family:Verdana;'>") + paperDate(where) + QStringLiteral("</span></div>");
        }
        // The entries without a place are handed over as well, since the links count them.
        if (papers)
            *papers = lists;
    }
    content += QStringLiteral("<div style='margin-top:15px;padding-top:2px;text-align:right;border-top:5px solid #EEE;font-size:10px;font-family:Arial;"
                              "color:#BBB;font-weight:bold;'>") + footer + QString::number(year) + QStringLiteral("</div>");
    return content;
}

// Returns the number in a class link, where 0 is the valid main class. Text that is empty, not a
// number or negative gives -1, so callers must test for below 0 and not for 0.
int classNumberOf(const QString& link)
{
    const QString n = GetInfoFromUrl(link, QStringLiteral("pilo_class_sub."), QStringLiteral(".asp"));
    bool ok = false;
    const int v = n.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

// The result is the 1-based position from the link, so the lists are read at the result minus 1;
// -1 means no paper. `papers` must come from the page that holds the link, because the same number
// means another paper on another page.
int paperEntryOf(const QString& link, const PaperLists& papers)
{
    const QString n = GetInfoFromUrl(link, QStringLiteral("pilopaper."), QStringLiteral(".asp"));
    bool ok = false;
    // value() returns an empty string beyond the end of a list, so a list shorter than the others
    // leads to -1 and not to an out-of-range read.
    const int v = n.toInt(&ok);
    // Only an entry of the stored lists that has a place names a paper.
    if (!ok || v < 1 || v > papers.count() || papers.ids.value(v - 1).isEmpty() || papers.wheres.value(v - 1).isEmpty())
        return -1;
    return v;
}

QString identityText()
{
    return QStringLiteral("Mozilla/4.0+(compatible;+MSIE+7.0;+Windows+NT+6.2;+WOW64;+Trident/6.0;+.NET4.0E;+.NET4.0C;+.NET+CLR+3.5.30729;"
                          "+.NET+CLR+2.0.50727;+.NET+CLR+3.0.30729)");
}

// Only the server time is URL-encoded here; the other values enter the form body exactly as
// passed.
QString paperPostBody(const QString& id, const QString& email, const QString& memberIndex, const QString& bytes, const QString& serverTime)
{
    return QStringLiteral("gp_id=") + id + QStringLiteral("&gp_uremail=") + email + QStringLiteral("&gp_urindex=") + memberIndex +
           QStringLiteral("&b=") + bytes + QStringLiteral("&nt=") + common::url::URLEnCode(serverTime);
}

bool paperLinkFollows(const QString& href, const QString& serviceBase)
{
    // The empty check matters: with no base, this test would shrink to "/zub/" and refuse every
    // link containing it.
    if (!serviceBase.isEmpty() && href.contains(serviceBase + QStringLiteral("/zub/")))
        return false;
    // What remains must contain ".asp", must not be an info.asp page and must not contain a #. The
    // tests are case-sensitive and look anywhere in the link.
    if (!href.contains(QStringLiteral(".asp")) || href.contains(QStringLiteral("/info.asp")) || href.contains(QLatin1Char('#')))
        return false;
    return true;
}

// Maps p of m onto the range 30 to 100: p = 0 gives 30 and p = m gives 100. Halves round to the
// even number, so 50 of 200 is 47.5 and gives 48, while 1 of 28 is 32.5 and gives 32. An unknown
// total (m of 0 or less) gives -1, which also avoids the division by zero. The result is not
// clamped, so p above m exceeds 100.
int paperProgress(qint64 p, qint64 m)
{
    if (m <= 0)
        return -1;
    return int(common::num::roundHalfEven(30 + p * 70.0 / m));
}

} // namespace zub::pilo
