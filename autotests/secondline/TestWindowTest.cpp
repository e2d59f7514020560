// The second line's test window run in the real browser engine against the real service under
// the manual clock: the items drawn by clicks on the page, the enabling of the choices, the back
// link, the temporary saves, the time limit, the early closes, the upload with its retry
// question and the hand-over to the report.
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/MainState.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/TestPack.h"
#include "secondline/core/TestStart.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmTest.h"
#include "service/SecondLineRunPages.h"
#include "support/ManualTime.h"
#include "support/ReviewScreen.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zub;

namespace {

constexpr const char* kTempSave = "/test/datasave_temp.asp";

// What the page brings comes in the engine's own time: bounded in real time.
bool waitFor(const std::function<bool()>& condition) { return eventually(condition, 60000); }

// Runs one test window per start against a service of its own. SetUp fills the process-wide state,
// startTest loads a pack and opens the window, startItems leaves the instruction page, and answer
// or choose then moves through the items. The clock moves only when a test advances it, while the
// page and the network work in real time, so each step that depends on them waits for a visible
// result.
class SecondLineTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        ASSERT_TRUE(m_pages.isValid());
        // Globals, main state and current records outlive a single test, so they are emptied
        // before this test's values go in.
        resetGlobals();
        resetMainState();
        resetCurrentRecords();
        ZubGlobals& g = globals();
        g.ServiceUrl = m_service.baseUrl();
        g.ImgFolder = m_pages.path() + QLatin1Char('/');
        g.BlankPage = m_pages.filePath(QStringLiteral("blank.htm"));
        g.WinTitle = QStringLiteral("Velto测评");
        g.ServerTime = QStringLiteral("2026-03-02 10:00:00");
        ASSERT_TRUE(HttpDefalutCheck(g.BlankPage));
        // Rows are looked up by test id, so ten entries cover the ids 8 and 9 used here.
        mainState().TestEntry.resize(10);
        currentUser().EMAIL = QStringLiteral("lan@example.com");
        currentUser().SEX = 1;
        currentUser().SCORE = 50;
        installTestWindow();
        // The hand-over actions are replaced by recorders, so the tests can compare which ones
        // ran, and in which order, without opening a report.
        setAction(QStringLiteral("ShowReport"), [this](const QString& id) { m_actions << QStringLiteral("ShowReport ") + id; });
        setAction(QStringLiteral("TestCmdSet"), [this](const QString& id) { m_actions << QStringLiteral("TestCmdSet ") + id; });
        setAction(QStringLiteral("MidiPlay"), [this](const QString& on) { m_music << on; });
    }
    void TearDown() override
    {
        if (FrmTest* w = FrmTest::current())
            w->Unload(platform::UnloadMode::Code);
        // The unloaded window deletes itself later; handling the pending events here lets that
        // happen while the state it may use still exists.
        platform::pumpFor(0);
        // The recorders capture this fixture, so they must be taken out before it is destroyed.
        for (const char* name : {"ShowReport", "TestCmdSet", "FrmTestShow", "MidiPlay"})
            setAction(QLatin1String(name), {});
        resetCurrentRecords();
        resetMainState();
        resetGlobals();
        // The service stops last, so that it is still there for whatever the closing window asks
        // of it.
        m_service.stop();
    }

    // The current test filled from the test's pack as the start fills it, with its catalogue row.
    void startTest(qint32 id, const QString& code, qint32 type, qint32 choices, const QString& resume = {})
    {
        // The test-list library reads the pack.
        ASSERT_FALSE(installServedComponent(QStringLiteral("ZUB_TestList.dll"), {QEM_SERVED_DIR}).isEmpty());
        // The id is padded to four digits: test 8 with code PR gives Kyx0008_PR.dll.
        ASSERT_FALSE(installServedComponent(QStringLiteral("Kyx%1_%2.dll").arg(id, 4, 10, QLatin1Char('0')).arg(code), {QEM_SERVED_DIR}).isEmpty());
        const QString definition = readTestPackDefinition(id, code);
        ASSERT_FALSE(definition.isEmpty());
        FrmWb wb;
        wb.WBAddHtml(definition);
        fillCurrentTest(readStartContent(wb), id, wb.GetValue(QStringLiteral("TESTINFO"), QStringLiteral("NAME")), 0, resume);
        TestRow& row = mainState().TestEntry[id];
        row.id = id;
        row.type = type;
        row.choices = choices;
        // Filling the record leaves the needed points alone, and no done check runs here, so they
        // are set by hand. They are what a finished run takes from the member's 50.
        currentTest().needScore = 10;
        ASSERT_TRUE(runAction(QStringLiteral("FrmTestShow"), QString::number(id)));
        ASSERT_NE(FrmTest::current(), nullptr);
        m_window = FrmTest::current();
        // The window exists before its page does, so nothing may be inserted until the page's own
        // element is there.
        ASSERT_TRUE(waitFor([&] { return m_window->WB()->hasElement(QStringLiteral("testshow")); }));
        // The instruction page's start button (the page's pre-pages are built elsewhere).
        m_window->WB()->insertAdjacentHtml(QStringLiteral("beforeEnd"),
                                           QStringLiteral("<div id='instruction'><div id='createitemlisting'></div>"
                                                          "<input type='button' id='cmdteststart' value='开始测验' /></div>"));
        // A fixed seed makes the order and the shuffled buttons repeatable. It has to be set
        // before startItems, after which the tests read the order.
        m_window->setRandom(maze::seededUniform(11));
    }

    platform::WebPane* pane() { return m_window->WB(); }
    // The window unloaded (it deletes itself later).
    bool gone() { return !m_window || !m_window->isLoaded(); }
    // Text such as "3/27": the place shown and the number of items. The helpers take a change of
    // it as the sign that the page moved on.
    QString place() { return pane()->elementText(QStringLiteral("BtnItemDoneN")); }

    // Clicks an element of the page the way the member does.
    void click(const QString& id)
    {
        ASSERT_TRUE(waitFor([&] { return pane()->hasElement(id); })) << id.toStdString();
        // A click sent by script does nothing on a disabled button, so a choice has to be enabled
        // before it is clicked.
        pane()->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
    void startItems()
    {
        click(QStringLiteral("cmdteststart"));
        ASSERT_TRUE(waitFor([&] { return place().endsWith(QStringLiteral("/") + QString::number(currentTest().itemCount)); }));
    }
    // Waits for the choices, spends `ms` on the item and clicks the choice; true once the page
    // moved on (or the window went).
    bool answer(int choice, qint64 ms = 1500)
    {
        // The place is read before the click, since afterwards it may already have changed. In the
        // wait, gone() comes first because place() needs a window that still exists.
        const QString before = place();
        return choose(choice, ms) && waitFor([&] { return gone() || place() != before; });
    }
    // The same without waiting for the next item.
    bool choose(int choice, qint64 ms = 1500)
    {
        // The first 300 ms let the enabling timer run; the rest is spent before the click, so the
        // item gets ms in total, such as 300 + 1200 for 1500. A value of ms below 300 would turn
        // the clock back.
        advanceClock(*m_clock, 300);
        const QString id = QStringLiteral("cmdchoice%1").arg(choice);
        // The timer enables the buttons through the page, which answers in real time, so the state
        // is asked of the page itself.
        if (!waitFor([&] { return pane()->evaluate(QStringLiteral("!document.getElementById('%1').disabled").arg(id)).toBool(); }))
            return false;
        advanceClock(*m_clock, ms - 300);
        click(id);
        return true;
    }
    // The item on screen, from the page's stem.
    int itemOnScreen()
    {
        // The item is found by comparing its stem, with the member's pronoun filled in, and the
        // first match wins. The result is the item number from 1, or 0 when nothing matches.
        const QString stem = pane()->elementText(QStringLiteral("btitem")).trimmed();
        for (int i = 0; i < currentTest().items.size(); ++i)
            if (testrun::itemStem(currentTest().items.at(i), currentUser().SEX) == stem)
                return i + 1;
        return 0;
    }
    QString body(const QString& path, int n = -1)
    {
        const QList<service::LogEntry> log = m_service.requestsTo(path);
        if (log.isEmpty())
            return {};
        // A negative n takes the latest request. An n past the end gives a default entry instead
        // of failing.
        return n < 0 ? log.last().body : log.value(n).body;
    }
    void refuseSaves(bool on)
    {
        // The value is written to the file at the latest when this local object is destroyed, so
        // it is there for the service once the function returns.
        QSettings s(QDir(m_service.dataDir()).filePath(QStringLiteral("secondline.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Save/Refuse"), on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Members are destroyed in reverse order, so the manual clock is there before the service
    // starts and outlasts it.
    ScopedManualClock m_clock;
    ServiceFixture m_service;
    QTemporaryDir m_pages;
    // The pointer turns null when the window deletes itself; gone() relies on this to tell a
    // deleted window from a loaded one.
    QPointer<FrmTest> m_window;
    QStringList m_actions;
    QStringList m_music;
};

} // namespace

// Place 1 gets the first choice, place 2 the second and, after a step back, the third, and all
// later places the first. The uploaded keys are therefore all 0 except a single 2, wherever the
// shuffle put that item.
TEST_F(SecondLineTestWindow, ItemsBackLinkTemporarySavesAndUpload)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QString::fromUtf8("您已经顺利完成了此测试"));
    startTest(8, QStringLiteral("PR"), 2, 5);
    const int count = currentTest().itemCount;
    ASSERT_EQ(count, 27);
    EXPECT_EQ(m_window->caption(), QString::fromUtf8("性格侧面 - Velto测评"));
    startItems();
    const QList<int> order = m_window->itemOrder();
    EXPECT_EQ(QSet<int>(order.cbegin(), order.cend()).size(), count) << "a shuffled order is a permutation";
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("instruction"), QStringLiteral("display")), "none");
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("testshow"), QStringLiteral("display")), "block");

    // The choices come disabled and are enabled 300 ms later.
    const bool disabledAtFirst = pane()->evaluate("document.getElementById('cmdchoice1').disabled").toBool();
    // The timer may already have run by the time the page is asked, so either the button is still
    // disabled or the timer must have finished.
    EXPECT_TRUE(disabledAtFirst || !m_window->TmrSelEnabled()->isEnabled()) << "disabled while the 300 ms run";
    advanceClock(*m_clock, 300);
    EXPECT_FALSE(pane()->evaluate("document.getElementById('cmdchoice1').disabled").toBool());
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("BtnBackOne"), QStringLiteral("display")), "none");

    // Place 1 with the first choice, place 2 with the second; the back link comes with the third.
    ASSERT_EQ(itemOnScreen(), order.at(0));
    ASSERT_TRUE(answer(1));
    const int second = itemOnScreen();
    ASSERT_EQ(second, order.at(1));
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("BtnBackOne"), QStringLiteral("display")), "none");
    ASSERT_TRUE(answer(2));
    EXPECT_EQ(place(), QStringLiteral("3/27"));
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("BtnBackOne"), QStringLiteral("display")), "block");
    // The answer is stored as the choice number less one, so the second button gives "1".
    EXPECT_EQ(currentTest().answers.at(second - 1), "1");

    // Back: place 2 again, its new answer taken; the link hides until the next answer.
    click(QStringLiteral("BtnBackOne"));
    ASSERT_TRUE(waitFor([&] { return place() == QStringLiteral("2/27"); }));
    EXPECT_EQ(itemOnScreen(), second);
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("BtnBackOne"), QStringLiteral("display")), "none");
    // The longer time on the second visit lets the check below tell it from the 1500 ms of the
    // first.
    ASSERT_TRUE(answer(3, 2500));
    EXPECT_EQ(place(), QStringLiteral("3/27"));
    EXPECT_EQ(currentTest().answers.at(second - 1), "2") << "the changed answer is recorded";
    EXPECT_GE(currentTest().itemTimes.at(second - 1), 2500);

    // The items of more than seven choices, with a comma and with "Ta", wherever they fall.
    bool sawNine = false, sawComma = false, sawTa = false;
    // Two places are already answered, so the loop starts at 3; place n shows the item at index n
    // - 1 of the order.
    for (int n = 3; n <= count; ++n) {
        const int item = itemOnScreen();
        ASSERT_EQ(item, order.at(n - 1)) << "place " << n;
        if (item == 3) {
            sawNine = true;
            EXPECT_TRUE(pane()->hasElement(QStringLiteral("cmdchoice9")));
            // The selector returns the buttons in document order, so index 6 is the seventh on
            // screen, whatever its id after the shuffle.
            const QStringList values = pane()->evaluate("Array.from(document.querySelectorAll('#sels input')).map(function(e){return e.value;})")
                                           .toStringList();
            ASSERT_EQ(values.size(), 9);
            EXPECT_TRUE(values.at(6).startsWith("G.")) << values.at(6).toStdString();
            EXPECT_TRUE(values.at(7).startsWith(".") && values.at(8).startsWith(".")) << "no letter past the seventh";
        } else if (item == 5) {
            sawComma = true;
            // The number of buttons comes from the item text and not from the catalogue row, which
            // says 5 here.
            EXPECT_TRUE(pane()->hasElement(QStringLiteral("cmdchoice4"))) << "a comma splits a choice";
            EXPECT_FALSE(pane()->hasElement(QStringLiteral("cmdchoice5")));
        } else if (item == 4) {
            sawTa = true;
            EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("朋友说她需要帮忙")));
        }
        if (n == 10 || n == 20) {
            // Before place 10 is answered there is no save yet, and before place 20 there is one:
            // the save comes with the answer and not with the showing.
            EXPECT_EQ(m_service.requestsTo(kTempSave).size(), n / 10 - 1);
        }
        if (n == 10) {
            // A second click while the save waits changes nothing: one answer, one step. The
            // click comes while the window waits for the save (the test's own code waits behind
            // it); a key after it tells when the program has seen the click.
            m_service.hang(kTempSave, 1);
            bool clicked = false, released = false;
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // The timer fires inside the window's own wait. It acts once, and only when the
                // save has really arrived at the service, so the second click falls into the
                // waiting time.
                if (clicked || m_service.heldCount(kTempSave) != 1)
                    return;
                clicked = true;
                // Both events are sent by one script, in this order, so when the key arrives the
                // click has already been delivered.
                pane()->runScript("document.getElementById('cmdchoice2').click();"
                                  "document.body.dispatchEvent(new KeyboardEvent('keydown',{bubbles:true,keyCode:65}));");
            });
            // The queued connection releases the save from the event loop and not from within the
            // key signal, after events queued earlier have had their turn.
            const auto keySeen = QObject::connect(pane(), &platform::WebPane::keyDown, pane(), [&] {
                if (clicked && !released) {
                    released = true;
                    m_service.release(kTempSave);
                }
            }, Qt::QueuedConnection);
            poll.start();
            // Here choose is used without the wait of answer, and the wait that follows names the
            // exact place, so skipping to 12 would fail.
            ASSERT_TRUE(choose(1));
            ASSERT_TRUE(waitFor([&] { return place() == QStringLiteral("11/27"); }));
            poll.stop();
            // The handler refers to variables of this block while the pane lives on, so it has to
            // be disconnected before they go out of scope.
            QObject::disconnect(keySeen);
            EXPECT_TRUE(clicked && released);
            // The first click's choice stands; the second click would have left "1".
            EXPECT_EQ(currentTest().answers.at(item - 1), "0");
            EXPECT_EQ(m_window->shownCount(), 11);
        } else {
            ASSERT_TRUE(answer(1)) << "place " << n;
        }
        if (n == 10 || n == 20) {
            // After the 10th and 20th shown item (more than five left) the answers so far are saved.
            ASSERT_EQ(m_service.requestsTo(kTempSave).size(), n / 10);
            const QString save = body(kTempSave);
            EXPECT_TRUE(save.startsWith("index=8&keylist=")) << save.toStdString();
            const QString keys = save.section("&keylist=", 1).section('&', 0, 0);
            // The dashes are the items not yet answered; without them one character is left per
            // answered place, 10 or 20.
            EXPECT_EQ(QString(keys).remove('-').size(), n) << keys.toStdString();
            // Once a save has gone out, the next item comes without the back link.
            EXPECT_EQ(pane()->elementStyle(QStringLiteral("BtnBackOne"), QStringLiteral("display")), "none");
        }
    }
    // Those among the first two places were passed before the loop.
    EXPECT_TRUE(sawNine || order.indexOf(3) < 2);
    EXPECT_TRUE(sawComma || order.indexOf(5) < 2);
    EXPECT_TRUE(sawTa || order.indexOf(4) < 2);
    // The last answer starts the upload, and the window goes away when that is finished.
    ASSERT_TRUE(waitFor([&] { return gone(); }));

    // The upload: every answer, the reversed items counted from the other end.
    const QString upload = body(QStringLiteral("/test/save/save_8.asp"));
    // The whole body must match, so a field added, missing or in another order fails here.
    static const QRegularExpression form(QStringLiteral("^&txtscore=(\\d+)&txtKeys=([0-9-]+)&txtItems=([0-9.]+)$"));
    const QRegularExpressionMatch m = form.match(upload);
    ASSERT_TRUE(m.hasMatch()) << upload.toStdString();
    // The keys are in item order and not in the order shown, so the changed answer sits at the
    // index of its item.
    QString keys(27, '0');
    keys[second - 1] = '2';
    EXPECT_EQ(m.captured(2), keys);
    const QString marks = currentTest().keyingMarks;
    // The score is worked out again from the uploaded keys: a keyed item counts its value, a
    // reversed one 4 less its value. An answer of 0 on a reversed item adds 4.
    int expected = 0;
    for (int i = 0; i < 27; ++i)
        expected += marks.at(i) == '1' ? keys.at(i).digitValue() : 4 - keys.at(i).digitValue();
    EXPECT_EQ(m.captured(1).toInt(), expected);
    const QStringList times = m.captured(3).split('.');
    ASSERT_EQ(times.size(), 27);
    for (const QString& t : times)
        EXPECT_GE(t.toInt(), 1500);
    EXPECT_EQ(m_service.requestsTo(kTempSave).size(), 2) << "a finished run saves nothing on closing";
    const auto run = service::secondLineSave(m_service.server(), QStringLiteral("0"), 8);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->finished);
    EXPECT_EQ(run->keys, keys);

    EXPECT_EQ(mainState().TestEntry[8].doneValue, expected);
    EXPECT_EQ(mainState().TestEntry[8].done, 1);
    EXPECT_EQ(mainState().TestEntry[8].doneDate, globals().ServerTime);
    // The 10 needed points are taken from the 50 that the member had.
    EXPECT_EQ(currentUser().SCORE, 40) << "without a monthly service the points go now";
    // The list is refreshed before the report is opened, and the comparison checks the order too.
    EXPECT_EQ(m_actions, (QStringList{"TestCmdSet 8", "ShowReport 8"}));
}

