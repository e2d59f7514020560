/*
 * Takes the member from a test's link to its information page and on to the running test, and
 * keeps the list of own results and the comments. A link goes through TestUrlToIndex() and
 * TestDllLoad(), which may wait for a download, to TestInfoShow(); a start goes through
 * UserCmd_TestStart() and TestStart(), where the server's answer decides, to TestStart_New(). The
 * steps share the rows and file records of mainState(), both indexed by test id, and the one
 * definition window, which must hold the test's definition before it is read. Failures inside the
 * larger steps end in trapped().
 */
#include "secondline/frame/TestActions.h"

#include "common/Numeric.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/TestPack.h"
#include "secondline/core/TestPages.h"
#include "secondline/core/TestStart.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/PageElements.h"

#include <QDir>

namespace zub {

namespace {

const QString kTitle = QStringLiteral("提示");

void progress(int percent)
{
    if (FrmMain* main = FrmMain::current())
        main->PBs(percent);
}

void enableMain(bool on)
{
    if (FrmMain* main = FrmMain::current())
        main->setEnabled(on);
}

platform::WebPane* mainPane()
{
    FrmMain* main = FrmMain::current();
    return main ? main->WB() : nullptr;
}

// A posted request of the pages: 25 seconds, three tries, no busy pointer.
bool post(const QString& path, const QString& body, QString& answer)
{
    return InetFunc(globals().ServiceUrl + path, answer, nullptr, true, false, false, QStringLiteral("POST"), 25, body, false);
}

TestRow* row(qint32 id)
{
    QVector<TestRow>& rows = mainState().TestEntry;
    // The id is also the index, and a slot counts only when its own id agrees, so 0 and gaps in
    // the catalogue give null. The pointer leads into the vector and must not be kept across a
    // change of its size.
    return id > 0 && id < rows.size() && rows.at(id).id == id ? &rows[id] : nullptr;
}

void askForNewVersion()
{
    if (platform::msgBox(QStringLiteral("遇到致命错误，无法正确显示测评内容，\r\n请下载安装最新版本，可解决此问题！\r\n\r\n是否需要立即下载安装新版本？"),
                         platform::mb::YesNo + platform::mb::Information, kTitle) == platform::mb::Yes)
        platform::shellOpen(softwarePage());
}

qint32 idOf(const QString& text)
{
    const QString t = text.trimmed();
    // Text that is no number gives 0, which row() refuses and NoteListShow() takes as the highest
    // test.
    return common::num::isNumeric(t) ? common::num::cLng(common::num::val(t)) : 0;
}

// Writes test `id`'s definition, read before, into the definition window; false when it was
// never read.
bool loadDefinition(qint32 id)
{
    const QVector<CompRecord>& files = mainState().TestFiles;
    if (id < 1 || id >= files.size() || files.at(id).Definition.isEmpty())
        return false;
    frmWb().WBAddHtml(files.at(id).Definition);
    return true;
}

} // namespace

// --- Welcome page and my tests ---

QString TestTopList()
{
    return zub::TestTopList(mainState().TestEntry, highestTestId(), globals().ClassIndex, globals().ImgFolder);
}

void GetMyTestList()
{
    // The body returns nothing, so a refused request or an empty list still counts as having run;
    // only a failure inside gives false.
    const bool ran = trapped(QStringLiteral("FrmMain_GetMyTestList"), {}, [] {
        QString answer;
        if (!post(QStringLiteral("/user/mytest_zub.asp"), {}, answer))
            return;
        MainState& s = mainState();
        const QString list = readMyTests(answer, s.TestEntry, globals().ClassIndex);
        // An empty list leaves both the cached list and the pane as they were.
        if (list.isEmpty())
            return;
        s.Cache.myResults = list;
        if (FrmMain* main = FrmMain::current())
            WBAddHtml(main->WBMyList(), myTestsPane(list, globals().ImgFolder), true);
    });
    if (!ran)
        enableMain(true);
}

void UserCmd_OutlogDel(qint32 id)
{
    platform::WebPane* wb = mainPane();
    // The buttons stay hidden while the request runs, so it cannot be sent twice; both ways out
    // show them again.
    DisplaySet(wb, QStringLiteral("cmdtest"), false);
    TestRow* r = row(id);
    if (!r || !r->done) {
        DisplaySet(wb, QStringLiteral("cmdtest"), true);
        enableMain(true);
        return;
    }
    QString answer;
    const bool sent = post(QStringLiteral("/test/delmyoutlog.asp"), QStringLiteral("txtid=") + URLEnCode(QString::number(id)), answer);
    // The row changes only after the server confirms: the request must succeed and INFO must be
    // exactly "True".
    if (!sent || GetXML(answer, QStringLiteral("INFO")) != QLatin1String("True")) {
        platform::msgBox(QStringLiteral("抱歉，未能顺利删除您的测评结果！"), platform::mb::Critical, QStringLiteral("提示信息"));
    } else {
        // done is cleared before TestCmdSet(), which builds the buttons from this row. In the list
        // pane the element's id is the bare test id, and its content is emptied.
        r->done = 0;
        if (FrmMain* main = FrmMain::current())
            SetByIDValue(main->WBMyList(), QString::number(id), QString());
        TestCmdSet(id);
        platform::msgBox(QStringLiteral("已经顺利删除您的当前测评结果，谢谢您的使用！\r\n期待下次您的再次使用！"), platform::mb::Information,
                         QStringLiteral("提示信息"));
    }
    // The login panel back in place of the wait message.
    DisplaySet(wb, QStringLiteral("login"), true);
    DisplaySet(wb, QStringLiteral("frmloginmsg"), false);
    DisplaySet(wb, QStringLiteral("cmdtest"), true);
    enableMain(true);
}

void mdocDocument_MyList_onclick(const QString& outerHtml)
{
    if (outerHtml.contains(QLatin1String("tabout.")))
        TestUrlToIndex(outerHtml);
}

void WBMyList_DocumentComplete(const QString& address)
{
    FrmMain* main = FrmMain::current();
    if (address.isEmpty() || !main)
        return;
    const QString blank = globals().BlankPage;
    const bool isBlank = !blank.isEmpty() && (address == blank || QUrl(address) == pageFileUrl(blank));
    WBAddHtml(main->WBMyList(), isBlank ? myTestsBlankPane() : QString(), true);
}

// --- Test information page ---

void TestUrlToIndex(const QString& outerHtml)
{
    // The action hands back no result, so whether the login succeeded is read from the current
    // user's EMAIL afterwards.
    runAction(QStringLiteral("UrLogin"));
    if (currentUser().EMAIL.isEmpty())
        return;
    const QString waiting = testInfoWaiting();
    mainState().Cache.help = waiting;
    SetByIDValue(mainPane(), QStringLiteral("test_help"), waiting);
    progress(5);
    // The id stands between the two marks, 12 in tabout.12.asp; a link without a number there goes
    // no further.
    const QString id = GetInfoFromUrl(outerHtml, QStringLiteral("tabout."), QStringLiteral(".asp"));
    if (common::num::isNumeric(id))
        TestDllLoad(idOf(id));
}

void TestDllLoad(qint32 id)
{
    // Only the catalogue's tests have a page.
    if (!row(id))
        return;
    MainState& s = mainState();
    s.CurrentTestId = id;
    // The job must name the test before TestDLL_CHK(): when the file is not ready this call ends,
    // and the next step set in installTestActions() calls TestDllLoad() again with testIndex.
    // TestFiles must reach as far as TestEntry, since row() checks only the latter.
    downloadJob().DownloadKind = QLatin1String(kJobTest);
    downloadJob().testIndex = id;
    CompRecord& record = s.TestFiles[id];
    // A test whose code names no file has nothing to fetch: its page asks for the new version.
    if (record.FileName.isEmpty() || TestDLL_CHK(record))
        TestInfoShow(id);
}

void TestInfoShow(qint32 id)
{
    trapped(QStringLiteral("TestInfoShow"), QString::number(id), [id] {
        FrmMain* main = FrmMain::current();
        TestRow* r = row(id);
        if (!main || !r)
            return;
        MainState& s = mainState();
        main->WBPageSet(7);
        CompRecord& record = s.TestFiles[id];
        // The definition is read from the pack once and kept in the record, so later visits skip
        // this. The window is disabled meanwhile, so no second click starts another read.
        if (record.Definition.isEmpty()) {
            main->setEnabled(false);
            record.Definition = CreateTestXML(id, r->code);
            main->setEnabled(true);
            if (record.Definition.isEmpty()) {
                askForNewVersion();
                return;
            }
        }
        // This has to come before readTestRow() and testInfoPage(), which both read from the
        // definition window and would otherwise find the test loaded before.
        loadDefinition(id);
        main->PBs(95);
        CurrentTestRecord& t = currentTest();
        t.id = id;
        t.title = r->title;
        t.needScore = readTestRow(frmWb(), *r);
        const QString page = testInfoPage(frmWb(), id, *r, t.needScore, globals().ImgFolder);
        SetByIDValue(main->WB(), QStringLiteral("test_help"), page);
        s.Cache.help = page;
        // Index 7 needs at least eight entries. The page is selected again below, once its entry
        // has a title and is shown.
        if (s.NavItems.size() > 7) {
            s.NavItems[7].title = QStringLiteral("测验介绍");
            s.NavItems[7].shown = true;
        }
        main->WBPageSet(7);
        // Comments fetched earlier are kept on the row, so coming back shows the page of comments
        // last viewed without a request.
        if (r->notesPage.isEmpty())
            NoteListShow(id, 1, QStringLiteral("notelist"));
        else
            SetByIDValue(main->WB(), QStringLiteral("notelist"), r->notesPage);
        main->PBs(100);
    });
}

void NoteListShow(qint32 idIn, int page, const QString& targetIn)
{
    trapped(QStringLiteral("NoteListShow"), QString::number(idIn), [&] {
        qint32 id = idIn;
        QString target = targetIn;
        // Id 0 asks for the highest test's comments, and these go to notelistx whatever target was
        // passed.
        if (id == 0) {
            id = highestTestId();
            target = QStringLiteral("notelistx");
        }
        platform::WebPane* wb = mainPane();
        SetByIDValue(wb, target, notesWaiting());
        QString answer;
        if (!post(QStringLiteral("/test/note/notelist_zub.asp"), QStringLiteral("ID=%1&page=%2").arg(id).arg(page), answer))
            return;
        const NotesPage notes = readNotes(answer, globals().ImgFolder);
        TestRow* r = row(id);
        // The count is taken from page 1 only and kept on the row: with 42 stored there, page 3
        // builds its bar with 42 and not with its own notes.first.
        if (r && page == 1)
            r->noteCount = notes.first;
        const QString bar = notesBar(r ? r->noteCount : notes.first, notes, page);
        if (r)
            r->notesPage = bar + notes.comments;
        // Only notelist has the paging bar; another target gets the bare comments.
        SetByIDValue(wb, target, target == QLatin1String("notelist") ? bar + notes.comments : notes.comments);
    });
}

void TestCmdSet(qint32 id)
{
    const TestRow* r = row(id);
    platform::WebPane* wb = mainPane();
    if (!r || !wb)
        return;
    // The buttons depend on the login, the row and the server's time, so call this again after one
    // of them changes, as UserCmd_OutlogDel() does after clearing done.
    SetByIDValue(wb, QStringLiteral("cmdtest"), testCmdButtons(id, UserLoginCheck(), *r, globals().ServerTime));
    DisplaySet(wb, QStringLiteral("cmdtest"), true);
}

// --- Test pack and start ---

QString CreateTestXML(qint32 id, const QString& code)
{
    QString definition;
    const bool ran = trapped(QStringLiteral("FrmMain_CreateTestXML"), fourDigits(id), [&] {
        const QString checked = checkedTestCode(code);
        if (!checked.isEmpty())
            definition = readTestPackDefinition(id, checked, progress, globals().ImgFolder);
    });
    // Only a failure while checking or reading comes here; a code that checkedTestCode() turns
    // down leaves the definition empty with ran still true.
    if (!ran) {
        enableMain(true);
        askForNewVersion();
        return {};
    }
    return definition;
}

void UserCmd_TestStart(const QString& fallbackId)
{
    trapped(QStringLiteral("FrmMain_UserCmd_TestStart"), {}, [&] {
        runAction(QStringLiteral("UrLogin"));
        // The login window may have been closed without a login, so the state is checked again
        // after the action.
        if (!UserLoginCheck()) {
            runAction(QStringLiteral("ShowLoginMsg"));
            return;
        }
        platform::WebPane* wb = mainPane();
        enableMain(false);
        // The button's name attribute carries the test id. If cmdteststart is absent and
        // cmdtestagain is named 12, test 12 starts; the caller's id counts only when neither gives
        // one.
        QString id = GetByIDValue(wb, QStringLiteral("cmdteststart"), QStringLiteral("name"));
        if (id.isEmpty())
            id = GetByIDValue(wb, QStringLiteral("cmdtestagain"), QStringLiteral("name"));
        if (id.isEmpty())
            id = fallbackId;
        // The buttons go only when the test has started; after a refusal they remain for another
        // try.
        if (common::num::isNumeric(id) && TestStart(idOf(id)))
            DisplaySet(wb, QStringLiteral("cmdtest"), false);
        enableMain(true);
    });
}

bool TestStart(qint32 id)
{
    bool started = false;
    trapped(QStringLiteral("FrmMain_TestStart"), QStringLiteral("vIndex=") + QString::number(id), [&] {
        const QString body = QStringLiteral("id=") + URLEnCode(QString::number(id));
        QString answer;
        if (!post(QStringLiteral("/test/zub_donecheck.asp"), body, answer))
            return;
        const DoneCheck check = readDoneCheck(answer);
        // An answer without points ends here, before the member's score or the needed score is
        // overwritten.
        if (!check.points)
            return;
        currentUser().SCORE = check.own;
        currentTest().needScore = check.need;
        switch (check.outcome) {
        case DoneCheck::NeedPoints:
            // This case never starts the test; Yes only opens the score page, and the member has
            // to start again afterwards.
            if (platform::msgBox(pointsQuestion(check.need, check.own), platform::mb::YesNo + platform::mb::Question, kTitle) == platform::mb::Yes) {
                if (FrmMain* main = FrmMain::current())
                    main->openBrowserWindow(globals().ServiceUrl + QStringLiteral("/user/score.asp"));
            }
            return;
        case DoneCheck::NewRun: {
            QString start;
            if (!post(QStringLiteral("/test/test_start.asp"), body, start))
                return;
            // A new run must also be registered by this second request, which answers "True" or
            // the message to show.
            if (start == QLatin1String("True"))
                started = TestStart_New(id, 0, {});
            else
                platform::msgBox(start, platform::mb::Critical, kTitle);
            return;
        }
        case DoneCheck::Resume:
            // A resumed run skips that request and takes the step and the earlier answers from the
            // check.
            started = TestStart_New(id, check.step, check.keys);
            return;
        case DoneCheck::Refused:
            return;
        }
    });
    return started;
}

bool TestStart_New(qint32 id, qint32 step, const QString& answers)
{
    bool started = false;
    trapped(QStringLiteral("FrmMain_TestStart_New"), QStringLiteral("vIndex=") + QString::number(id), [&] {
        progress(10);
        const TestRow* r = row(id);
        // The definition must have been read already, as TestInfoShow() does; without it the start
        // ends with false and the main window stays visible.
        if (!r || !loadDefinition(id))
            return;
        const StartContent content = readStartContent(frmWb(), progress);
        progress(100);
        // The earlier answers are fitted to the number of items just read; a new run comes with
        // step 0 and no answers.
        fillCurrentTest(content, id, r->title, step, answers.isEmpty() ? QString() : resumeAnswers(answers, int(content.items.size())));
        if (FrmMain* main = FrmMain::current())
            main->hide();
        // The test window opens last, when the current test is filled and the main window is
        // hidden.
        runAction(QStringLiteral("FrmTestShow"), QString::number(id));
        started = true;
    });
    return started;
}

void installTestActions()
{
    // Every action receives one text. Most turn it into an id with idOf(), while
    // UserCmd_TestStart() takes it as it is, being only the fallback id.
    setAction(QStringLiteral("TestTopList"), [](const QString&) { mainState().Cache.welcome = TestTopList(); });
    setAction(QStringLiteral("GetMyTestList"), [](const QString&) { GetMyTestList(); });
    setAction(QStringLiteral("UserCmd_OutlogDel"), [](const QString& id) { UserCmd_OutlogDel(idOf(id)); });
    setAction(QStringLiteral("TestUrlToIndex"), [](const QString& html) { TestUrlToIndex(html); });
    setAction(QStringLiteral("TestDllLoad"), [](const QString& id) { TestDllLoad(idOf(id)); });
    setAction(QStringLiteral("TestCmdSet"), [](const QString& id) { TestCmdSet(idOf(id)); });
    setAction(QStringLiteral("UserCmd_TestStart"), [](const QString& id) { UserCmd_TestStart(id); });
    // "id,page,target", or a paging link of the comments of the current test.
    setAction(QStringLiteral("NoteListShow"), [](const QString& argument) {
        if (argument.contains(QLatin1String("nl."))) {
            // A link without a usable page number is ignored and the comments shown stay in place.
            if (const int page = notesLinkPage(argument); page > 0)
                NoteListShow(mainState().CurrentTestId, page, QStringLiteral("notelist"));
            return;
        }
        const QStringList parts = argument.split(QLatin1Char(','));
        // "12,2,notelistx" shows page 2 of test 12 in notelistx; "12" alone gives page 1 in
        // notelist; an empty text gives id 0 and so the highest test. A page below 1 is raised to
        // 1.
        NoteListShow(idOf(parts.value(0)), std::max(1, idOf(parts.value(1))), parts.value(2, QStringLiteral("notelist")));
    });
    // After the download the same check runs again with the id stored in the job, and this time
    // leads on to the information page if the file passes.
    setNextStep(QLatin1String(kJobTest), [] { TestDllLoad(downloadJob().testIndex); });
}

} // namespace zub
