#include "Desktop.h"

#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStyleHints>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// The X headers' names that Qt's own share.
#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef None
#undef Bool
#undef Status
#undef CursorShape
#undef Unsorted

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace desktop {

namespace {

// How long the X server and the window manager may take to come up, and an event to arrive,
// in real time: generous, for a starved machine; every wait ends as soon as its thing is there.
constexpr int kStartMs = 60000;
constexpr int kDeliveryMs = 20000;

Display* g_x = nullptr;
Session* g_session = nullptr;
XReport g_report;
QtMessageHandler g_previousHandler = nullptr;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Starts a program whose end comes with this process's end (it gets SIGTERM when the test
// process dies, however it dies); keepFd stays open in it. The process id, or -1.
pid_t spawn(const QList<QByteArray>& argv, int keepFd = -1)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    if (keepFd >= 0)
        fcntl(keepFd, F_SETFD, 0);
    // Their chatter is not the test's: the X server's and the window manager's own output goes.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

bool alive(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

void endProcess(long& pid)
{
    if (pid <= 0)
        return;
    kill(pid_t(pid), SIGTERM);
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
}

// Waits, in steps of a few milliseconds, until the condition holds or the real time is up.
bool pollUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        usleep(5000);
    }
    return true;
}

Atom atom(const char* name) { return XInternAtom(g_x, name, False); }

// A window property of 32-bit items (empty when absent).
QList<unsigned long> cardinals(Window w, const char* property, Atom type)
{
    QList<unsigned long> out;
    if (!g_x)
        return out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_x, w, atom(property), 0, 64, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            out << items[i];
    }
    if (data)
        XFree(data);
    return out;
}

// The window manager has taken over: the root names its check window, and that window names
// itself (the window manager's EWMH announcement).
bool windowManagerReady()
{
    const QList<unsigned long> check = cardinals(DefaultRootWindow(g_x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.isEmpty())
        return false;
    const QList<unsigned long> self = cardinals(Window(check.first()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.isEmpty() && self.first() == check.first();
}

void countXMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qt.qpa.xcb") == 0) {
        if (message.contains(QLatin1String("XCB error")))
            ++g_report.errors;
        g_report.lines << message;
        if (message.contains(QLatin1String("shm"), Qt::CaseInsensitive)) {
            ++g_report.failedSharedPictures;
            // Which windows were that large when it was asked for.
            for (const QString& w : oversizedWindows())
                if (!g_report.oversized.contains(w))
                    g_report.oversized << w;
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// --- Waiting for Qt to deliver what the X server was sent ---------------------------------

// Notes the first widget that receives an event of the watched kinds after it was armed.
class Delivery : public QObject {
public:
    explicit Delivery(std::initializer_list<QEvent::Type> kinds) : m_kinds(kinds) { qApp->installEventFilter(this); }
    ~Delivery() override { qApp->removeEventFilter(this); }
    // Processes events until a watched event reached a widget; that widget (null on time-out).
    QWidget* wait()
    {
        QDeadlineTimer deadline(kDeliveryMs);
        while (!m_receiver && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!m_receiver)
                QThread::usleep(500);
        }
        return m_receiver;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_receiver && m_kinds.contains(event->type()) && watched->isWidgetType())
            m_receiver = static_cast<QWidget*>(watched);
        return false;
    }

private:
    QList<QEvent::Type> m_kinds;
    QPointer<QWidget> m_receiver;
};

QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QWidget* top = w->window();
    return QStringLiteral("%1 in window %2 \"%3\"")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
             top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName(),
             top->windowTitle());
}

