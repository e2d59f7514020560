// The rules under which a test's introduction opens, the main window's two working side
// buttons, and the developer account's account menu, in a client logged in for real.
#include "client_login/LoginFixture.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "common/Scrambler.h"
#include "common/ServiceDefaults.h"
#include "client/core/SeamCalls.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QMenu>
#include <QTest>

using namespace qemm;
using platform::TipBoxAnswer;

namespace {

// A row of the test table with the test's name for this test (the sample catalogue's own row of
// the id, when it holds one, takes the name).
int addRow(qint32 id, const QString& name, qint32 charged = 0, qint32 used = 2)
{
    // Rows count from 1, so the loop runs up to and including testRowCount(); the callers use row
    // 0 to mean no test at all.
    for (int row = 1; row <= testRowCount(); ++row) {
        if (testTable()[row].TestId != id)
            continue;
        // A row that already holds the id keeps its index and has its name, charge and used state
        // overwritten, so the id never stands in the table twice and sample values cannot affect a
        // case.
        testTable()[row].TestName = name;
        testTable()[row].Charged = charged;
        testTable()[row].UsedState = used;
        return row;
    }
    TestRec r;
    r.TestId = id;
    r.TestName = name;
    r.Charged = charged;
    r.UsedState = used;
    testTable().append(r);
    // The record was appended last, so the new count is also its index. Later calls append behind
    // it, which keeps the row numbers the tests hold valid.
    return testRowCount();
}

// The box of a tip-box record as a test expects it.
struct Box {
    // A fragment of the box's HTML, not the whole of it: the question texts below start in the
    // middle of their picture tag.
    const char* text;
    bool modal;
    bool onTop;
    int timeOut;
    bool buttons;
};

void expectBoxes(const QList<platform::TipBoxRecord>& seen, const QList<Box>& expected)
{
    // The size check ends this helper before the loop could index past the shorter list. It does
    // not end the calling test, which goes on with its own checks.
    ASSERT_EQ(seen.size(), expected.size());
    for (int i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].html.contains(QString::fromUtf8(expected[i].text))) << seen[i].html.toStdString();
        EXPECT_EQ(seen[i].modal, expected[i].modal);
        EXPECT_EQ(seen[i].onTop, expected[i].onTop);
        EXPECT_EQ(seen[i].timeOut, expected[i].timeOut);
        EXPECT_EQ(seen[i].showButtons, expected[i].buttons);
        // A question's picture comes from the assistant site.
        if (expected[i].buttons) {
            // The picture's address must start with the assistant site from the client state. The
            // fragment in the expected text covers only the path, so the host is checked here.
            EXPECT_TRUE(seen[i].html.contains(QStringLiteral("<img src=") + state().AssistantSite + QStringLiteral("/i/ext/chm.gif")));
        }
    }
}

} // namespace

using MainWindowActions = LoginTest;

