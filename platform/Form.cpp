/*
 * Gives windows an explicit life of loading, showing and unloading, previews their keys, and
 * offers window helpers for dragging, fading, rounding and staying on top. A form enters a
 * process-wide registry when it is constructed, or when Load revives it, and leaves it on
 * unloading; listing, finding and bulk unloading read that registry. Every way of showing passes
 * through setVisible, which loads first, and a user's close passes through Unload, which asks the
 * handlers before finishUnload does the work. Handlers may unload or delete the form they are
 * called for, so guarded pointers are checked after many of the calls.
 */
#include "platform/Form.h"

#include "platform/CodePage.h"
#include "platform/FontMap.h"
#include "platform/InputStamps.h"
#include "platform/Memory.h"
#include "platform/Picture.h"
#include "platform/SysInfo.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPolygon>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

QList<QPointer<Form>>& registry()
{
    // Never destroyed: a window may still unregister from a static destructor at exit.
    static auto* forms = new QList<QPointer<Form>>;
    return *forms;
}

void unregister(Form* form)
{
    // Entries whose form is already destroyed are swept out on the same pass.
    registry().removeIf([form](const QPointer<Form>& f) { return f.isNull() || f.data() == form; });
}

FadeObserver& fadeObserver()
{
    static FadeObserver observer;
    return observer;
}