TEST_F(SecondLineTestWindow, CountdownAndTheLimitReachedMidItem)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QString::fromUtf8("抱歉，因为超出限定时间"));
    startTest(8, QStringLiteral("PR"), 1, 5);
    // The limit is replaced before the items start, so that the countdown begins at 100 seconds,
    // 01:40.
    currentTest().timeLimit = 100;
    startItems();
    const QList<int> order = m_window->itemOrder();
    // Side by side in the item's order.
    EXPECT_TRUE(pane()->elementValue(QStringLiteral("cmdchoice1")).startsWith("A."));
    EXPECT_TRUE(pane()->elementValue(QStringLiteral("cmdchoice2")).startsWith("B."));
    advanceClock(*m_clock, 1000);
    const QString left = pane()->elementText(QStringLiteral("BtnTimeLeftN"));
    // The pattern ends at 01:39, so the text must have been redrawn by at least one tick since
    // 01:40.
    EXPECT_TRUE(QRegularExpression("^01:[0-3][0-9]$").match(left).hasMatch()) << left.toStdString();
    saveReviewScreen(m_window, QStringLiteral("secondline-test-item"));
    // The job-name placeholder clears on a click.
    pane()->insertAdjacentHtml(QStringLiteral("beforeEnd"), QString::fromUtf8("<input type='text' id='txtjob' value='请填写您的工作岗位的具体名称' "
                                                                              "style='color:#F00;' />"));
    click(QStringLiteral("txtjob"));
    // The click also turns the text from the placeholder's red to black, as the next check shows.
    ASSERT_TRUE(waitFor([&] { return pane()->elementValue(QStringLiteral("txtjob")).isEmpty(); }));
    EXPECT_EQ(pane()->elementStyle(QStringLiteral("txtjob"), QStringLiteral("color")), "rgb(0, 0, 0)");
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(answer(2));
    // The limit reached: the message, the answers so far saved, the window closed.
    advanceClock(*m_clock, 100000);
    ASSERT_TRUE(waitFor([&] { return gone(); }));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().at(0).title, QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.boxes().at(0).flags, platform::mb::Critical + platform::mb::SystemModal);
    ASSERT_EQ(m_service.requestsTo(kTempSave).size(), 1);
    const QString keys = body(kTempSave).section("&keylist=", 1).section('&', 0, 0);
    ASSERT_EQ(keys.size(), 27);
    // The place is turned into the item through the order, because the saved keys are in item
    // order.
    EXPECT_EQ(keys.at(order.at(0) - 1), '0');
    EXPECT_EQ(keys.at(order.at(1) - 1), '1');
    EXPECT_EQ(QString(keys).remove('-').size(), 2) << keys.toStdString();
    EXPECT_TRUE(m_service.requestsTo("/test/save/save_8.asp").isEmpty());
    // A run that was cut off refreshes the list but opens no report.
    EXPECT_EQ(m_actions, QStringList{"TestCmdSet 8"});
}

