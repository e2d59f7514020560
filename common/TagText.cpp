#include "common/TagText.h"

namespace common {

QString GetTagText(QString& text, const QString& tag, bool remove)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0 || end == from)
        return {};
    const QString value = text.mid(from, end - from);
    if (remove)
        text.remove(start, end + close.size() - start);
    return value;
}

} // namespace common
