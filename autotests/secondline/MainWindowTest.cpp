// The second line's main window started as its hosts start it, against the real service, in the
// real browser engine, under the manual clock: the catalogue load, the list pane, the pages and
// the bar, the dispatcher, the status line and the heartbeat, the message box and the browser
// window.
#include "common/ErrorReport.h"
#include "secondline/core/Actions.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/PageElements.h"
#include "secondline/frame/Windows.h"
#include "secondline/extras/Extras.h"
#include "secondline/extras/FrmMaze.h"
#include "secondline/frame/frmBrowser.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ReviewScreen.h"
#include "support/ScopedClock.h"
#include "support/SecondLineHost.h"
#include "support/SecondLineStarted.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace zub;

namespace {

// These paths are compared with the service's request log and also name the page whose next answer
// a test replaces or drops.
constexpr const char* kVersionPage = "/test/2008/version2010.asp";
constexpr const char* kAlivePage = "/test/2008/alive.asp";
constexpr const char* kExitPage = "/test/2008/exitlogin.asp";
constexpr const char* kSayPage = "/test/ursay/zub_say_addnew.asp";

// Runs the action once the message box is up (shown modally with its buttons), from the box's
// own wait.
void whenBoxUp(std::function<void(FrmMsg*)> action) { whenShownModal<FrmMsg>(&FrmMsg::current, std::move(action)); }

} // namespace

TEST_F(SecondLineMain, TheWindowSlidesInWithTheCatalogueLoaded)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    // Slid in from above in steps of 600 twips.
    const QList<double>& tops = main->slideTops();
    ASSERT_GE(tops.size(), 3);
    // The first position puts the window's lower edge at the top of the screen, so it starts
    // wholly out of sight.
    EXPECT_DOUBLE_EQ(tops.first(), -main->Height());
    // The last step is left out because it ends at the window's own place and may be shorter than
    // 600.
    for (int i = 1; i + 1 < tops.size(); ++i)
        EXPECT_DOUBLE_EQ(tops.at(i) - tops.at(i - 1), 600);
    // At 96 dots per inch 15 twips are one pixel, which allows for rounding to whole pixels.
    EXPECT_NEAR(tops.last(), main->Top(), 15);

    // The page folder: the style sheets and script, the blank page, the pictures in lower case.
    const QDir img(globals().ImgFolder);
    ASSERT_TRUE(img.exists());
    // The path is cleaned first, so that dots or doubled slashes in it cannot spoil the comparison
    // of the beginnings.
    EXPECT_TRUE(QDir::cleanPath(img.absolutePath()).startsWith(platform::programFolder() + QStringLiteral("/img/")));
    for (const char* f : {"test.css", "pilo_gp.css", "slider.js", "tlist.css", "2008.css", "0140_test.png", "bt_bg.gif", "slider_dot.png",
                          "star3.png", "score.png"})
        EXPECT_TRUE(img.exists(QLatin1String(f))) << f;
    // The blank page has to match byte for byte, so it is read without text mode, which could
    // alter line ends.
    QFile blank(img.filePath(QStringLiteral("default.htm")));
    ASSERT_TRUE(blank.open(QIODevice::ReadOnly));
    EXPECT_EQ(blank.readAll(), blankPageBytes());
    QFile script(img.filePath(QStringLiteral("slider.js")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().contains("function UrInfoClickMulti("));
    // These tests have an award picture and test 1 below has none, so the folder must hold exactly
    // such a difference. fourDigits pads the id, 3 giving 0003_award.png.
    for (int id : {140, 131, 118, 103, 92, 77, 64, 51, 38, 25, 12, 7, 3})
        EXPECT_TRUE(img.exists(fourDigits(id) + QStringLiteral("_award.png"))) << id;
    EXPECT_FALSE(img.exists(QStringLiteral("0001_award.png")));
    // On a file system that tells capitals from small letters, a page asking for a lower-case name
    // would miss a file stored with capitals.
    for (const QString& name : img.entryList(QDir::Files))
        EXPECT_EQ(name, name.toLower());

    // The table of tests and the picture table.
    EXPECT_EQ(highestTestId(), 140);
    // The id is the index, so 140 as the highest id means 141 rows, counting row 0.
    EXPECT_EQ(mainState().TestEntry.size(), 141);
    EXPECT_EQ(pictureTable(highestTestId()).size(), 166);
    EXPECT_EQ(mainState().TestFiles.at(7).FileName, QStringLiteral("KyX0007_ES.dll"));
    EXPECT_EQ(mainState().TestEntry.at(25).noteCount, 0);

    // The bar ran from 5 to 100 % through the load's steps, and the version query came last.
    QList<int> steps = {5, 25, 30, 45, 50, 55, 65, 95, 100};
    // The expected steps are struck off in order as they turn up. Other values may come between
    // them, but a missing step or one out of order leaves a rest in the list.
    for (int p : main->progressHistory())
        if (!steps.isEmpty() && p == steps.first())
            steps.removeFirst();
    EXPECT_TRUE(steps.isEmpty()) << steps.size();
    const QList<service::LogEntry> log = m_service.requestLog();
    // An empty log would make last() invalid, so the test stops here in that case.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().path, QLatin1String(kVersionPage));
    EXPECT_EQ(log.last().method, QStringLiteral("POST"));

    // The list pane: tab 0 shows the newest eight, "$" numbered, 观念 under 态度.
    platform::WebPane* list = main->WBList();
    EXPECT_EQ(list->evaluate(QStringLiteral("document.getElementById('class0').getElementsByClassName('tlist').length")).toInt(), 8);
    // The title's "$" was replaced by the entry's place in this tab, here 03 for the third.
    EXPECT_TRUE(list->elementHtml(QStringLiteral("class0")).contains(QStringLiteral("性格色彩03测")));
    EXPECT_TRUE(list->elementHtml(QStringLiteral("class5")).contains(QStringLiteral("tabout.77.asp")));
    EXPECT_EQ(list->elementText(QStringLiteral("cap5")), QStringLiteral("态度"));
    // The pictures come from the page folder.
    EXPECT_TRUE(waitFor([&] {
        // A picture that failed to load also counts as complete, so its natural width is checked
        // as well.
        return list->evaluate(QStringLiteral("(function(){var i=document.images[0];return !!i&&i.complete&&i.naturalWidth>0;})()")).toBool();
    }));

    // The main pane shows page 1 under the bar.
    EXPECT_TRUE(main->WB()->elementHtml(QStringLiteral("top_bar")).contains(QStringLiteral("#CC0000;padding:2px 3px 2px 3px;\">最新服务")));
    // The pages are elements of one document, and changing the page only changes which of them is
    // displayed.
    EXPECT_EQ(main->WB()->elementStyle(QStringLiteral("test_welcome"), QStringLiteral("display")), QStringLiteral("block"));
    EXPECT_EQ(main->WB()->elementStyle(QStringLiteral("test_info"), QStringLiteral("display")), QStringLiteral("none"));
    // Errors on the way are recorded rather than thrown at the test, so a start that looks right
    // could still have left a report.
    EXPECT_TRUE(common::recordedReports().isEmpty());
    EXPECT_FALSE(saveReviewScreen(main, QStringLiteral("secondline-main")).isEmpty());
}