// Waits until the window is on the screen and the window manager placed it.
bool exposed(QWidget* widget)
{
    QWidget* top = widget->window();
    QDeadlineTimer deadline(kDeliveryMs);
    while (!(top->windowHandle() && top->windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

bool sameWindow(QWidget* a, QWidget* b) { return a && b && a->window() == b->window(); }

unsigned xButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

KeySym keySym(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return XK_a + (qtKey - Qt::Key_A);
    if (qtKey >= 0x20 && qtKey <= 0x7e)
        return KeySym(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return XK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    default:
        return 0;
    }
}

void fakeKey(KeySym sym, bool press)
{
    const KeyCode code = XKeysymToKeycode(g_x, sym);
    XTestFakeKeyEvent(g_x, code, press ? True : False, CurrentTime);
}

// Presses the modifiers, the key, lets all go, and waits until Qt delivered the key's release.
QWidget* sendKey(KeySym sym, bool shift, Qt::KeyboardModifiers modifiers)
{
    QList<KeySym> held;
    if (shift || (modifiers & Qt::ShiftModifier))
        held << XK_Shift_L;
    if (modifiers & Qt::ControlModifier)
        held << XK_Control_L;
    if (modifiers & Qt::AltModifier)
        held << XK_Alt_L;
    Delivery delivery({QEvent::KeyPress});
    Delivery release({QEvent::KeyRelease});
    for (KeySym m : held)
        fakeKey(m, true);
    fakeKey(sym, true);
    fakeKey(sym, false);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        fakeKey(*it, false);
    XSync(g_x, False);
    QWidget* to = delivery.wait();
    // The release too, so that the next key starts from all keys up.
    release.wait();
    return to;
}

// The last press sent, for keeping single clicks single.
struct LastPress {
    QElapsedTimer since;
    QPoint at;
    unsigned button = 0;
} g_lastPress;

bool sendClick(const QPoint& global, unsigned button, int count, QWidget** receiver)
{
    // Two presses of a button at one spot within the double-click time are a double click: a
    // single click there comes as a member's second click would, once that time is over (the X
    // server holds it back; nothing else waits).
    unsigned long delay = 0;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
    if (g_lastPress.since.isValid() && g_lastPress.button == button &&
        (g_lastPress.at - global).manhattanLength() <= 2 * QGuiApplication::styleHints()->mouseDoubleClickDistance() &&
        g_lastPress.since.elapsed() < interval)
        delay = static_cast<unsigned long>(interval - g_lastPress.since.elapsed());
    Delivery delivery({QEvent::MouseButtonPress, QEvent::MouseButtonDblClick});
    Delivery released({count > 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonRelease});
    XTestFakeMotionEvent(g_x, -1, global.x(), global.y(), CurrentTime);
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(g_x, button, True, i == 0 ? delay : CurrentTime);
        XTestFakeButtonEvent(g_x, button, False, CurrentTime);
    }
    XSync(g_x, False);
    g_lastPress.since.start();
    g_lastPress.at = global;
    g_lastPress.button = button;
    *receiver = delivery.wait();
    released.wait();
    return *receiver != nullptr;
}

void clickAt(QWidget* widget, QPoint at, Qt::MouseButton button, int count)
{
    ASSERT_NE(widget, nullptr);
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    if (!active()) {
        if (count > 1)
            QTest::mouseDClick(widget, button, {}, at);
        else
            QTest::mouseClick(widget, button, {}, at);
        return;
    }
    ASSERT_TRUE(widget->isVisible()) << "a click on a hidden control: " << describe(widget).toStdString();
    ASSERT_TRUE(exposed(widget)) << "the window never came on the screen: " << describe(widget).toStdString();
    QWidget* receiver = nullptr;
    const QPoint global = widget->mapToGlobal(at);
    if (!sendClick(global, xButton(button), count, &receiver))
        ADD_FAILURE() << "no window took the click meant for " << describe(widget).toStdString() << " at ("
                      << global.x() << "," << global.y() << ")";
    else if (!sameWindow(receiver, widget))
        ADD_FAILURE() << "the click meant for " << describe(widget).toStdString() << " landed on "
                      << describe(receiver).toStdString();
    else if (receiver != widget && !widget->isAncestorOf(receiver))
        ADD_FAILURE() << "the click meant for " << describe(widget).toStdString() << " landed on "
                      << describe(receiver).toStdString() << ", in front of it";
}

} // namespace

// --- The session ----------------------------------------------------------------------------

Session::~Session() { stop(); }

bool Session::start(const QSize& screen, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    // The server tries display numbers until it can take one, and writes that number to the
    // pipe once it accepts connections: no number is guessed and no two runs can take the same.
    const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
    m_server = spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0", size, "-nolisten", "tcp",
                      "-noreset"},
                     fds[1]);
    close(fds[1]);
    if (m_server < 0) {
        close(fds[0]);
        m_server = 0;
        return fail(QStringLiteral("Xvfb could not be started"));
    }
    QByteArray number;
    QDeadlineTimer deadline(kStartMs);
    while (!number.endsWith('\n')) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        char c = 0;
        if (ready <= 0 || read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.endsWith('\n'))
        return fail(QStringLiteral("Xvfb named no display (is it installed?)"));
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", m_display.toLatin1());

    if (!pollUntil([] { return (g_x = XOpenDisplay(nullptr)) != nullptr; }, kStartMs))
        return fail(QStringLiteral("the X server on %1 takes no connection").arg(m_display));
    XSetErrorHandler(ignoreXError);

    m_windowManager = spawn({"openbox", "--sm-disable"});
    if (m_windowManager < 0) {
        m_windowManager = 0;
        return fail(QStringLiteral("openbox could not be started"));
    }
    const pid_t wm = pid_t(m_windowManager);
    bool ended = false;
    const bool ready = pollUntil(
        [&] {
            if (!alive(wm)) {
                ended = true;
                return true;
            }
            return windowManagerReady();
        },
        kStartMs);
    if (ended) {
        m_windowManager = 0;
        return fail(QStringLiteral("the window manager (openbox) ended at its start (is it installed?)"));
    }
    if (!ready)
        return fail(QStringLiteral("the window manager did not take over the screen"));
    return true;
}

