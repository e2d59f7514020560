/*
 * Holds one page of markup as plain text and answers lookups by element id. Storing a body
 * rebuilds the index, which keeps text offsets and decoded attributes for each id; values are cut
 * out of the body only when asked for. The same tag reader serves both the indexing and the search
 * for an element's end tag. The offsets fit only the body they were taken from, so a new body has
 * to go through setBody.
 */
#include "secondline/core/FrmWb.h"

#include "platform/Clock.h"
#include "secondline/core/Routines.h"

#include <QDateTime>

namespace zub {

namespace {

// One mark of the page as the scanner meets it.
struct Tag {
    enum Kind { None, Start, End, Comment } kind = None;
    QString name;             // lower case
    qsizetype end = 0;        // just past the closing '>' (or the text's end)
    bool selfClosed = false;  // <x ... />
    QHash<QString, QString> attributes; // names in lower case; only filled when asked
};

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':'; }

QString decodeEntities(const QString& value)
{
    if (!value.contains(u'&'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const qsizetype semi = c == u'&' ? value.indexOf(u';', i) : -1;
        // The semicolon may lie at most ten characters after the '&', leaving nine for the name.
        // This keeps a bare '&' in running text from pairing with a distant semicolon.
        if (semi < 0 || semi - i > 10) {
            out += c;
            continue;
        }
        const QString name = value.mid(i + 1, semi - i - 1);
        QString decoded;
        if (name == QLatin1String("amp"))
            decoded = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            decoded = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            decoded = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            decoded = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            decoded = QStringLiteral("'");
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        // An unknown name or a code out of range is not an error: the '&' is copied and the
        // characters after it follow as ordinary text.
        if (decoded.isEmpty()) {
            out += c;
            continue;
        }
        out += decoded;
        // Continues behind the entity and never rescans the output, so "&amp;lt;" becomes "&lt;"
        // and not "<".
        i = semi;
    }
    return out;
}

// Reads the mark that begins with the '<' at `pos`. A '<' that begins no tag gives None with
// `end` just past it.
Tag readTag(const QString& text, qsizetype pos, bool withAttributes)
{
    Tag tag;
    const qsizetype n = text.size();
    // The end always lies past `pos`, even when no tag is recognized as in "< 5". The scanning
    // loops resume from it and depend on this to move forward.
    tag.end = pos + 1;
    if (text.mid(pos, 4) == QLatin1String("<!--")) {
        const qsizetype close = text.indexOf(QLatin1String("-->"), pos + 4);
        tag.kind = Tag::Comment;
        tag.end = close < 0 ? n : close + 3;
        return tag;
    }
    qsizetype i = pos + 1;
    const bool isEnd = i < n && text.at(i) == u'/';
    if (isEnd)
        ++i;
    if (i >= n || !text.at(i).isLetter())
        return tag;
    const qsizetype nameStart = i;
    while (i < n && isNameChar(text.at(i)))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart).toLower();
    tag.kind = isEnd ? Tag::End : Tag::Start;
    // Attributes up to the closing '>', quotes respected.
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const QChar c = text.at(i);
        if (c == u'>') {
            ++i;
            break;
        }
        if (c == u'/') {
            if (i + 1 < n && text.at(i + 1) == u'>')
                tag.selfClosed = true;
            ++i;
            continue;
        }
        const qsizetype attrStart = i;
        while (i < n && !text.at(i).isSpace() && text.at(i) != u'=' && text.at(i) != u'>' && text.at(i) != u'/')
            ++i;
        if (i == attrStart) { // a stray '=' and the like
            ++i;
            continue;
        }
        const QString attrName = text.mid(attrStart, i - attrStart).toLower();
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == u'=') {
            ++i;
            while (i < n && text.at(i).isSpace())
                ++i;
            if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
                const QChar quote = text.at(i);
                // A '>' inside quotes belongs to the value and does not close the tag. With the
                // closing quote missing, the value takes the rest of the text.
                const qsizetype close = text.indexOf(quote, i + 1);
                const qsizetype stop = close < 0 ? n : close;
                value = text.mid(i + 1, stop - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype valueStart = i;
                // A slash is part of an unquoted value: "<x id=a/>" gives the id "a/" and the tag
                // does not count as self-closed.
                while (i < n && !text.at(i).isSpace() && text.at(i) != u'>')
                    ++i;
                value = text.mid(valueStart, i - valueStart);
            }
        }
        // The first of two equal attribute names wins. Without `withAttributes` the values are
        // still parsed, since the closing '>' cannot be found reliably otherwise, but they are not
        // stored.
        if (withAttributes && !tag.attributes.contains(attrName))
            tag.attributes.insert(attrName, decodeEntities(value));
    }
    tag.end = i;
    return tag;
}