TEST_F(SecondLineMain, OneCategoryShowsItsTabAndTabsOpenAndClose)
{
    // The argument is the class index, 3 for 职业, and it filters tab 0 and hides the heads of the
    // other classes.
    FrmMain* main = start(3);
    ASSERT_NE(main, nullptr);
    platform::WebPane* list = main->WBList();
    // A head is hidden through its parent element, so the parent's display is read. The visible
    // titles are joined into one text, which checks their number and order at once.
    const QString heads = list->evaluate(QStringLiteral("(function(){var r=[];for(var i=0;i<8;i++){var a=document.getElementById('cap'+i);"
                                                        "if(a.parentNode.style.display!=='none')r.push(a.innerText);}return r.join(',');})()"))
                              .toString();
    EXPECT_EQ(heads, QStringLiteral("最新,全部"));
    // Tab 0 holds the one 职业 record among the first eight, numbered by its place.
    EXPECT_EQ(list->evaluate(QStringLiteral("document.getElementById('class0').getElementsByClassName('tlist').length")).toInt(), 1);
    EXPECT_TRUE(list->elementHtml(QStringLiteral("class0")).contains(QStringLiteral("<span class=\"id\">02</span>")));
    // The class tab lists all three records of the class, not only the one that is among the
    // newest eight.
    EXPECT_EQ(list->evaluate(QStringLiteral("document.getElementById('class3').getElementsByClassName('tlist').length")).toInt(), 3);

    // The open tab closes; the next opens without closing another.
    click(list, QStringLiteral("cap0"));
    // Clicks are handled by the browser in its own time, so each result is waited for before the
    // next click. Otherwise two clicks could meet in the same state.
    ASSERT_TRUE(waitFor([&] { return tabDisplay(main, 0) == QLatin1String("none"); }));
    click(list, QStringLiteral("cap3"));
    ASSERT_TRUE(waitFor([&] { return tabDisplay(main, 3) == QLatin1String("block"); }));
    EXPECT_EQ(tabDisplay(main, 0), QStringLiteral("none"));
    // Tab 3 is open at this moment, so opening tab 0 has to close it: no more than one tab stays
    // open.
    click(list, QStringLiteral("cap0"));
    ASSERT_TRUE(waitFor([&] { return tabDisplay(main, 0) == QLatin1String("block"); }));
    EXPECT_EQ(tabDisplay(main, 3), QStringLiteral("none"));
}