bool isDescendantOf(const QObject* child, const QObject* ancestor)
{
    // The walk starts at the child itself, so an object counts as its own descendant; a null child
    // gives false.
    for (const QObject* o = child; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// Moves a window after the mouse until the left button comes up: the drag for window systems
// that offer no system move.
class DragFollower : public QObject {
public:
    DragFollower(QWidget* window, const QPointF& startGlobal)
        : m_window(window), m_start(startGlobal), m_windowStart(window->pos())
    {
        // Filtering the application rather than the window keeps the drag going when the mouse
        // events go to some other widget.
        qApp->installEventFilter(this);
    }
    ~DragFollower() override
    {
        // The application may be gone already when this is destroyed at exit.
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Ends the drag even when the release itself was never seen here, or when the window
            // was destroyed meanwhile.
            if (!m_window || !(me->buttons() & Qt::LeftButton)) {
                deleteLater();
                return false;
            }
            // Always measured from the start, so rounding never adds up. Pressed at (100, 100)
            // with the window at (40, 30), a mouse at (112, 95) puts the window at (52, 25).
            const QPointF delta = me->globalPosition() - m_start;
            m_window->move(m_windowStart + delta.toPoint());
            return true;
        }
        // The release is passed on to its receiver. Deletion waits for the event loop because this
        // object's own filter is still running.
        if (event->type() == QEvent::MouseButtonRelease)
            deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointF m_start;
    QPoint m_windowStart;
};

QPointer<DragFollower>& currentDrag()
{
    // Turns null by itself when the follower ends its drag, so deleting through it later does no
    // harm.
    static QPointer<DragFollower> drag;
    return drag;
}

void fadeRamp(QWidget* window, bool show, int& step, int from, int to, bool pumping)
{
    // Hiding runs the same ramp backwards: 0 to 255 by 15 becomes 255 to 0 by -15. The step is the
    // caller's own variable and keeps the changed sign after the call.
    if (!show) {
        step = -step;
        std::swap(from, to);
    }
    if (step == 0) {
        // A ramp that never moves would never end.
        window->setVisible(show);
        return;
    }
    int alpha = qRound(window->windowOpacity() * 255);
    QPointer<QWidget> w(window);
    // Windows without a compositor cannot fade (and would complain at every step).
    static const bool canFade = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                QGuiApplication::platformName() != QLatin1String("minimal");
    // The 64-bit counter cannot overflow near the limits of int. Values outside 0 to 255 take up
    // steps but leave the opacity alone: a ramp from 0 to 300 by 50 shows 250 twice and ends
    // there.
    for (qint64 a = from; step > 0 ? a <= to : a >= to; a += step) {
        if (a >= 0 && a <= 255)
            alpha = int(a);
        if (canFade)
            w->setWindowOpacity(alpha / 255.0);
        w->setVisible(true);
        w->update();
        if (fadeObserver())
            fadeObserver()(w, alpha);
        if (pumping) {
            // Events handled here can destroy the window, so the pointer is checked before the
            // next step.
            pump();
            if (!w)
                return;
        }
    }
    if (!show)
        w->hide();
}

} // namespace

FormRegistry* FormRegistry::instance()
{
    // Never deleted, so forms that go late at exit can still reach it.
    static FormRegistry* r = new FormRegistry;
    return r;
}

Form::Form(const QString& name, const QString& owner, QWidget* parent)
    : Surface(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_owner(owner)
{
    installFontMap(); // the windows name the fonts they were designed with
    setObjectName(name);
    registry().append(this);
}

Form::~Form()
{
    if (m_keyPreview && qApp)
        qApp->removeEventFilter(this);
    // A form that was unloaded has left the registry already.
    if (m_loaded) {
        m_loaded = false;
        unregister(this);
    }
    // What the window held (its pictures, controls and panes) goes back to the system.
    giveBackFreedMemory();
}

void Form::Load()
{
    // Revives a form that was unloaded earlier. One that is just unloading, or that deletes itself
    // after unloading, stays unloaded, and callers see that by isLoaded.
    if (!m_loaded && !m_unloading && !m_deleteOnUnload) {
        m_loaded = true;
        m_loadDone = false;
        registry().append(this);
    }
    if (m_loadDone || !m_loaded)
        return;
    // Set before the handlers run: a handler that shows the form comes back into Load and must not
    // start the loading again.
    m_loadDone = true;
    onLoad();
    emit loaded();
    emit FormRegistry::instance()->formLoaded(this);
    // What loading took (answers read, pictures decoded) and no longer needs goes back.
    giveBackFreedMemory();
}

void Form::Show(bool modal)
{
    Load();
    // A load handler may have unloaded the form; then nothing is shown.
    if (!m_loaded)
        return;
    if (!modal) {
        show();
        return;
    }
    QPointer<Form> self(this);
    const Qt::WindowModality before = windowModality();
    // Qt applies a change of modality only when a window is shown, so a visible window keeps the
    // one it has.
    if (!isVisible())
        setWindowModality(Qt::ApplicationModal);
    show();
    ++m_modalDepth;
    // The modal wait ends when the form is deleted, unloaded or merely hidden.
    const auto closed = [&self] { return !self || !self->m_loaded || !self->isVisible(); };
    // The wait may return before the condition holds, so it is started again until it does.
    while (!closed())
        waitUntil(closed, std::numeric_limits<int>::max());
    // The form may have been deleted during the wait; its members are touched only if it still
    // lives.
    if (self) {
        --m_modalDepth;
        if (!isVisible())
            setWindowModality(before);
    }
}

bool Form::Unload(UnloadMode mode)
{
    // True means the form is no longer loaded, so unloading twice counts as success. False means
    // that a handler cancelled, or that an unload is already under way further up the stack.
    if (!m_loaded)
        return true;
    if (m_unloading)
        return false;
    QPointer<Form> self(this);
    bool cancel = false;
    // The form's own handler is asked first, then the signal's receivers. They share one flag, so
    // a receiver sees an earlier cancel and can also take it back.
    onQueryUnload(cancel, mode);
    if (self)
        emit queryUnload(&cancel, int(mode));
    if (!self || !m_loaded)
        return true; // a handler unloaded the form itself
    if (cancel)
        return false;
    finishUnload();
    return true;
}

void Form::finishUnload()
{
    // While this is set, Unload refuses and Load does not revive the form, so handlers cannot
    // start a second round.
    m_unloading = true;
    QPointer<Form> self(this);
    onUnload();
    if (self)
        emit unloaded();
    if (!self)
        return;
    hide();
    // The form leaves the registry before the announcement, so receivers that list the open forms
    // no longer find it.
    m_loaded = false;
    unregister(this);
    emit FormRegistry::instance()->formUnloaded(this);
    m_unloading = false;
    // Deletion is put off to the event loop, because callers up the stack, closeEvent among them,
    // may still be inside this object.
    if (m_deleteOnUnload)
        deleteLater();
}

void Form::setVisible(bool visible)
{
    if (visible) {
        // Loading comes first however the window is shown, by show() or by Show. If a load handler
        // unloads the form, it stays hidden.
        Load();
        if (!m_loaded)
            return;
    }
    Surface::setVisible(visible);
    // A hidden window keeps its drawing in its own picture; the copy of it on the way to the
    // screen goes until the window shows again, when the window is drawn afresh into a new one.
    if (!visible && isWindow() && !isVisible()) {
        // The smallest picture there is: an empty size would reach the window system as the
        // largest (65535 x 65535) one.
        if (QBackingStore* store = backingStore())
            store->resize(QSize(1, 1));
        // Its surfaces' drawings are let go or packed until they are needed again.
        setDrawingAside();
        for (Surface* surface : findChildren<Surface*>())
            surface->setDrawingAside();
    }
}

QString Form::snapshotFolder() { return qEnvironmentVariable("QEM_SNAPSHOT_DIR"); }

QString Form::saveSnapshot(const QString& tag)
{
    // An empty result means that no picture was made: no folder is set, the window is hidden, or
    // saving failed.
    const QString folder = snapshotFolder();
    if (folder.isEmpty() || !isVisible())
        return {};
    // One count serves all forms, so the files sort in the order they were taken: the first, of a
    // form named Main with the tag shown, is 001-Main-shown.png.
    static int counter = 0;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2%3.png")
                                                   .arg(++counter, 3, 10, QLatin1Char('0'))
                                                   .arg(name(), tag.isEmpty() ? QString() : QLatin1Char('-') + tag));
    return saveWindowPicture(this, file) ? file : QString();
}

void Form::showEvent(QShowEvent* event)
{
    Surface::showEvent(event);
    if (snapshotFolder().isEmpty() || m_snapshotPending)
        return;
    // Once the window has been drawn; showing it again meanwhile (a change of its window flags
    // does) gives no second picture.
    m_snapshotPending = true;
    QPointer<Form> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->m_snapshotPending = false;
            self->saveSnapshot(QStringLiteral("shown"));
        },
        Qt::QueuedConnection);
}

