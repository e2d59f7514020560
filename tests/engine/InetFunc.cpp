/*
 * Sends one HTTP request and waits for its answer while events go on being handled. Each attempt
 * makes a hidden window whose transfer control signals completion; the window's handler then puts
 * the text into the run's InetAnswer and sets InetDone, the flag the waiting loop watches. Both
 * fields belong to the run and not to the request, so two requests must not overlap.
 */
#include "tests/engine/InetFunc.h"

#include "common/CodeMask.h"
#include "common/ErrorReport.h"
#include "platform/Form.h"
#include "platform/Inet.h"
#include "platform/Wait.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/OpenUrl.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcTestInet, "qem.test.inet")

namespace qemtest {

namespace {

// The hidden window of one attempt: its transfer control reads a completed answer in pieces
// into the run's answer buffer and sets the completion flag.
class FrmTestInet : public platform::Form {
public:
    FrmTestInet()
        : platform::Form(QStringLiteral("FrmTestInet"), QString::fromLatin1(kOwner))
    {
        QObject::connect(&m_inet, &platform::Inet::StateChanged, this, [this](int state) { stateChanged(state); });
    }

    bool start(const QString& url, const QString& method)
    {
        const TestRunState& s = runState();
        m_url = url;
        m_inet.setProxy(s.ProxyHost + QLatin1Char(':') + s.ProxyPort);
        const QString header = QStringLiteral("User-Agents: QEM/") + QString::number(libraryRevision()) + QStringLiteral("b.\r\n");
        return m_inet.Execute(url, method, QByteArray(), header);
    }
    void cancel() { m_inet.Cancel(); }

private:
    void stateChanged(int state)
    {
        // Only a completed answer counts; a failed transfer ends by the attempt's time-out.
        if (state != platform::Inet::StateResponseCompleted)
            return;
        TestRunState& s = runState();
        QString answer;
        QString piece;
        bool retried = false;
        for (;;) {
            // An empty piece ends the reading. The one exception is a first time-out, and since
            // the retry mark is not reset by later pieces, the whole answer gets one retry, not
            // each piece.
            piece = m_inet.GetChunkText(1023);
            if (!piece.isEmpty()) {
                answer += piece;
                continue;
            }
            if (m_inet.errorNumber() == platform::Inet::TimeoutError && !retried) {
                retried = true; // a time-out while reading is tried once more
                continue;
            }
            break;
        }
        // An error number alone does not spoil the answer: when the transfer's outcome is
        // Completed, the pieces read so far are kept.
        if (m_inet.errorNumber() != 0 && m_inet.outcome() != platform::Inet::Outcome::Completed) {
            ErrReport(QStringLiteral("FrmInet_Inet_StateChanged"), m_inet.errorNumber(), m_inet.errorText(),
                      common::maskCodeValues(m_url) + QStringLiteral(" /  / 0 / ") + piece);
            s.InetAnswer.clear();
            // The flag is set here too, so the wait ends at once instead of running to its
            // time-out; the caller then gets True with an empty answer.
            s.InetDone = true;
            return;
        }
        s.InetAnswer = answer;
        s.InetDone = true;
    }

    platform::Inet m_inet;
    QString m_url;
};

} // namespace

bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool stripLineBreaks, bool moreRetries,
              bool ownerEnabled, const QString& method, int timeoutSeconds)
{
    // The request of an error report: its own failure is not reported again.
    const bool forReport = takeReportFlag();
    TestRunState& s = runState();
    // Pauses fall only between attempts. With 30 seconds each and no answer, moreRetries takes 6 x
    // 30 + 5 x 5 = 205 seconds, otherwise 3 x 30 + 2 x 8 = 106.
    const int attempts = moreRetries ? 6 : 3;
    const double pause = moreRetries ? 5 : 8;
    // Events are handled during the wait, so the owner may be destroyed meanwhile; the guarded
    // pointer then turns null and is skipped.
    QPointer<QWidget> ownerWindow(owner);
    int attempt = 0;
    for (;;) {
        ++attempt;
        QPointer<FrmTestInet> form;
        // Puts pointer and owner back and ends the attempt's window. It runs after an answer, a
        // time-out and an error alike, and copes with a window that was not yet made or is already
        // gone.
        auto restore = [&] {
            MousePointerSet(true);
            if (ownerWindow)
                ownerWindow->setEnabled(true);
            if (form) {
                form->cancel();
                form->Unload();
            }
        };
        try {
            MousePointerSet(false);
            if (ownerWindow)
                ownerWindow->setEnabled(ownerEnabled);
            // Cleared before the request starts, or the flag and text of an earlier request would
            // pass for this one's answer.
            s.InetDone = false;
            s.InetAnswer.clear();
            form = new FrmTestInet();
            form->Load();
            if (!form->start(url, method))
                common::raise(common::err::InvalidCall, QStringLiteral("the request could not start"));
            // Widened before the multiplication so that long time-outs do not overflow an int; a
            // negative time-out counts as 0.
            platform::waitUntil([&s] { return s.InetDone; }, qint64(qMax(0, timeoutSeconds)) * 1000);
            restore();
            if (s.InetDone) {
                answer = s.InetAnswer;
                if (stripLineBreaks)
                    answer.remove(QStringLiteral("\r\n"));
                return true;
            }
            qCInfo(lcTestInet).noquote() << "no answer, attempt" << attempt << "of" << attempts << common::maskCodeValues(url);
            if (attempt < attempts) {
                LoopTime(pause);
                continue;
            }
            // Caught just below, where 999 marks the final time-out and stops the retrying.
            common::raise(999, QStringLiteral("GetDone False/") + QString::number(attempt));
        } catch (const common::Error& e) {
            restore();
            // Other errors, such as a request that could not start, are retried after 3 seconds
            // until the sixth attempt, whichever pause and count were chosen above.
            if (e.number == 999 || attempt > 5) {
                answer = s.InetAnswer;
                if (!forReport)
                    ErrReport(QStringLiteral("InetFunc"), e.number, e.description, url + QLatin1Char('/') + s.InetAnswer);
                return false;
            }
            LoopTime(3);
        }
    }
}

} // namespace qemtest
