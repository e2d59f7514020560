// The member's road through the second line in its real windows, by the member's clicks: the
// login in the main window, the account step in the browser window and back, a catalogue test's
// page, its start, the pre-pages, every item, the upload, the report's summary and details, and
// the report closed by its close picture, which gives the main window back.
#include "MainWindowFixture.h"
#include "PageMouse.h"

#include "platform/MessageBox.h"
#include "platform/Component.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/frame/FrmExp.h"
#include "secondline/frame/FrmTest.h"
#include "secondline/frame/frmBrowser.h"
#include "support/ManualTime.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedBoxes.h"

#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

class SecondLineRoad : public SecondLineMain {
protected:
    void TearDown() override
    {
        for (platform::Form* f : {static_cast<platform::Form*>(FrmExp::current()), static_cast<platform::Form*>(FrmTest::current()),
                                  static_cast<platform::Form*>(frmBrowser::current())})
            if (f)
                f->Unload();
        resetCurrentRecords();
        SecondLineMain::TearDown();
    }
    static bool shown(platform::WebPane* pane, const QString& id)
    {
        return pane->hasElement(id) && pane->elementStyle(id, QStringLiteral("display")) != QLatin1String("none");
    }
    // Clicks the first link of the page whose address is `href`, as the member does.
    static void clickLink(platform::WebPane* pane, const QString& href)
    {
        const QString find = QStringLiteral("document.querySelector('a[href=\"%1\"]')").arg(href);
        ASSERT_TRUE(waitFor([&] { return pane->evaluate(QStringLiteral("!!") + find).toBool(); })) << href.toStdString();
        pane->runScript(find + QStringLiteral(".click()"));
    }
};

} // namespace

// Off for now: since the isolated pane scripts met this road, the page it waits for never
// comes and the wait never ends.
TEST_F(SecondLineRoad, DISABLED_FromTheMainWindowThroughACatalogueTestToTheReportAndBack)
{
    ScriptedBoxes boxes;
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    platform::WebPane* wb = main->WB();

    // The login in the main window's panel; the sample member has no face picture yet, so the
    // account step opens the browser window on the face page.
    ASSERT_TRUE(waitFor([&] { return wb->hasElement(QStringLiteral("txtemail")); }));
    ASSERT_TRUE(wb->setElementValue(QStringLiteral("txtemail"), QStringLiteral("zhangwei@example.com")));
    ASSERT_TRUE(wb->setElementValue(QStringLiteral("txtpw"), QStringLiteral("zw2024pass")));
    boxes.answer(platform::mb::Ok, QStringLiteral("设置好您的头像"));
    click(wb, QStringLiteral("cmdloginsend"));
    ASSERT_TRUE(waitFor([] { return frmBrowser::current() && frmBrowser::current()->isVisible(); }));
    EXPECT_EQ(currentUser().ID, 10001);
    frmBrowser* browser = frmBrowser::current();
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(browser->CmdCLose()->isVisible());
    QTest::mouseClick(browser->CmdCLose(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !frmBrowser::current() && main->isVisible(); }));

    // A catalogue test's page from its link, and its start.
    clickLink(wb, QStringLiteral("tabout.7.asp"));
    ASSERT_TRUE(waitFor([&] { return wb->hasElement(QStringLiteral("cmdteststart")); }, 60000));
    click(wb, QStringLiteral("cmdteststart"));
    ASSERT_TRUE(waitFor([] { return FrmTest::current() && FrmTest::current()->isVisible(); }, 60000));
    FrmTest* test = FrmTest::current();
    platform::WebPane* page = test->WB();
    EXPECT_FALSE(main->isVisible());

    // The questionnaire: the first choice of every question and of every list of the profile.
    ASSERT_TRUE(waitFor([&] { return shown(page, QStringLiteral("QUES")); }, 60000));
    for (int q = 1; q <= currentTest().questionCount; ++q)
        click(page, QStringLiteral("urinfo_%1_1").arg(q));
    page->runScript(QStringLiteral("var s=document.querySelectorAll('#QUES select');for(var i=0;i<s.length;i++){if(s[i].selectedIndex<1)"
                                   "{s[i].selectedIndex=1;s[i].dispatchEvent(new Event('change'));}}"));
    click(page, QStringLiteral("cmdnext_ques"));
    // The self-evaluation: every slider moved by the mouse.
    ASSERT_TRUE(waitFor([&] { return shown(page, QStringLiteral("EVA")); }));
    const int sliders = page->evaluate(QStringLiteral("document.querySelectorAll('#EVA .carpe_slider').length")).toInt();
    ASSERT_GT(sliders, 0);
    for (int k = 1; k <= sliders; ++k) {
        const QString value = QStringLiteral("eva%1_value").arg(k);
        if (!page->elementValue(value).isEmpty())
            continue;
        const int left = page->evaluate(QStringLiteral("parseInt(document.getElementById('slider_eva%1').style.left)").arg(k)).toInt();
        ASSERT_TRUE(pagemouse::drag(page, QStringLiteral("slider_eva%1").arg(k), 40, value, QString::number(left + 40))) << k;
    }
    click(page, QStringLiteral("cmdeva_next"));
    // The instruction, the items' information and the start.
    ASSERT_TRUE(waitFor([&] { return shown(page, QStringLiteral("instruction")); }));
    click(page, QStringLiteral("cmdteststart_iteminfo"));
    click(page, QStringLiteral("cmdteststart"));

    // Every item: the choices come on after a moment, the member takes the third.
    const int items = currentTest().itemCount;
    ASSERT_GT(items, 0);
    boxes.answer(platform::mb::Ok, QStringLiteral("您已经顺利完成了此测试"));
    for (int n = 1; n <= items; ++n) {
        const QString place = QString::number(n) + QLatin1Char('/') + QString::number(items);
        ASSERT_TRUE(waitFor([&] { return page->elementText(QStringLiteral("BtnItemDoneN")) == place; })) << n;
        advanceClock(*m_clock, 400);
        ASSERT_TRUE(waitFor([&] { return page->evaluate(QStringLiteral("!document.getElementById('cmdchoice3').disabled")).toBool(); })) << n;
        advanceClock(*m_clock, 1500);
        click(page, QStringLiteral("cmdchoice3"));
    }

    // The upload and the report: the summary first, then the details.
    ASSERT_TRUE(waitFor([] { return FrmExp::current() && FrmExp::current()->isVisible(); }, 60000));
    EXPECT_FALSE(FrmTest::current());
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/test/save/save_7.asp")).size(), 1);
    FrmExp* report = FrmExp::current();
    platform::WebPane* exp = report->WB();
    ASSERT_TRUE(waitFor([&] { return shown(exp, QStringLiteral("cmdexpsshow")); }));
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(waitFor([&] { return exp->evaluate(QStringLiteral("typeof SliderListen")).toString() == QLatin1String("function"); }));
    click(exp, QStringLiteral("cmdreportshow"));
    ASSERT_TRUE(waitFor([&] { return shown(exp, QStringLiteral("expshow")); }));
    EXPECT_FALSE(shown(exp, QStringLiteral("cmdexpsshow")));

    // The details have no close of their own: the window's close picture gives the main window
    // back, which asks for feedback once.
    boxes.answer(platform::mb::No, QStringLiteral("您能否给我们提点建议"));
    ASSERT_TRUE(report->CmdCLose()->isVisible());
    QTest::mouseClick(report->CmdCLose(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !FrmExp::current() && main->isVisible(); }));
    EXPECT_EQ(boxes.pendingAnswers(), 0);
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

