#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace platform {

// The one cookie store of the process. Every transfer object uses it, and the browser panes
// share it, because the service ties many requests to the login by its session cookie.
class CookieStore : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    using QNetworkCookieJar::allCookies;
    // Forgets every cookie.
    void clear() { setAllCookies({}); }
};

CookieStore* cookieStore();

} // namespace platform
