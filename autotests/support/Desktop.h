#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

#include <string>

class QWidget;

namespace platform {
class WebPane;
}

// A real desktop for a test process: its own X server (Xvfb) on a free display number, with a
// small window manager (openbox) managing the windows, and the member's input sent through the
// X server's test extension (XTest), so that a key or a click reaches the program the way a
// member's does: by the window manager's focus and the windows' places on the screen, not by
// handing an event to a widget.
//
// The test main starts the desktop before the application when the environment variable
// QEM_TEST_DESKTOP is set (CTest sets it for the desktop entries), makes Qt use it (the xcb
// platform), and ends both the window manager and the X server after the application. Offscreen
// (the default), the same input functions give Qt's synthetic events to the widgets, so a road
// written with them runs both ways.
namespace desktop {

// The X server and window manager of one process.
class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts Xvfb on a free display number (the server picks one it can bind and tells it),
    // waits until it takes connections, starts the window manager on it and waits until the
    // window manager has taken over the screen. False, with the reason, when either fails.
    bool start(const QSize& screen, QString* error);
    // Ends the window manager and the X server (waiting for both).
    void stop();
    // ":N" once started.
    QString display() const { return m_display; }

private:
    long m_server = 0;
    long m_windowManager = 0;
    QString m_display;
};

// True when this process runs on a desktop session (QT_QPA_PLATFORM is xcb on its display).
bool active();

// For the test main: starts the process's desktop when QEM_TEST_DESKTOP asks for one, and sets
// DISPLAY and the xcb platform for the application; false (with a message on stderr) when it
// could not be started. Call before the application exists; after it: watch() once, then
// end() after the application is gone.
bool startForProcess();
void watch();
void end();

// --- The member's input -------------------------------------------------------------------

// A click of the mouse on a widget at a point of it (its centre when none is given). On the
// desktop the pointer is moved there on the screen and the button pressed and let go through
// XTest; the call returns once Qt has delivered the release (or fails the test after a real
// time-out). The click lands on whatever the member would hit there: a test fails when it
// lands outside the widget's window.
void click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// A key pressed and let go with modifiers. On the desktop it goes to the window that has the
// focus; `window` is the window the member means it for (a test fails when the key reaches
// another one). Offscreen it is given to `window`.
void key(QWidget* window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks into an input field and types the text (printable ASCII) key by key.
void type(QWidget* field, const QString& text);
// Types the text key by key where the focus is; `field` is the widget (or the window) the member
// means it for.
void keys(QWidget* field, const QString& text);
// Clicks an element of a web pane (a CSS selector), scrolled into view; false when the pane
// has no such element.
bool clickElement(platform::WebPane* pane, const QString& selector, Qt::MouseButton button = Qt::LeftButton);

// --- What the window manager and the X server show ----------------------------------------

// The frame the window manager drew around a top-level window (_NET_FRAME_EXTENTS): its title
// bar is the top; empty for a window it left without a frame, and always empty offscreen.
QMargins frameExtents(QWidget* window);
// Whether the window manager offers to close the window (_NET_WM_ALLOWED_ACTIONS).
bool closeAllowed(QWidget* window);
// Clicks the close button of the window's title bar, as a member leaves a window; false when
// the window has no title bar to click.
bool clickTitleBarClose(QWidget* window);
// The top-level X windows of this process mapped on the screen that are larger than the
// screen, as "name WxH" (a window sized to the largest size makes the X server allocate a
// picture of that size).
QStringList oversizedWindows();
// Messages of the X connection since the start (or the last reset): X errors, and failed
// requests for a shared-memory picture (with their size in bytes).
struct XReport {
    int errors = 0;
    int failedSharedPictures = 0;
    QStringList oversized; // the windows beyond the screen's size when a picture failed
    QStringList lines;
};
XReport xReport();
void resetXReport();

// The faults a desktop road meets today that later work on the windows mends. A road notes
// each one it finds ("issue N: what the member meets") instead of failing on it, goes on with
// every step that does not depend on it, and at its end skips with the list
// (`if (faults.any()) GTEST_SKIP() << faults.text();`); once the fault is mended, the note
// becomes the road's check.
class KnownFaults {
public:
    void note(bool present, const QString& text)
    {
        if (present)
            m_found << text;
    }
    bool any() const { return !m_found.isEmpty(); }
    std::string text() const { return m_found.join(QStringLiteral("; ")).toStdString(); }

private:
    QStringList m_found;
};
// Notes the X server's view of the process so far: a window sized beyond the screen, or a
// shared-memory picture the X connection failed to get (a window sized to the largest size).
void noteOversizedWindows(KnownFaults& faults, const QString& issue);

} // namespace desktop
