// The report window against the real service: the report of an uploaded result, the paid
// print into a PDF file, saving and reopening a report file for its owner only, and links.
#include "ResultFixture.h"

#include "client/core/FileDlg.h"
#include "client/core/ClientActions.h"
#include "client/windows/FrmNote.h"
#include "client/windows/FrmSaveData.h"
#include "client/windows/FrmSingleExp.h"
#include "client/core/WindowSeams.h"
#include "common/Scrambler.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"
#include "service/ReportFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace qemm;

// Runs the report window against the test service and checks both sides: the client's member, test
// table and panes, and the service's store and request log. The tests start from openReport(),
// which uploads a result and waits for its report, or from a plain login where no such report is
// wanted. Answers for message boxes and file dialogs are queued before the click that raises them.
// Pages and prints arrive later than the call that asks for them, so the tests wait for a visible
// sign before they compare anything.
class ReportWindow : public ResultTest {
protected:
    // The member's result of test 304 (its row marked paid) accepted by the service, and the
    // report window that opened on it with the report loaded.
    FrmSingleExp* openReport()
    {
        loginZhang();
        member().AssignedTests = 1; // no wait for the analysis
        // The row has to exist before the upload, which takes its index; the tests later read the
        // print fee from the same row.
        m_row = road::addTestRow(304, 7);
        ResultFields f;
        f.UserName = member().UserName;
        f.TestId = 304;
        f.ListNumber = QString::number(member().ListNumber);
        f.UserIndex = member().UserIndex;
        f.Answers = QStringLiteral("123412");
        f.Times = QStringLiteral("900.800.700.600.500.400.");
        // The window is not created here: with true as the last argument the upload leads to it,
        // and existing() below picks it up.
        if (!SaveToMDB(m_row, common::CyptSimple(buildResultRec(f, false)), true))
            return nullptr;
        FrmSingleExp* w = FrmSingleExp::existing();
        // "No." stands in the finished report. A window that is missing or still without that text
        // after the wait gives null, which the callers stop on.
        if (!w || !loaded(w->WB(1), QStringLiteral("No.")))
            return nullptr;
        return w;
    }

    static bool loaded(platform::WebPane* pane, const QString& text)
    {
        // Both conditions are needed: a pane that has stopped loading may still show an earlier
        // page, and the text may appear before loading has ended. A null pane gives false at once,
        // a page that never comes gives false after 60 seconds.
        return pane && platform::waitUntil([&] { return !pane->isLoading() && pane->documentText().contains(text); }, 60000);
    }

    // Index into testTable() of the row for test 304, valid once openReport() has run.
    int m_row = 0;
};

