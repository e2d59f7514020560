#include "platform/WebPane.h"

#include "platform/FontMap.h"

#include "platform/CookieStore.h"
#include "platform/EngineLog.h"
#include "platform/EngineCookieBridge.h"
#include "platform/SiteAddress.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <QSet>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcWebPane, "qem.platform.webpane", QtWarningMsg)

namespace platform {

namespace {

const QString kScriptName = QStringLiteral("qem-pane-events");
const QString kKeyScriptName = QStringLiteral("qem-pane-keys");

// The world the pane's script and the program's channel live in: the page shares the document
// with it but none of its script objects, so page script can neither reconfigure the pane nor
// reach the channel. The program's reads of an inert document run there as well.
constexpr quint32 kPaneWorld = QWebEngineScript::ApplicationWorld;
// What the page prints on its console when a frame the program asked for has been drawn.
const QString kPaintedMark = QStringLiteral("qem-pane-painted:");

// setHtml carries the document percent-encoded in a data: address, which the engine limits
// to 2 MB (the scheme and type take a few bytes more).
constexpr qsizetype kSetHtmlLimit = 2 * 1024 * 1024 - 256;

// A text as a JavaScript string literal (JSON is valid JavaScript).
QString jsString(const QString& text)
{
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    json = json.mid(1, json.size() - 2);
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return json;
}

// A script that finds an element by id, else by name; runs body with it as `el`.
QString withElement(const QString& idOrName, const QString& body, const QString& missing = QStringLiteral("null"))
{
    return QStringLiteral("(function(){var n=%1;var el=document.getElementById(n)||document.getElementsByName(n)[0];"
                          "if(!el)return %2;%3})()")
        .arg(jsString(idOrName), missing, body);
}

QString channelScript()
{
    static const QString source = [] {
        QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcWebPane) << "the web channel script is missing";
            return QString();
        }
        return QString::fromUtf8(f.readAll());
    }();
    return source;
}

// The page side of the pane, injected into every document before the page's own scripts, in
// the pane's own world. It decides about clicks and keys at once (the way to the program is
// asynchronous) and sends what happened to the program once the channel is up. Only the
// member's own input is reported (an event the browser marks trusted), and the events a script
// of the program itself raises while it runs (a click the program makes); what the page's script
// raises is decided as usual but never reported. Each report names the document's address,
// so that the program can tell the service's pages from any other.
const char* const kPaneScript = R"JS(
(function () {
  var cfg = %CONFIG%;
  if (window.__qemPane) { window.__qemPane.configure(cfg); return; }
  var bridge = null, queue = [], program = false;
  function reported(e) {
    if (e.isTrusted) { return true; }
    return program;
  }
  function send(name, args) {
    args = [String(location.href)].concat(args);
    if (bridge) { bridge[name].apply(bridge, args); } else { queue.push([name, args]); }
  }
  function onKeyDown(e) {
    var code = e.keyCode, ctrl = e.ctrlKey, action = 0;
    for (var i = 0; i < cfg.keys.length; ++i) {
      var r = cfg.keys[i];
      if ((r.key < 0 || r.key === code) && (!r.ctrl || ctrl)) {
        action = r.action;
        if (action === 1) {
          e.preventDefault();
          e.stopImmediatePropagation();
        } else if (action === 2 && r.cancelDefault) {
          e.preventDefault();
        }
        break;
      }
    }
    if (reported(e)) { send('keyDown', [code, ctrl, e.shiftKey, e.altKey, action]); }
  }
  function onKeyPress(e) {
    if (!cfg.typing) { e.preventDefault(); e.stopImmediatePropagation(); }
  }
  function onClick(e) {
    var t = e.target;
    if (t && t.nodeType !== 1) { t = t.parentElement; }
    if (cfg.inputs.report && t && t.tagName === 'INPUT') {
      var keep = cfg.inputs.keep.indexOf(t.id) >= 0;
      for (var p = t.parentElement, n = 0; !keep && cfg.inputs.form && p && n < 10; p = p.parentElement, ++n) {
        keep = p.tagName === 'FORM' || !!p.querySelector('form');
      }
      if (!keep) { e.preventDefault(); }
      if (reported(e)) { send('inputClicked', ['INPUT', t.id, t.getAttribute('name') || '', String(t.value)]); }
      return;
    }
    if (!cfg.links) { return; }
    var a = (t && t.closest) ? t.closest('a') : null;
    if (!a) { return; }
    var html = a.outerHTML;
    for (var i = 0; i < cfg.pass.length; ++i) {
      if (html.indexOf(cfg.pass[i]) >= 0) { return; }
    }
    e.preventDefault();
    if (reported(e)) { send('linkClicked', [html]); }
  }
  // The menu is refused; what it was asked on goes to the program, which may show its own.
  function onContextMenu(e) {
    e.preventDefault();
    if (!reported(e)) { return; }
    var t = e.target;
    if (t && t.nodeType !== 1) { t = t.parentElement; }
    if (!t) { return; }
    var a = t.closest ? t.closest('a') : null;
    var img = t.tagName === 'IMG' ? t : null, bytes = -1;
    if (img) {
      var src = img.currentSrc || img.src;
      var entries = (window.performance && performance.getEntriesByName) ? performance.getEntriesByName(src) : [];
      for (var i = 0; i < entries.length; ++i) {
        var n = entries[i].encodedBodySize || entries[i].decodedBodySize || 0;
        if (n > 0) { bytes = n; }
      }
    }
    var active = document.activeElement;
    send('contextMenu', [{
      tag: t.tagName, id: t.id || '', html: t.outerHTML,
      linkHtml: a ? a.outerHTML : '', linkHref: a ? (a.href || a.getAttribute('href') || '') : '',
      imageSrc: img ? (img.currentSrc || img.src) : '', imageAlt: img ? (img.getAttribute('alt') || '') : '',
      imageWidth: img ? img.naturalWidth : 0, imageHeight: img ? img.naturalHeight : 0, imageBytes: bytes,
      activeTag: active ? active.tagName : '', x: e.clientX, y: e.clientY
    }]);
  }
  function onDragStart(e) { if (!cfg.drag) { e.preventDefault(); } }
  function onSelectStart(e) { if (!cfg.select) { e.preventDefault(); } }
  // Capturing on the window, the handlers run before any of the page's own.
  // document.open() drops them; writing a document binds them again.
  function bind() {
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keypress', onKeyPress, true);
    window.addEventListener('click', onClick, true);
    window.addEventListener('contextmenu', onContextMenu, true);
    window.addEventListener('dragstart', onDragStart, true);
    window.addEventListener('selectstart', onSelectStart, true);
  }
  // program(true) comes just before a script of the program runs in the page, program(false)
  // just after it: the events in between that the browser does not mark trusted are the
  // program's own.
  Object.defineProperty(window, '__qemPane', {
    value: { configure: function (c) { cfg = c; }, bind: bind, program: function (on) { program = !!on; } }
  });
  bind();
  %CHANNEL%
  var tries = 0;
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (++tries < 400) { setTimeout(connect, 5); }
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.qemPaneBridge;
      var q = queue;
      queue = [];
      for (var i = 0; i < q.length; ++i) { bridge[q[i][0]].apply(bridge, q[i][1]); }
    });
  }
  connect();
})();
)JS";

