/*
 * Reports an error of the test library to the service and, for a few numbers, tells the user and
 * puts the run into its error state. ErrReport drops repeats by the last number kept in the run
 * state, builds the address with errorReportUrl and sends it through InetFunc. A flag raised
 * around that call and collected with takeReportFlag marks the request as a report.
 */
#include "tests/engine/ErrReport.h"

#include "common/CodeMask.h"
#include "common/ErrorReport.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/engine/InetFunc.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTestReport, "qem.test.report")

namespace qemtest {

namespace {

bool g_nextIsReport = false;

} // namespace

QString errorReportUrl(const QString& name, int number, const QString& description, const QString& details,
                       const QDateTime& now)
{
    using common::url::reportValue;
    const TestRunState& s = runState();
    const QString stamp = now.toString(QStringLiteral("yyyy-dd-MM hh:mm:ss"));
    const QString query = QStringLiteral("?func=DLL_") + reportValue(name) + QStringLiteral("&errnum=") +
                          QString::number(number) + QStringLiteral("&errdes=") + reportValue(common::reportText(description)) +
                          QStringLiteral("&details=") +
                          reportValue(common::reportText(details) + QLatin1Char('[') + stamp + QLatin1Char(']') + s.TestName +
                                      QLatin1Char(',') + QString::number(s.TestIndex)) +
                          QStringLiteral("&name=") + reportValue(s.LoginName) + QStringLiteral("&ver=") +
                          QString::number(libraryRevision());
    return s.WebBase + s.ErrorPath + query;
}

bool takeReportFlag()
{
    const bool flag = g_nextIsReport;
    g_nextIsReport = false;
    return flag;
}

void ErrReport(const QString& name, int number, const QString& description, const QString& details)
{
    try {
        TestRunState& s = runState();
        // Only the number is compared, so the same number from another procedure is dropped too.
        // It is stored before sending, which also stops a nested call with that number.
        if (number != 999 && number == s.LastErrorNumber)
            return;
        s.LastErrorNumber = number;
        const QString url = errorReportUrl(name, number, description, details, platform::clock().now());
        qCInfo(lcTestReport).noquote() << "error report" << name << number << common::maskCodeValues(description);
        // Without a base address nothing is sent, but the message boxes and the error state below
        // still apply.
        if (!s.WebBase.isEmpty()) {
            g_nextIsReport = true;
            QString answer;
            InetFunc(url, answer, nullptr, true, true, true, QStringLiteral("GET"), 8);
            // Lowered here in case the request never collected the flag; otherwise the next
            // ordinary request would pass for a report.
            g_nextIsReport = false;
        }
        if (number == 7 || number == -2000000000) {
            platform::msgBox(GBShow(QStringLiteral("内存不足！无法完成此操作！\r\n建议关闭其它程序，再执行本操作！")),
                             platform::mb::OkOnly | platform::mb::Exclamation | platform::mb::SystemModal,
                             QStringLiteral("Message"));
            runState().StateText = state::Error;
        } else if (number == 50003) {
            platform::msgBox(GBShow(QStringLiteral("遭遇到未知错误！\r\n建议重新执行本操作，如果错误依旧，建议和我们的客户服务部门联系解决，谢谢！")),
                             platform::mb::OkOnly | platform::mb::Critical | platform::mb::SystemModal,
                             QStringLiteral("Message"));
            runState().StateText = state::Error;
        }
    } catch (...) {
        // Handlers call this function from their own catch blocks, so nothing may escape from it,
        // and the flag must not stay raised.
        g_nextIsReport = false;
    }
}

} // namespace qemtest