void Session::stop()
{
    if (g_x) {
        XCloseDisplay(g_x);
        g_x = nullptr;
    }
    endProcess(m_windowManager);
    endProcess(m_server);
}

bool active() { return g_session != nullptr; }

bool startForProcess()
{
    if (qEnvironmentVariableIsEmpty("QEM_TEST_DESKTOP"))
        return true;
    auto* session = new Session;
    QString error;
    if (!session->start(QSize(1024, 768), &error)) {
        fprintf(stderr, "The desktop for this test could not be started: %s\n", qPrintable(error));
        delete session;
        return false;
    }
    g_session = session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The X connection's warnings are what the desktop checks read.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;qt.qpa.xcb.warning=true");
    return true;
}

void watch()
{
    if (active())
        g_previousHandler = qInstallMessageHandler(countXMessages);
}

void end()
{
    if (!g_session)
        return;
    qInstallMessageHandler(g_previousHandler);
    delete g_session;
    g_session = nullptr;
}

// --- Input ----------------------------------------------------------------------------------

void click(QWidget* widget, QPoint at, Qt::MouseButton button) { clickAt(widget, at, button, 1); }

void doubleClick(QWidget* widget, QPoint at) { clickAt(widget, at, Qt::LeftButton, 2); }

void key(QWidget* window, int qtKey, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(window, nullptr);
    if (!active()) {
        QTest::keyClick(window, Qt::Key(qtKey), modifiers);
        return;
    }
    const KeySym sym = keySym(qtKey);
    ASSERT_NE(sym, KeySym(0)) << "no X key for Qt key " << qtKey;
    ASSERT_TRUE(exposed(window));
    QWidget* to = sendKey(sym, false, modifiers);
    if (!to)
        ADD_FAILURE() << "no window took the key meant for " << describe(window).toStdString();
    else if (!sameWindow(to, window))
        ADD_FAILURE() << "the key meant for " << describe(window).toStdString() << " reached "
                      << describe(to).toStdString();
}

void type(QWidget* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    click(field);
    keys(field, text);
}

void keys(QWidget* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    if (!active()) {
        QTest::keyClicks(field, text);
        return;
    }
    for (QChar c : text) {
        const ushort u = c.unicode();
        ASSERT_TRUE(u >= 0x20 && u <= 0x7e) << "only printable ASCII is typed";
        const KeySym sym = KeySym(u);
        const KeyCode code = XKeysymToKeycode(g_x, sym);
        ASSERT_NE(code, 0) << "no key gives " << char(u);
        const bool shift = XkbKeycodeToKeysym(g_x, code, 0, 0) != sym;
        QWidget* to = sendKey(sym, shift, Qt::NoModifier);
        if (!sameWindow(to, field)) {
            ADD_FAILURE() << "a key typed into " << describe(field).toStdString() << " reached "
                          << describe(to).toStdString();
            return;
        }
    }
}

