#include "client/core/UrlValue.h"

#include "platform/CodePage.h"

#include <QByteArray>

namespace qemm {

QString urlValue(const QString& text)
{
    return QString::fromLatin1(platform::codepage::toGbk(text).toPercentEncoding());
}

QString urlValueDecoded(const QString& value)
{
    // A value that is no longer an address's own (already decoded) stays as it is.
    for (QChar c : value)
        if (c.unicode() > 127)
            return value;
    return platform::codepage::fromGbk(QByteArray::fromPercentEncoding(value.toLatin1()));
}

} // namespace qemm