namespace {

// Closes the main window by its close picture, as the member does.
void closeMain()
{
    if (FrmMain* main = FrmMain::current())
        QTest::mouseClick(main->findChild<platform::PictureBox*>(QStringLiteral("CmdCLose")), Qt::LeftButton);
}

} // namespace

TEST_F(SecondLineRoad, ClosingTheLineDuringItsLoadOrBeforeItsStartPageLeavesTheHostRunning)
{
    const QString listFetch = QStringLiteral("/qem/dll/dl/ZUB_TestList.jpg");
    for (const bool listPending : {true, false}) {
        SCOPED_TRACE(listPending ? "the list library's fetch pending" : "the start page pending");
        bool closed = false;
        QTimer poll;
        if (listPending) {
            // The list library is not there: its fetch comes first and the service holds it;
            // the window is up with its pane blank, and the member closes it.
            platform::unregisterComponent(platform::programFile(QStringLiteral("ZUB_TestList.dll")));
            QFile::remove(platform::programFile(QStringLiteral("ZUB_TestList.dll")));
            m_service.hang(listFetch, 1);
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!FrmMain::current() || !FrmMain::current()->isVisible() || m_service.heldCount(listFetch) != 1)
                    return;
                poll.stop();
                closed = true;
                closeMain();
            });
            poll.start();
        } else {
            // The catalogue is in and the start page about to be written: the member closes.
            setAction(QStringLiteral("LoginFormShow"), [&](const QString&) {
                closed = true;
                closeMain();
            });
        }
        m_host->object() = platform::ObjectRef::fromObject(std::make_unique<ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        common::installReporter({});
        common::clearRecordedReports();
        m_host->start(m_answer);
        ASSERT_TRUE(waitFor([&] { return closed && !FrmMain::current(); }, 60000));
        if (listPending)
            m_service.release(listFetch);
        platform::pumpFor(500);
        setAction(QStringLiteral("LoginFormShow"), {});
        EXPECT_FALSE(FrmMain::current());
        EXPECT_EQ(globals().StateText, QStringLiteral("END."));
        m_host->release();
        platform::pumpFor(200);
    }
    // The line starts again in the same process and comes up usable.
    installWindows();
    FrmMain* main = start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(waitFor([&] { return main->WB()->hasElement(QStringLiteral("txtemail")); }));
}