// A limit of 0 does not mean unlimited time: nothing is left at the first tick and the run ends.
// The other tests with this pack therefore set 600 seconds.
TEST_F(SecondLineTestWindow, NoTimeLimitEndsAtTheFirstTick)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QString::fromUtf8("超出限定时间"));
    // The developer's account keeps a log of the places shown.
    platform::setSetting(QStringLiteral("SecondLine/DeveloperEmail"), currentUser().EMAIL);
    startTest(9, QStringLiteral("QK"), 1, 2);
    ASSERT_EQ(currentTest().timeLimit, 0);
    startItems();
    platform::setSetting(QStringLiteral("SecondLine/DeveloperEmail"), QString());
    EXPECT_EQ(m_music, QStringList{"0"}) << "the first item stops the music";
    EXPECT_TRUE(m_window->debugText().endsWith(" vNowTest.ItemCount=1\r\n")) << m_window->debugText().toStdString();
    EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("我早上起床后"))) << "order 1 starts with item 1";
    // The interval makes the following advance of 1000 ms exactly one tick.
    EXPECT_EQ(m_window->TmrLeftShow()->interval(), 1000);
    advanceClock(*m_clock, 1000);
    ASSERT_TRUE(waitFor([&] { return gone(); }));
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(m_service.requestsTo(kTempSave).isEmpty()) << "nothing answered, nothing saved";
    EXPECT_EQ(m_actions, QStringList{"TestCmdSet 9"});
}

