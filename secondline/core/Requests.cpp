/*
 * Sends requests to the service with repeated tries, and reports errors to it. InetFunc gives each
 * try its own time-out and pauses between tries through LoopTime. errQuery gathers system, user
 * and error data as tagged text, which ErrToWeb encodes and posts through InetFunc; for one
 * account it also writes a log line. installSecondLineReporter makes ErrToWeb the receiver of
 * errors reported through common. The number of the last error sent is shared state in globals().
 */
#include "secondline/core/Requests.h"

#include "common/BusyScope.h"
#include "common/ErrorReport.h"
#include "common/InetAttempt.h"
#include "common/Scrambler.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/Settings.h"
#include "platform/SysInfo.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace zub {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kPauseSeconds = 3;



QString tag(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

} // namespace

QString inetHeaders()
{
    return QStringLiteral("Content-Type: application/x-www-form-urlencoded") + kCrLf + QStringLiteral("User-Agents: QEM/") +
           revision() + QStringLiteral("b.") + kCrLf;
}

// Returns true at the first try that is done; after the last failure `answer` is left as it was.
// With 25 seconds and 3 tries, a dead line takes about 3 x 25 + 2 x 3 = 81 seconds. `owner` may be
// null, but otherwise must live until the return, as it is used after the last wait.
bool InetFunc(const QString& address, QString& answer, QWidget* owner, bool strip, bool moreTries, bool enabledWhileWaiting,
              const QString& method, int timeOutSeconds, const QString& body, bool busy)
{
    const int tries = moreTries ? 6 : 3;
    const QString verb = method.isEmpty() ? QStringLiteral("GET") : method.toUpper();
    for (int attempt = 1; attempt <= tries; ++attempt) {
        bool done = false;
        QString received;
        {
            // The scope and the transfer belong to this inner block, so both have ended before the
            // pause and the next try.
            common::BusyScope scope(busy, owner, enabledWhileWaiting);
            auto transfer = std::make_unique<common::InetAttempt>();
            transfer->inet->setRequestTimeout(0); // the try's own time-out below decides
            // Turns null if the transfer is destroyed during the wait; the try then counts as
            // failed.
            QPointer<common::InetAttempt> watch(transfer.get());
            transfer->inet->Execute(address, verb, platform::codepage::toGbk(body), inetHeaders());
            const qint64 start = platform::clock().monotonicMs();
            const qint64 limit = qint64(timeOutSeconds) * 1000;
            platform::waitUntil([&] { return !watch || watch->done || platform::clock().monotonicMs() - start >= limit; }, limit + 1);
            if (watch) {
                done = watch->done;
                received = watch->answer;
                watch->inet->Cancel();
            }
        }
        if (done) {
            // Only CR LF pairs are removed; a lone CR or LF stays.
            answer = strip ? QString(received).remove(kCrLf) : received;
            return true;
        }
        if (attempt < tries)
            LoopTime(kPauseSeconds);
    }
    if (owner)
        owner->setEnabled(true);
    return false;
}

void LoopTime(double seconds) { platform::pumpFor(qint64(seconds * 1000)); }

// Maps the system locale to Windows language ids. Chinese outside Taiwan and Hong Kong gives 2052,
// English outside the United Kingdom 1033, and other languages 0.
qint32 GetOSLang()
{
    const QLocale l = QLocale::system();
    switch (l.language()) {
    case QLocale::Chinese:
        if (l.territory() == QLocale::Taiwan)
            return 1028;
        if (l.territory() == QLocale::HongKong)
            return 3076;
        return 2052;
    case QLocale::English:
        return l.territory() == QLocale::UnitedKingdom ? 2057 : 1033;
    default:
        return 0;
    }
}

// The free texts go through common::reportText, because tag() writes its value between the marks
// as it is.
QString errQuery(const QString& name, qint64 number, const QString& description, const QString& detail)
{
    platform::SysInfo info;
    platform::GetSysInfo(info);
    const ZubGlobals& g = globals();
    return tag(QStringLiteral("lang"), QString::number(GetOSLang())) + tag(QStringLiteral("os"), info.platformId) +
           tag(QStringLiteral("major"), info.major) + tag(QStringLiteral("minor"), info.minor) +
           tag(QStringLiteral("build"), info.build) + tag(QStringLiteral("cpu"), info.processor) +
           tag(QStringLiteral("memory"), info.totalMemory) + tag(QStringLiteral("memoryleft"), info.freeMemory) +
           tag(QStringLiteral("func"), name) + tag(QStringLiteral("errnum"), QString::number(number)) +
           tag(QStringLiteral("errdes"), common::reportText(description)) + tag(QStringLiteral("details"), common::reportText(detail)) +
           tag(QStringLiteral("id"), QString::number(currentUser().ID)) +
           tag(QStringLiteral("title"), g.HostVersion) + tag(QStringLiteral("ver"), shortVersion());
}

void ErrToWeb(const QString& name, qint64 number, const QString& description, const QString& detail)
{
    try {
        ZubGlobals& g = globals();
        // Only a number equal to the last one sent is held back: 5, 5, 7, 5 sends three reports.
        // The log below lies outside this test, so it also gets the repeats.
        if (number != g.LastErrNum) {
            const QString body = QStringLiteral("pars=") + URLEnCode(common::CyptSimple(errQuery(name, number, description, detail)));
            const QString address = g.ServiceUrl + QStringLiteral("/test/2008/error/err.asp");
            QString answer;
            // When the posted tries fail, the same data goes out once more as a query in the
            // address, and the outcome of that is not checked.
            if (!InetFunc(address, answer, nullptr, true, false, true, QStringLiteral("POST"), 25, body, true)) {
                platform::Inet inet;
                inet.OpenURL(address + QLatin1Char('?') + body);
            }
            g.LastErrNum = number;
        }
        const QString developer = developerAccount();
        // Without the empty test, an unset developer account would match a user whose EMAIL is
        // empty.
        if (!developer.isEmpty() && currentUser().EMAIL == developer) {
            const QString line = platform::clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" func = ") +
                                 name + QStringLiteral(" errnum=") + QString::number(number) + QStringLiteral(" errdes=") +
                                 description + QStringLiteral(" details=") + detail + QStringLiteral(" name=") + currentUser().EMAIL +
                                 QStringLiteral(" ver=") + revision();
            TextFileSaving(platform::programFile(QStringLiteral("error.log")), line);
        }
    } catch (...) {
        // A report never fails its caller.
    }
}

void installSecondLineReporter()
{
    common::installReporter([](const common::ErrorRecord& r) { ErrToWeb(r.procedure, r.number, r.description, r.details); });
}

} // namespace zub
