#include "platform/CookieStore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCookies, "qem.platform.cookies", QtWarningMsg)

namespace platform {

namespace {

// The engine confirms each write with a change notice. A write it never confirms (a cookie
// it refuses) stops counting as pending after this long, so navigation never waits for good.
constexpr qint64 kPendingLifetimeMs = 1500;

// A write sent to the engine and not yet confirmed.
struct PendingWrite {
    QByteArray identity; // name, domain, path
    QByteArray value;
    bool removal = false;
    qint64 at = 0;
};

struct EngineBridge {
    std::unique_ptr<EngineCookies> engine;
    QList<PendingWrite> pending;
    QElapsedTimer age;
    bool fromEngine = false;     // a change the engine reported is being applied to the store
    bool inInsert = false;       // insertCookie removes the old cookie first; that is no deletion
    bool insertReplaced = false; // ... and this tells whether there was one
};

EngineBridge& bridge()
{
    static EngineBridge b;
    if (!b.age.isValid())
        b.age.start();
    return b;
}

QByteArray identityOf(const QNetworkCookie& c)
{
    QString domain = c.domain().toLower();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    const QString path = c.path().isEmpty() ? QStringLiteral("/") : c.path();
    return c.name() + '\x01' + domain.toUtf8() + '\x01' + path.toUtf8();
}

void dropStalePending()
{
    EngineBridge& b = bridge();
    const qint64 now = b.age.elapsed();
    b.pending.erase(std::remove_if(b.pending.begin(), b.pending.end(),
                                   [now](const PendingWrite& p) { return now - p.at > kPendingLifetimeMs; }),
                    b.pending.end());
}

// True when the notice confirms one of our own writes, which is then forgotten. The engine
// removes by identity, so a removal is confirmed whatever value it reports.
bool takePending(const QNetworkCookie& c, bool removal)
{
    EngineBridge& b = bridge();
    dropStalePending();
    const QByteArray identity = identityOf(c);
    for (int i = 0; i < b.pending.size(); ++i) {
        const PendingWrite& p = b.pending[i];
        if (p.removal == removal && p.identity == identity && (removal || p.value == c.value())) {
            b.pending.removeAt(i);
            return true;
        }
    }
    return false;
}

// True while a value of ours for this cookie is on its way to the engine.
bool setPendingFor(const QNetworkCookie& c)
{
    const QByteArray identity = identityOf(c);
    const QList<PendingWrite>& pending = bridge().pending;
    return std::any_of(pending.begin(), pending.end(),
                       [&](const PendingWrite& p) { return !p.removal && p.identity == identity; });
}

QUrl originOf(const QNetworkCookie& c)
{
    QString host = c.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(c.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPath(c.path().isEmpty() ? QStringLiteral("/") : c.path());
    return url;
}

bool engineAlive()
{
    const EngineBridge& b = bridge();
    return b.engine && b.engine->alive();
}

void pushToEngine(const QNetworkCookie& c, bool removal)
{
    EngineBridge& b = bridge();
    if (!engineAlive() || b.fromEngine)
        return;
    dropStalePending();
    qCDebug(lcCookies) << (removal ? "to engine, remove" : "to engine") << c.toRawForm();
    b.pending.append({identityOf(c), c.value(), removal, b.age.elapsed()});
    if (removal)
        b.engine->remove(c, originOf(c));
    else
        b.engine->set(c, originOf(c));
}

bool isDeletion(const QNetworkCookie& c)
{
    return !c.isSessionCookie() && c.expirationDate() < QDateTime::currentDateTimeUtc();
}

} // namespace

EngineCookies::~EngineCookies() = default;

void engineCookieAdded(const QNetworkCookie& c)
{
    qCDebug(lcCookies) << "engine added" << c.toRawForm();
    if (takePending(c, false))
        return;
    // Our own value for this cookie follows and wins: taking this one would undo it here.
    if (setPendingFor(c))
        return;
    CookieStore* store = cookieStore();
    const QList<QNetworkCookie> held = store->allCookies();
    if (std::find(held.begin(), held.end(), c) != held.end())
        return; // known already: nothing to do, nothing to send back
    EngineBridge& b = bridge();
    b.fromEngine = true;
    store->insertCookie(c);
    b.fromEngine = false;
}

void engineCookieRemoved(const QNetworkCookie& c)
{
    qCDebug(lcCookies) << "engine removed" << c.toRawForm();
    if (takePending(c, true))
        return;
    // The engine removes the old value when it takes a new one; when the new one is ours,
    // the store holds it already.
    if (setPendingFor(c))
        return;
    // Only the value the store holds may go: a notice for another value is the engine
    // replacing a cookie the store has replaced already.
    CookieStore* store = cookieStore();
    for (const QNetworkCookie& have : store->allCookies()) {
        if (have.hasSameIdentifier(c) && have.value() == c.value()) {
            EngineBridge& b = bridge();
            b.fromEngine = true;
            store->deleteCookie(have);
            b.fromEngine = false;
            return;
        }
    }
}

CookieStore* cookieStore()
{
    // Lives until the process ends; the transfer objects never take ownership of it.
    static CookieStore* store = new CookieStore(nullptr);
    return store;
}

void CookieStore::clear()
{
    setAllCookies({});
    EngineBridge& b = bridge();
    if (engineAlive() && !b.fromEngine) {
        b.pending.clear();
        b.engine->removeAll();
    }
}

bool CookieStore::insertCookie(const QNetworkCookie& cookie)
{
    EngineBridge& b = bridge();
    b.inInsert = true;
    b.insertReplaced = false;
    const bool added = QNetworkCookieJar::insertCookie(cookie);
    b.inInsert = false;
    if (added)
        pushToEngine(cookie, false);
    else if (b.insertReplaced && isDeletion(cookie))
        pushToEngine(cookie, true); // a server's deletion of a cookie the store held
    return added;
}

bool CookieStore::deleteCookie(const QNetworkCookie& cookie)
{
    const bool removed = QNetworkCookieJar::deleteCookie(cookie);
    EngineBridge& b = bridge();
    if (b.inInsert)
        b.insertReplaced = removed;
    else if (removed)
        pushToEngine(cookie, true);
    return removed;
}

void attachEngineCookies(std::unique_ptr<EngineCookies> engine)
{
    EngineBridge& b = bridge();
    b.engine = std::move(engine);
    b.pending.clear();
    if (!b.engine)
        return;
    for (const QNetworkCookie& c : cookieStore()->allCookies())
        pushToEngine(c, false);
}

bool engineCookieWritesPending()
{
    if (!engineAlive())
        return false;
    dropStalePending();
    return !bridge().pending.isEmpty();
}

} // namespace platform