namespace {

// A report page carrying the ways pages have been made to run script or leave: each one that
// works asks the service for /leak with its number.
QString attackPage(const QString& site)
{
    // Ends in an open "+", so that each use below adds its own quoted number: with '4' the script
    // asks for <site>/leak?4, and the request log tells which part of the page ran.
    const QString leak = QStringLiteral("new Image().src='%1/leak?'+").arg(site);
    const QString frame = QStringLiteral("data:text/html,<script>%1'frame'</script>").arg(leak);
    // Some tags are split by another tag, as in o<iframe>nerror: taking out the inner tag in a
    // single pass would join the rest into a working handler. Others hide the scheme behind a
    // character reference or move the base address. The links have ids and a height of 30 pixels
    // so that a test can click them, and "No. 7" is the text the tests wait for.
    return QStringLiteral(
               "<p id=text>报告编号 No. 7</p>"
               "<img src=x o<iframe>nerror=\"%1'1'\">"
               "<a id=v2 href=\"java<embed>script:%1'2'\" style='display:block;height:30px'>two</a>"
               "<scr< script>ipt>%1'3'</scr< script>ipt>"
               "<img/src/onerror=%1'4'>"
               "<a id=v5 href=\"jav&#x61;script:%1'5'\" style='display:block;height:30px'>five</a>"
               "<base href=\"%2/leak/6/\"><a id=v6 href=\"x.asp\" style='display:block;height:30px'>six</a>"
               "<meta http-equiv=refresh content=\"0;url=%2/leak?7\">"
               "<object data=\"%3\"></object>"
               "<embed src=\"%3\" type=text/html>"
               "<iframe srcdoc=\"<script>%1'10'</script>\"></iframe>"
               "<svg><script>%1'11'</script></svg>"
               "<noscript><p title=\"</noscript><img src=x onerror=%1'12'>\"></noscript>"
               "<a id=v13 href=\"%2/leak?13\" style='display:block;height:30px'>thirteen</a>"
               "<script>%1'14'</script><style>@import '%2/leak?15';</style>")
        .arg(leak, site, frame);
}

// The centre of an element of a pane, in its view's coordinates.
QPoint centreOf(platform::WebPane* pane, const QString& id)
{
    // The rectangle is relative to the visible part of the page, as mouse positions in the view
    // are. An element from 10 to 110 across and 40 to 70 down gives (60, 55). Anything but a list
    // of two values gives the point (0, 0).
    const QVariantList xy = pane->evaluate(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                          ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                               .arg(id))
                                .toList();
    return xy.size() == 2 ? QPoint(int(xy[0].toDouble()), int(xy[1].toDouble())) : QPoint();
}

QWidget* input(platform::WebPane* pane)
{
    // The web view hands its input to a child widget, its focus proxy, so a simulated click has to
    // go there. The view itself serves while there is no proxy.
    QWidget* proxy = pane->view()->focusProxy();
    return proxy ? proxy : pane->view();
}

// What of the page could still run or point elsewhere, counted in the document as shown (the
// body element itself is the window's own template).
int liveParts(platform::WebPane* pane)
{
    // Adds the elements that could run or redirect to the attributes whose name begins with "on"
    // or whose value begins with a script, data or file scheme. A page with one script element and
    // one onclick attribute counts 2. Attributes are looked up on the descendants of the body, so
    // the body's own are left out.
    return pane
        ->evaluate(QStringLiteral(
            "(function(){var n=document.querySelectorAll('script,iframe,object,embed,base,svg,noscript,"
            "meta[http-equiv=refresh]').length;var all=document.body.getElementsByTagName('*');"
            "for(var i=0;i<all.length;++i){for(var j=0;j<all[i].attributes.length;++j){var a=all[i].attributes[j];"
            "if(/^on/i.test(a.name)||/^\\s*(javascript|data|file):/i.test(a.value))++n;}}return n;})()"))
        .toInt();
}

} // namespace

// Goes through the whole payment once, with two questions and a fee of 5, and then prints again to
// show that the paid state is remembered.
TEST_F(ReportWindow, PrintingChargesTheFeeOnceAndPrintsToAPdfFile)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->WB(1)->documentText().contains(QStringLiteral("KorvaneOrlith")));
    EXPECT_EQ(w->browserTag(1), QString());
    // Taken after the report has loaded and before the print, so that the difference below is the
    // print fee alone.
    const int balance = member().Balance;

    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("是否确定要付费打印本测验结果？"));
    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("是否确定立即开始打印本测验结果？"));
    w->PicSubCmd_MouseDown(2);
    // The print runs on after the click has returned; a file name in lastPrintFile() is the sign
    // that it has finished.
    ASSERT_TRUE(platform::waitUntil([] { return !lastPrintFile().isEmpty(); }, 120000));
    const QString first = lastPrintFile();
    QFile pdf(first);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_EQ(member().Balance, balance - 5);
    // The fee is also noted in the test's row. The second print finds it there and leaves out the
    // payment question.
    EXPECT_EQ(testTable()[m_row].DoneFieldA, 5);
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp")).size(), 1);

    // A second print asks only whether to print, and charges nothing.
    m_tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("是否确定立即开始打印本测验结果？"));
    // Going back to the first tab makes the next click on tab 2 a change of tab again.
    w->PicSubCmd_MouseDown(1);
    w->PicSubCmd_MouseDown(2);
    // The second print is recognised by its new file name, so two prints must not share one.
    ASSERT_TRUE(platform::waitUntil([&] { return lastPrintFile() != first; }, 120000));
    EXPECT_TRUE(QFile::exists(lastPrintFile()));
    EXPECT_EQ(member().Balance, balance - 5);
    // The log has not been cleared since the first print, so a count of 1 covers both.
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp")).size(), 1);
}