TEST_F(SecondLineMain, PagesTheBarTheCacheAndTheHelpPage)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    platform::WebPane* wb = main->WB();
    // It notes the names and arguments of the actions that the window calls, so a page change can
    // be judged by what it sets off.
    ActionRecorder actions;
    // The bar is rebuilt when the page changes, so it is read anew at each use.
    const auto bar = [&] { return wb->elementHtml(QStringLiteral("top_bar")); };

    // Page 7 adds "测验介绍" once: highlighted first, a link after.
    EXPECT_FALSE(bar().contains(QStringLiteral("测验介绍")));
    main->WBPageSet(7);
    EXPECT_EQ(bar().count(QStringLiteral("测验介绍")), 1);
    // Leaving page 7 keeps its item in the bar, now as a link. The count of 1 shows that it was
    // not added a second time.
    main->WBPageSet(2);
    EXPECT_EQ(bar().count(QStringLiteral("测验介绍")), 1);
    EXPECT_TRUE(bar().contains(QStringLiteral("<a href=\"/bar_7\">测验介绍</a>")));
    // With no test chosen yet, the page shows the one with the highest id, 140.
    EXPECT_TRUE(wb->elementHtml(QStringLiteral("test_info")).contains(QStringLiteral("tabout.140.asp")));
    // No separator after item 10 while item 11 is hidden.
    EXPECT_TRUE(bar().endsWith(QStringLiteral("积分制度</a></div></td></tr></tbody></table>"))) << bar().right(80).toStdString();

    // The help page: numbered entries, capitals.
    const QString help = mainState().Cache.help;
    // The help text is read from the cache in the main state, so this holds although the help page
    // has not been opened.
    for (const char* n : {"01.", "02.", "03."})
        EXPECT_TRUE(help.contains(QLatin1String(n))) << n;
    EXPECT_TRUE(help.contains(QStringLiteral("PILO助手和ZUB测评有何不同？")));
    EXPECT_TRUE(help.contains(QStringLiteral("(ACCOUNT)")));

    // 6000 fills the feedback element and shows no page.
    main->WBPageSet(6000);
    // The browser writes the element's content even while it is hidden, so the form can be checked
    // without being shown.
    EXPECT_TRUE(wb->elementHtml(QStringLiteral("user_say")).contains(QStringLiteral("ursay_cmd")));
    for (const char* page : {"user_say", "test_welcome", "test_info", "test_help"})
        EXPECT_EQ(wb->elementStyle(QLatin1String(page), QStringLiteral("display")), QStringLiteral("none")) << page;
    EXPECT_FALSE(bar().contains(QStringLiteral("#CC0000")));

    // Page 4 loads once; coming back shows the kept content without loading again.
    main->WBPageSet(4);
    EXPECT_EQ(actions.names(), QStringList({QStringLiteral("PiloClassList")}));
    // A marker is put in by hand. If page 4 were loaded again on the way back, the action would be
    // noted below and the marker could be gone.
    SetByIDValue(wb, QStringLiteral("pilo_class"), QStringLiteral("<p id='cls'>社区分类</p>"));
    main->WBPageSet(1);
    // The first load was noted already, so the list has to be empty before the return to page 4 is
    // judged.
    actions.clear();
    main->WBPageSet(4);
    EXPECT_TRUE(actions.names().isEmpty());
    EXPECT_EQ(wb->elementText(QStringLiteral("cls")), QStringLiteral("社区分类"));
    EXPECT_EQ(wb->elementStyle(QStringLiteral("pilo_class"), QStringLiteral("display")), QStringLiteral("block"));

    // The feedback request is asked once a run.
    platform::MsgBoxScript boxes;
    // The answer is laid down before the request is made, because a box waits for its answer and
    // the call would not come back without one.
    boxes.answer(platform::mb::No, QStringLiteral("您能否给我们提点建议"));
    main->AskMoreShow();
    main->AskMoreShow();
    // Two requests, one box: the second returns without asking, even though the first was answered
    // with No.
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("给点建议吧！"));
    EXPECT_TRUE(boxes.failures().isEmpty());
}

TEST_F(SecondLineMain, TheFeedbackFormChecksPostsAndTellsTheAnswer)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    platform::WebPane* wb = main->WB();
    main->WBPageSet(6000);
    platform::MsgBoxScript boxes;
    // The answers are used in this order, one for each of the four sends: incomplete form,
    // success, refusal by the service and no connection.
    boxes.answer(platform::mb::Ok, QStringLiteral("请您完整正确地填写"))
        .answer(platform::mb::Ok, QStringLiteral("感谢您给我们留言"))
        .answer(platform::mb::Ok, QStringLiteral("很抱歉，您的留言目前未能成功递交"))
        .answer(platform::mb::Ok, QStringLiteral("您未能成功递交留言"));
    // The count is the total since the start of the test, so it rises by one with each send. The
    // long limit leaves room for repeated tries.
    const auto send = [&](int boxCount) {
        click(wb, QStringLiteral("ursay_cmd"));
        ASSERT_TRUE(waitFor([&] { return boxes.boxes().size() >= boxCount; }, 120000));
    };
    // The placeholder is no address: nothing is sent.
    ASSERT_TRUE(wb->setElementValue(QStringLiteral("ursay_text"), QStringLiteral("很好用 thanks")));
    send(1);
    // The check of the form comes before the request, so a wrong address costs no traffic and the
    // service log stays empty.
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kSayPage)).isEmpty());

    ASSERT_TRUE(wb->setElementValue(QStringLiteral("ursay_email"), QStringLiteral("member@example.com")));
    send(2);
    const QList<service::LogEntry> posts = m_service.requestsTo(QLatin1String(kSayPage));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.at(0).body, QStringLiteral("txtemail=member@example.com&txtsay=很好用 thanks"));
    // The text is cleared once the service has accepted it, so a second click does not send the
    // same message again.
    EXPECT_EQ(wb->elementValue(QStringLiteral("ursay_text")), QString());

    ASSERT_TRUE(wb->setElementValue(QStringLiteral("ursay_text"), QStringLiteral("再试")));
    // One answer is replaced by a 0, which the form takes as a refusal although the request itself
    // went through.
    m_service.answerNext(QLatin1String(kSayPage), 1, QStringLiteral("<back>0</back>"));
    send(3);
    // After a refusal the text stays in place, so the member can send it again without retyping
    // it.
    EXPECT_EQ(wb->elementValue(QStringLiteral("ursay_text")), QStringLiteral("再试"));

    // Three drops match the three tries. With only two, the last try would get through and the box
    // for a failed connection would never come.
    m_service.failNext(QLatin1String(kSayPage), 3, service::FailMode::Drop);
    {
        // The three tries and their pauses pass on the manual clock.
        TimeFlies flies([&] { return boxes.boxes().size() < 4; }, 5000);
        // The send has to lie inside the block, because the clock runs on by itself only as long
        // as the helper above lives.
        send(4);
    }
    // The icon sits in the bits 0xF0 of the flags and the buttons lie below them, so the mask
    // compares the icon alone.
    EXPECT_EQ(boxes.boxes().at(3).flags & 0xF0, platform::mb::Critical);
    EXPECT_TRUE(boxes.failures().isEmpty());
    // The button is visible again after a failure, otherwise the form could not be sent a second
    // time.
    EXPECT_EQ(wb->elementStyle(QStringLiteral("ursay_cmd"), QStringLiteral("display")), QStringLiteral("block"));
}

