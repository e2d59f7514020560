/*
 * Prepares what the two savers show and post. A right-clicked picture is copied into one shared
 * record by fillImageSaveInfo, which may first ask the server for the size. The form builders
 * return empty fields whose ids are the handles for filling and reading them. The values then come
 * back as a SaverEntry, and clippingBody or pictureBody encodes them behind the common head; the
 * picture's body also takes the shared record's kind of data as a parameter. TextTidy works on its
 * own, as a chain of replacements whose order matters.
 */
#include "assistant/core/WebSave.h"

#include "common/Numeric.h"
#include "common/UrlEncode.h"
#include "platform/Inet.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QUrl>

#include <QRegularExpression>

#include <exception>

namespace pilo {

namespace {

// Repeats until nothing is left to replace, because one pass turns four blanks into two, not one.
// The new text must not contain the old one, or the loop would not end.
void replaceWhile(QString& text, const QString& from, const QString& to)
{
    while (text.contains(from))
        text.replace(from, to);
}

// A character that takes two bytes in the code page (every one outside ASCII).
bool doubleByte(QChar c) { return c.unicode() > 0x7F; }

// Strips ASCII blanks only; tabs, line breaks and full-width spaces at the ends stay, unlike with
// QString::trimmed().
QString trimBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// Ends with a semicolon because the forms append further rules to it, and holds no single quote,
// which would close the style attribute around it.
const QString kFieldStyle = QStringLiteral("padding:5px;font-size:12px;font-family:宋体;letter-spacing:1px;");

QString titleLine()
{
    return QStringLiteral("<div><input type='text' id='txtTitle' style='padding:5px;font-size:14px;font-family:宋体;letter-spacing:1px;"
                          "margin:10px;border:1px solid #CCC;height:30px;' value='' /></div>");
}

QString privateBox(bool allowed)
{
    return QStringLiteral("<div style='float:right;margin:10px 5px 0px 0px'><Table><tr><Td><input type='checkbox' id='txtPri'") +
           (allowed ? QString() : QStringLiteral(" disabled")) +
           QStringLiteral("></td><td><span style='font-size:12px;font-family:宋体;letter-spacing:1px;color:#333'>私有收藏</span>"
                          "</td></tr></table></div>");
}

// Starts the body without a leading "&"; each later field brings its own.
QString commonHead(const SaverMember& member, const SaverEntry& entry)
{
    using common::url::URLEnCode;
    return QStringLiteral("txtMyIndex=") + QString::number(member.index) + QStringLiteral("&txtMyName=") + URLEnCode(member.name) +
           QStringLiteral("&txtMySex=") + URLEnCode(member.sex) + QStringLiteral("&txtMyYear=") + QString::number(member.age) +
           QStringLiteral("&txtTitle=") + URLEnCode(entry.title);
}

// Takes a copy, since replace works in place. "a\r\nb" becomes "a$%b", while a lone LF is left as
// it is.
QString sentText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("$%")); }

} // namespace

// One record for the whole process, handed out by reference: a new right-click overwrites what
// every holder of the reference sees.
ImageSaveRecord& ImageSaveInfo()
{
    static ImageSaveRecord record;
    return record;
}

