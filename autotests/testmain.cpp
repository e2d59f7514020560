// The main of every test executable: a Qt application without a display (or, for a desktop
// entry, on a desktop of its own), and a private configuration and data folder for each test
// process.
#include "platform/Memory.h"
#include "support/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The programs' own allocator setting: big freed blocks go back to the system.
    platform::returnLargeBlocksWhenFreed();
    // A desktop entry gets its own X server and window manager; the others run offscreen.
    if (!desktop::startForProcess())
        return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);

    // Tests never see the user's own settings or program folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray config = (home.path() + "/config").toLocal8Bit();
    const QByteArray data = (home.path() + "/data").toLocal8Bit();
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("XDG_DATA_HOME", data.constData(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit().constData(), 1);
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        desktop::watch();
        result = RUN_ALL_TESTS();
    }
    // The display goes after the application that used it.
    desktop::end();
    return result;
}
