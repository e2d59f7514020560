/*
 * Sends a stored result again and uploads the progress log of a test. TestDataReLoad looks up the
 * test's row and leaves the sending to PendingResult; SaveNowLog has progressLogText build the
 * text from the shared test run and sends it inside a GET address. Both catch common::Error and
 * hand it to the error reporting, while other exceptions pass on to the caller.
 */
#include "client/core/TestDataReLoad.h"

#include "common/UrlEncode.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/PendingResult.h"
#include "client/core/TestObject.h"
#include "client/core/TestUserInfo.h"
#include "client/core/TestTable.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"


namespace qemm {

namespace {

// Up to 15 significant digits without trailing zeros: 1200 gives "1200" and 0.5 gives "0.5".
QString vbNumber(double v) { return QString::number(v, 'g', 15); }

} // namespace

qint16 TestDataReLoad(qint32 testId)
{
    // Declared outside the try so the handler can report it; it is still 0 when the lookup itself
    // failed.
    int row = 0;
    try {
        row = testIndexOf(testId);
        return PendingResult::ofMember(testId).resend(row);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("TestDataReLoad"), e.number, e.description, row);
        return 0;
    }
}

QString progressLogText(int count, int row, qint32 testId)
{
    const TestRec& rec = testTable().value(row);
    const TestRunData& run = testRun();
    QString text;
    if (state().AgentEdition)
        text += QString::number(testUserInfo().GI);
    text += member().UserName + QLatin1Char('(') + member().UserIndex + QStringLiteral(") ") + QString::number(testId) +
            QLatin1Char(' ') + rec.TestName + QLatin1Char(' ') + QString::number(rec.ItemCount) + QLatin1Char(' ');
    for (int i = 1; i <= count; ++i) {
        // value(i) gives 0 beyond the end of an array, so a short time array ends the log instead
        // of failing. Answers 1 and 3, times 1200 and 0, keys 2 and 3 give "1@1200@2a3@0@3a".
        const qint32 answer = run.Answers.value(i);
        const double time = run.Times.value(i);
        text += QString::number(answer) + QLatin1Char('@') + vbNumber(time) + QLatin1Char('@') +
                QString::number(run.ItemKeys.value(i)) + QLatin1Char('a');
        // Checked after the item is written, so the first item without a time is still in the log.
        if (time == 0)
            break;
    }
    return text;
}

void SaveNowLog(int count, int row, QWidget* owner, qint32 testId)
{
    // Kept outside the try so the report can include the log; it is empty if building it failed.
    QString text;
    try {
        if (count == 0)
            return;
        text = progressLogText(count, row, testId);
        QString answer;
        const QString url = state().MainSite + QStringLiteral("/qem/pri/log/savelog.asp?id=") + QString::number(testId) +
                            QStringLiteral("&code=") + common::url::queryValue(text);
        if (!InetFunc(url, answer, owner, true, false, false, false, false, QStringLiteral("GET"), 25))
            return;
        // Any other reply is raised as an error whose description is the reply, and the handler
        // below reports it.
        if (answer != QLatin1String("OK."))
            common::raise(common::err::Custom, answer);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("SaveNowLog"), e.number, e.description,
                  QString::number(count) + QLatin1Char('/') + QString::number(testId) + QLatin1Char('/') + text);
    }
}

} // namespace qemm