QString TextTidy(const QString& input)
{
    try {
        QString t = input;
        // Angle brackets are masked before line breaks become "<br>", so from here on each "<br>"
        // is a real break and one typed by the user stays text.
        t.replace(QLatin1Char('<'), QStringLiteral("&lt"));
        t.replace(QLatin1Char('>'), QStringLiteral("&gt"));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        replaceWhile(t, QStringLiteral("  "), QStringLiteral(" "));
        replaceWhile(t, QStringLiteral("　　"), QStringLiteral("　"));
        // One pass per pattern is enough for a single space beside a break, as the runs of each
        // kind were shortened above.
        for (const char* s : {"<br>　", "　<br>", "<br> ", " <br>"})
            t.replace(QString::fromUtf8(s), QStringLiteral("<br>"));
        const QString br = QStringLiteral("<br>");
        while (t.startsWith(br))
            t = t.size() <= 4 ? QString() : t.mid(4);
        while (t.endsWith(br))
            t = t.size() <= 4 ? QString() : t.chopped(4);
        // Empty lines vanish: "a<br><br><br>b" ends as "a<br>b".
        replaceWhile(t, QStringLiteral("<br><br>"), br);
        const char* marks[][2] = {{",", "，"}, {".", "。"}, {"!", "！"}, {"?", "？"}, {":", "："}, {"%", "％"}, {";", "；"}};
        for (const auto& m : marks) {
            const QChar ascii = QLatin1Char(m[0][0]);
            const QChar wide = QString::fromUtf8(m[1]).at(0);
            // Starts at 1 because the first character has no predecessor. "好,a,b" becomes "好，a,b".
            // A mark just widened counts as wide for the next one, so "好..." becomes "好。。。".
            for (qsizetype i = 1; i < t.size(); ++i)
                if (t.at(i) == ascii && doubleByte(t.at(i - 1)))
                    t[i] = wide;
        }
        const QString ellipsis = QStringLiteral("……");
        // Longest run first: starting with 2 would turn four dots into two ellipses instead of
        // one. The next loop does the same for the full stops that the widening above produced.
        for (int n = 9; n >= 2; --n)
            t.replace(QString(n, QLatin1Char('.')), ellipsis);
        for (int n = 9; n >= 2; --n)
            t.replace(QString(n, QChar(0x3002)), ellipsis);
        t.replace(QStringLiteral("…………"), ellipsis);
        t.replace(QStringLiteral("……………………"), ellipsis);
        t.replace(QLatin1Char(')'), QChar(0xFF09));
        t.replace(QLatin1Char('('), QChar(0xFF08));
        // Brackets are already full-width here, so a smiley reads "：）" after Chinese text and ":）"
        // after ASCII; both return to ":)" with a blank on each side.
        t.replace(QStringLiteral("：）"), QStringLiteral(" :) "));
        t.replace(QStringLiteral(":）"), QStringLiteral(" :) "));
        // Quotes are paired in order of appearance. Each pass removes at least one, so the loop
        // ends; an odd last quote stays an opening one.
        for (qsizetype at = t.indexOf(QLatin1Char('"')); at >= 0; at = t.indexOf(QLatin1Char('"'))) {
            t[at] = QChar(0x201C);
            const qsizetype close = t.indexOf(QLatin1Char('"'));
            if (close >= 0)
                t[close] = QChar(0x201D);
        }
        t.replace(br, QStringLiteral("\r\n"));
        // Also drops the blank that a smiley at either end has gained.
        return trimBlanks(t);
    } catch (const std::exception&) {
        return {};
    }
}

// Only the end of the address counts, so one with a query after ".jpg" fails. "jpeg" has no dot
// because four characters are compared.
bool isSavablePicture(const QString& src)
{
    const QString end = src.right(4).toLower();
    return end == QLatin1String(".gif") || end == QLatin1String(".jpg") || end == QLatin1String(".png") ||
           end == QLatin1String("jpeg");
}

qint64 pictureFileSize(qint64 pageBytes, const QString& src)
{
    if (pageBytes > 0)
        return pageBytes;
    // Other schemes, such as data or file, cannot be asked by HEAD and count as size 0.
    const QUrl url(src);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return 0;
    platform::Inet inet;
    inet.setRequestTimeout(10);
    if (!inet.Execute(src, QStringLiteral("HEAD")))
        return 0;
    // Execute returns while the request may still run, so status and length are read only after
    // this wait, which holds up the caller.
    platform::waitUntil([&] { return !inet.stillExecuting(); }, 15000);
    // The answer to HEAD announces a length it never carries.
    if (inet.responseCode() != 200)
        return 0;
    return std::max<qint64>(0, inet.contentLength());
}

// The size comes first and may take a network wait; until then the record still describes the
// previous picture.
void fillImageSaveInfo(const platform::ContextMenuEvent& picture, const QString& pageTitle, const QString& pageUrl)
{
    ImageSaveRecord& info = ImageSaveInfo();
    info.fileSize = pictureFileSize(picture.imageBytes, picture.imageSrc);
    info.width = picture.imageWidth;
    info.height = picture.imageHeight;
    info.alt = picture.imageAlt;
    info.src = picture.imageSrc;
    info.pageTitle = pageTitle;
    info.pageUrl = pageUrl;
}