TEST_F(SecondLineTestWindow, CancelAndTheClosePictureSaveAndClose)
{
    for (const bool byPicture : {false, true}) {
        SCOPED_TRACE(byPicture ? "close picture" : "cmdcancel");
        ScriptedBoxes boxes;
        // Two answers are scripted only for the cancel button: the first question is declined, the
        // second accepted. The close picture is expected to ask nothing.
        if (!byPicture)
            boxes.answer(platform::mb::No, QString::fromUtf8("本测验尚未完成使用")).answer(platform::mb::Yes, QString::fromUtf8("是否退出"));
        // Both passes use the same service and the same recorder, so the counts below need an
        // empty log and list.
        m_service.clearLog();
        m_actions.clear();
        startTest(9, QStringLiteral("QK"), 1, 2);
        currentTest().timeLimit = 600;
        startItems();
        EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("我早上起床后")));
        ASSERT_TRUE(answer(1));
        EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("我白天常常犯困"))) << "order 1 goes on with item 2";
        ASSERT_TRUE(answer(2));
        EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("她们都说我做事利落")));
        if (byPicture) {
            QTest::mouseClick(m_window->CmdClose(), Qt::LeftButton);
        } else {
            pane()->insertAdjacentHtml(QStringLiteral("beforeEnd"), QStringLiteral("<input type='button' id='cmdcancel' value='退出' />"));
            click(QStringLiteral("cmdcancel"));
            ASSERT_TRUE(waitFor([&] { return boxes.boxes().size() == 1; }));
            // The extra 50 ms give a window that wrongly closed after No the time to do so before
            // the check.
            platform::pumpFor(50);
            EXPECT_FALSE(gone()) << "No keeps the test";
            click(QStringLiteral("cmdcancel"));
        }
        ASSERT_TRUE(waitFor([&] { return gone(); }));
        ASSERT_EQ(m_service.requestsTo(kTempSave).size(), 1);
        // The two answers give 0 and 1, and the ten items not reached stay dashes, twelve
        // characters in all.
        EXPECT_EQ(body(kTempSave).section("&keylist=", 1).section('&', 0, 0), "01----------");
        EXPECT_EQ(m_actions, QStringList{"TestCmdSet 9"});
    }
}

