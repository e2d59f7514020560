/*
 * Hands http and https addresses to the desktop and refuses all others. While a recorder exists,
 * the same test only picks which of its lists takes the address. Recorders link back through
 * m_previous.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
ShellRecorder* g_recorder = nullptr;
}

bool isWebAddress(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    // Text such as "page.html" parses as a valid relative address, so the host is tested too.
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool shellOpen(const QString& url)
{
    const bool allowed = isWebAddress(url);
    if (g_recorder) {
        (allowed ? g_recorder->m_opened : g_recorder->m_refused).append(url);
        return allowed;
    }
    if (!allowed)
        return false;
    return QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::TolerantMode));
}

ShellRecorder::ShellRecorder()
    : m_previous(g_recorder)
{
    g_recorder = this;
}

ShellRecorder::~ShellRecorder()
{
    if (g_recorder == this)
        g_recorder = m_previous;
}

} // namespace platform