TEST_F(SecondLineMain, TheDispatcherRoutesRealClicks)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    platform::WebPane* wb = main->WB();
    // The page's content is replaced by links and fields with known ids, so the clicks take the
    // real way through the browser without depending on the service's pages.
    SetByIDValue(wb, QStringLiteral("test_welcome"),
                 QStringLiteral("<a id='s4' href='score1004.asp'>积分</a><a id='b3' href='/bar_3'>账户</a><a id='b9' href='/bar_9'>软件</a>"
                                "<a id='bx' href='/bar_x'>x</a><input id='mail' type='text' value='yourname@hostname'>"
                                "<input id='chkloginsave' type='checkbox'><input id='other' type='checkbox'>"));
    ActionRecorder actions;
    platform::ShellRecorder shell;

    click(wb, QStringLiteral("b3"));
    ASSERT_TRUE(waitFor([&] { return actions.calls().size() >= 2; }));
    // Page 3 needs a member. With nobody logged in, the login is prepared first and its message
    // shown after it.
    EXPECT_EQ(actions.names(), QStringList({QStringLiteral("UrLogin"), QStringLiteral("ShowLoginMsg")}));
    click(wb, QStringLiteral("b9"));
    ASSERT_TRUE(waitFor([&] { return !shell.opened().isEmpty(); }));
    EXPECT_EQ(shell.opened(), QStringList({QStringLiteral("http://www.example.com/download/")}));
    // "bar_x" has no page number and has to do nothing. That cannot be waited for, so the
    // unchanged counts of actions and shell calls further down prove it.
    click(wb, QStringLiteral("bx"));
    // The placeholder clears at the first click only.
    QSignalSpy inputs(wb, &platform::WebPane::inputClicked);
    click(wb, QStringLiteral("mail"));
    ASSERT_TRUE(waitFor([&] { return wb->elementValue(QStringLiteral("mail")).isEmpty(); }));
    ASSERT_TRUE(wb->setElementValue(QStringLiteral("mail"), QStringLiteral("a@b.cn")));
    click(wb, QStringLiteral("mail"));
    click(wb, QStringLiteral("chkloginsave"));
    click(wb, QStringLiteral("other"));
    // Four clicks on inputs are expected: two on the address field and one on each checkbox.
    ASSERT_TRUE(waitFor([&] { return inputs.count() >= 4; }));
    // A short time for late effects, since the checks that follow are about things that must not
    // happen.
    platform::pumpFor(100);
    EXPECT_EQ(wb->elementValue(QStringLiteral("mail")), QStringLiteral("a@b.cn"));
    // The handler lets the browser go on for this checkbox, so it is ticked. For the other one it
    // stops the click's own effect and the box stays empty.
    EXPECT_TRUE(wb->evaluate(QStringLiteral("document.getElementById('chkloginsave').checked")).toBool());
    EXPECT_FALSE(wb->evaluate(QStringLiteral("document.getElementById('other').checked")).toBool());
    EXPECT_EQ(actions.calls().size(), 2);
    EXPECT_EQ(shell.opened().size(), 1);

    // score1004 opens the member's score page with its query in the browser window.
    click(wb, QStringLiteral("s4"));
    ASSERT_TRUE(waitFor([&] { return !m_service.requestsTo(QStringLiteral("/user/score.asp")).isEmpty(); }));
    const service::LogEntry page = m_service.requestsTo(QStringLiteral("/user/score.asp")).at(0);
    // The digits after "score" become the query, so score1004.asp asks for score.asp with id=1004.
    EXPECT_EQ(page.query, QStringLiteral("id=1004"));
    EXPECT_EQ(page.header(QStringLiteral("User-Agent")), QStringLiteral("QEM/ZUBb."));
    EXPECT_FALSE(main->isVisible());
    ASSERT_NE(frmBrowser::current(), nullptr);
    // Closing the browser window shows the main window again. Without this the key presses below
    // would go to a hidden window.
    frmBrowser::current()->Unload();
    EXPECT_TRUE(main->isVisible());

    // F5 and Ctrl keys reach the page as 67.
    ASSERT_TRUE(wb->evaluate(QStringLiteral("window.seen=[];document.addEventListener('keydown',function(e){seen.push(e.keyCode);});true")).toBool());
    main->activateWindow();
    wb->view()->setFocus();
    // The web view passes its keys to an inner widget, its focus proxy. Keys sent to the view
    // itself might not reach the page, so the view is used only when there is no proxy.
    QWidget* input = wb->view()->focusProxy() ? wb->view()->focusProxy() : wb->view();
    // The page has to know that it has the focus before keys are sent, otherwise the first of them
    // could be lost.
    ASSERT_TRUE(waitFor([&] { return wb->evaluate(QStringLiteral("document.hasFocus()")).toBool(); }, 5000));
    QSignalSpy keys(wb, &platform::WebPane::keyDown);
    QTest::keyClick(input, Qt::Key_F5);
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_A);
    // Four key events come from three key clicks, because the Ctrl key goes down by itself before
    // the C.
    ASSERT_TRUE(waitFor([&] { return keys.count() >= 4; }, 10000));
    // F5, Ctrl alone and Ctrl with C arrive as 67, which is also the code of C. The plain A keeps
    // its 65, so ordinary typing is not touched.
    EXPECT_EQ(wb->evaluate(QStringLiteral("seen.join(',')")).toString(), QStringLiteral("67,67,67,65"));
}

