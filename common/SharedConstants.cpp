#include "common/SharedConstants.h"

#include "platform/Settings.h"

namespace common::shared {

QString value(const char* key, const char* builtIn)
{
    const QString v = platform::setting(QString::fromLatin1(key)).toString();
    return v.isEmpty() ? QString::fromLatin1(builtIn) : v;
}

} // namespace common::shared
