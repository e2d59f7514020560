/*
 * Connects the process's cookie store to a Qt WebEngine cookie store. Writes pass through a small
 * adapter to the engine, and the engine's signals lead back to the two notice functions of the
 * store. Both sides hold the engine by a guarded pointer, so writes after its end are dropped.
 */
#include "platform/EngineCookieBridge.h"

#include "platform/CookieStore.h"

#include <QPointer>
#include <QWebEngineCookieStore>

namespace platform {

namespace {

// The engine's store as the cookie store sees it; the engine may go away first.
class WebEngineCookies final : public EngineCookies {
public:
    explicit WebEngineCookies(QWebEngineCookieStore* engine) : m_engine(engine) {}

    bool alive() const override { return !m_engine.isNull(); }
    void set(const QNetworkCookie& cookie, const QUrl& origin) override
    {
        if (m_engine)
            m_engine->setCookie(cookie, origin);
    }
    void remove(const QNetworkCookie& cookie, const QUrl& origin) override
    {
        if (m_engine)
            m_engine->deleteCookie(cookie, origin);
    }
    void removeAll() override
    {
        if (m_engine)
            m_engine->deleteAllCookies();
    }

private:
    QPointer<QWebEngineCookieStore> m_engine;
};

QPointer<QWebEngineCookieStore>& bridged()
{
    static QPointer<QWebEngineCookieStore> engine;
    return engine;
}

} // namespace

void bridgeEngineCookies(QWebEngineCookieStore* engine)
{
    QPointer<QWebEngineCookieStore>& current = bridged();
    // Bridging the same engine twice would connect its signals twice and push every cookie again.
    if (current.data() == engine)
        return;
    // Otherwise the former engine's notices would still change the store.
    if (current)
        QObject::disconnect(current, nullptr, cookieStore(), nullptr);
    current = engine;
    if (!engine) {
        attachEngineCookies(nullptr);
        return;
    }
    QObject::connect(engine, &QWebEngineCookieStore::cookieAdded, cookieStore(), &engineCookieAdded);
    QObject::connect(engine, &QWebEngineCookieStore::cookieRemoved, cookieStore(), &engineCookieRemoved);
    // Attaching pushes the held cookies at once, so the signals that confirm them are connected
    // first.
    attachEngineCookies(std::make_unique<WebEngineCookies>(engine));
}

} // namespace platform
