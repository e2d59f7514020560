/*
 * Turns the prepared item file into a running test. ToShowMain sizes the answer arrays, compares
 * the library file with the version the item file asks for, then either starts a download and
 * returns, or creates the library object and writes the handOverValues list into it.
 * FrmDllState_Test follows that download and calls ToShowMain again at its end, so one hand-over
 * can pass through it several times, bounded by handOverAttempts(). preparedTest() must be filled
 * beforehand, and testInProgress() must hold the test's id, by which the poller finds the row
 * again.
 */
#include "client/core/HandOver.h"

#include "client/core/TestUserInfo.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/ItemFile.h"
#include "client/core/TestObject.h"
#include "client/core/TestTable.h"
#include "client/core/ClientTips.h"
#include "client/core/WindowSeams.h"
#include "common/CallerToken.h"
#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QPointer>

#include <algorithm>

namespace qemm {

namespace {

// The error of a window that was unloaded under a running procedure: not reported.
constexpr int kObjectUnloaded = 364;

void closeIntroduction() { UnloadIntroduction(); }

} // namespace

HandOverArrays& handOverArrays()
{
    static HandOverArrays arrays;
    return arrays;
}

// The run's record is the one the test watch reads.
qint32& testInProgress() { return testRun().TestInProgress; }

int& handOverAttempts()
{
    static int attempts = 0;
    return attempts;
}

// The object the test watch polls and releases.
platform::ObjectRef& testLibraryObject() { return testObject(); }

// Cutting at the first dot keeps digits that open the item's own text out of the key: "12.5 hours"
// is read as "12". Without a dot the whole text goes to val.
qint32 itemKey(const QString& itemText)
{
    const int dot = int(itemText.indexOf(QLatin1Char('.')));
    return common::num::cLng(common::num::val(dot < 0 ? itemText : itemText.left(dot)));
}

// Keys 7 and 12 give "0712". A key of three digits keeps its last two, so the codes stay two
// characters wide and line up with the item order.
QString responseFormatCode(const QStringList& items)
{
    QString codes;
    for (const QString& item : items)
        codes += (QStringLiteral("00") + QString::number(itemKey(item))).right(2);
    return codes;
}

// "1.Yes" and "2.No" become "Yes@#$@No@#$@". A text without a dot is kept whole (-1 + 1 = 0), and
// an empty item still adds its separator, so separators and items stay equal in number.
QString itemTextList(const QStringList& items)
{
    QString list;
    for (const QString& item : items)
        list += item.mid(item.indexOf(QLatin1Char('.')) + 1) + QStringLiteral("@#$@");
    return list;
}

// "#TMR#" becomes a sixth of the item count, halves going to the even number: 60 items give 10, 15
// items (2.5) give 2.
QString instructionText(const QString& templateText, int itemCount)
{
    QString text = templateText;
    text.replace(QStringLiteral("#LEN#"), QString::number(itemCount));
    text.replace(QStringLiteral("#TMR#"), QString::number(qint64(common::num::roundHalfEven(itemCount / 6.0))));
    return text;
}

// 100 items give 7; from 150 (10.5) on the cap of 10 holds; 7 items or fewer give 0.
qint32 timeoutLimit(int itemCount) { return std::min<qint32>(qint32(common::num::roundHalfEven(itemCount * 0.07)), 10); }

// The tags are the same in both editions; outside the agent edition OP is empty and OI and GI are
// 0.
QString testUserInfoText()
{
    const bool agent = state().AgentEdition;
    const TestUserInfo& a = testUserInfo();
    return QStringLiteral("<ID>") + member().UserIndex + QStringLiteral("</ID><AG>") + (agent ? QStringLiteral("1") : QStringLiteral("0")) +
           QStringLiteral("</AG><OP>") + (agent ? a.OP : QString()) + QStringLiteral("</OP><OI>") +
           QString::number(agent ? a.OI : 0) + QStringLiteral("</OI><GI>") +
           QString::number(agent ? a.GI : 0) + QStringLiteral("</GI>");
}

// The row is not checked here; ToShowMain does that first. It writes the values in list order, and
// RL has to stay last because the final write sets the test going.
QList<HandOverValue> handOverValues(int row)
{
    const TestRec& rec = testTable()[row];
    const PreparedTest& p = preparedTest();
    // The count was checked before the arrays were sized; the texts are never padded past it.
    const int n = std::clamp(rec.ItemCount, 0, common::num::kMostItems);
    // Padding with empty texts and cutting at n make HL, il and jl describe the same number of
    // items.
    QStringList items = p.ItemTexts;
    while (items.size() < n)
        items << QString();
    items = items.mid(0, n);
    const QString testName = state().AgentEdition && !agentTestName().isEmpty() ? agentTestName() : rec.TestName;
    // Built from the same name that goes out as EL, so a change to one must reach the other.
    const QString token = common::token::buildTestToken(testName, member().UserName);
    return {
        {QStringLiteral("AL"), state().ProxyAddress},
        {QStringLiteral("BL"), state().ProxyPort},
        {QStringLiteral("CL"), state().MainSite},
        {QStringLiteral("DL"), QStringLiteral("/qem/pri/qem_error.asp")},
        {QStringLiteral("EL"), testName},
        {QStringLiteral("FL"), p.WindowTitle},
        {QStringLiteral("GL"), qint32(rec.TestId)},
        {QStringLiteral("HL"), responseFormatCode(items)},
        {QStringLiteral("il"), qint32(n)},
        {QStringLiteral("jl"), itemTextList(items)},
        {QStringLiteral("KL"), instructionText(p.Instructions, n)},
        {QStringLiteral("LL"), timeoutLimit(n)},
        {QStringLiteral("ML"), state().AppCaption},
        {QStringLiteral("nl"), QStringLiteral("宋体")},
        // The agent edition shows no licensee.
        {QStringLiteral("OL"), state().AgentEdition ? QString() : p.LicenseeText},
        {QStringLiteral("PL"), token},
        {QStringLiteral("QL"), testUserInfoText()},
        {QStringLiteral("RL"), member().UserName},
    };
}

void ToShowMain(int row)
{
    int& attempts = handOverAttempts();
    // The count survives the return into a download, so a library that still fails the check after
    // three entries ends the cycle here.
    if (++attempts > 3)
        return;
    try {
        if (row <= 0 || row > testRowCount())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        if (!common::num::itemCountInRange(testTable()[row].ItemCount))
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const int n = testTable()[row].ItemCount;
        HandOverArrays& arrays = handOverArrays();
        // One element more than there are items, because items are numbered from 1.
        arrays.Answers = QVector<qint32>(n + 1);
        arrays.Times = QVector<double>(n + 1);
        arrays.ItemKeys = QVector<qint32>(n + 1);
        const PreparedTest& p = preparedTest();
        for (int i = 1; i <= n; ++i) {
            arrays.ItemKeys[i] = itemKey(i <= p.ItemTexts.size() ? p.ItemTexts[i - 1] : QString());
            platform::pump();
        }
        // The test watch reads the run's arrays and scoring code.
        TestRunData& run = testRun();
        run.Answers = arrays.Answers;
        run.Times = arrays.Times;
        run.ItemKeys = arrays.ItemKeys;
        run.ScoringCode = p.ScoringCode;

        // The library file the item file names must be present, signed and current.
        QString version;
        qint32 length = 0;
        // A missing or unreadable file and an older version both lead to the download; an equal or
        // newer version is accepted. After the return the poller carries the hand-over on.
        if (!GetInfo_DLL(p.LibraryPath, version, length) || CompareVersion(version, p.LibraryVersion) < 0) {
            FileDownload(FrmDllState_Test::instance(), state().ProxyAddress, state().ProxyPort, p.LibraryPath, p.LibraryAddress,
                         p.LibraryVersion, p.LibraryLength, QStringLiteral("Initializing Korvane Helper System ..."), false,
                         false);
            return;
        }
        attempts = 0;
        // Continues the bar above the download's share, which ends at 84, and takes about 1.5
        // seconds while window messages keep running.
        for (int percent : {88, 91, 94, 97, 100}) {
            IntroductionProgress(percent);
            LoopTime(0.3);
        }

        // Collected after the progress steps, because the token among the values is made from the
        // clock.
        const QList<HandOverValue> values = handOverValues(row);
        platform::ObjectRef& object = testLibraryObject();
        // The previous library object is let go before its successor is created in the same
        // reference.
        object.release();
        QString why;
        object = platform::createObject(p.ProgId, &why);
        if (object.isNull())
            common::raise(common::err::CannotCreateObject, why);
        for (const HandOverValue& v : values) {
            // The first refused write ends the hand-over, and the member's name goes into the
            // error text; the watch starts only when every value was accepted.
            if (!object.set(v.member, v.value))
                common::raise(object.lastError(), v.member + QStringLiteral(": ") + object.lastErrorDescription());
        }
        StartTestWatch();
        closeIntroduction();
    } catch (const common::Error& e) {
        // An unloaded window skips just the report: the tip, the closing and the return of the
        // other windows still follow.
        if (e.number != kObjectUnloaded)
            ErrReport(QStringLiteral("ToShowMain"), e.number, e.description, row);
        FrmTipShow(QStringLiteral("很抱歉，暂时无法完成测验准备！\r\n请你重新选择使用本测验，谢谢！"), false, true, 5, {}, {}, {}, true,
                   false);
        closeIntroduction();
        ReShowForms();
    }
}

// ---- The library's download poller ---------------------------------------------------------

namespace {
QPointer<FrmDllState_Test>& pollerTest()
{
    static QPointer<FrmDllState_Test> p;
    return p;
}
} // namespace

FrmDllState_Test::FrmDllState_Test() : DownloadPoller(QStringLiteral("FrmDllState_Test")) {}

// Makes a new poller when the last one is gone or has unloaded itself; the loaded state is asked
// too, since an unloaded window may still exist for a while.
FrmDllState_Test* FrmDllState_Test::instance()
{
    QPointer<FrmDllState_Test>& p = pollerTest();
    if (!p || !p->isLoaded())
        p = new FrmDllState_Test;
    return p;
}

void FrmDllState_Test::TmrState_Timer()
{
    QString st;
    try {
        if (!tickGoesOn())
            return;
        platform::ObjectRef& obj = downloadObject();
        const common::DownloadState job = common::readDownloadState(obj, false);
        st = job.text;
        if (job.kind == common::DownloadState::Kind::End) {
            // The timer stops before the object is released, so no later tick reads a released
            // download.
            m_tmrState->stop();
            obj.release();
            state().DownloadStop = false;
            EnableIntroduction();
            QByteArray inflated;
            FileDeCompress(preparedTest().LibraryPath, {}, inflated, true, true);
            // Unloaded before the hand-over resumes: should ToShowMain need another download,
            // instance() then supplies a fresh poller.
            Unload();
            ToShowMain(testIndexOf(testInProgress()));
        } else if (job.kind == common::DownloadState::Kind::Error || job.kind == common::DownloadState::Kind::Abort) {
            m_tmrState->stop();
            obj.release();
            // An aborted download closes the introduction without a message.
            if (job.kind == common::DownloadState::Kind::Error)
                FrmTipShow(QStringLiteral("非常抱歉！<br>发生不可预料的错误，无法继续进行本测验！\r\n建议重新尝试一下使用本测验！"), false, true, 5,
                           {}, {}, {}, true, false);
            state().DownloadStop = true;
            EnableIntroduction();
            UnloadIntroduction();
            Unload();
        } else if (job.kind == common::DownloadState::Kind::Percent) {
            // The download fills 64 to 84 of the bar: half done shows 64 + 10 = 74.
            IntroductionProgress(common::num::cLng(64 + 0.2 * job.percent));
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrState_Timer"), e.number, e.description, st);
        Unload();
    }
}

} // namespace qemm
