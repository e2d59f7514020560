#pragma once

#include <QString>
#include <QStringList>

// The community pages: the table of main classes or the page of one class (its path, sub-classes
// and papers) from a class item of the community library, the paper lists the viewer reads, and
// the viewer's rules for paper links, its request body and its progress.
namespace zub::pilo {

// The papers of the last class page, by entry number (from 1).
struct PaperLists {
    QStringList titles, ids, sizes, wheres;
    int count() const { return int(ids.size()); }
};

// The page of class c from its item text (inflated, CR LF CR LF already reduced); `version` is
// the community library's, `footer` the attribution before the year.
QString PiloClassList(const QString& itemText, int classNumber, const QString& version, const QString& footer, int year,
                      PaperLists* papers = nullptr);
// The class number of a "pilo_class_sub.N.asp" link; -1 when it is not a number.
int classNumberOf(const QString& link);
// The entry of a "pilopaper.N.asp" link; -1 unless it names an entry of the lists with data.
int paperEntryOf(const QString& link, const PaperLists& papers);
// The identity text the viewer sends as its browser identity.
QString identityText();
// The body of the paper request (only the server time is encoded).
QString paperPostBody(const QString& id, const QString& email, const QString& memberIndex, const QString& bytes,
                      const QString& serverTime);
// Whether a link inside a paper opens in the viewer: not into the service's "/zub/" pages, not
// "/info.asp", not an anchor, and only ".asp" pages.
bool paperLinkFollows(const QString& href, const QString& serviceBase);
// The progress bar while a paper loads: round(30 + 70p / m); -1 when m is not above 0.
int paperProgress(qint64 p, qint64 m);

} // namespace zub::pilo