// The one part of the key rules that must act in the page's own world: the key code a replaced
// key shows the page's handlers (each world sees the event through objects of its own). It
// holds nothing but the key rules, and a page that changes them fools only itself.
const char* const kKeyScript = R"JS(
(function () {
  var keys = %KEYS%;
  if (window.__qemKeys) { window.__qemKeys.configure(keys); return; }
  function onKeyDown(e) {
    for (var i = 0; i < keys.length; ++i) {
      var r = keys[i];
      if ((r.key < 0 || r.key === e.keyCode) && (!r.ctrl || e.ctrlKey)) {
        if (r.action === 2) {
          Object.defineProperty(e, 'keyCode', { value: r.replacement, configurable: true });
          Object.defineProperty(e, 'which', { value: r.replacement, configurable: true });
        }
        return;
      }
    }
  }
  function bind() { window.addEventListener('keydown', onKeyDown, true); }
  Object.defineProperty(window, '__qemKeys', {
    value: Object.freeze({ configure: function (k) { keys = k; }, bind: bind })
  });
  bind();
})();
)JS";

// The engine answers like a real peer, from other processes. Under a manual clock a wait
// moves the clock on after a short quiet moment; while the engine is waited for, that moment
// is long enough for a busy machine, and the work asked of it holds the clock however slowly a
// starved machine moves it.
class EngineWait {
public:
    EngineWait()
        : m_old(manualQuietMs())
    {
        setManualQuietMs(std::max(m_old, 2000));
    }
    ~EngineWait() { setManualQuietMs(m_old); }
    EngineWait(const EngineWait&) = delete;
    EngineWait& operator=(const EngineWait&) = delete;

private:
    int m_old;
    WorkUnderWay m_work;
};

QList<std::pair<QByteArray, QByteArray>> parseHeaderText(const QByteArray& text)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

// The panes alive in this process, and the real time any of their loads last moved.
QSet<const WebPane*>& livePanes()
{
    static QSet<const WebPane*> panes;
    return panes;
}
std::chrono::steady_clock::time_point g_lastLoadProgress;
void noteLoadProgress()
{
    // A manual clock does not jump past a page load of this process that is still moving.
    static const bool held = (addActivityHold(&webPaneLoadActive), true);
    Q_UNUSED(held)
    g_lastLoadProgress = std::chrono::steady_clock::now();
}

// Keys given to a pane whose page has not reported them yet. The engine hands a key to its
// renderer and the page's answer comes back through the channel later; under a manual clock a
// wait must not move the clock on in between. A key the page never reports (a page without
// the pane's script) stops holding after a few real seconds.
int g_keysInFlight = 0;
std::chrono::steady_clock::time_point g_lastKeyGiven;
constexpr auto kKeyAnswerLimit = std::chrono::seconds(5);

class PaneKeyWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (auto* pane = qobject_cast<WebPane*>(w); pane && livePanes().contains(pane)) {
                    ++g_keysInFlight;
                    g_lastKeyGiven = std::chrono::steady_clock::now();
                    break;
                }
            }
        }
        return false;
    }
};

void watchPaneKeys()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new PaneKeyWatch);
    addManualJumpHold([] {
        if (g_keysInFlight > 0 && std::chrono::steady_clock::now() - g_lastKeyGiven >= kKeyAnswerLimit)
            g_keysInFlight = 0;
        return g_keysInFlight > 0;
    });
}

void notePaneKeyAnswered()
{
    if (g_keysInFlight > 0)
        --g_keysInFlight;
}

} // namespace

bool IsBlockedKey(int keyCode, bool ctrlHeld)
{
    return keyCode == 116 || keyCode == 27 || ctrlHeld;
}

bool hrefValueSpan(const QString& html, int& from, int& length)
{
    static const QString marker = QStringLiteral(" href=");
    const int at = int(html.indexOf(marker));
    if (at < 0)
        return false;
    from = at + int(marker.size());
    const int blank = int(html.indexOf(QLatin1Char(' '), from));
    const int close = int(html.indexOf(QLatin1Char('>'), from));
    int end = -1;
    if (blank >= 0 && close >= 0)
        end = std::min(blank, close);
    else
        end = std::max(blank, close);
    if (end < 0)
        return false;
    length = end - from;
    return true;
}

QString linkTarget(const QString& outerHtml)
{
    int from = 0, length = 0;
    if (!hrefValueSpan(outerHtml, from, length))
        return {};
    QString target = outerHtml.mid(from, length);
    target.remove(QLatin1Char('"'));
    target.remove(QStringLiteral("javascript:views('"));
    target.remove(QStringLiteral("javascript:viewprofile('"));
    target.remove(QStringLiteral("')"));
    target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return target;
}

KeyRules blockedKeyRules()
{
    KeyRule f5;
    f5.keyCode = 116;
    KeyRule esc;
    esc.keyCode = 27;
    KeyRule ctrl;
    ctrl.onlyWithCtrl = true;
    return {f5, esc, ctrl};
}

QByteArray engineSwitches(const QByteArray& given, const QByteArray& sandboxSetting)
{
    QByteArray flags = given;
    auto add = [&flags](const char* flag) {
        flags += flags.isEmpty() ? "" : " ";
        flags += flag;
    };
    const bool oneProcess = flags.contains("--single-process");
    if (!oneProcess && !flags.contains("--renderer-process-limit"))
        add("--renderer-process-limit=1");
    const bool sandboxOff = sandboxSetting == "1" || flags.contains("--no-sandbox");
    if (!oneProcess && sandboxOff && !flags.contains("zygote"))
        add("--no-zygote");
    return flags;
}

// The engine reads its switches when its first profile is made.
static void setEngineSwitches()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            engineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), qgetenv("QTWEBENGINE_DISABLE_SANDBOX")));
}

QWebEngineProfile* webProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        setEngineSwitches();
        quietEngineStartUpNotices();
        // No storage name: off the record, so no test and no session leaves anything on disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        bridgeEngineCookies(profile->cookieStore());
    }
    return profile;
}

// The pane's page: asks the pane about navigations and refuses every new window.
class WebPanePage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPanePage(WebPane* pane, QObject* parent)
        : QWebEnginePage(webProfile(), parent)
        , m_pane(pane)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return m_pane->onNavigationRequest(url, isMainFrame);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        qCDebug(lcWebPane) << source << line << message;
        m_pane->onConsoleMessage(message);
    }

private:
    WebPane* m_pane;
};

// What the page's script calls through the web channel.
class WebPaneBridge : public QObject {
    Q_OBJECT
public:
    explicit WebPaneBridge(WebPane* pane)
        : QObject(pane)
        , m_pane(pane)
    {
    }

public slots:
    // Every call names the address of the document it comes from first.
    void linkClicked(const QString&, const QString& outerHtml)
    {
        if (m_pane->m_links && !m_pane->m_inert)
            emit m_pane->linkClicked(outerHtml);
    }
    void inputClicked(const QString& pageUrl, const QString& tag, const QString& id, const QString& name, const QString& value)
    {
        if (m_pane->m_inputs.report && !m_pane->m_inert && m_pane->inputReportsFrom(QUrl(pageUrl)))
            emit m_pane->inputClicked(tag, id, name, value);
    }
    void contextMenu(const QString&, const QJsonObject& info)
    {
        ContextMenuEvent event;
        event.tag = info.value(QLatin1String("tag")).toString().toUpper();
        event.id = info.value(QLatin1String("id")).toString();
        event.outerHtml = info.value(QLatin1String("html")).toString();
        event.linkHtml = info.value(QLatin1String("linkHtml")).toString();
        event.linkHref = info.value(QLatin1String("linkHref")).toString();
        event.imageSrc = info.value(QLatin1String("imageSrc")).toString();
        event.imageAlt = info.value(QLatin1String("imageAlt")).toString();
        event.imageWidth = info.value(QLatin1String("imageWidth")).toInt();
        event.imageHeight = info.value(QLatin1String("imageHeight")).toInt();
        event.imageBytes = qint64(info.value(QLatin1String("imageBytes")).toDouble(-1));
        event.activeTag = info.value(QLatin1String("activeTag")).toString().toUpper();
        event.position = QPoint(info.value(QLatin1String("x")).toInt(), info.value(QLatin1String("y")).toInt());
        emit m_pane->contextMenu(event);
    }
    void keyDown(const QString&, int keyCode, bool ctrl, bool shift, bool alt, int action)
    {
        notePaneKeyAnswered();
        emit m_pane->keyDown(keyCode, ctrl, shift, alt, action);
    }

private:
    WebPane* m_pane;
};