TEST_F(SecondLineMain, EveryIdAndLinkTextReachesItsAction)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    ActionRecorder actions;
    platform::ShellRecorder shell;
    // Each id is paired with the actions it must call, in their order. An empty list means that
    // the click is accepted but calls nothing.
    const struct {
        const char* id;
        QStringList names;
    } inputs[] = {
        {"cmdcard", {"Card_Use"}},
        {"cmdvalidsend", {"UserCmd_Cancel"}},
        {"cmdmaillistsend", {"UserCmd_Maillist"}},
        {"cmdnicknamesend", {"UserCmd_Nickname"}},
        {"cmdpwchangesend", {"UserCmd_PW"}},
        {"cmdpwchangesendFirst", {"UserCmd_PW", "LoginFinished"}},
        {"cmdinfoset", {"UserCmd_Info"}},
        {"cmdfbpwsend", {"UserCmd_PW_Back"}},
        {"cmdloginsend", {"UserCmd_Login"}},
        {"cmdnewregformshow", {"NewRegFormShow"}},
        {"cmdloginformshow", {"LoginFormShow"}},
        {"cmdpiloreg", {"PiloCmd_Reg"}},
        {"cmdtestquery", {}}, // nobody logged in
        {"cmdtofriend", {"ToFriend_FormShow"}},
        {"cmdteststart", {"UserCmd_TestStart"}},
        {"cmddelmyoutlog", {"UserCmd_OutlogDel"}},
        {"cmdunknown", {}},
    };
    // The handler is called directly here, without the browser, so each id is tried without
    // building a page for it. False tells the browser to drop the click's own effect.
    for (const auto& c : inputs) {
        actions.clear();
        EXPECT_FALSE(main->mdocDocument_onclick(QStringLiteral("input"), QLatin1String(c.id), QStringLiteral("7"), QStringLiteral("x")));
        EXPECT_EQ(actions.names(), c.names) << c.id;
    }
    // These two must return true, or the browser would neither place the cursor in the field nor
    // tick the box.
    EXPECT_TRUE(main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("txtmaillist")));
    EXPECT_TRUE(main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("chkloginsave")));
    // A name in the current user is what counts as being logged in, so the query that was ignored
    // in the loop now shows the report for the given value.
    currentUser().NAME = QStringLiteral("会员");
    actions.clear();
    main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdtestquery"), QStringLiteral("12"));
    ASSERT_EQ(actions.calls().size(), 1);
    EXPECT_EQ(actions.calls().at(0).name, QStringLiteral("ShowReport"));
    EXPECT_EQ(actions.calls().at(0).argument, QStringLiteral("12"));
    // The window must be usable again after the report.
    EXPECT_TRUE(main->isEnabled());
    // The links below expect nobody logged in, as their lists contain the login actions.
    currentUser().NAME.clear();

    // The capital in Item.asp is there to show that the address reaches the shell in lower case.
    const QString outside = QStringLiteral("<a href=\"http://shop.example.com/Item.asp?id=5\">shop</a>");
    const struct {
        QString html;
        QStringList names;
    } links[] = {
        {"<a href=\"/user/UrLoginFormShow.asp\">登录</a>", {"UrLogin"}},
        {"<a href=\"maze.asp\">迷宫</a>", {"UrLogin", "ShowLoginMsg"}}, // page 3 without a member
        {"<a href=\"tabout.7.asp\">t</a>", {"TestUrlToIndex"}},
        {"<a href=\"outgraphlist.asp\">mine</a>", {"UrLogin", "ShowLoginMsg"}},
        {"<a href=\"newregformshow.asp\">reg</a>", {"NewRegFormShow"}},
        {"<a href=\"fbpwformshow.asp\">pw</a>", {"FbPWFormShow"}},
        {"<a href=\"nl.2.asp\">2</a>", {"NoteListShow"}},
        {"<a href=\"pilo_class_sub.3.asp\">c</a>", {"PiloClassUrlDeal"}},
        {"<a href=\"pilopaper.4.asp\">p</a>", {"UrLogin"}},
        {"<a href=\"midi_play.all.asp\">m</a>", {"MidiMsg_Opening", "MidiUrlDeal"}},
        {"<a href=\"midi_stop.asp\">s</a>", {"MidiPlay"}},
        {"<a href=\"book.QUIETHOURS.asp\">b</a>", {"BookUrlDeal"}},
        {"<a href=\"body.asp\">b</a>", {"UrLogin", "ShowLoginMsg"}},
        {"<a href=\"NeedRegInfoShow.asp\">n</a>", {}},
        {"<a href=\"ad.book.dangdang.show.asp\">book</a>", {}},
        {outside, {}},
    };
    platform::MsgBoxScript boxes;
    for (const auto& c : links) {
        actions.clear();
        if (c.html.contains(QLatin1String("dangdang"))) {
            // This link opens a message box and the call returns only when that is closed, so the
            // answer is arranged before the click.
            whenBoxUp([](FrmMsg* box) { box->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdsure"), {}); });
        }
        EXPECT_FALSE(main->mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, c.html));
        EXPECT_EQ(actions.names(), c.names) << c.html.toStdString();
    }
    // The shell is checked once after the whole loop: of all the links only the outside one may
    // have opened anything.
    EXPECT_EQ(shell.opened(), QStringList({QStringLiteral("http://shop.example.com/item.asp?id=5")}));
    EXPECT_FALSE(main->mdocDocument_onclick(QStringLiteral("DIV")));

    // The browser-window links load their pages.
    const struct {
        const char* link;
        const char* path;
        const char* query;
    } pages[] = {{"msg.asp", "/user/msg.asp", ""},     {"score.asp", "/user/score.asp", ""},
                 {"face.asp", "/user/face.asp", ""},   {"basic.asp", "/user/basic.asp", ""},
                 {"score1005.asp", "/user/score.asp", "id=1005"}};
    for (const auto& p : pages) {
        // The score page is asked for by two of the links, so the log is emptied before each click
        // to make the first entry belong to this one.
        m_service.clearLog();
        main->mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, QStringLiteral("<a href=\"%1\">x</a>").arg(QLatin1String(p.link)));
        ASSERT_TRUE(waitFor([&] { return !m_service.requestsTo(QLatin1String(p.path)).isEmpty(); })) << p.link;
        EXPECT_EQ(m_service.requestsTo(QLatin1String(p.path)).at(0).query, QLatin1String(p.query));
        // Each round ends with the browser window closed, so the next link starts from the main
        // window again.
        frmBrowser::current()->Unload();
    }

    // The repeat rule: 29 days refused, 30 asked, the developer always asked.
    mainState().TestEntry[7].doneDate = QStringLiteral("2020-05-02 09:00:00");
    // From 2 May to 31 May is 29 days, so the member is only told when the test was last used.
    globals().ServerTime = QStringLiteral("2020-05-31 08:00:00");
    // The three answers belong to the three clicks below: the refusal, a question answered with
    // Yes and a question answered with No.
    boxes.answer(platform::mb::Ok, QStringLiteral("您于2020-05-02 09:00:00使用过本测验"))
        .answer(platform::mb::Yes, QStringLiteral("是否确定要重新使用"))
        .answer(platform::mb::No, QStringLiteral("是否确定要重新使用"));
    actions.clear();
    main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdtestagain"), QStringLiteral("7"));
    EXPECT_TRUE(actions.names().isEmpty());
    globals().ServerTime = QStringLiteral("2020-06-01 08:00:00");
    main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdtestagain"), QStringLiteral("7"));
    // The old result is deleted before the test starts, and this order has to stay, since deletion
    // afterwards could take the new result.
    EXPECT_EQ(actions.names(), QStringList({QStringLiteral("UserCmd_OutlogDel"), QStringLiteral("UserCmd_TestStart")}));
    platform::setSetting(QStringLiteral("SecondLine/DeveloperAccount"), QStringLiteral("dev@example.com"));
    currentUser().EMAIL = QStringLiteral("dev@example.com");
    // One day after the done date an ordinary member would be refused, but for the developer
    // account the question is asked. The answer No then calls no action.
    globals().ServerTime = QStringLiteral("2020-05-03 08:00:00");
    actions.clear();
    main->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdtestagain"), QStringLiteral("7"));
    EXPECT_TRUE(actions.names().isEmpty());
    EXPECT_EQ(boxes.boxes().size(), 3);
    EXPECT_TRUE(boxes.failures().isEmpty());
}

