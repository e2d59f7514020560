#pragma once

#include <QJsonArray>

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace platform {

// True for the keys the browser panes neutralise: F5 (116), Esc (27), and any key while
// Ctrl is held (copy and paste included).
bool IsBlockedKey(int keyCode, bool ctrlHeld);

// The address a link points at, read from the link's outer HTML the way every window does:
// the text after " href=" up to the first blank or ">" behind it, with every double quote,
// "javascript:views('", "javascript:viewprofile('" and "')" removed and "&amp;" made "&".
// Empty when the HTML has no " href=" or nothing ends the address.
QString linkTarget(const QString& outerHtml);
// Where the value behind the first " href=" of a link's HTML stands: it ends before the first
// blank or ">" behind it. False when there is no " href=" or nothing ends the value.
bool hrefValueSpan(const QString& html, int& from, int& length);

// The browser engine's switches: `given` (the environment's own, kept as they are) and what
// the panes add. The panes of a process are few and show the pages of one service, so they
// share one renderer process. Without the sandbox (`sandboxSetting` "1", or a "--no-sandbox"
// given) the engine's two zygote processes prepare nothing and only hold memory: the renderer
// is started directly.
QByteArray engineSwitches(const QByteArray& given, const QByteArray& sandboxSetting);

// The one browser profile of the process, shared by every pane: off the record (nothing is
// kept on disk), no HTTP cache, its cookies bridged to platform::cookieStore().
QWebEngineProfile* webProfile();

// What a pane's page does with a key-down that the rule matches. Rules are tried in order;
// the first that matches decides, and a key no rule matches passes unchanged. The page
// decides on its own (the way to the program is asynchronous) and reports the key after.
struct KeyRule {
    enum Action {
        Pass,    // the key goes on as usual
        Cancel,  // nothing happens: the page's own handlers never see it
        Replace, // the page's own handlers see the replacement key code
    };
    int keyCode = -1;          // -1: any key
    bool onlyWithCtrl = false; // the rule matches only while Ctrl is held
    Action action = Replace;
    int replacement = 67;      // the key code a replaced key shows
    bool cancelDefault = true; // a replaced key's own effect (typing, shortcuts) is cancelled

    friend bool operator==(const KeyRule&, const KeyRule&) = default;
};
using KeyRules = QList<KeyRule>;

// IsBlockedKey as page rules: F5, Esc and every key with Ctrl show key code 67 and do
// nothing else. The rule set of a new pane.
KeyRules blockedKeyRules();

// What a pane's page does with a click on an INPUT element. With `report` the click reaches the
// program (inputClicked) and its default (a box ticked, a form sent) is cancelled in the page,
// except for the ids in `keep` and, with `keepInsideForm`, for an INPUT that has a FORM among its
// ten nearest ancestors (one of them is a form or holds one). Without `report` INPUT clicks stay
// the page's own. Clicks are reported only from the pages of `sites` (base addresses of the
// service: scheme, host and port must match), from the program's local page files and from
// documents the program wrote or a blank page it opened; any other page's INPUT clicks are
// decided alike but never reported.
struct InputRules {
    bool report = false;
    QStringList keep;
    bool keepInsideForm = false;
    QStringList sites;

    friend bool operator==(const InputRules&, const InputRules&) = default;
};

// A right click in a pane's page, whose own menu was refused: the element under the pointer,
// the link it lies in and the picture it is.
struct ContextMenuEvent {
    QString tag;       // upper case
    QString id;
    QString outerHtml;
    QString linkHtml;  // the outer HTML of the "A" the element is (or lies in); empty outside links
    QString linkHref;  // that link's address as the page resolves it
    QString imageSrc;  // an "IMG": its address as the page resolves it; else empty
    QString imageAlt;
    int imageWidth = 0; // the picture's own size in pixels
    int imageHeight = 0;
    qint64 imageBytes = -1; // the picture's size as the page fetched it; -1 when the page cannot tell
    QString activeTag; // the focused element's tag, upper case
    QPoint position;   // in the page's view, pixels
};

class WebPanePage;
class WebPaneBridge;
class InertLoadFilter;

// An embedded browser pane: navigation (with form posts), documents written by the program,
// synchronous reads and writes of the document, printing, and the page events the windows
// route (link clicks, keys), with context menus, pop-up windows and dragging suppressed.
class WebPane : public QWidget {
    Q_OBJECT
public:
    // How long a synchronous read or write of the document waits for the page.
    static constexpr qint64 kScriptTimeoutMs = 15000;

    explicit WebPane(QWidget* parent = nullptr);
    ~WebPane() override;

    // --- Navigation (asynchronous: completion arrives through the signals) ---

    // Loads an address. Cookies written to the shared store go to the engine first.
    // headerText: extra request headers as "Name: value" lines separated by CR LF.
    void navigate(const QUrl& url, const QByteArray& headerText = {});
    // Loads an address as a form submission with this body. Without a Content-Type among
    // the headers, "application/x-www-form-urlencoded" is sent.
    void navigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerText = {});
    void stop();
    void reload();
    QUrl url() const;
    QString title() const;
    bool isLoading() const;
    // Waits (pumping events) until no load is running; false on time-out.
    bool waitForLoad(qint64 timeoutMs = 30000);
    // Waits (pumping events) until no load is running and the page has drawn a frame since, so
    // that what the pane shows is the page as loaded; false on time-out. A pane that is not
    // shown draws no frames.
    bool waitForPaint(qint64 timeoutMs = 30000);

    // --- Documents ---

    // Replaces the pane's document by this HTML and waits until it is complete. Relative
    // addresses in it resolve against baseUrl. False when the document did not complete.
    // The completion signals follow as for any load (for a document too large for a data:
    // address, those of the blank page it is written into); the program is not asked.
    bool writeDocument(const QString& html, const QUrl& baseUrl = {}, qint64 timeoutMs = 30000);
    // Shows a document from outside (a saved file) inert: script off, the program's channel
    // closed, from an opaque origin (neither a local file nor the service), every navigation it
    // asks for (a link, a refresh) refused without a word to the program, and nothing it
    // names (pictures, style sheets) fetched but from `loadSites` (base addresses: scheme,
    // host and port must match). Reads still work. The program's next navigation or written
    // document makes the pane ordinary again. False when the document did not complete or is
    // too large to be written whole.
    bool writeInertDocument(const QString& html, const QStringList& loadSites = {}, qint64 timeoutMs = 30000);
    bool isInert() const;

    // --- Synchronous reads (a pumped wait on the page's script; empty on failure) ---

    // Runs a script in the page and returns its value; ok tells whether an answer came.
    QVariant evaluate(const QString& script, bool* ok = nullptr, qint64 timeoutMs = kScriptTimeoutMs);
    QString documentHtml();  // outer HTML of the document element
    QString documentText();  // inner text of the document element
    QString bodyHtml();
    QString bodyText();
    // An element found by id, else the first with that name.
    bool hasElement(const QString& idOrName);
    QString elementValue(const QString& idOrName);
    QString elementHtml(const QString& idOrName);
    QString elementText(const QString& idOrName);
    QString activeElementTag(); // upper case, as the windows compare it
    QString activeElementHtml();
    int scrollTop();

    // --- Writes (synchronous; false when the page did not do it) ---

    bool setElementValue(const QString& idOrName, const QString& value);
    bool setBodyHtml(const QString& html);
    // where: "beforeBegin", "afterBegin", "beforeEnd", "afterEnd" (any case); on the body
    // when idOrName is empty.
    bool insertAdjacentHtml(const QString& where, const QString& html, const QString& idOrName = {});
    // The document's editing command ("SelectAll", "Unselect", "Copy", "Paste", "Bold", ...);
    // "Refresh" reloads the page. Returns the command's own answer.
    bool execCommand(const QString& command, const QVariant& argument = {});
    bool setScrollTop(int top);
    // Runs a script without waiting for it. The page's own script sees it (it runs in the
    // page's world, as evaluate does); the events it raises count as the member's (a click
    // the program makes for him). Events the page's own script raises are never reported.
    void runScript(const QString& script);

    // --- Element operations (one round trip each; elements found by id, else by name) ---

    // Copies an element (a hidden template child, say) with everything in it, gives the copy
    // the new id and adds it at the end of the parent (the template's own parent when empty).
    bool cloneElement(const QString& templateId, const QString& newId, const QString& parentId = {});
    bool removeElement(const QString& idOrName);
    // The number of child elements; -1 when there is no such element.
    int childCount(const QString& idOrName);
    // An attribute's text ("" when absent) and its change.
    QString elementAttribute(const QString& idOrName, const QString& name);
    bool setElementAttribute(const QString& idOrName, const QString& name, const QString& value);
    // A style property as written on the element ("display", "background-color"), and its change.
    QString elementStyle(const QString& idOrName, const QString& property);
    bool setElementStyle(const QString& idOrName, const QString& property, const QString& value);
    bool scrollIntoView(const QString& idOrName, bool alignToTop = true);

    // --- Printing ---

    // Writes the document as a PDF file and waits for it; false when it failed.
    bool printToPdf(const QString& filePath, qint64 timeoutMs = 60000);

    // --- Page behaviour (applies to the current document and every later one) ---

    void setKeyRules(const KeyRules& rules);
    KeyRules keyRules() const;
    // Character key presses cancelled (typing into the page's fields does nothing).
    void setTypingAllowed(bool allowed);
    bool typingAllowed() const;
    void setSelectionAllowed(bool allowed); // default: allowed
    bool selectionAllowed() const;
    void setDragAllowed(bool allowed);      // default: refused
    bool dragAllowed() const;
    // With routing off (a payment page), link clicks are neither reported nor cancelled.
    void setLinkRouting(bool on);
    bool linkRouting() const;
    // Links whose outer HTML contains one of these texts (such as "javascript:") go on in
    // the page unreported.
    void setPassedLinkTexts(const QStringList& texts);
    QStringList passedLinkTexts() const;
    void setInputRules(const InputRules& rules);
    InputRules inputRules() const;

    QWebEngineView* view() const;
    QWebEnginePage* page() const;

signals:
    // A navigation is about to start; setting *cancel stops it (quietly: no completion
    // follows). Not asked for "about:blank" (the engine starts it without asking) nor for
    // the program's own writeDocument.
    void beforeNavigate(const QUrl& url, bool isMainFrame, bool* cancel);
    // The navigation went through: the new document is on its way (its page events are
    // bound as it is created).
    void navigateComplete(const QUrl& url);
    // The document finished loading; ok is false for a page that failed to load (the
    // engine's error page is then shown). A stopped or refused load completes nothing.
    void documentComplete(const QUrl& url, bool ok);
    void progressChanged(int percent);
    void titleChanged(const QString& title);
    // A page asked for a new window; it was refused. The program decides what to open.
    void newWindowRequested(const QUrl& url);
    // A click on an "A" element (or inside one), cancelled in the page.
    void linkClicked(const QString& outerHtml);
    // A click on an INPUT element when InputRules report them: its tag (upper case), id, name
    // attribute and value, after the page applied the rules.
    void inputClicked(const QString& tag, const QString& id, const QString& name, const QString& value);
    // A key-down in the page, after the page applied its rules (action: KeyRule::Action).
    void keyDown(int keyCode, bool ctrl, bool shift, bool alt, int action);
    // A right click in the page (the browser's own menu is never shown).
    void contextMenu(const platform::ContextMenuEvent& event);

private:
    friend class WebPanePage;
    friend class WebPaneBridge;
    void applyBehaviour();
    QString behaviourJson() const;
    void loadRequest(const QUrl& url, const QByteArray& method, const QByteArray& body,
                     const QByteArray& headerText);
    bool runWrite(const QString& script);
    bool setHtmlAndWait(const QString& html, const QUrl& baseUrl, qint64 timeoutMs);
    void setInert(bool inert);
    // Runs one element operation of the page's fixed set with its arguments as a JSON array.
    QVariant elementOperation(const QString& operation, const QJsonArray& arguments, bool* ok = nullptr);
    QString readText(const QString& script);
    void runAsProgram(const QString& script, const std::function<void(const QVariant&)>& answer);
    bool inputReportsFrom(const QUrl& pageUrl) const;

    // Page and bridge callbacks.
    bool onNavigationRequest(const QUrl& url, bool isMainFrame);
    void markRequested();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onUrlChanged(const QUrl& url);
    void emitNavigateComplete(const QUrl& url);
    void onConsoleMessage(const QString& message);
    friend bool webPaneLoadActive(int withinMs);

    QWebEngineView* m_view = nullptr;
    WebPanePage* m_page = nullptr;
    WebPaneBridge* m_bridge = nullptr;
    QWebChannel* m_channel = nullptr;
    bool m_inert = false;
    InertLoadFilter* m_loadFilter = nullptr;
    bool m_programDocument = false; // the document was written by the program (or is its blank page)

    KeyRules m_keyRules;
    bool m_typing = true;
    bool m_selection = true;
    bool m_drag = false;
    bool m_links = true;
    QStringList m_passedLinks;
    InputRules m_inputs;

    bool m_loading = false;
    bool m_navigateCompleteSent = false;
    bool m_lastLoadOk = false;
    quint64 m_requestSerial = 0; // counts loads the program asked for
    quint64 m_startedSerial = 0; // the last of them asked for when the running load began
    quint64 m_loadSerial = 0;    // counts ended loads, for waits on one load
    int m_ownWrites = 0;         // documents written by the program, not yet under way
    quint64 m_paintAsked = 0;    // frames asked of the page (waitForPaint)
    quint64 m_paintSeen = 0;     // the last of them the page has drawn
};

// True while a pane of this process is loading and a load of any pane has moved (been asked
// for, begun, progressed, ended) within the last `withinMs` real milliseconds. Tests with an
// in-process service use it to keep a manual clock from jumping past a page a busy machine is
// slow to bring.
bool webPaneLoadActive(int withinMs);

} // namespace platform
