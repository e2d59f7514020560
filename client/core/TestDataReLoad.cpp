#include "client/core/TestDataReLoad.h"

#include "common/UrlEncode.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/ResultRec.h"
#include "client/core/TestObject.h"
#include "client/core/TestUserInfo.h"
#include "client/core/TestTable.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"

#include <QFile>
#include <QRegularExpression>

namespace qemm {

namespace {

QString tagValue(const QString& text, const QString& tag)
{
    QString value;
    GetTagValue(text, tag, value);
    return value;
}

bool hasTag(const QString& record, const QString& tag, const QString& value)
{
    return record.contains(QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>'));
}

QString serviceCode() { return state().AgentEdition ? QString::number(testUserInfo().GI) : QStringLiteral("0"); }

// Who a kept record belongs to, as far as this member can tell.
enum class Owner { Member, Other, Unreadable };

Owner ownerOf(const QString& record, qint32 testId)
{
    const MemberInfo& m = member();
    if (!record.contains(QStringLiteral("<UN>")) || !record.contains(QStringLiteral("<UI>")))
        return Owner::Unreadable;
    const bool mine = hasTag(record, QStringLiteral("UN"), m.UserName) &&
                      hasTag(record, QStringLiteral("TI"), QString::number(testId)) &&
                      hasTag(record, QStringLiteral("UI"), m.UserIndex) &&
                      (!state().AgentEdition || hasTag(record, QStringLiteral("AG"), QString::number(testUserInfo().GI)));
    return mine ? Owner::Member : Owner::Other;
}

QString vbNumber(double v) { return QString::number(v, 'g', 15); }

} // namespace

bool isStaleRecord(const QString& recordNumber, const QString& listNumber)
{
    const QString a = listNumber, b = recordNumber;
    const int aLast = a.right(4).toInt(), bLast = b.right(4).toInt();
    const int order = QString::compare(a.left(4), b.left(4));
    if (order < 0)
        return aLast - bLast < 1000;
    if (order == 0)
        return bLast - aLast > 10;
    return false;
}

qint16 TestDataReLoad(qint32 testId)
{
    int row = 0;
    try {
        row = testIndexOf(testId);
        const QString stem = pendingFileStem(member().UserIndex, testId, serviceCode());
        const QString fail = failFilePath(stem);
        const QString ready = readyFilePath(stem);

        // A record that is still "ready" while no upload runs was left by a client that ended
        // during its upload; it takes the place of an older failed one of the same member.
        if (QFile::exists(ready) && !FrmSaveData::isSending()) {
            if (ownerOf(common::DeCyptSimple(readPendingFile(ready)), testId) == Owner::Member) {
                QFile::remove(fail);
                QFile::rename(ready, fail);
            }
        }
        if (!QFile::exists(fail))
            return 0;

        const QString s = readPendingFile(fail);
        const QString r = common::DeCyptSimple(s);
        switch (ownerOf(r, testId)) {
        case Owner::Member:
            break;
        case Owner::Other:
            // Another member's record under the same name: it waits for its owner.
            return 0;
        case Owner::Unreadable:
            QFile::remove(fail);
            return 0;
        }

        static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
        const QString number = tagValue(r, QStringLiteral("NT"));
        if (!eightDigits.match(number).hasMatch() ||
            isStaleRecord(number, QString::number(member().ListNumber).rightJustified(8, QLatin1Char('0')))) {
            QFile::remove(fail);
            return 0;
        }

        if (!QFile::rename(fail, ready))
            common::raise(75, QStringLiteral("Path/File access error"));
        if (SaveToMDB(row, s, false)) {
            QFile::remove(ready);
            return 1;
        }
        QFile::remove(fail);
        QFile::rename(ready, fail);
        return 2;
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
        const qint32 answer = run.Answers.value(i);
        const double time = run.Times.value(i);
        text += QString::number(answer) + QLatin1Char('@') + vbNumber(time) + QLatin1Char('@') +
                QString::number(run.ItemKeys.value(i)) + QLatin1Char('a');
        if (time == 0)
            break;
    }
    return text;
}

void SaveNowLog(int count, int row, QWidget* owner, qint32 testId)
{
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
        if (answer != QLatin1String("OK."))
            common::raise(common::err::Custom, answer);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("SaveNowLog"), e.number, e.description,
                  QString::number(count) + QLatin1Char('/') + QString::number(testId) + QLatin1Char('/') + text);
    }
}

} // namespace qemm