// While the pane shows a document from outside, what it fetches comes from the allowed sites
// only (its own document, a data: address, is not fetched).
class InertLoadFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void setFilter(bool on, const QStringList& sites)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_on = on;
        m_sites = sites;
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_on || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        const QUrl url = info.requestUrl();
        if (url.scheme() == QLatin1String("data"))
            return;
        for (const QString& site : m_sites)
            if (!site.trimmed().isEmpty() && sameSite(url, QUrl(site.trimmed())))
                return;
        info.block(true);
    }

private:
    std::mutex m_mutex;
    bool m_on = false;
    QStringList m_sites;
};

bool webPaneLoadActive(int withinMs)
{
    if (std::chrono::steady_clock::now() - g_lastLoadProgress >= std::chrono::milliseconds(withinMs))
        return false;
    for (const WebPane* pane : livePanes())
        if (pane->isLoading() || pane->m_paintSeen < pane->m_paintAsked)
            return true;
    return false;
}

WebPane::WebPane(QWidget* parent)
    : QWidget(parent)
    , m_keyRules(blockedKeyRules())
{
    // The renderer starts with the first pane: the font map must be in place before it.
    installFontMap();
    livePanes().insert(this);
    watchPaneKeys();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view);

    m_page = new WebPanePage(this, m_view);
    // No page reads or writes the clipboard: the program's own copy and paste go through the
    // engine's editing actions (execCommand).
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    m_bridge = new WebPaneBridge(this);
    m_channel = new QWebChannel(m_page);
    m_channel->registerObject(QStringLiteral("qemPaneBridge"), m_bridge);
    m_page->setWebChannel(m_channel, kPaneWorld);
    m_loadFilter = new InertLoadFilter(m_page);
    m_page->setUrlRequestInterceptor(m_loadFilter);
    applyBehaviour();
    m_view->setPage(m_page);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebPane::onLoadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebPane::progressChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, [] { noteLoadProgress(); });
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebPane::titleChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebPane::onUrlChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { emit newWindowRequested(request.requestedUrl()); });
}

WebPane::~WebPane()
{
    livePanes().remove(this);
    // The page goes with the view; it must not call back into a pane that is going away.
    m_page->disconnect(this);
    delete m_view;
    m_view = nullptr;
    m_page = nullptr;
}

QWebEngineView* WebPane::view() const { return m_view; }
QWebEnginePage* WebPane::page() const { return m_page; }

// --- Navigation ---

void WebPane::navigate(const QUrl& url, const QByteArray& headerText)
{
    loadRequest(url, "GET", {}, headerText);
}

void WebPane::navigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerText)
{
    loadRequest(url, "POST", body, headerText);
}

void WebPane::loadRequest(const QUrl& url, const QByteArray& method, const QByteArray& body,
                          const QByteArray& headerText)
{
    // The engine takes cookies asynchronously: the session cookie of a login must be there
    // before the request leaves.
    QPointer<WebPane> self(this);
    {
        EngineWait engine;
        waitUntil([] { return !engineCookieWritesPending(); }, 3000);
    }
    if (!self)
        return;
    setInert(false);

    QWebEngineHttpRequest request(url, method == "POST" ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    bool hasContentType = false;
    for (const auto& [name, value] : parseHeaderText(headerText)) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
        request.setHeader(name, value);
    }
    if (method == "POST") {
        if (!hasContentType)
            request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setPostData(body);
    }
    // A blank page the program opens is its own to write into; any other is what its site sends.
    m_programDocument = url.scheme() == QLatin1String("about");
    markRequested();
    m_page->load(request);
}

void WebPane::stop() { m_page->triggerAction(QWebEnginePage::Stop); }

void WebPane::reload()
{
    if (m_inert)
        return; // a document from outside is shown once, as it was written
    markRequested();
    m_page->triggerAction(QWebEnginePage::Reload);
}

QUrl WebPane::url() const { return m_page->url(); }
QString WebPane::title() const { return m_page->title(); }
bool WebPane::isLoading() const { return m_loading; }

bool WebPane::waitForLoad(qint64 timeoutMs)
{
    QPointer<WebPane> self(this);
    EngineWait engine;
    return waitUntil([&] { return !self || !self->m_loading; }, timeoutMs) && self;
}

