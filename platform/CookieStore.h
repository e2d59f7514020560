#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>

#include <memory>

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

// The browser engine's side of the store. The store itself knows no browser (programs without
// windows link it); the GUI library installs this side when its panes' profile is made.
class EngineCookies {
public:
    virtual ~EngineCookies();
    // False once the engine's store is gone: nothing more is sent to it.
    virtual bool alive() const = 0;
    // Writes reach the engine asynchronously; it confirms each through engineCookieAdded or
    // engineCookieRemoved.
    virtual void set(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void remove(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void removeAll() = 0;
};

// Ties the store to the engine's side, both ways: what the store learns is written to the
// engine, and what the engine reports (below) comes into the store. Every cookie held now is
// pushed across at once. nullptr unties it.
void attachEngineCookies(std::unique_ptr<EngineCookies> engine);

// What the engine reports: a cookie its pages received or confirmed, one it removed.
void engineCookieAdded(const QNetworkCookie& cookie);
void engineCookieRemoved(const QNetworkCookie& cookie);

// True while cookies written to the engine are not yet confirmed by it. The engine writes
// asynchronously, so a pane pumps until this is false before it navigates.
bool engineCookieWritesPending();

} // namespace platform
