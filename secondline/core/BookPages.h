#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The book reader's texts: the book name a link names (only a book of the books list), the
// chapter list page of a book's index, and a chapter's paragraphs.
namespace zub::book {

inline constexpr int kMostBooks = 999;

// The text between "book." and ".asp" in upper case; empty unless it is the name of a listed
// book ("BRS", the four-digit id, "_" and the path of a BOOK element of the books list).
QString bookNameOf(const QString& link, const QString& booksText);
// The BOOK elements of the valid books (VALID="1"), at most 999.
QStringList validBooks(const QString& booksText);
// The names the books list gives its valid books.
QStringList listedBookNames(const QString& booksText);
// The library's identifier and file name of a book.
inline QString progIdOf(const QString& name) { return name + QStringLiteral(".BookRes_CLS"); }

struct BookIndex {
    QString title;
    QString listPage; // the chapter list as a page
    QStringList ids;
};
// Reads the index text: a "title", then "id" / "tt" pairs until an id is empty or not a number.
BookIndex GetBookCat_List(const QString& indexText);
// The heading and title of a chapter title, split at the first " ", "　", "：" or ":" lying
// inside the text.
QPair<QString, QString> splitChapterTitle(const QString& title);
// A chapter's lines as "　　" paragraphs.
QString chapterHtml(const QString& text);
// The title page: the title and, when there is a cover file, the cover.
QString titlePage(const QString& title, const QString& coverPath);
// A resource library's answer: "NOTHING" and "INVALID" (a text answer) count as missing.
bool isMissingAnswer(const QByteArray& bytes);

} // namespace zub::book