bool WebPane::waitForPaint(qint64 timeoutMs)
{
    QPointer<WebPane> self(this);
    EngineWait engine;
    if (!waitUntil([&] { return !self || !self->m_loading; }, timeoutMs) || !self)
        return false;
    // The second animation frame begins only once the first, drawn after the load, has been
    // handed on. The page reports it on its console from a world of the program's own, which
    // works with the page's script off and leaves the page's own globals alone.
    const quint64 asked = ++m_paintAsked;
    noteLoadProgress();
    m_page->runJavaScript(QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                         "console.debug(%1);});});")
                              .arg(jsString(kPaintedMark + QString::number(asked))),
                          kPaneWorld);
    const bool painted = waitUntil([&] { return !self || self->m_paintSeen >= asked; }, timeoutMs) && self;
    if (self && !painted)
        m_paintSeen = m_paintAsked; // a frame that never came no longer holds the clock
    return painted;
}

void WebPane::onConsoleMessage(const QString& message)
{
    if (!message.startsWith(kPaintedMark))
        return;
    bool ok = false;
    const quint64 frame = message.mid(kPaintedMark.size()).toULongLong(&ok);
    if (ok && frame <= m_paintAsked && frame > m_paintSeen) {
        m_paintSeen = frame;
        noteLoadProgress();
    }
}

bool WebPane::onNavigationRequest(const QUrl& url, bool isMainFrame)
{
    // A document the program writes itself is not asked about.
    if (isMainFrame && m_ownWrites > 0 && url.scheme() == QLatin1String("data")) {
        --m_ownWrites;
        return true;
    }
    bool cancel = false;
    if (m_inert)
        return false;
    if (isMainFrame && url.scheme() != QLatin1String("about"))
        m_programDocument = false;
    emit beforeNavigate(url, isMainFrame, &cancel);
    return !cancel;
}

void WebPane::markRequested()
{
    ++m_requestSerial;
    m_loading = true;
    noteLoadProgress();
}

void WebPane::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    qCDebug(lcWebPane) << "loading" << info.status() << info.url() << info.errorCode() << info.errorString()
                       << info.isErrorPage();
    noteLoadProgress();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loading = true;
        m_startedSerial = m_requestSerial;
        m_navigateCompleteSent = false;
        return;
    }
    // A load that stopped (refused by the program, stopped, or given up for a newer one)
    // leaves the old document and completes nothing.
    const bool stopped = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus;
    // The engine reports some loads that took place (a blank page right after a jump within
    // the page) as failed, without an error code or error page; they count as done.
    const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
        || (info.errorCode() == 0 && !info.isErrorPage());
    m_lastLoadOk = ok;
    m_ownWrites = 0;
    ++m_loadSerial;
    // A load asked for after this one began is still to come.
    if (m_startedSerial == m_requestSerial)
        m_loading = false;
    if (stopped)
        return;
    // The page's own address may not have caught up yet.
    const QUrl url = info.url();
    if (!m_navigateCompleteSent)
        emitNavigateComplete(url);
    emit documentComplete(url, ok);
}

void WebPane::onUrlChanged(const QUrl& url)
{
    // During a load the address changes when the new document is committed. A load that
    // keeps the address (the same page again) reports at its end instead.
    if (m_loading && !m_navigateCompleteSent)
        emitNavigateComplete(url);
}

void WebPane::emitNavigateComplete(const QUrl& url)
{
    m_navigateCompleteSent = true;
    emit navigateComplete(url);
}

// --- Documents ---

bool WebPane::setHtmlAndWait(const QString& html, const QUrl& baseUrl, qint64 timeoutMs)
{
    QPointer<WebPane> self(this);
    const quint64 serial = m_loadSerial;
    markRequested();
    ++m_ownWrites;
    m_programDocument = true;
    m_page->setHtml(html, baseUrl);
    EngineWait engine;
    const bool done = waitUntil([&] { return !self || (self->m_loadSerial != serial && !self->m_loading); }, timeoutMs);
    return done && self && m_lastLoadOk;
}

void WebPane::setInert(bool inert)
{
    if (inert == m_inert)
        return;
    m_inert = inert;
    if (!inert)
        m_loadFilter->setFilter(false, {});
    // Set before the next document is created, so that it starts with script off or on.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !inert);
    m_page->setWebChannel(inert ? nullptr : m_channel, kPaneWorld);
}

bool WebPane::isInert() const { return m_inert; }

bool WebPane::writeInertDocument(const QString& html, const QStringList& loadSites, qint64 timeoutMs)
{
    // Writing into a blank page, as for a large ordinary document, would take script.
    if (html.toUtf8().toPercentEncoding().size() > kSetHtmlLimit)
        return false;
    m_loadFilter->setFilter(true, loadSites);
    setInert(true);
    return setHtmlAndWait(html, QUrl(), timeoutMs);
}