// Saves through the save page, opens the file through the open page, and then changes the
// logged-in member to see the same file turned away.
TEST_F(ReportWindow, ASavedReportReopensForItsOwnerOnly)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    QTemporaryDir files;
    FileDlgScript dialogs;

    // Tab 3 shows the save page, whose link saves the report.
    w->PicSubCmd_MouseDown(3);
    // A tab's number is not its pane's number: the tag of the tab names the pane, and is read
    // after the click that shows the tab.
    platform::WebPane* savePage = w->WB(w->tabTag(3).toInt());
    ASSERT_TRUE(loaded(savePage, QStringLiteral("保存")));
    // The chosen name has no ending on purpose; the file is expected as mine.qem.
    dialogs.choose(files.path() + QStringLiteral("/mine"));
    // The handler is given the link's HTML directly, without a mouse click; the address in it
    // selects saving.
    w->mdocDocument_onclick(QStringLiteral("<a href=\"/qem/pri/filesave.asp?id=304\">保存结果</a>"), savePage);
    const QString saved = files.path() + QStringLiteral("/mine.qem");
    ASSERT_TRUE(QFile::exists(saved));
    ASSERT_EQ(dialogs.dialogs().size(), 1);
    EXPECT_TRUE(dialogs.dialogs().first().save);
    EXPECT_EQ(dialogs.dialogs().first().patterns, QStringList{QStringLiteral("*.qem")});

    // Tab 4 opens it again, without asking the service for the report.
    w->PicSubCmd_MouseDown(4);
    platform::WebPane* openPage = w->WB(w->tabTag(4).toInt());
    ASSERT_TRUE(loaded(openPage, QStringLiteral("导入")));
    // Drops the requests made for the original report, so that the check below sees just those
    // caused by opening the file.
    m_service.clearLog();
    dialogs.choose(saved);
    w->mdocDocument_onclick(QStringLiteral("<a href=\"/qem/pri/fileopen.asp\">打开</a>"), openPage);
    EXPECT_TRUE(openPage->bodyText().contains(QStringLiteral("No."))) << openPage->bodyText().toStdString();
    EXPECT_TRUE(m_service.requestsTo(QStringLiteral("/qem/pri/qem_web_exp.asp")).isEmpty());
    EXPECT_EQ(openPage->evaluate(QStringLiteral("document.getElementsByTagName('script').length")).toInt(), 0);

    // Another member who opens the file is told it is not theirs.
    member().UserName = QStringLiteral("wangfang");
    // The owner text is the name followed by the index, and a file keeps one character of it per
    // 600 characters of page. A short report may therefore hold just the beginning, and "wangfang"
    // already differs from the saved owner in its first letter.
    member().UserIndex = QStringLiteral("10002");
    dialogs.choose(saved);
    w->mdocDocument_onclick(QStringLiteral("<a href=\"/qem/pri/fileopen.asp\">打开</a>"), openPage);
    EXPECT_TRUE(openPage->bodyText().contains(QStringLiteral("身份验证失败，您只能打开自己的测评结果")));
    EXPECT_FALSE(openPage->bodyText().contains(QStringLiteral("No.")));
    EXPECT_EQ(dialogs.failures(), 0);
}

// Feeds link HTML to the click handler and compares what reaches the browser, which a recorder
// stands in for.
TEST_F(ReportWindow, LinksOutsideTheServiceGoToTheBrowserWhenTheyAreWebAddresses)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    w->PicSubCmd_MouseDown(7);
    platform::WebPane* page = w->WB(w->tabTag(7).toInt());
    ASSERT_TRUE(loaded(page, QStringLiteral("KorvaneOrlith")));
    platform::ShellRecorder shell;
    const QString site = state().MainSite;
    struct Case {
        QString link;
        QString opened; // the address the browser gets, or empty
    };
    const Case cases[] = {
        {QStringLiteral("<a href=\"http://example.org/about\">x</a>"), QStringLiteral("http://example.org/about")},
        {QStringLiteral("<a href=\"https://example.org/a.pdf\">x</a>"), QStringLiteral("https://example.org/a.pdf")},
        // Anything else is an address relative to the page: never a file of the machine.
        {QStringLiteral("<a href=\"file:///etc/passwd\">x</a>"), site + QStringLiteral("/qem/pri/file:///etc/passwd")},
        {QStringLiteral("<a href=\"javascript:run()\">x</a>"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // The recorder's list grows over the cases, so each case is judged by what it adds.
        const QStringList before = shell.opened();
        EXPECT_FALSE(w->mdocDocument_onclick(c.link, page));
        const QStringList after = shell.opened();
        if (c.opened.isEmpty()) {
            EXPECT_EQ(after, before);
        } else {
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after.last(), c.opened);
        }
    }
    // The file link had become a web address before it got to the shell, so there was nothing for
    // the shell to refuse.
    EXPECT_TRUE(shell.refused().isEmpty());
    // The report stays.
    EXPECT_TRUE(w->WB(1)->documentText().contains(QStringLiteral("No.")));
}

