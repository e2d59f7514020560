#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Saved report files ("*.qem"): the report page in scrambled lines of 600 characters, each led
// by one character of its owner's login name and index, the last chunk first, as UTF-16LE
// without a byte-order mark; and the page template "exp.htm" a saved report is shown in.
namespace qemm {

inline constexpr int kReportChunkChars = 600;

// The page text a report is saved with: addresses of pictures made absolute on the main site
// and the page's script blocks in the form the saved page carries them.
QString savedPageText(QString html, const QString& mainSite);

// The owner text: login name and index, padded with blanks to the page length and cut to it.
QString reportOwnerText(const QString& owner, qsizetype pageLength);
// The number of lines of a page (its 600-character chunks).
int reportLineCount(const QString& page);
// Line k (1-based) of a page: the k-th owner character and chunk k, scrambled.
QString reportLine(const QString& page, const QString& ownerText, int k);
// The file's bytes of the lines 1..N: line N first, each line ended by CR LF, as UTF-16LE.
QByteArray reportFileBytes(const QStringList& lines);

// The lines of a file: each piece of text before a CR LF, in file order (text after the last
// CR LF is left out).
QStringList reportFileLines(const QByteArray& bytes);
// The owner characters and page of the unscrambled lines in file order.
struct SavedReport {
    QString owner;
    QString page;
};
SavedReport joinReportLines(const QStringList& plainLines);

// Whether a saved report belongs to the member (login name and index joined): the stored owner
// characters must equal as many leading characters of that text padded with blanks, so a page
// short enough to store fewer characters than the name still opens for its owner. A file with
// no owner character belongs to nobody.
bool reportBelongsTo(const QString& storedOwner, const QString& owner);

// The document a saved page is shown in: the template with the page, cleaned (a file can
// come from anywhere), at the end of its body, its addresses made absolute against the
// address the report page had.
QString savedReportDocument(const QString& templateText, const QString& page, const QUrl& pageAddress);

// The template a saved report is shown in, with its background address made absolute.
QString reportTemplateText(const QString& mainSite);

} // namespace qemm
