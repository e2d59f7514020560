#pragma once

#include "platform/Surface.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <functional>

class QKeyEvent;


namespace platform {

// Why a window is being unloaded (the classic numbering): the user closing it, the program.
enum class UnloadMode { UserClose = 0, Code = 1, AppWindows = 2, TaskManager = 3, Owner = 5 };

// The border of a window (the classic numbering). None: no frame and no title bar. Fixed
// single and fixed dialog: a title bar with the close button (and a minimise button when asked
// for), and a size that only the program changes. Sizable: title bar with minimise, maximise
// and close, and a frame the user may drag. The tool-window kinds have a small title bar with
// only the close button and no taskbar button.
enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3, FixedToolWindow = 4, SizableToolWindow = 5 };

// A top-level window in twips (frameless unless given a border) with its own persistent drawing: load, show (modeless
// or modal with a nested loop), hide, unload with a query-unload that may cancel, key preview
// and the classic key and mouse handlers. Every form is listed in a registry by its name and
// its owner (the library that made it) until it unloads.
class Form : public Surface {
    Q_OBJECT
public:
    explicit Form(const QString& name, const QString& owner = {}, QWidget* parent = nullptr);
    ~Form() override;

    QString name() const { return objectName(); }
    QString owner() const { return m_owner; }
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Runs the load handlers once; showing does it when it has not been done. Showing an
    // unloaded form that still exists loads it again.
    void Load();
    bool isLoaded() const { return m_loaded; }
    bool isLoadDone() const { return m_loadDone; }
    // Modal: returns when the form has been hidden or unloaded; timers and events run meanwhile.
    void Show(bool modal = false);
    void Hide() { hide(); }
    bool isShownModal() const { return m_modalDepth > 0; }
    // Asks the query-unload handlers (which may cancel: false), then unloads: the unload
    // handlers run, the form hides, leaves the registry and, unless told otherwise, deletes
    // itself once control is back in the event loop.
    bool Unload(UnloadMode mode = UnloadMode::Code);

    // With key preview the form's key handlers see the keys of its controls first; a handler
    // that sets the key code to 0 keeps the key from the control.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);
    bool deleteOnUnload() const { return m_deleteOnUnload; }
    void setDeleteOnUnload(bool on) { m_deleteOnUnload = on; }
    // A window without a taskbar button (a tool window).
    void setShowInTaskbar(bool on);

    // The window's border, as window flags and (for the fixed kinds) a size the window system
    // keeps: the user cannot drag it larger or smaller, while the program still moves and
    // sizes it. A new border keeps the window's place, size and topmost state; the close
    // button of a border closes the window as a user close (the query-unload may cancel).
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style, bool minButton = false);
    bool hasFixedBorder() const;

    // Pictures of the windows a program shows, for runs without a display: while the
    // environment variable QEM_SNAPSHOT_DIR names a folder, a form saves a PNG picture of itself
    // there each time it is shown, and whenever its code calls this after a notable redraw. The
    // picture is the window as the member sees it (takeWindowPicture): its web panes' pages are
    // waited for and shown. Returns the file written ("" when pictures are off or the form is
    // hidden).
    QString saveSnapshot(const QString& tag = {});
    static QString snapshotFolder();

signals:
    void loaded();
    void queryUnload(bool* cancel, int mode);
    void unloaded();
    // Key codes are the classic virtual-key numbers (65 for A, 27 for Esc, 116 for F5);
    // shift is a mask of shift::Shift, shift::Ctrl, shift::Alt.
    void keyDown(int* keyCode, int shift);
    void keyUp(int* keyCode, int shift);
    void keyPress(int* keyAscii);