TEST_F(SecondLineTestWindow, ResumedRunSkipsEarlierAnswersAndCountsThem)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QString::fromUtf8("您已经顺利完成了此测试"));
    // Items 1 (keyed) and 2 (reversed) were answered "1" and "0" at an earlier start.
    startTest(9, QStringLiteral("QK"), 1, 2, QStringLiteral("10"));
    currentTest().timeLimit = 600;
    // With this value the points are not taken; the first test, which leaves it unset, ends with
    // 10 points fewer.
    currentUser().TF = 12;
    EXPECT_EQ(currentTest().answeredBefore, 2);
    startItems();
    // The counter goes on from the answered items, so the first place shown is 3 and not 1.
    EXPECT_EQ(place(), "3/12") << "the answered places are passed";
    EXPECT_TRUE(pane()->elementText(QStringLiteral("btitem")).contains(QString::fromUtf8("她们都说我做事利落")));
    for (int n = 3; n <= 12; ++n)
        ASSERT_TRUE(answer(1)) << n;
    ASSERT_TRUE(waitFor([&] { return gone(); }));
    // Keyed items (odd) with the first choice give 0, reversed ones 1; the earlier two give 1 + 1.
    EXPECT_EQ(body(QStringLiteral("/test/save/save_9.asp")).section("&txtItems=", 0, 0), "&txtscore=7&txtKeys=--0000000000");
    EXPECT_TRUE(m_service.requestsTo(kTempSave).isEmpty()) << "ten shown with fewer than six left";
    EXPECT_EQ(currentUser().SCORE, 50) << "a monthly service keeps the points";
    EXPECT_EQ(m_actions, (QStringList{"TestCmdSet 9", "ShowReport 9"}));
}

