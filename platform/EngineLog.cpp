#include "platform/EngineLog.h"

#include <QMessageLogContext>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

std::atomic<QtMessageHandler> g_next{nullptr};

void engineLogFilter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isEngineStartUpNotice(type, context.category, message))
        return;
    if (QtMessageHandler next = g_next.load())
        next(type, context, message);
}

} // namespace

bool isEngineStartUpNotice(QtMsgType type, const char* category, const QString& message)
{
    const bool plain = !category || std::strcmp(category, "default") == 0;
    // The report of the engine's graphics context at start-up.
    if (category && std::strcmp(category, "qt.webenginecontext") == 0)
        return type == QtInfoMsg || type == QtDebugMsg;
    if (type != QtWarningMsg || !plain)
        return false;
    return message.trimmed() == QLatin1String("No suitable graphics backend found")
        || message.startsWith(QLatin1String("WebEngineContext used before QtWebEngineCore::initialize() or OpenGL context creation failed"));
}

void quietEngineStartUpNotices()
{
    static const bool installed = [] {
        // The handler in place (Qt's own when none was installed) gets every other message.
        g_next = qInstallMessageHandler(&engineLogFilter);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace platform
