/*
 * Hides field values with one regular expression, whose captured group puts the separator and
 * field name back before the asterisks.
 */
#include "common/CodeMask.h"

#include <QRegularExpression>

namespace common {

QString maskCodeValues(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("((?:^|[^A-Za-z0-9_])code=)[^&#\\s]*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    return masked.replace(code, QStringLiteral("\\1***"));
}

} // namespace common
