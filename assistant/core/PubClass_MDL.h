#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {
class WebPane;
}

// The assistant's requests to the service and its form navigations: the synchronous request
// routine with its retries, the posted-form navigation of a browser pane, and the pause that
// keeps the windows alive.
namespace pilo {

// The header lines of a request (InetFunc: "User-Agents") and of a form navigation (WebTo:
// "User-Agent"), each line ended by CR LF. The two names differ and both stay so: the service
// reads them as they are.
QString inetHeaders();
QString webToHeaders();

// One synchronous HTTP request with retries. Each request has its own transfer and answer, so a
// request that a timer starts during another's wait gets its own answer and leaves the other's
// alone. At most 3 attempts (persistent: 6), 3 seconds apart; an attempt gives up after the
// time-out, 5 seconds for an address of the chat web base whatever was asked. While an attempt
// runs, with `busy`, the pointer shows busy and the owner's Enabled is `ownerEnabled`. True with
// the answer (CR LF removed with `strip`) when an attempt completed.
bool InetFunc(const QString& address, QString& answer, QWidget* owner = nullptr, bool strip = true, bool persistent = false,
              bool ownerEnabled = true, const QString& method = QStringLiteral("GET"), int timeOutSeconds = 25,
              const QString& body = {}, bool busy = false);

// The bytes a form navigation posts: each character's code page 936 bytes, a blank as "+",
// then one zero byte (so an empty body still posts).
QByteArray TextToPostBytes(const QString& body);

// Posts the body to the address in the pane, unless the address repeats the last WebTo's
// (callers that want to post again clear globals().lastWebToUrl). A failure is reported as
// "WebTo" and leaves the pane as it was.
void WebTo(const QString& address, const QString& body, platform::WebPane* browser);

// Waits the given seconds, pumping window messages (measured on the monotonic clock).
void LoopTime(double seconds);

} // namespace pilo
