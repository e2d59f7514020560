// qem: the launcher program.
#include "launcher/ErrReport.h"
#include "launcher/Main.h"
#include "platform/Memory.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::returnLargeBlocksWhenFreed();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qem"));
    // The launcher's windows close as it decides, never because the last one was hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    launcher::installLauncherReporter();
    launcher::setEndHandler([](int code) { QCoreApplication::exit(code); });
    const QStringList args = QCoreApplication::arguments().mid(1);
    launcher::Main(args.join(QLatin1Char(' ')));
    if (launcher::hasEnded())
        return launcher::exitCode();
    return QApplication::exec();
}
