/*
 * Follows a running test from outside: a one-second timer asks the test object for its state text
 * and acts once that text is a final one. At "END." the path runs through DLL_END, which has
 * SaveMyData read answers, times and logs into testRun(), then builds the record, keeps it in a
 * pending file and sends it. At "ABORT." only SaveMyData runs, so the logs go out but no result
 * record is made. The test object must stay alive until these calls return, because they read from
 * it; TmrState_Timer releases it afterwards.
 */
#include "client/windows/FrmState.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/PendingResult.h"
#include "client/core/ResultRec.h"
#include "client/core/TestDataReLoad.h"
#include "client/core/TestObject.h"
#include "client/core/TestUserInfo.h"
#include "client/core/TestTable.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/Component.h"
#include "platform/Timer.h"

#include <QPointer>

namespace qemm {

namespace {

// One log piece travels in the query of a single GET request, so this bounds the length of that
// address.
constexpr int kLogPieceChars = 1000;
constexpr int kLogAttempts = 5;
constexpr int kMostItemsForProgressLog = 150;

// The watch deletes itself on unload, and the QPointer then turns null by itself, so instance()
// builds a new one instead of returning a dead window.
QPointer<FrmState> g_watch;

const TestRec& rowRecord(int row)
{
    // Rows count from 1: with a table size of 5, rows 1 to 4 are real. Any other row gives this
    // shared empty record, so callers can read fields without checking the row first.
    static const TestRec none;
    return row >= 1 && row < testTable().size() ? testTable()[row] : none;
}

// Ends the test library: its object is released and its file no longer registered, so that the
// next hand-over fetches it again.
void dropTestLibrary()
{
    // The id is read while the object is still held, since the registered path is looked up from
    // it after the release.
    const QString progId = testObject().progId();
    testObject().release();
    const QString path = progId.isEmpty() ? QString() : platform::registeredPath(progId);
    if (!path.isEmpty())
        platform::unregisterComponent(path);
}

} // namespace

FrmState::FrmState() : platform::Form(QStringLiteral("FrmState"), QLatin1String(kOwner))
{
    // The window is never meant to be seen, and its timer stays stopped until StartTestWatch
    // enables it.
    hide();
    m_tmrState = new platform::Timer(1000, this);
    m_tmrState->stop();
    connect(m_tmrState, &platform::Timer::timeout, this, &FrmState::TmrState_Timer);
}

FrmState* FrmState::instance()
{
    if (!g_watch) {
        g_watch = new FrmState;
        g_watch->setDeleteOnUnload(true);
        g_watch->Load();
    }
    return g_watch;
}

void FrmState::TmrState_Timer()
{
    const QVariant value = testObject().get(QStringLiteral("AG"));
    // A read that fails only skips this tick.
    if (testObject().isNull() || testObject().lastError() != 0 || !value.isValid())
        return;
    // Kept outside the try block so that the error report can name the state that was being
    // handled.
    const QString st = value.toString();
    try {
        if (st == QLatin1String("END.")) {
            // Stopped before the work starts, so that no later tick can enter the end path again
            // if events are processed while DLL_END is busy.
            m_tmrState->stop();
            DLL_END();
            testObject().release();
        } else if (st == QLatin1String("ERROR.")) {
            m_tmrState->stop();
            dropTestLibrary();
            FrmTipShow(GBShow(QStringLiteral("非常抱歉！<br>发生不可预料的错误，无法继续进行本测验！\r\n建议重新尝试一下使用本测验！")),
                       false, true, 5, {}, {}, {}, true, false);
            ReShowForms();
        } else if (st == QLatin1String("DOING.")) {
            // The test runs.
        } else if (st == QLatin1String("ABORT.")) {
            m_tmrState->stop();
            SaveMyData();
            testObject().release();
            ReShowForms();
        } else {
            // Any other text counts as a test that is over without a result: nothing is read or
            // sent, and the other windows come back.
            m_tmrState->stop();
            testObject().release();
            ReShowForms();
        }
    } catch (const common::Error& e) {
        m_tmrState->stop();
        ErrReport(QStringLiteral("FrmState_TmrState_Timer"), e.number, e.description, st);
    }
}

bool FrmState::SaveMyData()
{
    QString log;
    try {
        // Cleared before the first early return, so that an ability block from an earlier run
        // can't end up in this run's record.
        m_theta.clear();
        platform::ObjectRef& test = testObject();
        const int shown = test.get(QStringLiteral("BG")).toInt();
        // A test of which not a single item was shown stores nothing.
        if (shown < 1)
            return false;
        TestRunData& run = testRun();
        const int row = testIndexOf(run.TestInProgress);
        const QString dg = test.get(QStringLiteral("DG")).toString();
        const QString cg = test.get(QStringLiteral("CG")).toString();
        if (cg.isEmpty())
            return false;
        // One string from the test object carries the answers, the log and the ability block; each
        // part goes its own way below.
        const AnswerParts parts = splitAnswerString(cg);
        log = parts.log;
        m_theta = parts.theta;
        readItems(parts.answers, dg, shown, run.Answers, run.Times);
        if (!log.isEmpty())
            sendAnswerLog(log, run.TestInProgress);
        // Neither the outcome of the answer log nor that of this progress log changes the return
        // value: true means that the answers were read, not that the logs arrived.
        if (rowRecord(row).ItemCount <= kMostItemsForProgressLog)
            SaveNowLog(shown, row, this, run.TestInProgress);
        return true;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SaveMyData"), e.number, e.description, log);
        return false;
    }
}

bool FrmState::sendAnswerLog(const QString& log, qint32 testId)
{
    const QString oi = QString::number(testUserInfo().OI);
    bool numericOi = false;
    const qint64 oiNumber = oi.trimmed().toLongLong(&numericOi);
    const bool agentForm = state().AgentEdition && numericOi;
    // The two forms differ in page, in the number that identifies the log and in the commit's
    // reply, so page, commit and expected must change together.
    const QString page = state().MainSite +
                         (agentForm ? QStringLiteral("/qem/adv/agent_savemore.asp") : QStringLiteral("/qem/pri/log/savelog2007.asp"));
    const QString commit = agentForm ? page + QStringLiteral("?outindex=") + QString::number(oiNumber) + QStringLiteral("&l=0")
                                     : page + QStringLiteral("?id=") + QString::number(testId) + QStringLiteral("&l=0");
    // A piece is acknowledged with "OK" without a full stop, while the ordinary commit is
    // acknowledged with "OK."; the agent form's commit returns the number it was sent.
    const QString expected = agentForm ? QString::number(oiNumber) : QStringLiteral("OK.");
    const QStringList pieces = cutLines(log, kLogPieceChars);

    // A log of 2300 characters goes out as l=1, l=2 and l=3, and then l=0 commits it. A wrong
    // reply to a piece or to the commit costs one of the five attempts and starts again at l=1,
    // whereas a network failure ends the sending at once.
    for (int attempt = 1; attempt <= kLogAttempts; ++attempt) {
        bool complete = true;
        for (int n = 1; n <= pieces.size(); ++n) {
            QString answer;
            const QString url = page + QStringLiteral("?l=") + QString::number(n) + QStringLiteral("&code=") + pieces.at(n - 1);
            if (!InetFunc(url, answer, this, true, false, false, true, false, QStringLiteral("GET"), 25))
                return false; // the network fails: a log with a piece missing is never committed
            if (answer != QLatin1String("OK")) {
                complete = false;
                break; // the attempt starts again from piece 1
            }
        }
        if (!complete)
            continue;
        QString answer;
        if (!InetFunc(commit, answer, this, true, false, false, true, false, QStringLiteral("GET"), 25))
            return false;
        if (answer == expected)
            return true;
    }
    return false;
}

void FrmState::DLL_END()
{
    // The upload window can disappear while this method works; the QPointer then reads null, which
    // is why it is tested again before each later use.
    QPointer<FrmSaveData> upload;
    try {
        upload = FrmSaveData::instance();
        upload->PBs(5);
        if (!SaveMyData()) {
            // Nothing was read: there is no result to keep or send.
            if (upload)
                upload->Unload();
            ReShowForms();
            return;
        }
        if (upload)
            upload->PBs(15);

        TestRunData& run = testRun();
        const int n = testObject().get(QStringLiteral("BG")).toInt();
        const int row = testIndexOf(run.TestInProgress);
        const TestRec rec = rowRecord(row);
        // Marking against the keys is done only for scoring codes below 2, and only when the test
        // supplied no ability block of its own.
        if (run.ScoringCode < 2 && m_theta.isEmpty())
            scoreAnswers(run.Answers, run.ItemKeys, n);
        if (upload) {
            upload->PBs(20);
            upload->PBs(25);
            MousePointerSet(false, upload);
        }

        // The record needs an answer for each item of the test: with 60 items and 58 shown this
        // raises, the handler below closes the upload window, and no record is kept or sent.
        if (rec.ItemCount > n)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        ResultFields f;
        f.UserName = member().UserName;
        // A row that isn't in the table gives the empty record, whose id may be 0; the id the run
        // was started with then stands in.
        f.TestId = rec.TestId != 0 ? rec.TestId : run.TestInProgress;
        f.ListNumber = QString::number(member().ListNumber);
        f.UserIndex = member().UserIndex;
        f.Answers = answerText(run.Answers, rec.ItemCount);
        f.Theta = m_theta;
        f.Times = timeText(run.Times, rec.ItemCount);
        f.TestVersion = rec.TestVersion;
        f.ClientRecord = QString::number(testUserInfo().OI);
        f.Revision = revision();
        f.ServiceCode = QString::number(testUserInfo().GI);
        if (upload)
            upload->PBs(35);
        // The same scrambled text is both kept and sent, so what lies in the pending file is what
        // the service would have received.
        const QString r1 = common::CyptSimple(buildResultRec(f, state().AgentEdition));

        // The record is kept before it is sent; a record that could not be kept (reported) is
        // still sent.
        PendingResult pending = PendingResult::ofMember(f.TestId);
        const bool kept = pending.keep(r1);
        // The kept record is settled only after the sending has answered: accepted on success,
        // refused otherwise. Neither is called when keeping it failed.
        if (SaveToMDB(row, r1, true)) {
            if (kept)
                pending.accepted();
        } else if (kept) {
            pending.refused();
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmState_DLL_END"), e.number, e.description);
        if (upload && upload->isLoaded())
            upload->Unload();
        ReShowForms();
    }
}

void StartTestWatch()
{
    // instance() loads the watch if needed; starting a second test reuses the loaded one and
    // simply enables its timer again.
    FrmState* watch = FrmState::instance();
    watch->TmrState()->setInterval(1000);
    watch->TmrState()->setEnabled(true);
}

} // namespace qemm