bool WebPane::writeDocument(const QString& html, const QUrl& baseUrl, qint64 timeoutMs)
{
    QPointer<WebPane> self(this);
    setInert(false);
    if (html.toUtf8().toPercentEncoding().size() <= kSetHtmlLimit)
        return setHtmlAndWait(html, baseUrl, timeoutMs);
    // Too large for a data: address: write it into a blank document instead.
    navigate(QUrl(QStringLiteral("about:blank")));
    if (!self || !waitForLoad(timeoutMs))
        return false;
    QString text = html;
    if (baseUrl.isValid())
        text.prepend(QStringLiteral("<base href=\"%1\">").arg(baseUrl.toString(QUrl::FullyEncoded)));
    bool ok = false;
    const QVariant done = evaluate(QStringLiteral("document.open();document.write(%1);document.close();true").arg(jsString(text)),
                                   &ok, timeoutMs);
    m_programDocument = true;
    // document.open() dropped the pane's handlers: bind them again (scripts run in order).
    m_page->runJavaScript(QStringLiteral("window.__qemKeys&&window.__qemKeys.bind()"), QWebEngineScript::MainWorld);
    m_page->runJavaScript(QStringLiteral("window.__qemPane&&window.__qemPane.bind()"), kPaneWorld);
    return ok && done.toBool();
}

// --- Reads ---

QVariant WebPane::evaluate(const QString& script, bool* ok, qint64 timeoutMs)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    // With the page's script off, the program still reads the document from a world of its own.
    if (m_inert) {
        m_page->runJavaScript(script, kPaneWorld, [answer](const QVariant& v) {
            answer->done = true;
            answer->value = v;
        });
    } else {
        runAsProgram(script, [answer](const QVariant& v) {
            answer->done = true;
            answer->value = v;
        });
    }
    EngineWait engine;
    waitUntil([answer] { return answer->done; }, timeoutMs);
    if (ok)
        *ok = answer->done;
    return answer->value;
}

QString WebPane::readText(const QString& script)
{
    const QVariant v = evaluate(script);
    return v.isNull() ? QString() : v.toString();
}

bool WebPane::runWrite(const QString& script)
{
    bool ok = false;
    const QVariant v = evaluate(script, &ok);
    return ok && v.toBool();
}

QString WebPane::documentHtml()
{
    return readText(QStringLiteral("document.documentElement?document.documentElement.outerHTML:''"));
}

QString WebPane::documentText()
{
    return readText(QStringLiteral("document.documentElement?document.documentElement.innerText:''"));
}

QString WebPane::bodyHtml() { return readText(QStringLiteral("document.body?document.body.innerHTML:''")); }
QString WebPane::bodyText() { return readText(QStringLiteral("document.body?document.body.innerText:''")); }

bool WebPane::hasElement(const QString& idOrName)
{
    return evaluate(withElement(idOrName, QStringLiteral("return true;"), QStringLiteral("false"))).toBool();
}

QString WebPane::elementValue(const QString& idOrName)
{
    return readText(withElement(idOrName, QStringLiteral("return ('value' in el)?String(el.value):'';")));
}

QString WebPane::elementHtml(const QString& idOrName)
{
    return readText(withElement(idOrName, QStringLiteral("return el.innerHTML;")));
}

QString WebPane::elementText(const QString& idOrName)
{
    return readText(withElement(idOrName, QStringLiteral("return el.innerText;")));
}

QString WebPane::activeElementTag()
{
    return readText(QStringLiteral("document.activeElement?document.activeElement.tagName.toUpperCase():''"));
}

QString WebPane::activeElementHtml()
{
    return readText(QStringLiteral("document.activeElement?document.activeElement.outerHTML:''"));
}

int WebPane::scrollTop()
{
    return evaluate(QStringLiteral("(document.scrollingElement||document.body||{scrollTop:0}).scrollTop")).toInt();
}

// --- Writes ---

// --- Element operations ---

QVariant WebPane::elementOperation(const QString& operation, const QJsonArray& arguments, bool* ok)
{
    // The operations are fixed script; the program's values reach them only as JSON data.
    static const QString operations = QStringLiteral(
        "(function(op,a){"
        "function find(n){return document.getElementById(n)||document.getElementsByName(n)[0]||null;}"
        "var el=find(a[0]);if(!el)return op==='childCount'?-1:(op==='attribute'||op==='style'?'':false);"
        "try{switch(op){"
        "case 'clone':{var p=a[2]?find(a[2]):el.parentNode;if(!p)return false;var c=el.cloneNode(true);c.id=a[1];"
        "p.appendChild(c);return true;}"
        "case 'remove':el.parentNode.removeChild(el);return true;"
        "case 'childCount':return el.children.length;"
        "case 'attribute':{var v=el.getAttribute(a[1]);return v===null?'':v;}"
        "case 'setAttribute':el.setAttribute(a[1],a[2]);return true;"
        "case 'style':return el.style.getPropertyValue(a[1]);"
        "case 'setStyle':el.style.setProperty(a[1],a[2]);return true;"
        "case 'scrollIntoView':el.scrollIntoView(a[1]);return true;"
        "}}catch(e){}return false;})");
    const QString args = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))
                             .replace(QChar(0x2028), QStringLiteral("\\u2028"))
                             .replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return evaluate(operations + QStringLiteral("(%1,%2)").arg(jsString(operation), args), ok);
}

