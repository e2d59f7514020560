// pilo: the assistant as a program of its own.
#include "assistant/host/PiloHost.h"
#include "launcher/ErrReport.h"
#include "launcher/Main.h"
#include "platform/Memory.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// The handler only calls write(), which is async-signal-safe. The byte wakes the notifier in the
// event loop, where Qt and the assistant may be used.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    platform::returnLargeBlocksWhenFreed();
    // Qt reads this attribute only when it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pilo"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A termination request ends the assistant the way its host closes it, from the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
            char c = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
            // One request is enough: later bytes stay unread, so the ending does not start twice.
            notifier->setEnabled(false);
            // AppEnd() is left for the case where no assistant was running and nothing has ended
            // the launcher yet.
            if (!pilo::host::terminate() && !launcher::hasEnded())
                launcher::AppEnd();
        });
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    launcher::installLauncherReporter();
    pilo::host::install();
    launcher::setEndHandler([](int code) { QCoreApplication::exit(code); });
    const QStringList args = QCoreApplication::arguments().mid(1);
    launcher::Main(args.join(QLatin1Char(' ')));
    // Main() can end before the event loop runs, when QCoreApplication::exit() has no effect, so
    // the recorded code is returned here.
    if (launcher::hasEnded())
        return launcher::exitCode();
    return QApplication::exec();
}
