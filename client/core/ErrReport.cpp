#include "client/core/ErrReport.h"

#include "client/core/ClientState.h"
#include "client/core/InetFunc.h"
#include "client/windows/FrmTip.h"
#include "common/ErrorReport.h"
#include "platform/Clock.h"
#include "platform/Inet.h"

#include <QPointer>

namespace qemm {

namespace {

qint64 g_lastNumber = 0;

QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString();
}

// The characters that would end a value, or change how the service decodes it or reads the
// request line, are escaped;
// everything else goes as it stands (the transfer control escapes what an address cannot
// carry).
QString value(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '%': out += QStringLiteral("%25"); break;
        case '&': out += QStringLiteral("%26"); break;
        case '#': out += QStringLiteral("%23"); break;
        case '+': out += QStringLiteral("%2B"); break;
        case '?': out += QStringLiteral("%3F"); break;
        default: out += c;
        }
    }
    return out;
}

void send(const QString& name, const QVariant& number, const QString& description, const QVariant& details,
          bool always)
{
    try {
        const qint64 n = number.toLongLong();
        const bool isNew = n != g_lastNumber;
        const bool repeatable = n == common::err::Custom && name != QLatin1String("InetFunc");
        if (always || isNew || repeatable) {
            g_lastNumber = n;
            const QString url = state().MainSite + QStringLiteral("/qem/pri/qem_error.asp") +
                                ErrQuery(name, number, description, details);
            QString answer;
            InetFunc(url, answer, nullptr, true, false, true, true, false, QStringLiteral("GET"), 8);
        }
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

QString ErrQuery(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    const ClientState& s = state();
    QString q = QStringLiteral("?func=") + value(name) + QStringLiteral("&errnum=") + value(text(number)) +
                QStringLiteral("&errdes=") + value(description) + QStringLiteral("&details=") + value(text(details)) +
                QLatin1Char('[') + platform::clock().now().toString(QStringLiteral("yyyy-MM-dd.hh:mm:ss")) +
                QLatin1Char('/') + (s.TelvoraEdition ? QStringLiteral("True") : QStringLiteral("False")) +
                QStringLiteral("/0]/(") + value(platform::sysInfoReportText(s.SysInfo)) + QLatin1Char(')') +
                QStringLiteral("&name=") + value(member().UserName) + QStringLiteral("&ver=") + revision();
    q.replace(QLatin1Char(' '), QLatin1Char('_'));
    q.replace(QStringLiteral("\r\n"), QStringLiteral("///"));
    return q;
}

QString errRecordAddress(const QString& name, const QVariant& number, const QString& description,
                         const QVariant& details)
{
    return state().AssistantSite + QStringLiteral("/group/private/xw/error_record.asp?func=") + value(name) +
           QStringLiteral("&errnum=") + value(text(number)) + QStringLiteral("&errdes=") + value(description) +
           QStringLiteral("&details=") + value(text(details)) + QStringLiteral("&name=&ver=") + revision();
}

void ErrReport(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    send(name, number, description, details, false);
}

void ErrReportAlways(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    send(name, number, description, details, true);
}

void ErrRecord(const QString& name, const QVariant& number, const QString& description, const QVariant& details)
{
    try {
        const qint64 n = number.toLongLong();
        if (name == QLatin1String("InetFunc") || n == g_lastNumber)
            return;
        QPointer<FrmInet> frm = new FrmInet;
        frm->Inet()->OpenURL(errRecordAddress(name, number, description, details));
        FrmInet::end(frm);
        g_lastNumber = n;
    } catch (...) {
    }
}

qint64 lastReportedNumber() { return g_lastNumber; }
void resetReportedNumber() { g_lastNumber = 0; }

void installClientReporter()
{
    common::installReporter([](const common::ErrorRecord& r) { ErrReport(r.procedure, r.number, r.description, r.details); });
}

} // namespace qemm