TEST_F(SecondLineTestWindow, RefusedUploadAsksToRetry)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Yes after one refusal" : "No");
        ScriptedBoxes boxes;
        m_actions.clear();
        m_service.clearLog();
        // The first pass marks the test as done; without a fresh row the check for 0 in the second
        // pass would fail.
        mainState().TestEntry[9] = TestRow();
        // The first pass has one upload refused and the next accepted, by a single prepared
        // answer. The second pass makes the service itself refuse each upload.
        refuseSaves(!retry);
        if (retry) {
            m_service.answerNext(QStringLiteral("/test/save/save_9.asp"), 1, QStringLiteral("False"));
            boxes.answer(platform::mb::Yes, QString::fromUtf8("是否需要尝试重新计算"))
                .answer(platform::mb::Ok, QString::fromUtf8("您已经顺利完成了此测试"));
        } else {
            // The first refusal is answered with a new try, the second with giving up, and the
            // last box then reports the loss.
            boxes.answer(platform::mb::Yes, QString::fromUtf8("是否需要尝试重新计算"))
                .answer(platform::mb::No, QString::fromUtf8("是否需要尝试重新计算"))
                .answer(platform::mb::Ok, QString::fromUtf8("您的测验数据已被丢失"));
        }
        // Ten of the twelve answers come from an earlier run, so two clicks are enough to reach
        // the upload.
        startTest(9, QStringLiteral("QK"), 1, 2, QStringLiteral("1111111111"));
        currentTest().timeLimit = 600;
        startItems();
        ASSERT_TRUE(answer(2));
        ASSERT_TRUE(answer(1));
        ASSERT_TRUE(waitFor([&] { return gone(); }));
        const auto uploads = m_service.requestsTo(QStringLiteral("/test/save/save_9.asp"));
        ASSERT_EQ(uploads.size(), 2);
        EXPECT_EQ(uploads.at(0).body, uploads.at(1).body) << "the same upload again";
        EXPECT_EQ(boxes.boxes().at(0).title, QString::fromUtf8("询问"));
        if (retry) {
            EXPECT_EQ(m_actions, (QStringList{"TestCmdSet 9", "ShowReport 9"}));
        } else {
            EXPECT_EQ(m_actions, QStringList{"TestCmdSet 9"}) << "no report";
            EXPECT_EQ(m_service.requestsTo(kTempSave).size(), 1) << "the closing keeps the answers so far";
            EXPECT_EQ(mainState().TestEntry[9].done, 0);
        }
    }
    // The refusal is stored in the service's data folder, so it is switched off again at the end.
    refuseSaves(false);
}