bool WebPane::cloneElement(const QString& templateId, const QString& newId, const QString& parentId)
{
    bool ok = false;
    return elementOperation(QStringLiteral("clone"), {templateId, newId, parentId}, &ok).toBool() && ok;
}

bool WebPane::removeElement(const QString& idOrName)
{
    bool ok = false;
    return elementOperation(QStringLiteral("remove"), {idOrName}, &ok).toBool() && ok;
}

int WebPane::childCount(const QString& idOrName)
{
    bool ok = false;
    const QVariant v = elementOperation(QStringLiteral("childCount"), {idOrName}, &ok);
    return ok ? v.toInt() : -1;
}

QString WebPane::elementAttribute(const QString& idOrName, const QString& name)
{
    return elementOperation(QStringLiteral("attribute"), {idOrName, name}).toString();
}

bool WebPane::setElementAttribute(const QString& idOrName, const QString& name, const QString& value)
{
    bool ok = false;
    return elementOperation(QStringLiteral("setAttribute"), {idOrName, name, value}, &ok).toBool() && ok;
}

QString WebPane::elementStyle(const QString& idOrName, const QString& property)
{
    return elementOperation(QStringLiteral("style"), {idOrName, property}).toString();
}

bool WebPane::setElementStyle(const QString& idOrName, const QString& property, const QString& value)
{
    bool ok = false;
    return elementOperation(QStringLiteral("setStyle"), {idOrName, property, value}, &ok).toBool() && ok;
}

bool WebPane::scrollIntoView(const QString& idOrName, bool alignToTop)
{
    bool ok = false;
    return elementOperation(QStringLiteral("scrollIntoView"), {idOrName, alignToTop}, &ok).toBool() && ok;
}

bool WebPane::setElementValue(const QString& idOrName, const QString& value)
{
    return runWrite(withElement(idOrName, QStringLiteral("el.value=%1;return true;").arg(jsString(value)),
                                QStringLiteral("false")));
}

bool WebPane::setBodyHtml(const QString& html)
{
    return runWrite(QStringLiteral("(function(){if(!document.body)return false;document.body.innerHTML=%1;return true;})()")
                        .arg(jsString(html)));
}

bool WebPane::insertAdjacentHtml(const QString& where, const QString& html, const QString& idOrName)
{
    const QString body = QStringLiteral("el.insertAdjacentHTML(%1,%2);return true;").arg(jsString(where), jsString(html));
    if (idOrName.isEmpty()) {
        return runWrite(QStringLiteral("(function(){var el=document.body;if(!el)return false;"
                                       "try{%1}catch(e){return false;}})()")
                            .arg(body));
    }
    return runWrite(withElement(idOrName, QStringLiteral("try{%1}catch(e){return false;}").arg(body),
                                QStringLiteral("false")));
}

bool WebPane::execCommand(const QString& command, const QVariant& argument)
{
    if (command.compare(QStringLiteral("Refresh"), Qt::CaseInsensitive) == 0) {
        reload();
        return true;
    }
    // The clipboard is the engine's business: the page's script has no access to it.
    static const std::pair<const char*, QWebEnginePage::WebAction> editing[] = {
        {"Copy", QWebEnginePage::Copy}, {"Cut", QWebEnginePage::Cut}, {"Paste", QWebEnginePage::Paste}};
    for (const auto& [name, action] : editing) {
        if (command.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            m_page->triggerAction(action);
            return true;
        }
    }
    const QString arg = argument.isValid() ? jsString(argument.toString()) : QStringLiteral("undefined");
    return runWrite(QStringLiteral("(function(){try{return document.execCommand(%1,false,%2);}catch(e){return false;}})()")
                        .arg(jsString(command), arg));
}

bool WebPane::setScrollTop(int top)
{
    return runWrite(QStringLiteral("(function(){var s=document.scrollingElement||document.body;if(!s)return false;"
                                   "s.scrollTop=%1;return true;})()")
                        .arg(top));
}

void WebPane::runScript(const QString& script) { runAsProgram(script, {}); }

void WebPane::runAsProgram(const QString& script, const std::function<void(const QVariant&)>& answer)
{
    // The page runs scripts in the order given: the pane's script knows that an event raised
    // in between is the program's.
    m_page->runJavaScript(QStringLiteral("window.__qemPane&&window.__qemPane.program(true)"), kPaneWorld);
    if (answer)
        m_page->runJavaScript(script, QWebEngineScript::MainWorld, answer);
    else
        m_page->runJavaScript(script, QWebEngineScript::MainWorld);
    m_page->runJavaScript(QStringLiteral("window.__qemPane&&window.__qemPane.program(false)"), kPaneWorld);
}

