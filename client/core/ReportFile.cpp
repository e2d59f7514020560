/*
 * Turns a report page into the lines and bytes of a saved file and back, and builds the document
 * it is shown in. For saving, reportOwnerText supplies the owner characters, reportLine makes each
 * line for k from 1 to reportLineCount, and reportFileBytes puts them in file order. For loading,
 * reportFileLines returns lines that are still scrambled; they have to be unscrambled before
 * joinReportLines, whose owner text reportBelongsTo then checks.
 */
#include "client/core/ReportFile.h"

#include "common/HtmlCleaner.h"
#include "common/Scrambler.h"

namespace qemm {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The whole template: head with the code page and the style sheet, and the empty body that
// keeps the page from being selected, dragged or given a context menu.
const char* const kTemplate =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "<style>\r\n"
    "body, td, th { font-family: 宋体, sans-serif; font-size: 9pt; color: #333333; }\r\n"
    "table { border-collapse: collapse; }\r\n"
    "a:link, a:visited { color: #0049B5; text-decoration: none; }\r\n"
    "a:hover, a:active { color: #CC0000; text-decoration: underline; }\r\n"
    ".date { color: #808080; font-size: 8pt; }\r\n"
    ".put { color: #006600; }\r\n"
    ".dtime { color: #808080; }\r\n"
    ".1 { font-size: 10.5pt; }\r\n"
    ".2 { font-size: 9pt; }\r\n"
    ".dis { color: #808080; }\r\n"
    ".title { font-size: 12pt; font-weight: bold; }\r\n"
    ".exp { line-height: 17pt; }\r\n"
    ".exp1 { line-height: 19pt; letter-spacing: 1pt; }\r\n"
    ".num { font-family: Verdana, sans-serif; }\r\n"
    ".dis2 { color: #A0A0A0; }\r\n"
    "</style>\r\n"
    "<title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=#0049B5 topmargin=0 leftmargin=0 background=/i/exp/bg.gif LANGUAGE=javascript "
    "oncontextmenu=\"return false\" onmousedown=\"return false\" onmousemove=\"return false\" "
    "ondragstart=\"return false\" onselect=\"return false\" onselectstart=\"return false\">\r\n"
    "</body>\r\n"
    "</html>";

} // namespace

QString savedPageText(QString html, const QString& mainSite)
{
    const QChar q(u'"');
    html.replace(QStringLiteral("src=/"), QStringLiteral("src=") + mainSite + QLatin1Char('/'));
    html.replace(QStringLiteral("src=") + q + QLatin1Char('/'), QStringLiteral("src=") + q + mainSite + QLatin1Char('/'));
    html.replace(QStringLiteral("<SCRIPT language=JavaScript><!--") + kCrLf, QStringLiteral("<SCRIPT DEFER>"));
    html.replace(QStringLiteral("<SCRIPT language=javascript><!--") + kCrLf, QStringLiteral("<SCRIPT DEFER>"));
    html.replace(QStringLiteral("<script language=") + q + QStringLiteral("javascript") + q + QStringLiteral("><!--") + kCrLf,
                 QStringLiteral("<SCRIPT DEFER>"));
    html.replace(QStringLiteral("<SCRIPT language=") + q + QStringLiteral("JavaScript") + q + QStringLiteral("><!--"),
                 QStringLiteral("<SCRIPT DEFER>"));
    // The opening "<!--" was removed above, so its closing half goes too.
    html.replace(QStringLiteral("//--></SCRIPT>"), QStringLiteral("</SCRIPT>"));
    return html;
}

QString reportOwnerText(const QString& owner, qsizetype pageLength)
{
    return owner.leftJustified(pageLength, QLatin1Char(' '), true);
}

// Rounds up: 1200 characters make 2 lines, 1201 make 3, and an empty page makes none.
int reportLineCount(const QString& page) { return int((page.size() + kReportChunkChars - 1) / kReportChunkChars); }

QString reportLine(const QString& page, const QString& ownerText, int k)
{
    const QString chunk = page.mid(qsizetype(k - 1) * kReportChunkChars, kReportChunkChars);
    // Past the end of ownerText a line gets no lead, and joinReportLines would then take the first
    // page character for an owner character. The text therefore needs at least one character per
    // line, which padding it to the page length ensures. k must not be below 1.
    const QString lead = k - 1 < ownerText.size() ? QString(ownerText.at(k - 1)) : QString();
    return common::CyptSimple(lead + chunk);
}

QByteArray reportFileBytes(const QStringList& lines)
{
    QString text;
    for (qsizetype k = lines.size() - 1; k >= 0; --k)
        text += lines.at(k) + kCrLf;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // The low byte goes first whatever the machine's own byte order: "A" is written as 41 00.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QStringList reportFileLines(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // An odd byte at the end is ignored. The uchar casts keep a byte above 7F from being
    // sign-extended into the other half.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    // Even an empty text splits into one piece, so there is a last one to remove.
    QStringList lines = text.split(kCrLf);
    lines.removeLast(); // the text after the last CR LF
    return lines;
}

SavedReport joinReportLines(const QStringList& plainLines)
{
    SavedReport r;
    // The file holds the last chunk first, so reading backwards restores the order: the lines
    // "bY", "aX" give owner "ab" and page "XY".
    for (qsizetype k = plainLines.size() - 1; k >= 0; --k) {
        const QString& line = plainLines.at(k);
        // An empty line has no first character for at(0) to read.
        if (line.isEmpty())
            continue;
        r.owner += line.at(0);
        r.page += line.mid(1);
    }
    return r;
}

bool reportBelongsTo(const QString& storedOwner, const QString& owner)
{
    // Without this check a stored owner of blanks only would equal an empty owner padded to the
    // same length.
    if (storedOwner.trimmed().isEmpty())
        return false;
    return storedOwner == owner.leftJustified(storedOwner.size(), QLatin1Char(' '), true);
}

QString savedReportDocument(const QString& templateText, const QString& page, const QUrl& pageAddress)
{
    QString document = templateText;
    const QString end = QStringLiteral("</body>");
    // Searched in the template before the page goes in, so a body end tag within the page cannot
    // be picked. A template without one gets the page appended.
    const qsizetype at = document.lastIndexOf(end, -1, Qt::CaseInsensitive);
    const QString cleaned = common::cleanHtml(page, pageAddress);
    if (at < 0)
        return document + cleaned;
    return document.insert(at, cleaned);
}

QString reportTemplateText(const QString& mainSite)
{
    // Decoded as UTF-8 because the style sheet contains a font name outside ASCII.
    return QString::fromUtf8(kTemplate).replace(QStringLiteral("background=/"), QStringLiteral("background=") + mainSite + QLatin1Char('/'));
}

} // namespace qemm