void Form::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    // Keys go to the control that has the focus; a filter on the application sees them before that
    // control does.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void Form::setShowInTaskbar(bool on)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::Tool, !on);
    // Qt hides a window when its flags change, so a visible one has to be shown again.
    if (visible)
        show();
}

bool Form::hasFixedBorder() const
{
    return m_borderStyle == BorderStyle::FixedSingle || m_borderStyle == BorderStyle::FixedDialog ||
           m_borderStyle == BorderStyle::FixedToolWindow;
}

void Form::setBorderStyle(BorderStyle style, bool minButton)
{
    const Qt::WindowFlags before = windowFlags();
    // What the border does not decide stays: the topmost band, the taskbar button.
    Qt::WindowFlags flags = before & (Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Window, Dialog and Tool share bits, so the whole type is compared; testing for the Tool bits
    // alone would match an ordinary window too.
    const bool tool = (before & Qt::WindowType_Mask) == Qt::Tool;
    const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowCloseButtonHint;
    switch (style) {
    case BorderStyle::None:
        flags |= (tool ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        flags |= (tool ? Qt::Tool : style == BorderStyle::FixedDialog ? Qt::Dialog : Qt::Window) | titled |
                 Qt::MSWindowsFixedSizeDialogHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        break;
    case BorderStyle::Sizable:
        flags |= (tool ? Qt::Tool : Qt::Window) | titled | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        break;
    case BorderStyle::FixedToolWindow:
        flags |= Qt::Tool | titled | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::SizableToolWindow:
        flags |= Qt::Tool | titled;
        break;
    }
    const BorderStyle was = m_borderStyle;
    m_borderStyle = style;
    // Two styles can come out with the same flags, as FixedSingle without a minimize button and
    // FixedToolWindow do on a tool window. The window then need not be set up again; only the size
    // limits are renewed.
    if (flags == before) {
        if (was != style)
            keepFixedSize();
        return;
    }
    const bool visible = isVisible();
    // Setting the flags hides the window and can cost it its place, so both position and
    // visibility are saved and put back.
    const QRect place = geometry();
    setWindowFlags(flags);
    setGeometry(place);
    if (visible)
        show();
    keepFixedSize();
}

void Form::keepFixedSize()
{
    QWindow* handle = windowHandle();
    // Without a window of the window system there is nothing to limit yet; event() calls again
    // once the form is shown or gets a new one.
    if (!handle || !isWindow())
        return;
    if (!hasFixedBorder()) {
        // Back to what the widget itself asks for.
        handle->setMaximumSize(maximumSize());
        handle->setMinimumSize(minimumSize());
        return;
    }
    // Only the window system is told: the program's own moves and sizes stay free, and each
    // one becomes the new fixed size. The maximum first, so that a smaller size is not grown.
    handle->setMaximumSize(size());
    handle->setMinimumSize(size());
}

bool Form::event(QEvent* event)
{
    // The base class goes first. The limits then follow the size now in force, and a newly made
    // system window gets them as well.
    const bool result = Surface::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        if (hasFixedBorder())
            keepFixedSize();
    return result;
}

void Form::closeEvent(QCloseEvent* event)
{
    // A form that is not loaded, or is just going, has nobody left to ask, so the close goes
    // through.
    if (!m_loaded || m_unloading) {
        event->accept();
        return;
    }
    // Unloading hides the form itself; a cancelled close leaves it as it is.
    event->ignore();
    Unload(UnloadMode::UserClose);
}

bool Form::dispatchKey(QKeyEvent* event)
{
    // Returns true when the key is used up: a handler set its number to 0, or the form was deleted
    // and nothing more may touch it.
    QPointer<Form> self(this);
    const int sh = classicShift(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        int code = classicKeyCode(event);
        const int original = code;
        if (code != 0) {
            onKeyDown(code, sh);
            if (!self)
                return true;
            emit keyDown(&code, sh);
            if (!self)
                return true;
        }
        // A key without a classic code starts at 0, which must not look like a handler's refusal.
        // For the A key the code is 65; if a handler makes it 0, no key press follows.
        bool swallow = original != 0 && code == 0;
        int ascii = classicKeyAscii(event);
        if (!swallow && ascii >= 0 && ascii != 0) {
            const int before = ascii;
            onKeyPress(ascii);
            if (!self)
                return true;
            emit keyPress(&ascii);
            // Only a 0 has an effect here; any other number a handler writes is not carried back
            // into the event.
            swallow = before != 0 && ascii == 0;
        }
        return swallow;
    }
    // Repeats raise key down again and again but no key up, so a held key gives many downs and a
    // single up.
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat()) {
        int code = classicKeyCode(event);
        if (code == 0)
            return false;
        onKeyUp(code, sh);
        if (!self)
            return true;
        emit keyUp(&code, sh);
        return code == 0;
    }
    return false;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (m_keyPreview && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The filter sees the keys of every window in the process; only those of this form's own
        // controls count, and none while it is disabled.
        if (w->window() != this || !isEnabled())
            return QWidget::eventFilter(watched, event);
        stampInput(event); // the key's handlers may answer an item: they time it from here
        // A key that a control leaves passes on to its parents, and every step comes through
        // here: preview it only once. The next event may reuse the same address, but it starts
        // again at a control, not at a parent of the last receiver.
        auto* ke = static_cast<QKeyEvent*>(event);
        // The same key is taken to be travelling upwards when address, type, key and time all
        // match and the new receiver is a parent of the last. From an edit field to its frame and
        // on to the form, only the first step is previewed.
        const bool propagating = event == m_previewedEvent && ke->type() == m_previewedType && ke->key() == m_previewedKey &&
                                 ke->timestamp() == m_previewedTime && m_previewedReceiver && watched != m_previewedReceiver &&
                                 isDescendantOf(m_previewedReceiver, watched);
        // Updated on the skipped steps too, so that each step is compared with the one just before
        // it.
        m_previewedReceiver = watched;
        if (propagating)
            return QWidget::eventFilter(watched, event);
        m_previewedEvent = event;
        m_previewedType = ke->type();
        m_previewedKey = ke->key();
        m_previewedTime = ke->timestamp();
        // Returning true keeps a swallowed key from the control; otherwise the control receives it
        // as usual after the form's handlers.
        if (dispatchKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // With preview on, the filter has already run the handlers for this key, and a second call
    // would double them. Accepting keeps the key from passing on to a parent.
    if (!m_keyPreview)
        dispatchKey(event);
    event->accept();
}

void Form::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_keyPreview)
        dispatchKey(event);
    event->accept();
}

QList<Form*> openForms(const QString& owner)
{
    QList<Form*> out;
    const auto& forms = registry();
    // Walked backwards, so the form registered last comes first. An empty owner matches every
    // form.
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        Form* f = it->data();
        if (f && f->isLoaded() && (owner.isEmpty() || f->owner() == owner))
            out.append(f);
    }
    return out;
}