// HTML elements that have no end tag. Without this list the inner text of an <img> with an id
// would run on to the end of the page. Names are expected in lower case.
bool isVoid(const QString& name)
{
    static const QStringList names = {QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"), QStringLiteral("col"),
                                      QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("input"),
                                      QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
                                      QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(name);
}

} // namespace

void FrmWb::WBAddHtml(const QString& html)
{
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyy-M-d H:mm:ss"));
    setBody(QStringLiteral("<div>testinfoshowlist") + stamp + QStringLiteral("</div>") + html + QStringLiteral("\r\n"));
}

void FrmWb::setBody(const QString& body)
{
    m_body = body;
    index();
}

void FrmWb::index()
{
    m_elements.clear();
    m_attributes.clear();
    const qsizetype n = m_body.size();
    qsizetype pos = m_body.indexOf(u'<');
    while (pos >= 0 && pos < n) {
        Tag tag = readTag(m_body, pos, true);
        if (tag.kind == Tag::Start) {
            const auto id = tag.attributes.constFind(QStringLiteral("id"));
            // Empty ids are skipped, and of several elements with the same id the first on the
            // page is kept.
            if (id != tag.attributes.cend() && !id->isEmpty() && !m_elements.contains(*id)) {
                Element e;
                e.tagStart = pos;
                // For "<div id='a'>x</div>" tagStart is 0 and innerStart is 12; the end tag begins
                // at 13, so inner() returns the single character "x".
                e.innerStart = tag.end;
                e.name = tag.name;
                e.closed = tag.selfClosed || isVoid(tag.name);
                m_elements.insert(*id, e);
                m_attributes.insert(*id, tag.attributes);
            }
        }
        // Resumes after the start tag, not after the whole element, so nested elements get their
        // own entries.
        pos = m_body.indexOf(u'<', tag.end);
    }
}

// The pointer refers into the hash and is good only until the next index().
const FrmWb::Element* FrmWb::find(const QString& id) const
{
    const auto it = m_elements.constFind(id);
    return it == m_elements.cend() ? nullptr : &*it;
}

// From the end of the start tag to the matching end tag, nested elements of the same name
// counted; an element left open runs to the end of the page.
QString FrmWb::inner(const Element& e) const
{
    if (e.closed)
        return {};
    int depth = 1;
    qsizetype pos = m_body.indexOf(u'<', e.innerStart);
    while (pos >= 0) {
        const Tag tag = readTag(m_body, pos, false);
        // Other names do not affect the depth, and comments have an empty name that never matches.
        // In "<div id='a'><div>x</div></div>" the depth goes 1, 2, 1, 0, so the outer end tag is
        // the one found.
        if (tag.name == e.name) {
            if (tag.kind == Tag::End && --depth == 0)
                return m_body.mid(e.innerStart, pos - e.innerStart);
            if (tag.kind == Tag::Start && !tag.selfClosed)
                ++depth;
        }
        pos = m_body.indexOf(u'<', tag.end);
    }
    QString rest = m_body.mid(e.innerStart);
    // Drops the line end that WBAddHtml puts after the page, which is not part of the element's
    // text.
    if (rest.endsWith(QLatin1String("\r\n")))
        rest.chop(2);
    return rest;
}

QString FrmWb::GetValue(const QString& id, const QString& tag) const
{
    const Element* e = find(id);
    if (!e)
        return {};
    const QString whole = inner(*e);
    if (tag.isEmpty())
        return whole;
    return GetXML(whole, tag);
}

QString FrmWb::attribute(const QString& id, const QString& name) const
{
    // Ids are matched with their case, attribute names without it.
    const auto it = m_attributes.constFind(id);
    return it == m_attributes.cend() ? QString() : it->value(name.toLower());
}

bool FrmWb::hasElement(const QString& id) const { return m_elements.contains(id); }

FrmWb& frmWb()
{
    static FrmWb window;
    return window;
}

} // namespace zub
