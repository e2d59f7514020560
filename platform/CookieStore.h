#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

class QWebEngineCookieStore;

namespace platform {

// The one cookie store of the process. Every transfer object uses it, and the browser panes
// share it, because the service ties many requests to the login by its session cookie.
class CookieStore : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    using QNetworkCookieJar::allCookies;
    // Forgets every cookie.
    void clear();

    // Every change goes on to the browser engine's store as well (see bridgeEngineCookies).
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;
};

CookieStore* cookieStore();

// Ties the store to the browser engine's cookie store, both ways: what the store learns is
// written to the engine, and what the engine's pages receive comes into the store. The
// browser panes' profile calls this once; its cookies are pushed across at once.
void bridgeEngineCookies(QWebEngineCookieStore* engine);

// True while cookies written to the engine are not yet confirmed by it. The engine writes
// asynchronously, so a pane pumps until this is false before it navigates.
bool engineCookieWritesPending();

} // namespace platform