Form* findForm(const QString& name, const QString& owner)
{
    // Of several forms with the same name, the one registered last is found.
    for (Form* f : openForms(owner))
        if (f->name() == name)
            return f;
    return nullptr;
}

int unloadForms(const QString& owner, UnloadMode mode, bool force)
{
    const QList<Form*> forms = openForms(owner);
    // Unloading one form may destroy others in the list, so plain pointers would not do here.
    QList<QPointer<Form>> guarded;
    for (Form* f : forms)
        guarded.append(f);
    int staying = 0;
    for (const QPointer<Form>& f : guarded) {
        if (!f)
            continue;
        if (!f->Unload(mode) && f) {
            // Without force a refusing form is counted and left alone. With force its refusal is
            // overruled, so the result is then always 0.
            if (!force) {
                ++staying;
                continue;
            }
            f->finishUnload();
        }
        // Deletes at once instead of waiting for the event loop. Forms not marked to be deleted
        // are only unloaded.
        if (force && f && f->deleteOnUnload())
            delete f.data();
    }
    return staying;
}

int classicKeyCode(const QKeyEvent* event)
{
    const int k = event->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // the same numbers
    // The keypad has numbers of its own: its 5 gives 96 + 5 = 101, while the 5 of the main block
    // stays 53.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Outside the keypad the asterisk has no code, so it raises no key down, yet its character
    // still reaches the key press.
    case Qt::Key_Asterisk: return (event->modifiers() & Qt::KeypadModifier) ? 106 : 0;
    case Qt::Key_Plus: return (event->modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (event->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (event->modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (event->modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

int classicKeyAscii(const QKeyEvent* event)
{
    // These keys get fixed numbers whatever text the event carries.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default: break;
    }
    const QString text = event->text();
    // -1 says that the key types nothing, as with the arrows, and dispatchKey then raises no key
    // press.
    if (text.isEmpty())
        return -1;
    const QChar c = text.at(0);
    if (c.unicode() < 128)
        return c.unicode();
    return codepage::charCode(c);
}

void SetRoundRgn(QWidget* window)
{
    if (!window)
        return;
    auto* surface = qobject_cast<Surface*>(window);
    // The drawing below counts in pixels, so the surface's scale is switched for the while and
    // restored at the end.
    const ScaleMode before = surface ? surface->scaleMode() : ScaleMode::Pixels;
    if (surface)
        surface->setScaleMode(ScaleMode::Pixels);
    const int W = window->width();
    const int H = window->height();
    // The outline runs down the left side, along the bottom, up the right side and back along the
    // top, with steps cut into each corner. It is worked out from the present size, so a resized
    // window needs a new call.
    const int pts[28][2] = {
        {5, 1}, {5, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 5}, {1, 5},
        {1, H - 5}, {2, H - 5}, {2, H - 3}, {3, H - 3}, {3, H - 2}, {5, H - 2}, {5, H - 1},
        {W - 5, H - 1}, {W - 5, H - 2}, {W - 3, H - 2}, {W - 3, H - 3}, {W - 2, H - 3}, {W - 2, H - 5}, {W - 1, H - 5},
        {W - 1, 5}, {W - 2, 5}, {W - 2, 3}, {W - 3, 3}, {W - 3, 2}, {W - 5, 2}, {W - 5, 1},
    };
    QPolygon polygon;
    for (const auto& p : pts)
        polygon << QPoint(p[0], p[1]);
    window->setMask(QRegion(polygon, Qt::WindingFill));
    window->update();
    // Any other widget gets only the shape, not the drawn border.
    if (surface) {
        const QColor dark(58, 90, 130), middle(82, 114, 157), light(104, 131, 164), pale(168, 187, 211);
        const int dw = surface->drawWidth();
        surface->setDrawWidth(1);
        surface->Line(0, 4, 0, H - 6, dark);
        surface->Line(4, H - 3, W - 6, H - 3, dark);
        surface->Line(W - 3, H - 6, W - 3, 4, dark);
        surface->Line(W - 6, 0, 4, 0, dark);
        const struct {
            int x, y;
            QColor c;
        } corner[] = {{4, 0, dark}, {3, 1, middle}, {2, 1, dark}, {2, 2, light}, {1, 2, dark}, {1, 3, middle}, {1, 4, pale}};
        // One corner is listed and mirrored into the other three. In a window of 100 by 80, the
        // pixel (3, 1) also sets (94, 1), (3, 76) and (94, 76).
        for (const auto& px : corner) {
            surface->PSet(px.x, px.y, px.c);
            surface->PSet(W - 3 - px.x, px.y, px.c);
            surface->PSet(px.x, H - 3 - px.y, px.c);
            surface->PSet(W - 3 - px.x, H - 3 - px.y, px.c);
        }
        surface->setDrawWidth(dw);
        surface->setScaleMode(before);
    }
}

void ObjectDragMove(QWidget* window)
{
    if (!window)
        return;
    QWidget* top = window->window();
    // A widget that still grabs the mouse would keep the events the move needs.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    // At most one follower may run; two would both move windows after the same mouse.
    delete currentDrag().data();
    // The drag counts from where the button went down, not from where the mouse is by now; the
    // cursor's position serves if no press is known.
    QPointF start = Surface::lastPressGlobalPosition();
    if (start.isNull())
        start = QCursor::pos();
    currentDrag() = new DragFollower(top, start);
}

void SetFormTopmost(QWidget* window, bool topmost)
{
    if (!window)
        return;
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags next = topmost ? (flags | Qt::WindowStaysOnTopHint) : (flags & ~Qt::WindowStaysOnTopHint);
    if (next == flags)
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    // Showing the window again would otherwise activate it and take the focus from where the user
    // is working; the former setting returns at the end.
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlags(next);
    window->setGeometry(geometry);
    if (visible)
        window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
}

void RemoveTitleBar(QWidget* window)
{
    if (!window)
        return;
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags next = (flags | Qt::FramelessWindowHint) &
                                 ~(Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    const QPoint pos = window->pos();
    if (next != flags) {
        const bool visible = window->isVisible();
        window->setWindowFlags(next);
        window->move(pos);
        if (visible)
            window->show();
    }
    // Runs on every call, even when the title bar is gone already, so a second call makes the
    // window smaller once more.
    moveControl(window, controlLeft(window), controlTop(window), controlWidth(window) - 90, controlHeight(window) - 370);
}

void FormFade(QWidget* window, bool show, int& step, int from, int to)
{
    if (!window)
        return;
    SysInfo info;
    GetSysInfo(info);
    // Text that is no number converts to 0, so an unknown version also shows or hides the window
    // at once.
    if (info.major.toInt() <= 4) {
        window->setVisible(show);
        return;
    }
    // Events are handled between the steps, so handlers can run, and the window can even be
    // closed, during the fade.
    fadeRamp(window, show, step, from, to, true);
}

void FormFadeNoPump(QWidget* window, bool show, int& step, int from, int to, bool ramp)
{
    if (!window)
        return;
    if (!ramp) {
        window->setVisible(show);
        return;
    }
    // No events are handled between the steps, so the whole ramp runs through before the program
    // reacts to anything else.
    fadeRamp(window, show, step, from, to, false);
}

// Replaces the former observer; an empty one switches the reports off.
void setFadeObserver(FadeObserver observer) { fadeObserver() = std::move(observer); }

void setMousePointer(QWidget* widget, int pointer)
{
    if (!widget)
        return;
    switch (pointer) {
    // Without a cursor of its own the widget shows its parent's; numbers not listed here do the
    // same.
    case 0: widget->unsetCursor(); break;
    case 1: widget->setCursor(Qt::ArrowCursor); break;
    case 2: widget->setCursor(Qt::CrossCursor); break;
    case 3: widget->setCursor(Qt::IBeamCursor); break;
    case 11: widget->setCursor(Qt::WaitCursor); break;
    case 12: widget->setCursor(Qt::ForbiddenCursor); break;
    case 13: widget->setCursor(Qt::BusyCursor); break;
    default: widget->unsetCursor(); break;
    }
}

} // namespace platform
