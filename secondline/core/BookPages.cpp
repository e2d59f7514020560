/*
 * Checks which book a link may open and builds the reader's pages as HTML strings. The check rests
 * on the books list: its valid elements are turned into names, and a link's name counts only if it
 * is among them. The chapter list is read from a book's index text, with each title divided into a
 * small heading and the linked title. Nothing is kept between calls; each function works from its
 * arguments alone.
 */
#include "secondline/core/BookPages.h"

#include "secondline/core/Routines.h"

#include <QUrl>

namespace zub::book {

namespace {


// The conversion to double decides, so a fraction or an exponent passes as well as whole digits;
// empty text fails and so ends a chapter list.
bool isNumber(const QString& t)
{
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}

// Blanks off both ends; an ideographic space stays, as it may open a heading.
QString blankTrimmed(const QString& t)
{
    int a = 0, b = int(t.size());
    while (a < b && t[a] == QLatin1Char(' '))
        ++a;
    while (b > a && t[b - 1] == QLatin1Char(' '))
        --b;
    return t.mid(a, b - a);
}

} // namespace

QStringList validBooks(const QString& booksText)
{
    // Only a valid book reads as a plain "BOOK" element once its attribute is gone.
    QStringList list;
    QString books = booksText;
    books.remove(QStringLiteral(" VALID=\"1\""));
    for (int i = 0; i < kMostBooks; ++i) {
        // The loop relies on the true argument to take the element out of the text, so that the
        // next round meets the following book. An empty element ends the list like a missing one.
        const QString book = GetXML(books, QStringLiteral("BOOK"), true);
        if (book.isEmpty())
            break;
        list << book;
    }
    return list;
}

QStringList listedBookNames(const QString& booksText)
{
    QStringList names;
    for (const QString& book : validBooks(booksText)) {
        // ID 7 with path abc gives BRS0007_ABC; an ID longer than four digits is kept whole. Upper
        // case here matches the upper-casing in bookNameOf, which makes the comparison ignore
        // case.
        names << (QStringLiteral("BRs") + GetXML(book, QStringLiteral("ID")).rightJustified(4, QLatin1Char('0')) + QLatin1Char('_') +
                  GetXML(book, QStringLiteral("PATH")))
                     .toUpper();
    }
    return names;
}

QString bookNameOf(const QString& link, const QString& booksText)
{
    const QString name = GetInfoFromUrl(link, QStringLiteral("book."), QStringLiteral(".asp")).toUpper();
    // The name becomes a file path, an identifier and an address: only a listed book may.
    return !name.isEmpty() && listedBookNames(booksText).contains(name) ? name : QString();
}

QPair<QString, QString> splitChapterTitle(const QString& title)
{
    // The separators are tried in this order, whatever their positions: "甲：乙 丙" splits at the
    // blank into "甲：乙" and "丙". The first kind found decides alone, so when its first occurrence
    // is the last character the title stays whole and the later kinds are not tried.
    for (const QString& sep : {QStringLiteral(" "), QStringLiteral("　"), QStringLiteral("："), QStringLiteral(":")}) {
        const int at = title.indexOf(sep);
        if (at < 0)
            continue;
        // Only a split point inside the text: a last character splits nothing.
        if (at < title.size() - 1)
            return {title.left(at), title.mid(at + 1)};
        return {QString(), title};
    }
    return {QString(), title};
}

BookIndex GetBookCat_List(const QString& indexText)
{
    BookIndex index;
    QString text = indexText;
    index.title = GetXML(text, QStringLiteral("title"));
    QString rows;
    for (int i = 0; i < 9999; ++i) {
        const QString id = GetXML(text, QStringLiteral("id"), true);
        if (id.isEmpty() || !isNumber(id))
            break;
        const QString tt = blankTrimmed(GetXML(text, QStringLiteral("tt"), true));
        const auto [head, title] = splitChapterTitle(tt);
        // A split drops exactly one separator, so the parts plus one add up to the full length; an
        // unsplit title of 5 characters gives 6 and fails. Testing for an empty head would not do,
        // since a title that opens with a separator is split too.
        const bool split = head.size() + 1 + title.size() == tt.size();
        const QString heading = split ? QStringLiteral("<div style='font-size:13px;margin-right:5px;color:#666;padding-bottom:4px;"
                                                       "color:#CCC;font-size:12px;'>") + head + QStringLiteral("</div>")
                                      : QString();
        index.ids << id;
        rows += QStringLiteral("<tr><td style='padding:5px 0px 25px 0px;text-align:center;'>") + heading +
                QStringLiteral("<div style='margin-top:10px;'><a href='view.") + id + QStringLiteral(".asp' style=''>"
                "<span style='font-size:14px;color:#FFFF00;font-weight:bold;' id='") + id + QStringLiteral("'>") + title +
                QStringLiteral("</span></a></div></td></tr>");
    }
    index.listPage = QStringLiteral("<div style='background:#000;padding:30px 0px 30px 0px;color:#FFFF00;'><div style='margin:30px 0px 20px 10px;"
                                    "font-size:15px;color:#FFFF00;font-weight:bold;text-align:center;'>全书目录</div><center><table>") +
                     rows + QStringLiteral("</table></center></div>");
    return index;
}

QString chapterHtml(const QString& text)
{
    const QString open = QStringLiteral("<div style='margin:10px;letter-spacing:1px;line-height:23px;font-size:15px;color:#003300;'>　　");
    // Escaping has to come before the line breaks become markup, or the inserted paragraph tags
    // would be escaped as well. Only a carriage return with line feed starts a new paragraph.
    QString body = text.toHtmlEscaped();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("</div>") + open);
    return open + body + QStringLiteral("</div>");
}

QString titlePage(const QString& title, const QString& coverPath)
{
    QString h = QStringLiteral("<div style='margin:50px 0px 20px 10px;font-size:19px;color:#CC0000;font-weight:bold;text-align:center;"
                               "letter-spacing:3px;padding:20px;'>") + title + QStringLiteral("</div>");
    if (!coverPath.isEmpty())
        h += QStringLiteral("<center><img src='") + QUrl::fromLocalFile(coverPath).toString() + QStringLiteral("' style='margin-top:40px;' /></center>");
    return h;
}

// The whole answer must equal the word, so a chapter that merely contains it is kept; an empty
// answer does not count as missing here.
bool isMissingAnswer(const QByteArray& bytes) { return bytes == "NOTHING" || bytes == "INVALID"; }

} // namespace zub::book