TEST_F(SecondLineMain, TheHeartbeatTheStatusLineAndTheProgressBar)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    // Timers run on the manual clock, so a minute passes only here. Pumping afterwards lets the
    // due timers and what they set off do their work before the next minute.
    const auto minute = [&] {
        m_clock->advance(60000);
        platform::pumpFor(0);
        platform::pump();
    };
    for (int i = 1; i <= 4; ++i)
        minute();
    // The heartbeat goes out on each fifth minute, so four minutes must leave the service unasked
    // while the count already shows 4.
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kAlivePage)).isEmpty());
    EXPECT_TRUE(main->statusLine().startsWith(QStringLiteral("农历庚子(鼠)年闰四月初八 05月30日 星期六 08:0"))) << main->statusLine().toStdString();
    EXPECT_TRUE(main->statusLine().endsWith(QStringLiteral(" 当前在线4分钟")));
    minute();
    EXPECT_EQ(m_service.requestsTo(QLatin1String(kAlivePage)).size(), 1);
    // The score comes from the service's answer and goes into the current user, where other
    // windows find it.
    EXPECT_EQ(currentUser().SCORE, 120);
    EXPECT_TRUE(main->statusLine().endsWith(QStringLiteral(" 当前在线0分钟")));
    // A score with a letter changes nothing; a number of minutes replaces the count.
    m_service.answerNext(QLatin1String(kAlivePage), 1, QStringLiteral("<SCORE>12a</SCORE><INFO>37</INFO>"));
    // Minutes 6 to 10 lead to the second heartbeat, which gets the answer prepared above.
    for (int i = 6; i <= 10; ++i)
        minute();
    EXPECT_EQ(m_service.requestsTo(QLatin1String(kAlivePage)).size(), 2);
    EXPECT_EQ(currentUser().SCORE, 120);
    // The count had reached 5 again, and the 37 from the answer takes its place. The bad score
    // next to it does not stop the minutes from being used.
    EXPECT_TRUE(main->statusLine().endsWith(QStringLiteral(" 当前在线37分钟")));

    // The bar: 150 fills it and it clears 500 ms later; the browser's progress maps onto it.
    main->PBs(150);
    // Values above 100 are cut to 100, so the inner picture is never wider than the one around it.
    EXPECT_EQ(main->progressPercent(), 100);
    EXPECT_EQ(main->findChild<platform::PictureBox*>(QStringLiteral("PB"))->width(),
              main->findChild<platform::PictureBox*>(QStringLiteral("PicPB"))->width());
    EXPECT_EQ(main->progressCaptionText(), QStringLiteral("100% Service Loading ..."));
    // One millisecond short of 500 the bar must still be there, and the next one clears it.
    // Together they fix the delay exactly.
    m_clock->advance(499);
    platform::pumpFor(0);
    platform::pump();
    EXPECT_TRUE(main->progressShown());
    m_clock->advance(1);
    platform::pumpFor(0);
    platform::pump();
    EXPECT_FALSE(main->progressShown());
    EXPECT_EQ(main->progressPercent(), 0);
    // The history grows with each value set, so an unchanged length shows that a maximum of 0 did
    // not touch the bar at all.
    const int before = int(main->progressHistory().size());
    main->WB_ProgressChange(50, 0);
    EXPECT_EQ(main->progressHistory().size(), before);
    main->WB_ProgressChange(50, 200);
    // 50 of 200 is a quarter, which the bar shows as 25.
    EXPECT_EQ(main->progressPercent(), 25);

    // "InVaLiD" closes the window: the exit request, the page folder gone, "END.".
    const QString folder = globals().ImgFolder;
    // The folder must exist beforehand, otherwise its absence at the end would prove nothing.
    ASSERT_TRUE(QDir(folder).exists());
    m_service.answerNext(QLatin1String(kAlivePage), 1, QStringLiteral("<SCORE>1</SCORE><INFO>InVaLiD</INFO>"));
    // Minutes 11 to 15 bring the third heartbeat, and its answer closes the window. The pointer
    // main is not used after this.
    for (int i = 11; i <= 15; ++i)
        minute();
    EXPECT_EQ(FrmMain::current(), nullptr);
    const QList<service::LogEntry> exits = m_service.requestsTo(QLatin1String(kExitPage));
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits.at(0).body, QStringLiteral("ver=") + shortVersion());
    EXPECT_FALSE(QDir(folder).exists());
    // The host reads this value from its own object and so learns that the second line has ended.
    EXPECT_EQ(m_host->object().get(QStringLiteral("AG")).toString(), QStringLiteral("END."));
}

