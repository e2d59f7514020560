/*
 * Sends the library's HTTP requests and opens pages in a browser pane. InetFunc waits for its
 * answer and repeats a failed try after a pause, while WebTo hands the pane a form post and
 * returns without a result. Both label themselves with the library's revision and share the
 * globals: the chat address shortens InetFunc's waiting time, and the last opened address keeps
 * WebTo from loading the same page twice in a row.
 */
#include "assistant/core/PubClass_MDL.h"

#include "assistant/core/PiloGlobals.h"
#include "common/BusyScope.h"
#include "common/ErrorReport.h"
#include "common/InetAttempt.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace pilo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFormType = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
constexpr int kPauseSeconds = 3;



} // namespace

QString inetHeaders() { return kFormType + kCrLf + QStringLiteral("User-Agents: PILO/") + revision() + QStringLiteral("b.") + kCrLf; }

// Revision "27" is sent as "PILO/27b.".
QString webToHeaders() { return kFormType + kCrLf + QStringLiteral("User-Agent: PILO/") + revision() + QStringLiteral("b.") + kCrLf; }

bool InetFunc(const QString& address, QString& answer, QWidget* owner, bool strip, bool persistent, bool ownerEnabled,
              const QString& method, int timeOutSeconds, const QString& body, bool busy)
{
    // The count is tested after a try, so 2 allows three tries and 5 allows six.
    const int limit = persistent ? 5 : 2;
    const QString chatWeb = globals().ChatWebURL;
    // Requests to the chat host get 5 seconds whatever the caller asked for; without a known chat
    // address the caller's time applies.
    const int seconds = !chatWeb.isEmpty() && address.contains(chatWeb) ? 5 : timeOutSeconds;
    for (int attempt = 1;; ++attempt) {
        bool done = false;
        QString received;
        {
            // The scope and the transfer belong to the inner block, so both are gone before the
            // pause and each try starts with a new transfer.
            common::BusyScope scope(busy, owner, ownerEnabled);
            auto transfer = std::make_unique<common::InetAttempt>(
                common::InetAttempt::Rules{true, QStringLiteral("FrmInet_Inet_StateChanged")});
            QPointer<common::InetAttempt> watch(transfer.get());
            const bool started = transfer->inet->Execute(address, method.isEmpty() ? QStringLiteral("GET") : method.toUpper(),
                                                         platform::codepage::toGbk(body), inetHeaders());
            if (started) {
                // Measured on the monotonic clock, so a wait across midnight ends too.
                const qint64 start = platform::clock().monotonicMs();
                platform::waitUntil([&] { return !watch || watch->done || platform::clock().monotonicMs() - start > qint64(seconds) * 1000; },
                                    qint64(seconds) * 1000 + 1);
                if (watch) {
                    // Result and text are copied out here because the transfer is destroyed at the
                    // end of this block.
                    done = watch->done;
                    received = watch->answer;
                    watch->inet->Cancel();
                }
            } else if (attempt > limit) {
                // The transfer refused the request: reported for the developer's own log only.
                common::errReport(QStringLiteral("InetFunc"), common::err::Custom, transfer->inet->errorText(),
                                  address + QLatin1Char('/') + received);
                // Nothing was received on this path, so the caller's text is emptied. After a
                // timeout it is left untouched, which is why callers that read it after a failure
                // clear it themselves.
                answer = received;
                return false;
            }
        }
        if (done) {
            answer = strip ? QString(received).remove(kCrLf) : received;
            return true;
        }
        if (attempt > limit)
            return false;
        LoopTime(kPauseSeconds);
    }
}

// Only blanks are replaced; "&", "=" and "%" go through unchanged, so the body must already be in
// form encoding. A zero byte closes it: "a b" becomes the four bytes a, +, b and 0.
QByteArray TextToPostBytes(const QString& body)
{
    QByteArray bytes;
    for (const QChar c : body)
        bytes += c == QLatin1Char(' ') ? QByteArray("+") : platform::codepage::toGbk(QString(c));
    bytes.append('\0');
    return bytes;
}

void WebTo(const QString& address, const QString& body, platform::WebPane* browser)
{
    PiloGlobals& g = globals();
    if (address == g.lastWebToUrl)
        return;
    // Stored before the checks, so an address that fails them is also skipped when it comes again
    // directly afterwards. The body plays no part in the comparison.
    g.lastWebToUrl = address;
    if (!browser) {
        common::errReport(QStringLiteral("WebTo"), common::err::ObjectRequired, QStringLiteral("Object required"), address + body);
        return;
    }
    const QUrl url = platform::Inet::toUrl(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        common::errReport(QStringLiteral("WebTo"), common::err::InvalidCall, QStringLiteral("Invalid address"), address + body);
        return;
    }
    browser->setProperty("Tag", address);
    browser->navigatePost(url, TextToPostBytes(body), webToHeaders().toLatin1());
}

// Takes fractions of a second: 0.5 waits 500 milliseconds.
void LoopTime(double seconds) { platform::pumpFor(qint64(seconds * 1000)); }

} // namespace pilo
