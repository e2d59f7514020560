/*
 * Turns event-driven HTTP transfers into calls that block their caller while events are still
 * handled. InetFunc builds a FrmInet for each try, starts the request and waits; Inet_StateChanged
 * collects the answer into the shared buffer and raises the done flag that ends the wait. Because
 * buffer, flag and address are shared, an InetFunc call made from an event handler during
 * another's wait would overwrite the outer request's state.
 */
#include "launcher/InetFunc.h"

#include "common/ErrorReport.h"
#include "launcher/ErrReport.h"
#include "launcher/Main.h"
#include "platform/Form.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace launcher {

namespace {

// The request state all requests of the process share: one request runs at a time.
QString g_buffer;
bool g_done = false;
// Kept for the error report in Inet_StateChanged, which is not handed the address.
QString g_url;

// The error number of a request that could not even start (a malformed address).
constexpr int kCannotStart = 35752;

// Override cursors form a stack in Qt, so each busy call needs one matching restore; the check
// makes a surplus restore harmless.
void busyPointer(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QString stripCrLf(QString text) { return text.remove(QStringLiteral("\r\n")); }

} // namespace

FrmInet::FrmInet()
{
    const LauncherState& s = state();
    // Without a stored proxy both parts are empty and the text passed is just ":".
    Inet.setProxy(s.proxyAddress + QLatin1Char(':') + s.proxyPort);
    connect(&Inet, &platform::Inet::StateChanged, this, &FrmInet::Inet_StateChanged);
}

void FrmInet::Inet_StateChanged(int st)
{
    // Every state but "response completed" is passed over.
    if (st != platform::Inet::StateResponseCompleted)
        return;
    QString joined;
    QString piece;
    bool repeated = false;
    // This object may be destroyed while a chunk is being fetched; the guard is checked before any
    // member is touched again.
    QPointer<FrmInet> self(this);
    try {
        for (;;) {
            piece = Inet.GetChunkText(1023);
            if (!self)
                return;
            if (piece.isEmpty()) {
                // An empty piece normally marks the end of the answer. After a timeout it is read
                // once more, and a second empty piece ends the loop.
                if (Inet.errorNumber() == platform::Inet::TimeoutError && !repeated) {
                    repeated = true;
                    continue;
                }
                break;
            }
            joined += piece;
        }
        g_buffer = joined;
        g_done = true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmInet_Inet_StateChanged"), e.number, e.description,
                  g_url + QStringLiteral(" / ") + QStringLiteral(" / ") + QStringLiteral("0") + QStringLiteral(" / ") + piece);
        // The flag is raised on an error too, otherwise InetFunc would wait out its whole time
        // limit.
        g_done = true;
    }
}

bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool strip, bool retry, bool enabled,
              const QString& method, int timeoutSeconds)
{
    const int limit = retry ? 2 : 1;
    QPointer<QWidget> ownerWindow(owner);
    for (int tries = 1;; ++tries) {
        try {
            busyPointer(true);
            if (ownerWindow)
                ownerWindow->setEnabled(enabled);
            // Cleared before Execute, so that the completion of an earlier request cannot end this
            // wait.
            g_done = false;
            g_buffer.clear();
            g_url = url;
            bool completed = false;
            {
                FrmInet form;
                form.Inet.setRequestTimeout(timeoutSeconds);
                if (!form.Inet.Execute(url, method, {}, userAgentHeader()))
                    common::raise(kCannotStart, form.Inet.errorText());
                // Measured on the monotonic clock, so a request across midnight ends too.
                platform::waitUntil([] { return g_done || hasEnded(); }, qint64(timeoutSeconds) * 1000);
                // Copied before Cancel and the form's destruction, so a completion signalled after
                // the wait does not count.
                completed = g_done;
                busyPointer(false);
                if (ownerWindow)
                    ownerWindow->setEnabled(true);
                form.Inet.Cancel();
            }
            if (completed) {
                answer = strip ? stripCrLf(g_buffer) : g_buffer;
                return true;
            }
            if (tries < limit && !hasEnded()) {
                LoopTime(3);
                continue;
            }
            return false;
        } catch (const common::Error& e) {
            if (ownerWindow)
                ownerWindow->setEnabled(true);
            busyPointer(false);
            // Here the test is <=, not <: without retry a failed first try (1 <= 1) still gets a
            // second, with retry there can be three. Custom errors are not repeated.
            if (e.number != common::err::Custom && tries <= limit && !hasEnded()) {
                LoopTime(1);
                continue;
            }
            // Unlike the timeout exit above, this one overwrites the answer with whatever the
            // buffer holds.
            answer = g_buffer;
            ErrReport(QStringLiteral("InetFunc"), e.number, e.description, url + QLatin1Char('/') + g_buffer);
            return false;
        }
    }
}

QByteArray OpenURLBytes(const QString& url)
{
    FrmInet form;
    return form.Inet.OpenURLBytes(url);
}

// Timers and handlers run during the wait, so the launcher may have ended by the time this
// returns.
void LoopTime(double seconds) { platform::pumpFor(qint64(seconds * 1000)); }

void MousePointerSet(bool normal, QWidget* object) { platform::setMousePointer(object, normal ? 0 : 13); }

void resetInetFunc()
{
    g_buffer.clear();
    g_done = false;
    g_url.clear();
}

} // namespace launcher