// Follows the normal close of a window whose report arrived, then sends the feedback window to a
// page from elsewhere.
TEST_F(ReportWindow, ClosingAGoodReportLeadsToTheFeedbackPageWhichKeepsForeignPagesOut)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    w->Unload();
    auto* note = form<FrmNote>(QStringLiteral("FrmNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(loaded(note->WB(), QStringLiteral("KorvaneOrlith")));
    EXPECT_TRUE(note->WB()->url().toString().startsWith(state().MainSite + QStringLiteral("/qem/pri/qem_noted.asp?nm=")));
    EXPECT_TRUE(note->caption().endsWith(QStringLiteral(" - QEM 专业心理测验结果 - 用户反馈")));

    // A page of another site that does not name the service ends on the blank page.
    QTemporaryDir dir;
    QFile foreign(dir.path() + QStringLiteral("/other.htm"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<html><body><p>somebody else</p></body></html>");
    foreign.close();
    note->WB()->navigate(QUrl::fromLocalFile(foreign.fileName()));
    // The foreign page may show for a moment before the window replaces it, hence a wait instead
    // of a direct comparison.
    EXPECT_TRUE(platform::waitUntil([&] { return note->WB()->url().toString() == QLatin1String("about:blank"); }, 30000))
        << note->WB()->url().toString().toStdString();
}

// The counterpart to the normal close: no result is uploaded, so the service has nothing to report
// on and the window is opened directly.
TEST_F(ReportWindow, AReportThatNeverCameEndsWithANoticeAndNoFeedbackPage)
{
    loginZhang();
    road::addTestRow(304, 7);
    ShowReportWindow();
    FrmSingleExp* w = FrmSingleExp::existing();
    ASSERT_NE(w, nullptr);
    // No result: the service answers its waiting page, which the window replaces.
    ASSERT_TRUE(platform::waitUntil([&] { return w->browserTag(1) == QLatin1String("fail"); }, 60000));
    // With the tag "fail" on the first pane, closing shows a notice in place of the feedback
    // window. A report that arrived leaves that tag empty.
    w->Unload();
    EXPECT_EQ(form(QStringLiteral("FrmNote")), nullptr);
    ASSERT_FALSE(m_tips.boxes().isEmpty());
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("未能为你顺利制作出测验结果分析报告")));
    // The request is marked as dealt with although no feedback page was opened.
    EXPECT_TRUE(reportRequest().NoteWritten);
}

// The paid print's questions and payment: a balance below the fee never reaches the payment
// page, a refused or failed payment charges nothing, and only a cancelled question stops (a
// box that went without any answer does not hold the member back).
TEST_F(ReportWindow, PrintingWithTooLittleMoneyARefusalOrNoAnswer)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    const QString payPage = QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp");
    const QString payQuestion = QStringLiteral("是否确定要付费打印本测验结果？");
    const QString printQuestion = QStringLiteral("是否确定立即开始打印本测验结果？");
    using A = platform::TipBoxAnswer;
    // One print attempt: the balance it starts from, how the payment page is made to behave, the
    // answers given, and what must have happened afterwards. A negative payRequests means at least
    // one request, with no exact number.
    struct Case {
        const char* name;
        qint64 balance;
        std::function<void()> switches;
        QList<std::pair<A, QString>> answers;
        QString shown;    // a box that must have been shown
        int payRequests;  // requests that reached the payment page
        qint32 balanceAfter;
        bool printed;
    };
    // The fee is 5, so a balance of 4 is stopped in the client with no request, while 5 is just
    // enough to reach the payment question. In the last case both boxes go unanswered, yet the fee
    // is taken, leaving 0, and the print is made.
    const QList<Case> cases = {
        {"balance 4: the balance question", 4, [] {}, {{A::Cancel, QStringLiteral("本服务需要花费 5.00 元")}},
         QStringLiteral("您当前帐上余额仅为 <b>4.00</b> 元"), 0, 4, false},
        {"payment question cancelled", 5, [] {}, {{A::Cancel, payQuestion}}, payQuestion, 0, 5, false},
        {"payment refused", 5, [this, payPage] { m_service.answerNext(payPage, 1, QStringLiteral("帐户余额不足！")); },
         {{A::Confirm, payQuestion}}, QStringLiteral("帐户余额不足！"), 1, 5, false},
        {"payment page failing", 5, [this, payPage] { m_service.failNext(payPage, -1); }, {{A::Confirm, payQuestion}},
         QStringLiteral("导致本次付费失败"), -1, 5, false},
        {"no answer to either question", 5, [] {}, {{A::NoAnswer, payQuestion}, {A::NoAnswer, printQuestion}},
         QStringLiteral("您已经成功为此服务交付费用"), 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks the print as unpaid again; a fee left in the row would make the payment question
        // disappear.
        testTable()[m_row].DoneFieldA = 0;
        const qint64 before = store().memberByIndex(memberIndex())->balance;
        // The store is moved by a difference, not set: the first case ends at 4, so the second
        // credits 1 to reach 5. The client's own copy is set to the same value next, so that both
        // sides start equal.
        store().credit(memberIndex(), c.balance - before, QStringLiteral("adjust"), QString(), QStringLiteral("2026-03-02 10:00:00"));
        member().Balance = qint32(c.balance);
        // A payment page told to fail must not go on failing in the next case, so the switches are
        // cleared before the case sets its own.
        m_service.clearSwitches();
        m_service.clearLog();
        c.switches();
        const QString printedBefore = lastPrintFile();
        // A fresh script for each case, so that the boxes shown and the answers left over belong
        // to this case.
        ScriptedTips tips;
        for (const auto& [answer, text] : c.answers)
            tips.answer(answer, text);

        w->PicSubCmd_MouseDown(1);
        w->PicSubCmd_MouseDown(2);
        // A print that should happen is waited for; one that should not gives no sign, so two
        // seconds are allowed in which a wrong one could show up.
        if (c.printed)
            EXPECT_TRUE(platform::waitUntil([&] { return lastPrintFile() != printedBefore; }, 120000));
        else
            platform::pumpFor(2000);

        bool shown = false;
        for (const platform::TipBoxRecord& box : tips.boxes())
            shown = shown || box.html.contains(c.shown);
        EXPECT_TRUE(shown);
        // No answer may be left over: that proves the expected questions were really asked.
        EXPECT_EQ(tips.pendingAnswers(), 0);
        // The failing page may be asked more than once, so that case sets a lower limit instead of
        // a number.
        if (c.payRequests >= 0)
            EXPECT_EQ(transfers(payPage), c.payRequests);
        else
            EXPECT_GE(transfers(payPage), 1);
        EXPECT_EQ(member().Balance, c.balanceAfter);
        EXPECT_EQ(store().memberByIndex(memberIndex())->balance, c.balanceAfter);
        // An unchanged balance means nothing was paid, so the row stays at 0. When 5 drops to 0
        // the row must show the fee of 5.
        EXPECT_EQ(testTable()[m_row].DoneFieldA, c.balanceAfter == c.balance ? 0 : 5);
        EXPECT_EQ(lastPrintFile() != printedBefore, c.printed);
    }
}

// Opens a file made outside the client, with a page full of script and redirects, and checks the
// document, the clicks, the shell and the service's log for effects.
TEST_F(ReportWindow, ASavedReportFromAnywhereRunsNothingReadsNothingAndSendsNoLink)
{
    FrmSingleExp* w = openReport();
    ASSERT_NE(w, nullptr);
    QTemporaryDir files;
    const QString path = files.path() + QStringLiteral("/forged.qem");
    QFile forged(path);
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    // The file carries the logged-in member's own name and index, so it passes the owner check and
    // its page is really shown. With another owner the test would see the refusal text and prove
    // nothing about the page.
    forged.write(service::ReportFile::encode(attackPage(state().MainSite), member().UserName + member().UserIndex));
    forged.close();

    w->PicSubCmd_MouseDown(4);
    platform::WebPane* openPage = w->WB(w->tabTag(4).toInt());
    ASSERT_TRUE(loaded(openPage, QStringLiteral("导入")));
    FileDlgScript dialogs;
    dialogs.choose(path);
    // Cleared before the file is opened, because parts of the page could send their request while
    // it loads, before a click.
    m_service.clearLog();
    w->mdocDocument_onclick(QStringLiteral("<a href=\"/qem/pri/fileopen.asp\">打开</a>"), openPage);
    ASSERT_TRUE(openPage->bodyText().contains(QStringLiteral("No. 7"))) << openPage->bodyText().toStdString();
    EXPECT_TRUE(openPage->isInert());
    // Not a local file, so nothing in it can read one.
    EXPECT_NE(openPage->evaluate(QStringLiteral("location.protocol")).toString(), QStringLiteral("file:"));
    EXPECT_EQ(liveParts(openPage), 0);

    platform::ShellRecorder shell;
    QSignalSpy clicks(openPage, &platform::WebPane::linkClicked);
    // Kept to compare with after the clicks: a link, a refresh or a moved base address that worked
    // would change it.
    const QUrl shown = openPage->url();
    for (const char* id : {"v2", "v5", "v6", "v13"})
        QTest::mouseClick(input(openPage), Qt::LeftButton, {}, centreOf(openPage, QLatin1String(id)));
    // Gives late effects, such as a timed refresh or an image that fails to load, time to reach
    // the service before the log is read.
    platform::pumpFor(2000);
    EXPECT_EQ(openPage->url(), shown) << openPage->url().toString().left(80).toStdString() << " / "
                                      << shown.toString().left(80).toStdString();
    // The pane is inert, so even the plain web link v13 is not reported to the window.
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(shell.opened().isEmpty());
    QStringList leaks;
    // The prefix covers both forms of request: /leak with a number in the query, and /leak/6/ as
    // the folder set by the base element.
    for (const service::LogEntry& e : m_service.requestLog())
        if (e.path.startsWith(QStringLiteral("/leak")))
            leaks << e.path + QLatin1Char('?') + e.query;
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialogs.failures(), 0);
}

