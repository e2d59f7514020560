#include "common/EmailCheck.h"

#include "platform/CodePage.h"

namespace common {

bool isEmailValid(const QString& text)
{
    static const QString refused = QStringLiteral(" #$!~%^&*()+=\\|:;?`/<>}{][,\"");
    for (const QChar c : text) {
        if (refused.contains(c))
            return false;
        // A character of two bytes in the system code page.
        if (c.unicode() > 0x7f && platform::codepage::toGbk(QString(c)).size() != 1)
            return false;
    }
    if (text.size() < 10 || text.size() > 50)
        return false;
    if (text.contains(QLatin1String("@.")))
        return false;
    const int at = int(text.indexOf(QLatin1Char('@')));
    // At position 3 or later (counted from 1), and more than 4 characters after it.
    if (at < 2 || text.size() - at - 1 <= 4)
        return false;
    const int dot = int(text.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const int last = int(text.size()) - dot - 1;
    return last == 2 || last == 3;
}

} // namespace common
