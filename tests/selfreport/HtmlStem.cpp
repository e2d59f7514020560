/*
 * Splits an item text into its stem and options, and wraps a stem in the HTML for the item pane.
 * Stem and font name go into the page unescaped, so markup in a stem takes effect.
 */
#include "tests/selfreport/HtmlStem.h"

#include "common/ErrorReport.h"

namespace qemtest {

HtmlStemItem htmlStemItem(const QString& text, int maxOptions)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    HtmlStemItem item;
    // The qMax matters when "#" comes first: left(-1) would return the whole text instead of an
    // empty stem.
    item.stem = text.left(qMax<qsizetype>(0, hash - 1));
    // The options text with one more "#": each field between two "#" is the next option.
    QStringList fields = (text.mid(hash) + QLatin1Char('#')).split(QLatin1Char('#'));
    // For "S #a#b" the split gives "", "a", "b", "", and dropping both ends leaves the options "a"
    // and "b".
    fields = fields.mid(1, fields.size() - 2);
    if (fields.size() > maxOptions)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    item.options = fields;
    return item;
}

QString htmlStemPage(const QString& stem, const QString& fontName)
{
    return QStringLiteral("<div align=center><table width=730><tr><td style=font-size:24pt;line-height:36pt;letter-spacing:2pt;"
                          "font-family:")
        + fontName + QStringLiteral("><b>") + stem + QStringLiteral("</b></td></tr></table></div>");
}

QString htmlStemScreenPage(const QString& stem, const QString& fontName)
{
    return QStringLiteral("<div style=margin-left:55;font-size:24pt;line-height:36pt;letter-spacing:2pt;font-family:") + fontName
        + QStringLiteral("><b>") + stem + QStringLiteral("</b></div>");
}

} // namespace qemtest
