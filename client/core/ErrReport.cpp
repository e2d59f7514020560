/*
 * Reports run-time errors to two web pages and shows a notice for a few serious ones. ErrReport
 * and ErrReportAlways both go through send, which uses the client's request routine; ErrRecord
 * opens its address on a form of its own. Both routes share the last reported number, so an error
 * sent by one counts as known to the other. Exceptions end inside the routines, because a report
 * is often made while another failure is being handled.
 */
#include "client/core/ErrReport.h"

#include "client/core/ClientState.h"
#include "client/core/InetFunc.h"
#include "client/core/ClientTips.h"
#include "common/ErrorReport.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/Inet.h"

#include <QPointer>

namespace qemm {

namespace {

// Starts at 0, so a number that converts to 0, such as an empty text, does not count as new until
// another number was reported.
qint64 g_lastNumber = 0;

QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString();
}

void send(const QString& name, const QVariant& number, const QString& description, const QVariant& details,
          bool always)
{
    try {
        const qint64 n = number.toLongLong();
        const bool isNew = n != g_lastNumber;
        // The name test breaks a loop: a failed report request that is itself reported under
        // "InetFunc" would otherwise be sent through InetFunc again, and so on.
        const bool repeatable = n == common::err::Custom && name != QLatin1String("InetFunc");
        if (always || isNew || repeatable) {
            // Stored before the request, so the same number raised during it is no longer new.
            g_lastNumber = n;
            const QString url = state().MainSite + QStringLiteral("/qem/pri/qem_error.asp") +
                                ErrQuery(name, number, description, details);
            QString answer;
            InetFunc(url, answer, nullptr, true, false, true, true, false, QStringLiteral("GET"), 8);
        }
        // Outside the test above, so a repeated error still shows its notice although it is not
        // sent again.
        bool ok = false;
        const qint64 whole = text(number).trimmed().toLongLong(&ok);
        if (n == 7 || (ok && whole == -2000000000)) {
            FrmTipShow(QStringLiteral("内存不足！无法完成此操作！\r\n建议关闭其它程序，再执行本操作！"), false, true, 5, {}, {},
                       {}, true, false);
        } else if (n == 50003) {
            FrmTipShow(QStringLiteral("QEM遭遇到未知错误！\r\n建议重新执行本操作，如果错误依旧，建议和QEM客户服务部门联系解决，谢谢！"),
                       false, true, 5, {}, {}, {}, true, false);
        }
    } catch (...) {
        // A report never fails its caller.
    }
}

} // namespace

// The details value holds more than the caller's text: the 24-hour time, the edition flag and the
// system information follow it, up to "&name=". The brackets and slashes between them are added
// unencoded.
QString ErrQuery(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    using common::url::reportValue;
    const ClientState& s = state();
    return QStringLiteral("?func=") + reportValue(name) + QStringLiteral("&errnum=") + reportValue(text(number)) +
           QStringLiteral("&errdes=") + reportValue(common::reportText(description)) + QStringLiteral("&details=") +
           reportValue(common::reportText(text(details))) + QLatin1Char('[') +
           platform::clock().now().toString(QStringLiteral("yyyy-MM-dd.hh:mm:ss")) + QLatin1Char('/') +
           (s.TelvoraEdition ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("/0]/(") +
           reportValue(platform::sysInfoReportText(s.SysInfo)) + QLatin1Char(')') + QStringLiteral("&name=") +
           reportValue(member().UserName) + QStringLiteral("&ver=") + revision();
}

// Unlike ErrQuery, this leaves the name empty and adds no system information.
QString errRecordAddress(const QString& name, const QVariant& number, const QString& description,
                         const QVariant& details)
{
    using common::url::queryValue;
    return state().AssistantSite + QStringLiteral("/group/private/xw/error_record.asp?func=") + queryValue(name) +
           QStringLiteral("&errnum=") + queryValue(text(number)) + QStringLiteral("&errdes=") + queryValue(common::reportText(description)) +
           QStringLiteral("&details=") + queryValue(common::reportText(text(details))) + QStringLiteral("&name=&ver=") + revision();
}

void ErrReport(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    send(name, number, description, details, false);
}

void ErrReportAlways(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    // This also stores the number, so an ErrReport with the same number straight afterwards is not
    // sent.
    send(name, number, description, details, true);
}

void ErrRecord(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    try {
        const qint64 n = number.toLongLong();
        if (name == QLatin1String("InetFunc") || n == g_lastNumber)
            return;
        // A guarded pointer, which turns null if the form is deleted while the request runs.
        QPointer<FrmInet> frm = new FrmInet;
        frm->Inet()->OpenURL(errRecordAddress(name, number, description, details));
        FrmInet::end(frm);
        // Stored only after the request has returned: an exception leaves the number new and the
        // next call tries again, unlike in send.
        g_lastNumber = n;
    } catch (...) {
    }
}

qint64 lastReportedNumber() { return g_lastNumber; }
void resetReportedNumber() { g_lastNumber = 0; }

void installClientReporter()
{
    common::installReporter([](const common::ErrorRecord& r) {
        // An unnumbered record has an empty number, which converts to 0 and could pass for a
        // repeat, so it takes the route without that test.
        if (r.unnumbered)
            ErrReportAlways(r.procedure, QString(), r.description, r.details);
        else
            ErrReport(r.procedure, r.number, r.description, r.details);
    });
}

} // namespace qemm
