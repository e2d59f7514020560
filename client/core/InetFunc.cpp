#include "client/core/InetFunc.h"
#include "common/SystemProxy.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "common/CodeMask.h"
#include "common/ErrorReport.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

namespace qemm {

FrmInet::FrmInet() : platform::Form(QStringLiteral("FrmInet"), QLatin1String(kOwner))
{
    hide();
    setDeleteOnUnload(false);
    m_inet = new platform::Inet(this);
    m_inet->setProxy(state().ProxyAddress + QLatin1Char(':') + state().ProxyPort);
    connect(m_inet, &platform::Inet::StateChanged, this, &FrmInet::Inet_StateChanged);
}

FrmInet::~FrmInet() = default;

void FrmInet::end(FrmInet* frm)
{
    if (!frm)
        return;
    frm->Unload();
    // Deleted at once rather than when control is back in the outermost event loop: requests
    // run inside waits nested in other waits (the whole start-up runs inside the launcher's
    // write), and each transfer window holds its own connections.
    delete frm;
}

void FrmInet::onUnload()
{
    // An answer still on its way belongs to nobody now.
    m_inet->Cancel();
}

void FrmInet::Inet_StateChanged(int state)
{
    if (state != platform::Inet::StateResponseCompleted || m_reading)
        return;
    m_reading = true;
    QPointer<FrmInet> self(this);
    QByteArray bytes;
    QByteArray piece;
    bool repeated = false;
    try {
        for (;;) {
            piece = m_inet->GetChunk(1023);
            if (!self)
                return;
            if (piece.isEmpty()) {
                // A read that timed out is tried once more.
                if (m_inet->errorNumber() == platform::Inet::TimeoutError && !repeated) {
                    repeated = true;
                    continue;
                }
                break;
            }
            bytes += piece;
        }
        if (m_inet->outcome() == platform::Inet::Outcome::Incomplete)
            common::raise(common::err::Custom, m_inet->errorText());
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmInet_Inet_StateChanged"), e.number, e.description,
                  common::maskCodeValues(m_inet->url()) + QStringLiteral(" /  / 0 / ") + platform::codepage::fromGbk(piece));
    }
    // The answer is decoded as a whole: a piece may end inside a double-byte character.
    m_buffer = platform::codepage::fromGbk(bytes);
    m_done = true;
    m_reading = false;
}

RetryPattern retryPattern(bool patient) { return patient ? RetryPattern{6, 5} : RetryPattern{3, 8}; }

QString requestHeaders()
{
    return QStringLiteral("User-Agent: Microsoft URL Control QEM/") + revision() + QStringLiteral("b.\r\n");
}

namespace {

// The screen's pointer during a try, and the owner's Enabled state.
class TryScope {
public:
    TryScope(QWidget* owner, bool enabled) : m_owner(owner)
    {
        MousePointerSet(false, nullptr);
        if (m_owner)
            m_owner->setEnabled(enabled);
    }
    ~TryScope()
    {
        MousePointerSet(true, nullptr);
        if (m_owner)
            m_owner->setEnabled(true);
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool strip, bool, bool patient, bool enabled, bool,
              const QString& method, int timeOutSeconds, const QString&)
{
    const RetryPattern pattern = retryPattern(patient);
    QString buffer;
    for (int tryCount = 1;; ++tryCount) {
        bool started = false;
        bool completed = false;
        {
            TryScope scope(owner, enabled);
            // Each try has its transfer window with its own answer, so an answer that comes
            // late to a given-up try never completes a later one.
            QPointer<FrmInet> frm = new FrmInet;
            started = frm->Inet()->Execute(url, method.isEmpty() ? QStringLiteral("GET") : method.toUpper(), {},
                                           requestHeaders());
            if (started) {
                platform::waitUntil([frm] { return !frm || frm->isDone(); }, qint64(timeOutSeconds) * 1000);
            }
            if (frm) {
                completed = frm->isDone();
                buffer = frm->buffer();
            }
            FrmInet::end(frm);
        }
        if (completed) {
            answer = buffer;
            if (strip)
                answer.remove(QStringLiteral("\r\n"));
            return true;
        }
        if (tryCount < pattern.tries) {
            // A request that could not even start is a run-time error of the try: a shorter pause.
            LoopTime(started ? pattern.pauseSeconds : 3);
            continue;
        }
        answer = buffer;
        const QString description = QString::number(tryCount) + QStringLiteral("GetDoneFalse.");
        ErrReport(QStringLiteral("InetFunc"), common::err::Custom, description, common::maskCodeValues(url) + QLatin1Char('/') + buffer);
        return false;
    }
}

bool GetTagValue(const QString& text, const QString& tag, QString& value)
{
    value.clear();
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const int start = int(text.indexOf(open));
    const int end = int(text.indexOf(close));
    if (start < 0)
        return false;
    const int from = start + int(open.size());
    if (end < from)
        return false;
    value = text.mid(from, end - from);
    return !value.isEmpty();
}

void LoopTime(double seconds) { platform::pumpFor(qint64(seconds * 1000.0 + 0.5)); }

void LoopTimeMs(qint16 milliseconds)
{
    const qint64 start = platform::clock().monotonicMs();
    const qint64 n = milliseconds;
    // Measured on the monotonic clock, so a wait across midnight still ends.
    platform::waitUntil([start, n] { return platform::clock().monotonicMs() - start > n; }, std::max<qint64>(n, 0) + 1);
}

void MousePointerSet(bool flag, QWidget* object)
{
    if (object) {
        platform::setMousePointer(object, flag ? 0 : 13);
        return;
    }
    if (flag) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
}

bool GetProxyAddressAndPort(QString& address, QString& port, const QString& protocol)
{
    return common::GetProxyAddressAndPort(address, port, protocol);
}

void GetProxy()
{
    QString address, port;
    if (GetProxyAddressAndPort(address, port, QStringLiteral("http"))) {
        state().ProxyAddress = address;
        state().ProxyPort = port;
    } else {
        state().ProxyAddress.clear();
        state().ProxyPort.clear();
    }
}

} // namespace qemm