QString kilobyteText(qint64 bytes)
{
    // 102.4 bytes are a tenth of a kilobyte: 10000 bytes give 97.66, rounded to 98, shown as
    // "9.8". The pattern drops only a final ".0", so "10.0" becomes "10".
    const double tenths = common::num::roundHalfEven(double(bytes) / 102.4);
    return QString::number(tenths / 10.0, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
}

QString clippingFormHtml(bool privateAllowed)
{
    return QStringLiteral("<form style='margin:0px;' id='frmIE'>") + titleLine() +
           QStringLiteral("<div><textarea style='padding:5px;font-size:14px;font-family:宋体;letter-spacing:1px;' id='txtText'>"
                          "</textarea></div>") +
           privateBox(privateAllowed) +
           QStringLiteral("<div><input type='text' id='txtAuthor' style='") + kFieldStyle +
           QStringLiteral("margin:10px 10px 0px 10px;border:1px solid #CCC;height:30px;' value='' /></div>"
                          "<div><input type='text' id='txtURL' style='") +
           kFieldStyle + QStringLiteral("margin:10px;height:25px;' value='' /></div></form>");
}

// The picture element has no src and the address field is read-only; both get their content after
// the form is loaded.
QString pictureFormHtml(bool privateAllowed)
{
    return QStringLiteral("<form style='margin:0px;' id='frmIE'>") + titleLine() +
           QStringLiteral("<div style='margin:0px;'><textarea style='padding:5px;font-size:14px;font-family:宋体;letter-spacing:1px;' "
                          "id='txtNote'></textarea></div>") +
           privateBox(privateAllowed) + QStringLiteral("<div><input type='text' id='txtInfo' style='") + kFieldStyle +
           QStringLiteral("margin:10px 10px 0px 10px;border:1px solid #CCC;height:30px;width:200px' value='' />"
                          "<input type='text' id='txtAuthor' style='") +
           kFieldStyle +
           QStringLiteral("margin:10px 10px 0px 10px;border:1px solid #CCC;height:30px;width:200px' value='' /></div>"
                          "<div><input type='text' id='txtURL' readonly='true' style='") +
           kFieldStyle +
           QStringLiteral("margin:10px;height:25px;color:#808080' value='' /></div>"
                          "<div style='padding:5px;background:#000;'><img border=0 id='txtImg'></div></form>");
}

// Lengths are counted in QChars, so a Chinese character in the title counts as one, not two.
bool clippingSendable(const SaverEntry& entry)
{
    return !entry.title.isEmpty() && entry.title.size() <= 30 && !entry.text.isEmpty() && entry.address.size() >= 10;
}

QString clippingBody(const SaverMember& member, const SaverEntry& entry)
{
    using common::url::URLEnCode;
    return commonHead(member, entry) + QStringLiteral("&txtText=") + URLEnCode(sentText(entry.text)) + QStringLiteral("&txtAuthor=") +
           URLEnCode(entry.author) + QStringLiteral("&txtUrl=") + URLEnCode(entry.address) + QStringLiteral("&txtPri=") +
           (entry.isPrivate ? QLatin1Char('1') : QLatin1Char('0'));
}

// The entry's text travels as the note. The picture's address is taken from the record, not from
// entry.address, and the record's alt text is not sent.
QString pictureBody(const SaverMember& member, const SaverEntry& entry, const ImageSaveRecord& picture)
{
    using common::url::URLEnCode;
    return commonHead(member, entry) + QStringLiteral("&txtNote=") + URLEnCode(sentText(entry.text)) + QStringLiteral("&txtAuthor=") +
           URLEnCode(entry.author) + QStringLiteral("&txtSize=") + QString::number(picture.fileSize) + QStringLiteral("&txtW=") +
           QString::number(picture.width) + QStringLiteral("&txtH=") + QString::number(picture.height) + QStringLiteral("&txtSrc=") +
           URLEnCode(picture.src) + QStringLiteral("&txtPageTitle=") + URLEnCode(picture.pageTitle) + QStringLiteral("&txtPageUrl=") +
           URLEnCode(picture.pageUrl) + QStringLiteral("&txtPri=") + (entry.isPrivate ? QLatin1Char('1') : QLatin1Char('0'));
}

} // namespace pilo