protected:
    // Hooks for windows built on a form; each runs before the matching signal.
    virtual void onLoad() {}
    virtual void onQueryUnload(bool& cancel, UnloadMode mode) { Q_UNUSED(cancel) Q_UNUSED(mode) }
    virtual void onUnload() {}
    virtual void onKeyDown(int& keyCode, int shift) { Q_UNUSED(keyCode) Q_UNUSED(shift) }
    virtual void onKeyUp(int& keyCode, int shift) { Q_UNUSED(keyCode) Q_UNUSED(shift) }
    virtual void onKeyPress(int& keyAscii) { Q_UNUSED(keyAscii) }

    void setVisible(bool visible) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend int unloadForms(const QString&, UnloadMode, bool);
    // True when a handler asked to keep the key from its control.
    bool dispatchKey(QKeyEvent* event);
    void finishUnload();
    // Tells the window system the window's present size as its only size (fixed borders).
    void keepFixedSize();

    QString m_owner;
    bool m_loaded = true;
    bool m_loadDone = false;
    bool m_unloading = false;
    bool m_keyPreview = false;
    bool m_deleteOnUnload = true;
    bool m_snapshotPending = false;
    BorderStyle m_borderStyle = BorderStyle::None;
    int m_modalDepth = 0;
    const QEvent* m_previewedEvent = nullptr;
    QEvent::Type m_previewedType = QEvent::None;
    int m_previewedKey = 0;
    quint64 m_previewedTime = 0;
    QPointer<QObject> m_previewedReceiver;
};

// The registry of open forms. An empty owner means every owner. Newest first.
QList<Form*> openForms(const QString& owner = {});
Form* findForm(const QString& name, const QString& owner = {});
// Unloads every form of an owner, newest first (a library's class termination does this).
// With force, a form whose query-unload cancels is unloaded all the same, and forms that
// delete themselves are deleted at once (the owner's code may be about to go away); the
// caller must not be inside a handler of one of them. Returns how many stay loaded.
int unloadForms(const QString& owner, UnloadMode mode = UnloadMode::Code, bool force = false);

// Notifies load and unload of every form.
class FormRegistry : public QObject {
    Q_OBJECT
public:
    static FormRegistry* instance();
signals:
    void formLoaded(platform::Form* form);
    void formUnloaded(platform::Form* form);
};

// The classic key numbers of a key event: the virtual-key code (0 when there is none) and
// the character code of a typed character (-1 when the key types none; a character outside
// ASCII gives its code in code page 936).
int classicKeyCode(const QKeyEvent* event);
int classicKeyAscii(const QKeyEvent* event);

// The window helpers every library shares.

// Gives a window or picture box its rounded region (a 28-point polygon of its pixel size)
// and draws its edge lines and corner pixels; the scale returns to what it was. Windows
// without a compositor keep the region as the widget's mask.
void SetRoundRgn(QWidget* window);
// Starts moving a frameless window with the mouse: a system move where the window system
// offers one, else the window follows the mouse until the left button is released.
void ObjectDragMove(QWidget* window);
// Puts a window into the topmost band or out of it without moving, sizing or activating it.
void SetFormTopmost(QWidget* window, bool topmost);
// Takes away title bar and minimize and maximize boxes; keeps left and top and makes the
// window 90 twips narrower and 370 twips lower (each call does).
void RemoveTitleBar(QWidget* window);
// Shows (show true) or hides a window with an alpha ramp from `from` to `to` by `step`,
// processing events between the steps. On a system whose major version (GetSysInfo) is not
// above 4 it only sets the visibility. Hiding negates the caller's step and swaps the ends;
// an alpha outside 0..255 keeps the previous one; a zero step only sets the visibility.
void FormFade(QWidget* window, bool show, int& step, int from, int to);
// The download library's variant: the ramp runs only when `ramp` is true (otherwise only the
// visibility is set) and no events are processed between the steps.
void FormFadeNoPump(QWidget* window, bool show, int& step, int from, int to, bool ramp);
// Called with each alpha value a fade gives a window (for tests and diagnostics).
using FadeObserver = std::function<void(QWidget* window, int alpha)>;
void setFadeObserver(FadeObserver observer);

// Mouse pointers by their classic numbers: 0 default, 1 arrow, 2 cross, 3 I-beam,
// 11 hourglass, 12 no-drop, 13 arrow with hourglass.
void setMousePointer(QWidget* widget, int pointer);

} // namespace platform
