#pragma once

#include <QString>
#include <QStringList>

// The HTML-stem questionnaires' shared pieces: an item's stem and options, and the stem's page
// in the item pane.
namespace qemtest {

// An item "stem#option#option...": the stem is the text before the first "#" less its last
// character; the options are the fields after it (a trailing "#" gives an empty last one).
struct HtmlStemItem {
    QString stem;
    QStringList options;
};
// Raises common::Error for a text without "#" or with more options than maxOptions.
HtmlStemItem htmlStemItem(const QString& text, int maxOptions);

// The stem page of the one-item window: centred, 730 wide, 24-pt bold in the language font.
QString htmlStemPage(const QString& stem, const QString& fontName);
// The stem page of the screen family, set in from the left.
QString htmlStemScreenPage(const QString& stem, const QString& fontName);

} // namespace qemtest