// Table-driven: each case sets the platform, the used states and the selection, scripts the
// member's answers, calls ShowTestAbout once, and then compares the boxes shown and the window
// call recorded.
TEST_F(MainWindowActions, ShowTestAboutOpensTheIntroductionUnderItsRules)
{
    ASSERT_NE(loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")), nullptr);
    // The caller's own window; the introduction that a question leads to belongs to the main window.
    platform::Form* caller = FrmLogin::current();
    // The login form still exists after the login and differs from the main window, so the
    // recorded owner tells which of the two an introduction was opened for.
    ASSERT_NE(caller, nullptr);
    const int r101 = addRow(101, QStringLiteral("甲测验"));
    const int r258 = addRow(258, QStringLiteral("乙测验"));
    const int r259 = addRow(259, QStringLiteral("丙测验"));
    const int r237 = addRow(237, QStringLiteral("丁测验"));

    const Box choose{"请先在测验列表中选择您要查看的心理测验！", false, true, 5, false};
    const Box oldSystem{"当前测验工具《丁测验》不能在Win98/95以下系统中使用！", true, false, 25, false};
    const Box firstThese{"在使用《甲测验》之前，<br>请先使用《乙测验》和《丙测验》！", true, false, 5, false};
    const Box ask258{"/i/ext/chm.gif height=16 width=16> 是否现在就开始使用《乙测验》？", true, false, 25, true};
    const Box ask259{"/i/ext/chm.gif height=16 width=16> 是否现在就开始使用《丙测验》？", true, false, 25, true};
    // One situation and its outcome. In used258 and used259, 1 stands for a used test and 2 for
    // one not used yet. Each modal box takes one entry of answers, in the order shown; the
    // non-modal request to choose a test takes none.
    struct Case {
        const char* what;
        int row;
        const char* platformId;
        qint32 charged101;
        qint32 used258, used259;
        QList<TipBoxAnswer> answers;
        QList<Box> boxes;
        int opened;        // the row whose introduction opens (0: none)
        const char* owner; // the introduction's owner
    };
    // Example, 101 with 258 used: used258 is 1 and used259 is 2. The notice still names both tests
    // and runs out, the question then offers only 259, and Confirm opens r259 for FrmTestList
    // although r101 was asked for. With neither used, 258 is offered first. A charged 101 opens at
    // once, even with both unused.
    const Case cases[] = {
        {"no row", 0, "2", 0, 1, 1, {}, {choose}, 0, ""},
        {"237 on an old system", r237, "1", 0, 1, 1, {TipBoxAnswer::TimeOut}, {oldSystem}, 0, ""},
        {"237 elsewhere", r237, "2", 0, 1, 1, {}, {}, r237, "FrmLogin"},
        {"101, neither used, accepted", r101, "2", 0, 2, 2, {TipBoxAnswer::TimeOut, TipBoxAnswer::Confirm}, {firstThese, ask258}, r258, "FrmTestList"},
        {"101, 258 used, accepted", r101, "2", 0, 1, 2, {TipBoxAnswer::TimeOut, TipBoxAnswer::Confirm}, {firstThese, ask259}, r259, "FrmTestList"},
        {"101, 259 used, declined", r101, "2", 0, 2, 1, {TipBoxAnswer::TimeOut, TipBoxAnswer::Cancel}, {firstThese, ask258}, 0, ""},
        {"101, both used", r101, "2", 0, 1, 1, {}, {}, r101, "FrmLogin"},
        {"101 charged", r101, "2", 1, 2, 2, {}, {}, r101, "FrmLogin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // System, table and selection are shared by all cases, so each of them is set anew here;
        // otherwise a case would inherit the values of the one before it.
        state().SysInfo.platformId = QLatin1String(c.platformId);
        testTable()[r101].Charged = c.charged101;
        testTable()[r258].UsedState = c.used258;
        testTable()[r259].UsedState = c.used259;
        selection().SelectedTest = c.row;
        // Without a row the id is set to 999, a marker value that has to survive the call
        // unchanged.
        selection().SelectedTestId = c.row > 0 ? testTable()[c.row].TestId : 999;
        // A copy, taken before the call, because ShowTestAbout may change the shared selection.
        const Selection before = selection();
        ScriptedTips tips;
        for (TipBoxAnswer a : c.answers)
            tips.answer(a);
        // A fresh recorder for each case, so that calls()[0] below can only come from this case's
        // call.
        SeamRecorder seams;

        ShowTestAbout(c.row, caller);

        expectBoxes(tips.boxes(), c.boxes);
        // When nothing opens, after a notice or a declined question alike, the selection must stay
        // as the caller left it.
        if (c.opened == 0) {
            EXPECT_TRUE(seams.calls().isEmpty()) << seams.names().join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(selection().SelectedTest, before.SelectedTest);
            EXPECT_EQ(selection().SelectedTestId, before.SelectedTestId);
            continue;
        }
        // Exactly one window call is required before calls()[0] is read; a failure here ends the
        // whole test.
        ASSERT_EQ(seams.names(), QStringList{QStringLiteral("ShowIntroductionWindow")});
        EXPECT_EQ(seams.calls()[0].owner, QLatin1String(c.owner));
        // The selection recorded with the call is that of the test that opens. After an accepted
        // question it has moved from r101 to r258 or r259.
        EXPECT_EQ(seams.calls()[0].selectedTest, c.opened);
        EXPECT_EQ(seams.calls()[0].selectedTestId, testTable()[c.opened].TestId);
    }
    EXPECT_TRUE(errorReports().isEmpty());
}

// The steps build on each other: button 3 is tried with test 174 absent, then present but unused,
// then used, and the one error report of the first step is counted again at the end.
TEST_F(MainWindowActions, SideButtonsZeroAndThree)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ASSERT_NE(main, nullptr);
    const auto click = [&](int button) { QTest::mouseClick(main->cmdButton(button), Qt::LeftButton, {}, QPoint(20, 20)); };

    // Button 0 before any choice asks for one; after a link to a test it opens that test again.
    {
        ScriptedTips tips;
        SeamRecorder seams;
        click(0);
        expectBoxes(tips.boxes(), {{"请先在测验列表中选择您要使用或查询的心理测验！", false, true, 5, false}});
        EXPECT_TRUE(seams.calls().isEmpty());
        main->mdocDocument_onclick(QStringLiteral("<a href=\"/qem/about/302.asp\">about</a>"));
        // The click on the link has itself opened the introduction, so its call is dropped and the
        // next one recorded belongs to button 0.
        seams.clear();
        click(0);
        ASSERT_EQ(seams.names(), QStringList{QStringLiteral("ShowIntroductionWindow")});
        EXPECT_EQ(seams.calls()[0].owner, QStringLiteral("FrmTestList"));
        EXPECT_EQ(seams.calls()[0].selectedTestId, 302);
        EXPECT_EQ(seams.calls()[0].selectedTest, testIndexOf(302));
        // Still only the box of the first click: with a test selected, button 0 asks nothing.
        EXPECT_EQ(tips.boxes().size(), 1);
    }

    // Button 3 without test 174 in the table is an error and opens nothing.
    {
        ScriptedTips tips;
        SeamRecorder seams;
        click(3);
        EXPECT_TRUE(seams.calls().isEmpty());
        EXPECT_TRUE(tips.boxes().isEmpty());
        const QList<service::LogEntry> reports = errorReports();
        ASSERT_EQ(reports.size(), 1);
        // The report names the routine that failed, and its details begin with 3, the number of
        // the button clicked.
        EXPECT_TRUE(reports[0].query.startsWith(QStringLiteral("func=FrmTestList_CmdButton&"))) << reports[0].query.toStdString();
        EXPECT_TRUE(reports[0].query.contains(QStringLiteral("&details=3["))) << reports[0].query.toStdString();
    }

    // With 174 not used: the question offers it; declined nothing opens, accepted its
    // introduction opens.
    const int r174 = addRow(174, QStringLiteral("缘分测验"));
    const Box offer{"是否现在就开始使用《缘分测验》？", true, false, 30, true};
    for (const TipBoxAnswer answer : {TipBoxAnswer::Cancel, TipBoxAnswer::Confirm}) {
        SCOPED_TRACE(int(answer));
        // Both rounds start from test 302, so a declined offer can be seen to leave the selection
        // alone and an accepted one to replace it with 174.
        selection().SelectedTest = testIndexOf(302);
        selection().SelectedTestId = 302;
        ScriptedTips tips;
        tips.answer(answer, QStringLiteral("《缘分测验》"));
        SeamRecorder seams;
        click(3);
        expectBoxes(tips.boxes(), {offer});
        if (answer == TipBoxAnswer::Cancel) {
            EXPECT_TRUE(seams.calls().isEmpty());
            EXPECT_EQ(selection().SelectedTestId, 302);
            continue;
        }
        ASSERT_EQ(seams.names(), QStringList{QStringLiteral("ShowIntroductionWindow")});
        EXPECT_EQ(seams.calls()[0].selectedTestId, 174);
        EXPECT_EQ(seams.calls()[0].selectedTest, r174);
    }

    // With 174 used: its result query; the service's answer (paid, no note) opens its report.
    testTable()[r174].UsedState = 1;
    // No test is selected now, so the 174 recorded below can only have been set by the button.
    selection().SelectedTest = -1;
    selection().SelectedTestId = -1;
    // The answer has to be in place before the click, which sends the query. "10" comes out as
    // Paid true and NoteWritten false in the report request.
    m_service.answerNext(QStringLiteral("/qem/pri/qem_readytoquery.asp"), 1, QStringLiteral("10"));
    {
        ScriptedTips tips;
        SeamRecorder seams;
        click(3);
        EXPECT_TRUE(tips.boxes().isEmpty());
        EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/pri/qem_readytoquery.asp")).size(), 1);
        ASSERT_EQ(seams.names(), QStringList{QStringLiteral("ShowReportWindow")});
        EXPECT_EQ(seams.calls()[0].selectedTestId, 174);
        EXPECT_EQ(seams.calls()[0].selectedTest, r174);
        EXPECT_EQ(reportRequest().TestIdText.toStdString(), "174");
        EXPECT_EQ(reportRequest().TestName, QStringLiteral("缘分测验"));
        EXPECT_TRUE(reportRequest().Paid);
        EXPECT_FALSE(reportRequest().NoteWritten);
        // The main window is hidden while a report is open; this brings it back.
        ReShowForms();
    }
    EXPECT_EQ(errorReports().size(), 1);
}

TEST_F(MainWindowActions, TheDeveloperAccountsAccountMenu)
{
    FrmTestList* main = loginToIndexPage(QStringLiteral("qemdev"), QStringLiteral("devpass9"));
    ASSERT_NE(main, nullptr);
    QMenu* menu = main->accountMenu();
    // A double-click on the frame beside the pane, below the dragging band.
    const auto doubleClick = [&] { QTest::mouseDClick(main->PicBg(), Qt::LeftButton, {}, QPoint(10, 300)); };

    doubleClick();
    // The menu may open some time after the double-click, so its appearance is waited for, up to 5
    // seconds.
    ASSERT_TRUE(platform::waitUntil([&] { return menu->isVisible(); }, 5000));
    EXPECT_EQ(menu->title(), QStringLiteral("帐户管理"));
    QStringList items;
    // Each action becomes one string of object name, text and state, a separator just "-".
    // Visibility is tested first, so an invisible action reads "hidden" whether or not it is
    // enabled.
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text() + (!a->isVisible() ? " hidden" : a->isEnabled() ? "" : " disabled"));
    // One comparison fixes order, texts and states together. The card top-up item is in the menu
    // but hidden from this account.
    EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(),
              "mnuaccount_add=其它测评卡充值 ... hidden|mnuaccount_transfer=帐户余额转移 ...|mnuaccount_his=查询我的交易历史记录 ...|-|"
              "mnuaccount_pw=修改我的用户密码 ...|mnuaccount_mailbox=设置我的电子信箱地址 ...");
    // Closed here, so that the visibility check at the end of the test speaks only of the second
    // double-click.
    menu->hide();

    const QString identity = selection().IdentityQuery;
    EXPECT_TRUE(identity.contains(QStringLiteral("&myname=qemdev"))) << identity.toStdString();
    struct Case {
        const char* item;
        const char* seam;
        // Empty for the transfer window, which is given no address; Qt compares a null and an
        // empty QString as equal.
        QString address;
    };
    // The history page is on the service and carries no identity query, while the password and
    // mailbox pages are on the account site and need it appended.
    const Case cases[] = {
        {"mnuaccount_transfer", "ShowTransferWindow", {}},
        {"mnuaccount_his", "ShowBrowserWindow", m_service.url(QStringLiteral("/qem/pri/qem_query_money.asp"))},
        {"mnuaccount_pw", "ShowBrowserWindow", accountSite() + QStringLiteral("/qem/UserPwResetFormShow?") + identity},
        {"mnuaccount_mailbox", "ShowBrowserWindow", accountSite() + QStringLiteral("/qem/UserEmailEditFormShow?") + identity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SeamRecorder seams;
        // The action is triggered directly, without the menu being open. Qt ignores trigger() on a
        // disabled action, so the recorded call also shows that the item is enabled.
        main->menuItem(QLatin1String(c.item))->trigger();
        ASSERT_EQ(seams.names(), QStringList{QLatin1String(c.seam)});
        EXPECT_EQ(seams.calls()[0].address, c.address);
        EXPECT_EQ(seams.calls()[0].owner, QStringLiteral("FrmTestList"));
    }
    // The transfer opens only after the balance was read (200 yuan: enough).
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/pri/qem_nowmoney.asp")).size(), 1);

    // The developer account is a setting: another name there, and this member gets no menu.
    platform::setSetting(QLatin1String(common::servicedefaults::kDeveloperAccountKey), QStringLiteral("someoneelse"));
    // The member is still logged in under the earlier setting, so this shows that the name is
    // compared at the double-click and not only at login.
    doubleClick();
    // An absence cannot be waited for by condition, so the event loop runs for a fixed time in
    // which a menu could have appeared.
    platform::pumpFor(300);
    // The other name is cleared again right after the double-click, so that it does not outlive
    // this test.
    platform::setSetting(QLatin1String(common::servicedefaults::kDeveloperAccountKey), QVariant());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(errorReports().isEmpty());
}