bool WebPane::inputReportsFrom(const QUrl& pageUrl) const
{
    // The program's own documents: those it wrote, and its pages on this computer (no page
    // from the web can take the pane to a local file).
    if (m_programDocument || pageUrl.isLocalFile())
        return true;
    for (const QString& site : m_inputs.sites)
        if (!site.trimmed().isEmpty() && sameSite(pageUrl, QUrl(site.trimmed())))
            return true;
    return false;
}

// --- Printing ---

bool WebPane::printToPdf(const QString& filePath, qint64 timeoutMs)
{
    struct Result {
        bool done = false;
        bool ok = false;
    };
    auto result = std::make_shared<Result>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                          [result, filePath](const QString& path, bool success) {
                              if (path != filePath)
                                  return;
                              result->done = true;
                              result->ok = success;
                          });
    m_page->printToPdf(filePath, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                             QPageLayout::Millimeter));
    EngineWait engine;
    waitUntil([result] { return result->done; }, timeoutMs);
    QObject::disconnect(*connection);
    return result->ok;
}

// --- Page behaviour ---

static QJsonArray keyRulesJson(const KeyRules& rules)
{
    QJsonArray keys;
    for (const KeyRule& r : rules) {
        keys.append(QJsonObject{{QStringLiteral("key"), r.keyCode},
                                {QStringLiteral("ctrl"), r.onlyWithCtrl},
                                {QStringLiteral("action"), int(r.action)},
                                {QStringLiteral("replacement"), r.replacement},
                                {QStringLiteral("cancelDefault"), r.cancelDefault}});
    }
    return keys;
}

QString WebPane::behaviourJson() const
{
    const QJsonObject cfg{{QStringLiteral("keys"), keyRulesJson(m_keyRules)},
                          {QStringLiteral("typing"), m_typing},
                          {QStringLiteral("select"), m_selection},
                          {QStringLiteral("drag"), m_drag},
                          {QStringLiteral("links"), m_links},
                          {QStringLiteral("pass"), QJsonArray::fromStringList(m_passedLinks)},
                          {QStringLiteral("inputs"), QJsonObject{{QStringLiteral("report"), m_inputs.report},
                                                                 {QStringLiteral("keep"), QJsonArray::fromStringList(m_inputs.keep)},
                                                                 {QStringLiteral("form"), m_inputs.keepInsideForm}}}};
    return QString::fromUtf8(QJsonDocument(cfg).toJson(QJsonDocument::Compact));
}

void WebPane::applyBehaviour()
{
    const QString cfg = behaviourJson();
    const QString keys = QString::fromUtf8(QJsonDocument(keyRulesJson(m_keyRules)).toJson(QJsonDocument::Compact));
    // Later documents get the rules when they are created, before any of their own scripts.
    QString source = QString::fromUtf8(kPaneScript);
    source.replace(QStringLiteral("%CONFIG%"), cfg);
    source.replace(QStringLiteral("%CHANNEL%"), channelScript());
    QString keySource = QString::fromUtf8(kKeyScript);
    keySource.replace(QStringLiteral("%KEYS%"), keys);
    QWebEngineScriptCollection& scripts = m_page->scripts();
    for (const QString& name : {kScriptName, kKeyScriptName})
        for (const QWebEngineScript& old : scripts.find(name))
            scripts.remove(old);
    const auto add = [&scripts](const QString& name, const QString& code, quint32 world) {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(code);
        scripts.insert(script);
    };
    add(kScriptName, source, kPaneWorld);
    add(kKeyScriptName, keySource, QWebEngineScript::MainWorld);
    // The current document takes them at once.
    m_page->runJavaScript(QStringLiteral("window.__qemKeys&&window.__qemKeys.configure(%1)").arg(keys), QWebEngineScript::MainWorld);
    m_page->runJavaScript(QStringLiteral("window.__qemPane&&window.__qemPane.configure(%1)").arg(cfg), kPaneWorld);
}

void WebPane::setKeyRules(const KeyRules& rules)
{
    m_keyRules = rules;
    applyBehaviour();
}

KeyRules WebPane::keyRules() const { return m_keyRules; }

void WebPane::setTypingAllowed(bool allowed)
{
    m_typing = allowed;
    applyBehaviour();
}

bool WebPane::typingAllowed() const { return m_typing; }

void WebPane::setSelectionAllowed(bool allowed)
{
    m_selection = allowed;
    applyBehaviour();
}

bool WebPane::selectionAllowed() const { return m_selection; }

void WebPane::setDragAllowed(bool allowed)
{
    m_drag = allowed;
    applyBehaviour();
}

bool WebPane::dragAllowed() const { return m_drag; }

void WebPane::setLinkRouting(bool on)
{
    m_links = on;
    applyBehaviour();
}

bool WebPane::linkRouting() const { return m_links; }

void WebPane::setPassedLinkTexts(const QStringList& texts)
{
    m_passedLinks = texts;
    applyBehaviour();
}

QStringList WebPane::passedLinkTexts() const { return m_passedLinks; }

void WebPane::setInputRules(const InputRules& rules)
{
    m_inputs = rules;
    applyBehaviour();
}

InputRules WebPane::inputRules() const { return m_inputs; }

} // namespace platform

#include "WebPane.moc"