TEST_F(SecondLineTestWindow, AClosingDuringTheUploadWaitsForItsOutcome)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QString::fromUtf8("您已经顺利完成了此测试"));
    const QString save = QStringLiteral("/test/save/save_9.asp");
    startTest(9, QStringLiteral("QK"), 1, 2, QStringLiteral("1111111111"));
    currentTest().timeLimit = 600;
    startItems();
    ASSERT_TRUE(answer(2));
    // The hold is set before the last answer, because the upload follows that click without a
    // pause.
    m_service.hang(save, 1);
    // While the upload waits (inside the window's own wait), the close picture and the window's
    // own close are tried; then the service answers.
    bool closeOff = false, refused = false, stayed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The closing is tried only when the window says it is uploading and the request is held,
        // so that it falls inside the wait.
        if (!m_window || !m_window->uploading() || m_service.heldCount(save) != 1)
            return;
        // The timer stops first, because the pump further down handles events and would otherwise
        // run this handler a second time.
        poll.stop();
        closeOff = !m_window->CmdClose()->isEnabled();
        // The picture is disabled at this point, so the click must have no effect; the direct
        // Unload after it must be refused by the window itself.
        QTest::mouseClick(m_window->CmdClose(), Qt::LeftButton);
        refused = !m_window->Unload(platform::UnloadMode::UserClose);
        platform::pumpFor(50);
        stayed = !gone();
        // Once the answer is let through, the window finishes the upload and closes by itself.
        m_service.release(save);
    });
    poll.start();
    ASSERT_TRUE(choose(1));
    ASSERT_TRUE(waitFor([&] { return gone(); }));
    EXPECT_TRUE(closeOff);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(m_service.requestsTo(kTempSave).isEmpty()) << "no early-close save of a finished run";
    EXPECT_EQ(m_actions, (QStringList{"TestCmdSet 9", "ShowReport 9"}));
    EXPECT_EQ(mainState().TestEntry[9].done, 1);
    // The completion message was used up, so the run ended in the normal way despite the attempts
    // to close.
    EXPECT_EQ(boxes.pendingAnswers(), 0);
}

