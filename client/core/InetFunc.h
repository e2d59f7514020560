#pragma once

#include "platform/Form.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {
class Inet;
}

// Service requests of the main client: every call to the service goes through InetFunc, which
// runs the request on a hidden transfer window and retries; beside it the waits that keep the
// window messages flowing, the reader of tagged answers and the system proxy.
namespace qemm {

// The hidden transfer window of one try: its transfer control, and the answer of that try.
class FrmInet : public platform::Form {
    Q_OBJECT
public:
    FrmInet();
    ~FrmInet() override;

    platform::Inet* Inet() const { return m_inet; }
    // Unloads and deletes the window of a try (its connections close with it).
    static void end(FrmInet* frm);
    // The answer read so far and whether it is complete.
    QString buffer() const { return m_buffer; }
    bool isDone() const { return m_done; }

protected:
    void onUnload() override;

private:
    void Inet_StateChanged(int state);

    platform::Inet* m_inet = nullptr;
    QString m_buffer;
    bool m_done = false;
    bool m_reading = false;
};

// The two retry patterns: patient, six tries with 5-second pauses; not patient, three tries
// with 8-second pauses.
struct RetryPattern {
    int tries;
    int pauseSeconds;
};
RetryPattern retryPattern(bool patient);

// Runs one request and retries it. POST requests carry their data in the query string: the
// body is not sent. `enabled` is the owner window's Enabled state while a try runs. True with
// the answer (CR LF removed when `strip`) when a try completed; false after the last try,
// which is reported as "InetFunc" with error 999.
bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool strip, bool unused1, bool patient,
              bool enabled, bool unused2, const QString& method, int timeOutSeconds, const QString& body = {});

// The header every request carries.
QString requestHeaders();

// The text between the first "<tag>" and the first "</tag>" of the whole text; false (and an
// empty value) when there is no opening tag or nothing between them.
bool GetTagValue(const QString& text, const QString& tag, QString& value);

// Waits while pumping the window messages.
void LoopTime(double seconds);
void LoopTimeMs(qint16 milliseconds);

// The default pointer (flag true) or the arrow with hourglass (false) on a window or control;
// without one, on the whole screen.
void MousePointerSet(bool flag, QWidget* object);

// The system's HTTP proxy ("http_proxy"): address and port, true only when the port is a
// number. The protocol is not used.
bool GetProxyAddressAndPort(QString& address, QString& port, const QString& protocol);
// Stores a found proxy into the client state (ProxyAddress, ProxyPort), else leaves them empty.
void GetProxy();


} // namespace qemm