bool clickElement(platform::WebPane* pane, const QString& selector, Qt::MouseButton button)
{
    if (!pane)
        return false;
    const QString find = QStringLiteral("document.querySelector(decodeURIComponent('%1'))")
                             .arg(QString::fromLatin1(selector.toUtf8().toPercentEncoding()));
    if (!active() && button == Qt::LeftButton) {
        // Offscreen the pane may take no input before its first frame: the element's own click.
        return pane->evaluate(QStringLiteral("(function(){var e=%1;if(!e)return false;e.click();return true;})()").arg(find))
            .toBool();
    }
    // A page that has just loaded may not take input yet: the page notes the press it gets, and a
    // click it did not get is given again (a page that went on to another document got it).
    QWidget* input = pane->view()->focusProxy() ? pane->view()->focusProxy() : pane->view();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const QString mark = QStringLiteral("m%1_%2").arg(QCoreApplication::applicationPid()).arg(attempt);
        const QVariantList xy =
            pane->evaluate(QStringLiteral("(function(){var e=%1;if(!e)return null;e.scrollIntoView({block:'center'});"
                                          "window.qemPress='%2';document.addEventListener('mousedown',function(){"
                                          "window.qemPress='got';},{capture:true,once:true});"
                                          "var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                               .arg(find, mark))
                .toList();
        if (xy.size() != 2)
            return attempt > 1; // gone after an earlier click: that click was taken
        const QPoint at(int(xy[0].toDouble()), int(xy[1].toDouble()));
        // The member waits while the window shows something in front of the page (a waiting
        // panel), as long as the program's own time takes it away.
        QWidget* top = input->window();
        auto inFront = [&] {
            QWidget* hit = top->childAt(top->mapFromGlobal(input->mapToGlobal(at)));
            return hit && hit != input && !input->isAncestorOf(hit) ? hit : nullptr;
        };
        if (inFront() && !platform::waitUntil([&] { return inFront() == nullptr; }, 60000)) {
            ADD_FAILURE() << "the click on " << selector.toStdString() << " stays covered by " << describe(inFront()).toStdString();
            return false;
        }
        click(input, at, button);
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const QVariant state = pane->evaluate(QStringLiteral("window.qemPress"));
            if (state.toString() != mark)
                return true; // taken, or the page went on to another document
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    ADD_FAILURE() << "the page never took the click on " << selector.toStdString();
    return false;
}

// --- The window manager's view ------------------------------------------------------------

QMargins frameExtents(QWidget* window)
{
    if (!active() || !window)
        return {};
    QWidget* top = window->window();
    if (!exposed(top))
        return {};
    const QList<unsigned long> e = cardinals(Window(top->winId()), "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (e.size() != 4)
        return {};
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

bool closeAllowed(QWidget* window)
{
    if (!active() || !window)
        return false;
    const Atom close = atom("_NET_WM_ACTION_CLOSE");
    for (unsigned long a : cardinals(Window(window->window()->winId()), "_NET_WM_ALLOWED_ACTIONS", XA_ATOM))
        if (Atom(a) == close)
            return true;
    return false;
}

bool clickTitleBarClose(QWidget* window)
{
    if (!active() || !window)
        return false;
    QWidget* top = window->window();
    const QMargins frame = frameExtents(top);
    // A title bar is more than a border's few pixels high.
    if (frame.top() < 8)
        return false;
    // The close button is the last of the bar (the window manager's layout), square, as high
    // as the bar less its padding: its middle is half a bar's height in from the frame's right.
    const QPoint client = top->mapToGlobal(QPoint(0, 0));
    const int right = client.x() + top->width() + frame.right();
    const QPoint at(right - frame.top() / 2 - 1, client.y() - frame.top() / 2);
    XTestFakeMotionEvent(g_x, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
    XSync(g_x, False);
    return true;
}

QStringList oversizedWindows()
{
    QStringList out;
    if (!active())
        return out;
    const int screenW = DisplayWidth(g_x, DefaultScreen(g_x));
    const int screenH = DisplayHeight(g_x, DefaultScreen(g_x));
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (!w->handle())
            continue;
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(g_x, Window(w->winId()), &root, &x, &y, &width, &height, &border, &depth))
            continue;
        if (int(width) > 2 * screenW || int(height) > 2 * screenH)
            out << QStringLiteral("%1 %2x%3").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                            : w->objectName())
                       .arg(width)
                       .arg(height);
    }
    return out;
}

XReport xReport() { return g_report; }

void resetXReport() { g_report = XReport(); }

void noteOversizedWindows(KnownFaults& faults, const QString& issue)
{
    if (!active())
        return;
    const XReport report = xReport();
    QStringList windows = report.oversized;
    for (const QString& w : oversizedWindows())
        if (!windows.contains(w))
            windows << w;
    // The size asked for, in bytes of four per pixel, read as the square it is.
    QString asked;
    for (const QString& line : report.lines) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("size (\\d+)")).match(line);
        if (line.contains(QLatin1String("shm"), Qt::CaseInsensitive) && m.hasMatch()) {
            const double side = std::sqrt(m.captured(1).toDouble() / 4);
            asked = QStringLiteral(" of %1 bytes (%2 x %2 pixels)").arg(m.captured(1)).arg(qRound(side));
            break;
        }
    }
    QString text = QStringLiteral("%1: the X server was asked %2 times for a shared-memory picture%3 it cannot give")
                       .arg(issue)
                       .arg(report.failedSharedPictures)
                       .arg(asked);
    if (!windows.isEmpty())
        text += QStringLiteral(" (windows beyond the screen: %1)").arg(windows.join(QStringLiteral(", ")));
    faults.note(!windows.isEmpty() || report.failedSharedPictures > 0, text);
}

} // namespace desktop