// The service's pages are called directly, without a window, to show what a save leaves behind: a
// temporary save first, then a refused and an accepted upload for the same test.
TEST(SecondLineRunPages, SavesKeepTheLatestRunPerTest)
{
    ScopedManualClock clock;
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    auto post = [&](const QString& path, const QString& body) {
        QString answer;
        // The call itself must succeed even where the page answers "False": a refusal is an
        // ordinary answer and not a failed request.
        EXPECT_TRUE(InetFunc(service.baseUrl() + path, answer, nullptr, true, false, false, QStringLiteral("POST"), 25, body, false));
        return answer;
    };
    post(QStringLiteral("/test/datasave_temp.asp"), testrun::tempSaveBody(8, "01--", "900.1200.0.0"));
    auto run = service::secondLineSave(service.server(), QStringLiteral("0"), 8);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->keys, "01--");
    EXPECT_EQ(run->times, "900.1200.0.0");
    EXPECT_FALSE(run->finished);

    EXPECT_EQ(post(QStringLiteral("/test/save/save_8.asp"), QStringLiteral("&txtKeys=0111&txtItems=1.2.3.4")), "False") << "no score";
    // The page name in capitals reaches the same page. This upload turns the unfinished run into a
    // finished one and replaces its keys.
    EXPECT_EQ(post(QStringLiteral("/test/save/SAVE_8.asp"), testrun::uploadBody(9, "0122", "1.2.3.4")), "True");
    run = service::secondLineSave(service.server(), QStringLiteral("0"), 8);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->finished);
    EXPECT_EQ(run->score, 9);
    EXPECT_EQ(run->keys, "0122");
    EXPECT_EQ(service::secondLineSaves(service.server()).size(), 1) << "one run per member and test";
    // A test without a save gives no value, which is different from an empty run.
    EXPECT_FALSE(service::secondLineSave(service.server(), QStringLiteral("0"), 9).has_value());
}
