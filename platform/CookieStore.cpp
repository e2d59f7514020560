#include "platform/CookieStore.h"

#include <QCoreApplication>

namespace platform {

CookieStore* cookieStore()
{
    // Lives until the process ends; the transfer objects never take ownership of it.
    static CookieStore* store = new CookieStore(nullptr);
    return store;
}

} // namespace platform