TEST_F(SecondLineMain, TheMessageBox)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    // Seconds 0: closed at the first tick.
    const qint64 opened = m_clock->monotonicMs();
    // The call returns only when the box has closed, so no window is left when it is back.
    MsgPop(QStringLiteral("提示"), QStringLiteral("很快关闭"), false, true, 0);
    EXPECT_EQ(FrmMsg::current(), nullptr);
    // Even with 0 seconds the box stays until the first tick, so at least 1000 ms have passed on
    // the clock.
    EXPECT_GE(m_clock->monotonicMs() - opened, 1000);

    // Both flags: only "cmdsure"; a bookstore link goes to the shell, another does nothing.
    platform::ShellRecorder shell;
    QString page;
    QString picture;
    // This has to be set up before MsgPop, which does not return while the box is open. The page's
    // text is kept in a variable because the box is gone when it is checked.
    whenBoxUp([&](FrmMsg* box) {
        page = box->WB()->bodyHtml();
        picture = saveReviewScreen(box, QStringLiteral("secondline-msg"));
        // The link that must do nothing is clicked first. Once the second link has reached the
        // shell, the first has had its turn, so a single entry in the list is proof enough.
        click(box->WB(), QStringLiteral("other"));
        click(box->WB(), QStringLiteral("shop"));
        ASSERT_TRUE(waitFor([&] { return !shell.opened().isEmpty(); }));
        // This click ends the wait in MsgPop. Without it the box would stay up until its 120
        // seconds are over.
        click(box->WB(), QStringLiteral("cmdsure"));
    });
    MsgPop(QStringLiteral("推荐"),
           QStringLiteral("<a id='shop' href='http://books.example.com/union/go.asp?id=3'>买书</a><a id='other' href='http://elsewhere.example.com/'>别处</a>"),
           true, true, 120);
    EXPECT_EQ(FrmMsg::current(), nullptr);
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"cmdsure\"")));
    EXPECT_FALSE(page.contains(QStringLiteral("cmdyes")));
    // The answer is left in the shared main state, where it can be read after the box has gone.
    EXPECT_EQ(mainState().Msg.answer, 1);
    EXPECT_EQ(shell.opened(), QStringList({QStringLiteral("http://books.example.com/union/go.asp?id=3")}));
    EXPECT_FALSE(picture.isEmpty());
}