// Sends the same page to the service's own open page and shows the answer in a bare pane, so the
// cleaning seen here is the service's and not the report window's.
TEST_F(ReportWindow, TheServiceShowsASavedReportCleanedAndUnderAStrictPolicy)
{
    loginZhang();
    const QByteArray file = service::ReportFile::encode(attackPage(m_service.baseUrl()), QStringLiteral("zhangwei10001"));
    platform::WebPane pane;
    pane.resize(800, 600);
    pane.show();
    QSignalSpy clicks(&pane, &platform::WebPane::linkClicked);
    m_service.clearLog();
    // The file itself is the body of the request, sent as raw bytes.
    pane.navigatePost(QUrl(m_service.url(QStringLiteral("/qem/pri/fileopen.asp"))), file,
                      "Content-Type: application/octet-stream");
    ASSERT_TRUE(loaded(&pane, QStringLiteral("No. 7")));
    const QUrl shown = pane.url();
    EXPECT_EQ(liveParts(&pane), 0);
    // An equal address shows that the base element of the page has no effect, so the relative link
    // v6 resolves next to the page and not under /leak/6/.
    EXPECT_EQ(pane.evaluate(QStringLiteral("document.baseURI")).toString(), shown.toString());
    for (const char* id : {"v2", "v5", "v6"})
        QTest::mouseClick(input(&pane), Qt::LeftButton, {}, centreOf(&pane, QLatin1String(id)));
    platform::pumpFor(2000);
    // Unlike the inert pane, this one may report clicks through the signal, but it must not follow
    // them by itself.
    EXPECT_EQ(pane.url(), shown);
    QStringList leaks;
    for (const service::LogEntry& e : m_service.requestLog())
        if (e.path.startsWith(QStringLiteral("/leak")))
            leaks << e.path + QLatin1Char('?') + e.query;
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join(QLatin1Char(' ')).toStdString();
    // The clicked links reach the program as web addresses, never as script.
    for (const QList<QVariant>& click : clicks)
        EXPECT_EQ(shown.resolved(QUrl(platform::linkTarget(click.at(0).toString()))).scheme(), QStringLiteral("http"))
            << click.at(0).toString().toStdString();
    const QList<service::LogEntry> opens = m_service.requestsTo(QStringLiteral("/qem/pri/fileopen.asp"));
    // One request is the post above; a second would mean that a click or a refresh had loaded the
    // page again.
    ASSERT_EQ(opens.size(), 1);
}
