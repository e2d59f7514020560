#include "common/HtmlCleaner.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>

#include <cstring>

namespace common {

namespace {

// Elements written out with their attributes and content.
const QSet<QByteArray>& allowedTags()
{
    static const QSet<QByteArray> tags{
        "a",     "abbr",  "b",     "big",   "blockquote", "br",     "caption", "center", "cite",   "code",
        "col",   "colgroup", "dd", "del",   "dfn",        "div",    "dl",      "dt",     "em",     "font",
        "h1",    "h2",    "h3",    "h4",    "h5",         "h6",     "hr",      "i",      "img",    "ins",
        "kbd",   "li",    "nobr",  "ol",    "p",          "pre",    "q",       "s",      "samp",   "small",
        "span",  "strike", "strong", "sub", "sup",        "table",  "tbody",   "td",     "tfoot",  "th",
        "thead", "tr",    "tt",    "u",     "ul",         "var",    "wbr",     "label",  "address"};
    return tags;
}

// Elements that go with everything inside them: what runs, embeds, submits or redirects,
// and the elements whose content a browser reads as raw text.
const QSet<QByteArray>& droppedTags()
{
    static const QSet<QByteArray> tags{
        "script",   "style",   "iframe", "frame",    "frameset", "object",   "embed",  "applet",
        "noscript", "noembed", "noframes", "template", "textarea", "select", "title",  "xmp",
        "plaintext", "base",   "meta",   "link",     "input",    "button",   "option", "optgroup",
        "param",    "source",  "track",  "audio",    "video",    "canvas",   "map",    "area",
        "svg",      "math",    "head",   "dialog",   "portal",   "keygen",   "isindex", "image"};
    return tags;
}

const QSet<QByteArray>& allowedAttributes()
{
    static const QSet<QByteArray> names{
        "align",  "alt",     "background", "bgcolor", "border",  "bordercolor", "cellpadding", "cellspacing",
        "class",  "clear",   "color",      "cols",    "colspan", "compact",     "dir",         "face",
        "height", "href",    "hspace",     "id",      "lang",    "noshade",     "nowrap",      "rowspan",
        "rules",  "size",    "span",       "src",     "start",   "style",       "summary",     "target",
        "title",  "type",    "valign",     "value",   "vspace",  "width"};
    return names;
}

bool isAddressAttribute(const char* name)
{
    return std::strcmp(name, "href") == 0 || std::strcmp(name, "src") == 0 || std::strcmp(name, "background") == 0;
}

// An address is kept when it has no scheme (relative to the page) or a web or mail one. The
// scheme is read the way a browser reads it: tabs and line breaks anywhere are ignored, and
// blanks and control characters at either end.
bool isSafeAddress(const QString& value)
{
    QString v;
    v.reserve(value.size());
    for (QChar c : value)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            v.append(c);
    qsizetype from = 0;
    while (from < v.size() && v.at(from).unicode() <= 0x20)
        ++from;
    v = v.mid(from);
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c == u':') {
            const QString scheme = v.left(i).toLower();
            return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
        }
        const bool schemeChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeChar)
            return true; // a path, query or fragment begins before any colon
    }
    return true;
}

void appendEscaped(QByteArray& out, const char* text, bool inAttribute)
{
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (inAttribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += *p;
        }
    }
}

const char* tagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    return nullptr; // an element no browser knows: its content stays, the tag goes
}

// An address as the cleaned page carries it; empty when it goes.
QByteArray keptAddress(const char* value, const QUrl& base)
{
    const QString text = QString::fromUtf8(value);
    if (!isSafeAddress(text))
        return {};
    if (base.isEmpty())
        return QByteArray(value);
    QString plain = text;
    plain.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QUrl resolved = base.resolved(QUrl(plain.trimmed()));
    const QString scheme = resolved.scheme();
    if (!resolved.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return {};
    return resolved.toEncoded();
}

// What the writing is inside of: a link inside a link is no markup a browser reads back (its
// parser closes the outer link first), so the inner link's tag goes and its content stays.
struct Writing {
    QUrl base;
    int links = 0;
};

void writeNode(QByteArray& out, const GumboNode* node, Writing& w);

void writeChildren(QByteArray& out, const GumboVector& children, Writing& w)
{
    for (unsigned i = 0; i < children.length; ++i)
        writeNode(out, static_cast<const GumboNode*>(children.data[i]), w);
}

void writeNode(QByteArray& out, const GumboNode* node, Writing& w)
{
    const QUrl& base = w.base;
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
        appendEscaped(out, node->v.text.text, false);
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default: // comments, CDATA, the document
        return;
    }
    const GumboElement& element = node->v.element;
    // Foreign content (SVG, MathML) is parsed by other rules: none of it is kept.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || node->type == GUMBO_NODE_TEMPLATE)
        return;
    const char* name = tagName(element);
    const QByteArray tag = name ? QByteArray(name) : QByteArray();
    if (!tag.isEmpty() && droppedTags().contains(tag))
        return;
    if (tag.isEmpty() || !allowedTags().contains(tag) || (tag == "a" && w.links > 0)) {
        writeChildren(out, element.children, w);
        return;
    }
    out += '<';
    out += tag;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE || !allowedAttributes().contains(QByteArray(attribute->name)))
            continue;
        QByteArray value = attribute->value;
        if (isAddressAttribute(attribute->name)) {
            value = keptAddress(attribute->value, base);
            if (value.isEmpty())
                continue;
        }
        out += ' ';
        out += attribute->name;
        out += "=\"";
        appendEscaped(out, value.constData(), true);
        out += '"';
    }
    out += '>';
    static const QSet<QByteArray> voidTags{"br", "col", "hr", "img", "wbr"};
    if (voidTags.contains(tag))
        return;
    const bool link = tag == "a";
    w.links += link ? 1 : 0;
    writeChildren(out, element.children, w);
    w.links -= link ? 1 : 0;
    out += "</";
    out += tag;
    out += '>';
}

QByteArray cleanOnce(const QByteArray& utf8, const QUrl& base)
{
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    QByteArray out;
    out.reserve(utf8.size());
    // A fragment's nodes are the children of the root element the parser makes for it.
    Writing w{base, 0};
    if (output && output->root && output->root->type == GUMBO_NODE_ELEMENT)
        writeChildren(out, output->root->v.element.children, w);
    if (output)
        gumbo_destroy_output(&options, output);
    return out;
}

} // namespace

QString cleanHtml(const QString& html, const QUrl& base)
{
    // Some trees a parser builds from broken markup (an item inside an item, a table in odd
    // places) are written as markup that the next parse builds differently. Cleaning the
    // written text again until it stays as it is gives a text that cleans to itself; a few
    // rounds settle it.
    QByteArray text = cleanOnce(html.toUtf8(), base);
    for (int round = 0; round < 8; ++round) {
        QByteArray again = cleanOnce(text, base);
        if (again == text)
            break;
        text = std::move(again);
    }
    return QString::fromUtf8(text);
}

} // namespace common