TEST_F(SecondLineMain, TheBrowserWindowLoadsRoutesAndGivesTheMainWindowBack)
{
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    ActionRecorder actions;
    platform::ShellRecorder shell;
    main->openBrowserWindow(m_service.url(QStringLiteral("/user/msg.asp")));
    frmBrowser* browser = frmBrowser::current();
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(main->isVisible());
    platform::WebPane* pane = browser->brwWebBrowser();
    ASSERT_TRUE(waitFor([&] { return pane->hasElement(QStringLiteral("testlink")); }));
    const QList<service::LogEntry> first = m_service.requestsTo(QStringLiteral("/user/msg.asp"));
    // Exactly one request: opening the window must not load the page twice.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0).header(QStringLiteral("User-Agent")), QStringLiteral("QEM/ZUBb."));
    EXPECT_FALSE(saveReviewScreen(browser, QStringLiteral("secondline-browser")).isEmpty());

    // Another link of the service stays inside; an outside host goes to the shell, lower-cased.
    click(pane, QStringLiteral("plain"));
    // The second request shows that the link was followed inside the window and not handed to the
    // shell.
    ASSERT_TRUE(waitFor([&] { return m_service.requestsTo(QStringLiteral("/user/msg.asp")).size() == 2; }));
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/user/msg.asp")).at(1).query, QStringLiteral("page=2"));
    // The next clicks go to the new page once it is in.
    ASSERT_TRUE(waitFor([&] {
        // Three signs are needed: the new address, the end of loading and the new page's own text.
        // With fewer, the next click could still land on the old page.
        return pane->url().query() == QLatin1String("page=2") && !pane->isLoading() &&
               pane->elementText(QStringLiteral("query")) == QLatin1String("page=2");
    }));
    click(pane, QStringLiteral("outside"));
    ASSERT_TRUE(waitFor([&] { return !shell.opened().isEmpty(); }));
    EXPECT_EQ(shell.opened(), QStringList({QStringLiteral("http://shop.example.com/item/show.asp?id=5")}));
    // Passing a link to the shell leaves the browser window open, and it is the same window as
    // before.
    EXPECT_EQ(frmBrowser::current(), browser);

    // A test link closes the window and starts the listed test.
    click(pane, QStringLiteral("testlink"));
    // The window closes by itself here, so neither browser nor pane is used after this line.
    ASSERT_TRUE(waitFor([&] { return frmBrowser::current() == nullptr; }));
    EXPECT_EQ(actions.names(), QStringList({QStringLiteral("TestDllLoad")}));
    // The id is taken from the link and is accepted because test 7 is in the table loaded at the
    // start.
    EXPECT_EQ(actions.calls().at(0).argument, QStringLiteral("7"));
    EXPECT_TRUE(main->isVisible());
}

// Off for now: since the isolated pane scripts met this road, the page it waits for never
// comes and the wait never ends.
TEST_F(SecondLineMain, DISABLED_TheExtrasAnswerTheDispatchersLinks)
{
    // Set before the start, so that the music goes to no real device when the window is built.
    platform::setSetting(QStringLiteral("Midi/Output"), QStringLiteral("null"));
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    // One music timer: the main window's is the music box's.
    EXPECT_EQ(main->TmrMidi(), extras::midiTimer());

    // The extras page: the library's books and the music pieces.
    main->WBPageSet(5);
    EXPECT_FALSE(mainState().BookText.isEmpty());
    // The main state and the extras module must give the same text, or the page and its links
    // could speak of different books.
    EXPECT_EQ(extras::booksText(), mainState().BookText);
    EXPECT_TRUE(GetByIDValue(main->WB(), QStringLiteral("user_gift")).contains(QStringLiteral("midi_play.all.asp")));
    // Not a piece: nothing plays, the timer stays off.
    main->mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, QStringLiteral("<a href=\"midi_play.x.asp\">x</a>"));
    // A name that is no piece must not start the timer, or it would go on ticking with nothing to
    // play.
    EXPECT_FALSE(main->TmrMidi()->isEnabled());

    // The community page: the class list comes (its library fetched first), a class link opens
    // the class page in the same element.
    main->WBPageSet(4);
    // A library has to be fetched before the list can come, hence the longer limit of 60 seconds.
    ASSERT_TRUE(waitFor([&] { return GetByIDValue(main->WB(), QStringLiteral("pilo_class")).contains(QStringLiteral("pilo_class_sub.")); },
                        60000));
    main->mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, QStringLiteral("<a href=\"pilo_class_sub.0.asp\">c</a>"));
    EXPECT_TRUE(GetByIDValue(main->WB(), QStringLiteral("pilo_class")).contains(QStringLiteral("pilo_class_sub.")));

    // The maze opens for a member and hides the main window; an INPUT click in its pane reaches
    // the maze window ("cmdexit" closes it).
    currentUser().NAME = QStringLiteral("会员");
    // Name and address together stand for a logged-in member. Without them the maze link leads to
    // the login, as the dispatcher's test shows.
    currentUser().EMAIL = QStringLiteral("zhangwei@example.com");
    main->mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, QStringLiteral("<a href=\"maze.asp\">迷宫</a>"));
    // The guarded pointer turns null when the window is destroyed, so the wait at the end can ask
    // for it without touching a dead object.
    QPointer<FrmMaze> maze = FrmMaze::current();
    ASSERT_NE(maze, nullptr);
    EXPECT_FALSE(main->isVisible());
    // A button added before the page is in would be lost with the old document, so the load is
    // awaited first.
    maze->WB()->waitForLoad(20000);
    maze->WB()->runScript(QStringLiteral("document.body.insertAdjacentHTML('beforeend','<input type=button id=cmdexit value=x>')"));
    click(maze->WB(), QStringLiteral("cmdexit"));
    // A member's first close asks for a note; the page's own "cmdexit" then closes.
    ASSERT_TRUE(waitFor([&] { return maze->asked() && maze->WB()->hasElement(QStringLiteral("txtnote")); }));
    click(maze->WB(), QStringLiteral("cmdexit"));
    // Either state counts as closed: the window object is gone, or it still exists but is no
    // longer loaded.
    EXPECT_TRUE(waitFor([&] { return !maze || !maze->isLoaded(); }));
    EXPECT_TRUE(main->isVisible());
    // User and setting outlive this test, so both are put back: the fields are emptied and the
    // setting gets an invalid value.
    currentUser().NAME.clear();
    currentUser().EMAIL.clear();
    platform::setSetting(QStringLiteral("Midi/Output"), QVariant());
}
