// The browser engine's start-up notices about its graphics backend stay out of the log; real
// errors do not.
#include "platform/EngineLog.h"
#include "platform/WebPane.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <gtest/gtest.h>

using namespace platform;

// The verdict rests on type, category and text together: the first row's text is no longer a
// notice as a critical message or under another category, and a "qt.webenginecontext" warning with
// other text is no notice either.
TEST(EngineLog, OnlyTheGraphicsStartUpNoticesAreKeptBack)
{
    const struct {
        QtMsgType type;
        const char* category;
        const char* message;
        bool notice;
    } cases[] = {
        {QtWarningMsg, "default", "No suitable graphics backend found", true},
        {QtWarningMsg, "default", "WebEngineContext used before QtWebEngineCore::initialize() or OpenGL context creation failed.", true},
        {QtInfoMsg, "qt.webenginecontext", "\n\nGL Type: disabled\nSurface Type: DefaultRenderableType\n", true},
        {QtWarningMsg, "qt.webenginecontext", "the context could not be made", false},
        {QtCriticalMsg, "default", "No suitable graphics backend found", false},
        {QtWarningMsg, "default", "Render process exited with code 139 (crashed)", false},
        {QtWarningMsg, "qem.platform.webpane", "No suitable graphics backend found", false},
        {QtInfoMsg, "default", "Sandboxing disabled by user.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isEngineStartUpNotice(c.type, c.category, QString::fromLatin1(c.message)), c.notice) << c.message;
}

// Run alone in a process of its own by the test below: starts the engine, shows a page and
// reports a fault of its own.
TEST(EngineLog, DISABLED_StartsTheEngineAndReportsAFault)
{
    // The page is shown and painted first so that the engine has really started before the two
    // faults are logged. A failed ASSERT here ends the child with a non-zero exit code, which the
    // test below checks.
    WebPane pane;
    pane.resize(200, 100);
    pane.show();
    ASSERT_TRUE(pane.writeDocument(QStringLiteral("<p>page</p>")));
    ASSERT_TRUE(pane.waitForPaint());
    // This goes out under "default" and the next fault under "qt.webenginecontext", the categories
    // of the notices themselves, so holding back a whole category would lose them.
    qWarning("a fault of the program's own");
    QLoggingCategory engine("qt.webenginecontext");
    qCWarning(engine, "a fault of the engine's context");
}

TEST(EngineLog, AProcessThatStartsTheEngineLogsItsFaultsWithoutTheNotices)
{
    QProcess child;
    // Qt's messages and googletest's report may come on different channels; merged, one readAll()
    // gets both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same executable runs again. The flag lets the DISABLED_ test run, and the filter keeps
    // the child from running this test and starting children of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=EngineLog.DISABLED_StartsTheEngineAndReportsAFault")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    // Exit code 0 is not enough: a filter that matches nothing, say after a renaming, also passes,
    // with 0 tests.
    EXPECT_TRUE(log.contains(QStringLiteral("[  PASSED  ] 1 test"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("a fault of the program's own"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("a fault of the engine's context"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("graphics backend"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("GL Type"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("OpenGL context creation failed"))) << log.toStdString();
}
