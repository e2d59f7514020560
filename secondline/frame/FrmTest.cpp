/*
 * Runs one test in its own window, from the preliminary pages to the upload of the result. When
 * the blank page has loaded, its sections are written into it, and the clicks in them reach
 * mdocDocument_onclick. The start button leads to WBTestShow, which draws the item order and calls
 * ItemShow; ItemShow then records an answer and puts up the next item until finishRun sends the
 * result. The run's data is in the shared currentTest() record, while the places passed and the
 * timers belong to the window. Requests and message boxes can let the window close while a step
 * waits, so these steps check a QPointer and the flags m_inItemShow, m_uploading and m_closing.
 */
#include "secondline/frame/FrmTest.h"

#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/PageElements.h"
#include "secondline/frame/TestPrePages.h"
#include "secondline/frame/WindowFrame.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPointer>

namespace zub {

namespace {

QPointer<FrmTest> g_test;

const QString kJobPlaceholder = QStringLiteral("请填写您的工作岗位的具体名称");

QString nowText() { return platform::clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// Makes the same choice as onLoad: about:blank when no blank page is set, else the page file.
// Query and fragment are dropped on both sides, so an address that differs only there still
// matches.
bool isBlankPage(const QUrl& url)
{
    const QString blank = globals().BlankPage;
    if (blank.isEmpty())
        return url.toString() == QLatin1String("about:blank");
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == pageFileUrl(blank).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The test id is the index into the catalogue, and index 0 is never given out. The pointer holds
// only until the list is changed, so it must be fetched again after a wait.
TestRow* catalogueRow(qint32 id)
{
    QVector<TestRow>& rows = mainState().TestEntry;
    return id > 0 && id < rows.size() ? &rows[id] : nullptr;
}

} // namespace

FrmTest* FrmTest::current() { return g_test; }

FrmTest::FrmTest() : platform::Form(QStringLiteral("FrmTest"), QLatin1String(kOwner))
{
    g_test = this;
    setBackColor(kFrameBackground);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    // Every INPUT click is the program's; its own action never happens.
    programPageRules(m_wb);
    // Queued, since a click may open a message box, wait for a request or unload the window, none
    // of which should happen inside the pane's own signal.
    connect(m_wb, &platform::WebPane::inputClicked, this,
            [this](const QString& tag, const QString& id, const QString&, const QString& value) { mdocDocument_onclick(tag, id, value); },
            Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::linkClicked, this,
            [this](const QString& html) { mdocDocument_onclick(QStringLiteral("A"), {}, {}, html); }, Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool ok) {
        if (ok)
            WB_DocumentComplete(url);
    });

    const CaptionButtons caption = makeCaptionButtons(this);
    m_cmdMin = caption.min;
    m_cmdMax = caption.max;
    m_cmdClose = caption.close;
    connectCaptionButtons(this, caption, [this] { paintFrame(); }, [this] { CmdClose_Click(); });
    m_logo = makeLogo(this);

    // The status strip stays hidden in this window; its bar still follows PBs.
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picPB = new platform::PictureBox(m_picSB, QStringLiteral("PicPB"));
    m_pb = new platform::PictureBox(m_picPB, QStringLiteral("PB"));
    m_picSB->hide();

    m_tmrSelEnabled = new platform::Timer(this);
    // Works as a one-shot: it stops itself, then enables the answer buttons of the item just
    // shown.
    connect(m_tmrSelEnabled, &platform::Timer::timeout, this, [this] {
        m_tmrSelEnabled->stop();
        FrmSelAbled();
    });
    m_tmrLeftShow = new platform::Timer(this);
    connect(m_tmrLeftShow, &platform::Timer::timeout, this, &FrmTest::TmrLeftShow_Timer);
    m_tmrPB = new platform::Timer(this);
    // Leaves the full bar visible for the half second that PBs sets, then empties and hides it.
    connect(m_tmrPB, &platform::Timer::timeout, this, [this] {
        m_tmrPB->stop();
        m_pb->setWidth(0);
        m_pb->hide();
    });
    // One draw sequence per run, seeded once.
    m_rnd = maze::seededUniform(quint32(platform::clock().monotonicMs() ^ platform::clock().now().toSecsSinceEpoch()));
}

FrmTest::~FrmTest()
{
    // A newer window's constructor may already have taken g_test over; that entry must stay.
    if (g_test == this)
        g_test = nullptr;
}

QString FrmTest::testIdText() const { return QString::number(currentTest().id); }

// Puts the class prefix before the step's name, so ItemShow goes to trapped as FrmTest_ItemShow.
bool FrmTest::trappedStep(const QString& suffix, const QString& detail, const std::function<void()>& step)
{
    return trapped(QStringLiteral("FrmTest_") + suffix, detail, step);
}

// --- Window life ---

void FrmTest::onLoad()
{
    trappedStep(QStringLiteral("Form_Load"), testIdText(), [&] {
        // m_finished has to start false: onQueryUnload reads it to tell an abandoned run from a
        // completed one.
        m_finished = false;
        m_closing = false;
        m_lastTaken = 0;
        m_places = {};
        setCaption(currentTest().title + QStringLiteral(" - ") + globals().WinTitle);
        setLogo(m_logo, globals().ClassIndex);
        platform::RemoveTitleBar(this);
        const QString blank = globals().BlankPage;
        // The completion of this load calls WB_DocumentComplete, which builds the page.
        m_wb->navigate(blank.isEmpty() ? QUrl(QStringLiteral("about:blank")) : pageFileUrl(blank));
        platform::pump();
        const double w = 15000, h = 9600;
        // Centred across, but with only a quarter of the spare height above: on a screen 16200
        // twips high the top is (16200 - 9600) / 4 = 1650.
        Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 4, w, h);
        showNormal();
    });
}

void FrmTest::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    // The result is on its way: the window stays until the service has answered, so that the
    // report (or the question to try again) still has its window.
    if (m_uploading) {
        cancel = true;
        return;
    }
    // Set before the save below, so that clicks arriving during its request are dropped and an
    // ItemShow still waiting gives up.
    m_closing = true;
    m_tmrLeftShow->stop();
    m_tmrSelEnabled->stop();
    const qint32 id = currentTest().id;
    // An abandoned run keeps its answers at the service and brings the main window back. After a
    // completed run finishRun opens the report instead.
    if (!m_finished) {
        DataSaveTemp();
        if (FrmMain* main = FrmMain::current())
            main->Show();
    }
    runAction(QStringLiteral("TestCmdSet"), QString::number(id));
}

void FrmTest::onUnload()
{
    // Stopped so that no later tick writes into the page of an unloaded window.
    m_tmrLeftShow->stop();
    m_tmrSelEnabled->stop();
    m_tmrPB->stop();
    if (g_test == this)
        g_test = nullptr;
}

void FrmTest::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    if (isMinimized())
        return;
    const double W = ScaleWidth(), H = ScaleHeight();
    // The pane leaves 120 twips at the left, right and bottom and 530 at the top for the caption:
    // 240 = 2 * 120 and 650 = 530 + 120. A window smaller than that gives size 0, not a negative
    // one.
    platform::moveControl(m_wb, 120, 530, std::max(0.0, W - 240), std::max(0.0, H - 650));
    placeCaptionButtons({m_cmdMin, m_cmdMax, m_cmdClose}, W);
    m_picSB->hide();
    paintFrame();
}

void FrmTest::paintFrame() { paintWindowFrame(*this, {m_cmdMin, m_cmdMax, m_cmdClose}); }

void FrmTest::mousePressEvent(QMouseEvent* event)
{
    platform::Form::mousePressEvent(event);
    // A maximized window must not be dragged from its place.
    if (event->button() == Qt::LeftButton && !isMaximized())
        platform::ObjectDragMove(this);
}

void FrmTest::mouseDoubleClickEvent(QMouseEvent* event)
{
    platform::Form::mouseDoubleClickEvent(event);
    CmdMax_Click();
}

void FrmTest::CmdMin_Click() { showMinimized(); }

void FrmTest::CmdMax_Click()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void FrmTest::CmdClose_Click() { Unload(platform::UnloadMode::Code); }

// --- The page ---

void FrmTest::WB_DocumentComplete(const QUrl& url)
{
    // Completions of other addresses are ignored. Building the sections again would also reset the
    // run, as CreateTestFormHtml clears the answers.
    if (!isBlankPage(url))
        return;
    trappedStep(QStringLiteral("WB_DocumentComplete"), testIdText() + QLatin1Char('/') + url.toString(), [&] {
        const QString eva = CreateEvaHtml();
        const QString ques = CreateQuesHtml();
        const QString instruction = CreateInstructionHtml();
        const QString items = CreateTestFormHtml();
        const QString folder = globals().ImgFolder;
        LoadJsCssFile(m_wb, folder + QStringLiteral("slider.js"), QStringLiteral("js"));
        LoadJsCssFile(m_wb, folder + QStringLiteral("test.css"), QStringLiteral("css"));
        WBAddHtml(m_wb, ques + eva + instruction + items, false);
        m_wb->raise();
    });
}

// Besides building the item section, this resets the run's record, so calling it during a run
// loses the answers. currentItem 0 is what tells ItemShow that no item has been shown yet.
QString FrmTest::CreateTestFormHtml()
{
    QString html;
    trappedStep(QStringLiteral("CreateTestFormHtml"), testIdText(), [&] {
        CurrentTestRecord& t = currentTest();
        // "-" marks an item without an answer; DataSaveTemp relies on it to see whether there is
        // anything to save.
        t.answers = QStringList(QList<QString>(t.itemCount, QStringLiteral("-")));
        t.itemTimes = QList<qint64>(t.itemCount, 0);
        t.usedItems = QStringLiteral("/");
        t.position = 0;
        t.currentItem = 0;
        m_lastTaken = 0;
        t.startedAt = nowText();
        // The two cells of a bar share 100 pixels, so a percentage serves directly as a width. The
        // progress bar starts at 0 and 100, the time bar at 100 and 0.
        const QString bar = QStringLiteral("<td><div style='width:105px;'><table cellspacing=0 cellpadding=0><tr>"
                                           "<td id='%1' style='width:%2px;height:8px;background:#466546;border:1px solid #466546;'></td>"
                                           "<td id='%3' style='width:%4px;height:8px;background:#F6F6F6;border:1px solid #466546;'></td>"
                                           "</tr></table></div></td>");
        const QString label = QStringLiteral("<td id='%1' style='font-size:10px;font-family:verdana;color:#849f84;background:#f2f5f2;"
                                             "padding:0px 6px;'>%2</td>");
        // Hidden until WBTestShow displays it. The ids btitem, sels and the BtnItemDone cells must
        // stay as they are: ItemShow's script changes nothing if one of them is missing.
        html = QStringLiteral("<div id='testshow' style='display:none;background:#F6F6F6;'><div align=center>"
                              "<div style='text-align:center;background:#F6F6F6;width:700px;padding-top:40px;margin-top:20px;'>"
                              "<div class='iteminfo' align='center' style='text-align:left'><table><tr style='height:35px;'>"
                              "<td>测验进度</td>") +
               bar.arg(QStringLiteral("BtnItemDone1")).arg(0).arg(QStringLiteral("BtnItemDone2")).arg(100) +
               label.arg(QStringLiteral("BtnItemDoneN"), QStringLiteral("0/") + QString::number(t.itemCount)) +
               QStringLiteral("<td>剩余时间</td>") +
               bar.arg(QStringLiteral("BtnTimeLeft1")).arg(100).arg(QStringLiteral("BtnTimeLeft2")).arg(0) +
               label.arg(QStringLiteral("BtnTimeLeftN"), QString()) +
               QStringLiteral("<td><a id='BtnBackOne' href='#' style='display:none;margin-left:90px;border-bottom:1px solid #000;"
                              "text-decoration:none;font-size:12px;'>返回上一题</a></td></tr></table></div>"
                              "<div class='item'><div id='btitem' style='text-align:left;'></div></div>"
                              "<form id='frmsels'><div id='sels' style='text-align:center;' align='center'></div></form>"
                              "</div></div></div>");
    });
    return html;
}

void FrmTest::mdocDocument_onclick(const QString& tagIn, const QString& id, const QString& value, const QString& outerHtml)
{
    // Clicks wait while an item is taken (its save may be under way) and once the window closes.
    if (m_inItemShow || m_closing)
        return;
    const QString tag = tagIn.toUpper();
    trappedStep(QStringLiteral("WB_mdocDocument_onclick"), {}, [&] {
        // A link arrives only as outer HTML, so its id is looked for in the text, in either style
        // of quotes.
        const bool backLink = (tag == QLatin1String("A") && (outerHtml.contains(QStringLiteral("id=\"BtnBackOne\"")) ||
                                                            outerHtml.contains(QStringLiteral("id='BtnBackOne'")))) ||
                              (tag == QLatin1String("INPUT") && id == QLatin1String("BtnBackOne"));
        if (backLink) {
            GetBackOneItemCount();
            // Setting currentItem to m_lastTaken is the sign by which ItemShow(0) knows a step
            // back and records no answer. The position must be moved back first, because ItemShow
            // advances it again.
            currentTest().currentItem = m_lastTaken;
            QPointer<FrmTest> self(this);
            ItemShow(0);
            // The link goes away after use, so the user can step back once and must answer before
            // doing so again. ItemShow may have ended the window, hence the check.
            if (self)
                DisplaySet(m_wb, QStringLiteral("BtnBackOne"), false);
            return;
        }
        if (tag != QLatin1String("INPUT"))
            return;
        // A click into a field that still holds the hint text empties it and gives it normal
        // colours for typing.
        if (value == kJobPlaceholder) {
            m_wb->setElementValue(id, QString());
            m_wb->setElementStyle(id, QStringLiteral("color"), QStringLiteral("#000000"));
            m_wb->setElementStyle(id, QStringLiteral("background-color"), QStringLiteral("#FFFFFF"));
        } else if (id.startsWith(QLatin1String("cmdchoice"))) {
            // The number follows the nine letters of "cmdchoice": "cmdchoice3" gives 3. Text that
            // isn't a number gives 0, which must not reach ItemShow, where 0 means start or step
            // back.
            const int choice = id.mid(9).toInt();
            if (choice > 0)
                ItemShow(choice);
        } else if (id == QLatin1String("cmdcancel")) {
            if (platform::msgBox(QStringLiteral("本测验尚未完成使用，请问是否退出？"), platform::mb::YesNo + platform::mb::Question,
                                 QStringLiteral("提示")) == platform::mb::Yes)
                Unload(platform::UnloadMode::Code);
        } else if (id == QLatin1String("cmdnext_ques")) {
            QuesNext(m_wb);
        } else if (id == QLatin1String("cmdeva_next")) {
            EvaNext(m_wb);
        } else if (id == QLatin1String("cmdteststart_iteminfo")) {
            WebTestInfoShow(m_wb);
        } else if (id == QLatin1String("cmdteststart")) {
            m_wb->setElementStyle(id, QStringLiteral("border"), QStringLiteral("1px solid #AAA"));
            m_wb->setElementStyle(id, QStringLiteral("color"), QStringLiteral("#FFF"));
            m_wb->setElementStyle(id, QStringLiteral("background-color"), QStringLiteral("#CCC"));
            WBTestShow();
        }
    });
}

// --- The items ---

void FrmTest::WBTestShow()
{
    trappedStep(QStringLiteral("WBTestShow"), testIdText(), [&] {
        // Disabled before the order is drawn, as a second start would draw a new order and take
        // the items from the beginning.
        m_wb->setElementAttribute(QStringLiteral("cmdteststart"), QStringLiteral("disabled"), QStringLiteral("disabled"));
        // The inner element createitemlistingnow must exist before ItemListSet runs, which writes
        // its progress there.
        SetByIDValue(m_wb, QStringLiteral("createitemlisting"),
                     QStringLiteral("<div align=center><div style='width:600px;font-weight:bold;font-size:15px;background:#F6F6F6;"
                                    "text-align:center;padding:20px;'>正在准备开始测评，请稍候 ...</div></div>"
                                    "<div id='createitemlistingnow' align=center></div>"));
        ItemListSet();
        DisplaySet(m_wb, QStringLiteral("instruction"), false);
        DisplaySet(m_wb, QStringLiteral("testshow"), true);
        ItemShow(0);
    });
}

void FrmTest::ItemListSet()
{
    trappedStep(QStringLiteral("ItemListSet"), testIdText(), [&] {
        CurrentTestRecord& t = currentTest();
        // Fills m_order with item numbers counted from 1; ItemShow reads them by position, so this
        // has to come before its first call. The lambda shows how far the drawing has come.
        m_order = testrun::itemOrder(t.itemCount, t.fixedOrder, m_rnd, &t.usedItems, [&](int place) {
            SetByIDValue(m_wb, QStringLiteral("createitemlistingnow"), testrun::orderProgressHtml(place, t.itemCount));
        });
    });
}

// A choice from 1 up answers the item on screen, and then the next one is shown. Choice 0 either
// starts the run, when currentItem is 0, or shows the previous item again. The flag m_inItemShow
// stays up through all waits, finishRun included, so clicks can't enter a second time.
void FrmTest::ItemShow(int choice)
{
    if (m_inItemShow)
        return;
    QPointer<FrmTest> self(this);
    m_inItemShow = true;
    // The back link's own call re-shows the previous item and records nothing.
    const bool stepBack = choice == 0 && currentTest().currentItem > 0 && currentTest().currentItem == m_lastTaken;
    trappedStep(QStringLiteral("ItemShow"), testIdText() + QLatin1Char('/') + QString::number(choice), [&] {
        CurrentTestRecord& t = currentTest();
        const int s = m_places.shown;
        if (t.currentItem > 0 && !stepBack) {
            // The item on screen is answered; an item shown again after a step back takes its
            // new answer and time too.
            const int index = t.currentItem - 1;
            if (index < t.answers.size() && index < t.itemTimes.size()) {
                t.itemTimes[index] = m_itemWatch.Elapsed();
                // Stored counting from 0: the first button is kept as "0", the third as "2".
                t.answers[index] = QString::number(choice - 1);
            }
            // The intermediate save waits for the service, and the window may close or vanish
            // meanwhile, so both are checked before the page is touched again. After such a save
            // the back link is hidden; otherwise it appears once more than one item has been
            // shown.
            if (testrun::tempSaveDue(s, t.itemCount, t.answeredBefore)) {
                DataSaveTemp();
                if (!self || m_closing)
                    return;
                DisplaySet(m_wb, QStringLiteral("BtnBackOne"), false);
            } else if (s > 1) {
                DisplaySet(m_wb, QStringLiteral("BtnBackOne"), true);
            }
            m_lastTaken = t.currentItem;
        } else if (t.currentItem <= 0) {
            // Reset only at the start, so the time limit covers the whole run, including saves and
            // steps back.
            m_testWatch.Reset();
            m_testStartTime = nowText();
            runAction(QStringLiteral("MidiPlay"), QStringLiteral("0"));
        }

        // Checked after the answer is recorded, so the last one is included. With 60 items, 20 of
        // them answered in an earlier run, the test ends when 40 have been shown here. It also
        // ends a test with no items before the division by itemCount below.
        if (t.answeredBefore + m_places.shown >= t.itemCount) {
            finishRun();
            return;
        }
        m_places.position = t.position;
        // Moves on to the next item without an answer from an earlier run. A resume key other than
        // "-" means the item is answered; items past the end of the keys count as open. position
        // is the place in the drawn order, currentItem the item's own number.
        for (;;) {
            ++t.position;
            if (t.position > m_order.size()) {
                finishRun();
                return;
            }
            t.currentItem = m_order.at(t.position - 1);
            const int index = t.currentItem - 1;
            if (index < t.resumeKeys.size() && t.resumeKeys.at(index) != QLatin1Char('-')) {
                m_lastTaken = t.currentItem;
                continue;
            }
            break;
        }
        m_places.position = t.position;
        // Only places really shown are added: if 3 and 4 were skipped, the list reads ",1,2,5".
        m_places.list += QLatin1Char(',') + QString::number(t.position);
        DebugLog(QStringLiteral("vNowTest.ItemCount=") + QString::number(t.position));
        ++m_places.shown;
        const QString buttons = ChoiceSet(t.currentItem);

        const QString stem = testrun::itemStem(t.items.value(t.currentItem - 1), currentUser().SEX);
        // The share of the order already reached: place 15 of 60 gives 25, so the cells become 25
        // and 75 pixels wide.
        const int f = common::num::cLng(t.position * 100.0 / t.itemCount);
        // The texts are passed as arguments, not pasted into the script, so quotes in an item
        // don't break it. All elements are looked up before the first change, so the page is never
        // left half updated.
        pageCall(m_wb,
                   QStringLiteral("var ids=['btitem','BtnItemDone1','BtnItemDone2','BtnItemDoneN','sels'];var e={};"
                                  "for(var i=0;i<ids.length;i++){e[ids[i]]=document.getElementById(ids[i]);if(!e[ids[i]])return false;}"
                                  "e.btitem.innerHTML=\"<div style='font-weight:bold;width:600px;letter-spacing:1px;line-height:28px;"
                                  "height:160px;margin-top:10px;padding:25px 50px 15px 30px;font-size:15px;color:#000;'></div>\";"
                                  "e.btitem.firstChild.innerHTML=a[0];"
                                  "e.BtnItemDone1.style.width=a[1]+'px';e.BtnItemDone2.style.width=(100-a[1])+'px';"
                                  "e.BtnItemDoneN.innerText=a[2];e.sels.innerHTML=a[3];return true;"),
                   {stem, f, QString::number(t.position) + QLatin1Char('/') + QString::number(t.itemCount), buttons});

        // Started after the page is written, so the time spent building the item isn't charged to
        // the answer.
        m_itemWatch.Reset();
        m_itemStartTime = nowText();
        m_tmrSelEnabled->start(300);
        // The countdown keeps its own second: an answer does not restart it.
        if (!m_tmrLeftShow->isEnabled())
            m_tmrLeftShow->start(1000);
    });
    // Reached also after the early returns in the step. If the window is gone, its member must not
    // be written.
    if (self)
        m_inItemShow = false;
}

// Computes the score and sends it until the service confirms it or the user gives up. Score and
// body are made once, before the loop, so a retry sends the same result.
void FrmTest::finishRun()
{
    QPointer<FrmTest> self(this);
    CurrentTestRecord& t = currentTest();
    m_tmrLeftShow->stop();
    m_tmrSelEnabled->stop();
    SetByIDValue(m_wb, QStringLiteral("testshow"),
                 QStringLiteral("<div style='padding-top:200px;text-align:center;'><div style='width:600px;padding:30px;"
                                "background:#F6F6F6;color:#000;font-size:15px;font-weight:bold;text-align:center;'>"
                                "您已经顺利完成本测验，正在分析您的测评结果，请稍候 ...</div></div>"));
    TestRow* row = catalogueRow(t.id);
    const qint32 choices = row ? row->choices : 0;
    const qint32 score = testrun::runScore(t.answers, t.keyingMarks, t.resumeKeys, choices);
    const QString body = testrun::uploadBody(score, testrun::keyList(t.answers), testrun::timeList(t.itemTimes));
    const QString address = globals().ServiceUrl + QStringLiteral("/test/save/save_") + QString::number(t.id) + QStringLiteral(".asp");
    for (;;) {
        QString answer;
        // While this is set onQueryUnload refuses to close. It has to be cleared before the Unload
        // calls below, or they would be refused too.
        m_uploading = true;
        m_cmdClose->setEnabled(false);
        const bool ok = InetFunc(address, answer, this, true, false, true, QStringLiteral("POST"), 25, body, false);
        if (!self)
            return;
        m_uploading = false;
        m_cmdClose->setEnabled(true);
        // A request that went through is not enough; only the exact answer "True" counts as saved.
        if (ok && answer == QLatin1String("True")) {
            const qint32 id = t.id;
            // Looked up again because the catalogue may have been reloaded during the request,
            // leaving the earlier pointer invalid.
            if ((row = catalogueRow(id))) {
                row->doneValue = score;
                row->done = 1;
                row->doneDate = globals().ServerTime;
            }
            DisplaySet(m_wb, QStringLiteral("testshow"), false);
            // Without a running monthly service the points are taken now (the heartbeat brings
            // the service's own figure later).
            if (currentUser().TF <= 0)
                currentUser().SCORE -= t.needScore;
            platform::msgBox(QStringLiteral("您已经顺利完成了此测试，欢迎查看结果分析报告！"), platform::mb::Information, QStringLiteral("提示"));
            if (!self)
                return;
            // Must precede Unload: otherwise onQueryUnload would take the run for abandoned, save
            // it as unfinished and show the main window.
            m_finished = true;
            Unload(platform::UnloadMode::Code);
            // Uses the copied id and no member, since the window has just been unloaded.
            runAction(QStringLiteral("ShowReport"), QString::number(id));
            return;
        }
        if (platform::msgBox(QStringLiteral("您已经完成本测验，但是未能为您顺利分析出结果，\r\n\r\n是否需要尝试重新计算？"),
                             platform::mb::YesNo + platform::mb::Question + platform::mb::SystemModal,
                             QStringLiteral("询问")) == platform::mb::Yes) {
            if (!self)
                return;
            continue;
        }
        platform::msgBox(QStringLiteral("非常抱歉，您未能顺利完成本测验的最后分析，\r\n\r\n您的测验数据已被丢失，您可重新尝试使用本测验。"),
                         platform::mb::Critical, QStringLiteral("提示"));
        if (self)
            Unload(platform::UnloadMode::Code);
        return;
    }
}

QString FrmTest::ChoiceSet(int item)
{
    QString html;
    trappedStep(QStringLiteral("ChoiceSet"), testIdText() + QLatin1Char('/') + QString::number(item), [&] {
        const CurrentTestRecord& t = currentTest();
        const TestRow* row = catalogueRow(t.id);
        // item counts from 1, the list from 0. A test missing from the catalogue is given type 0.
        html = testrun::choiceButtonsHtml(testrun::itemChoices(t.items.value(item - 1), currentUser().SEX), row ? row->type : 0,
                                          globals().ImgFolder, m_rnd);
    });
    return html;
}

void FrmTest::FrmSelAbled()
{
    trappedStep(QStringLiteral("FrmSelAbled"), testIdText(), [&] {
        // Runs 300 ms after an item appears and enables the buttons of the answer form. If the
        // form is no longer in the page, nothing happens.
        pageCall(m_wb,
                   QStringLiteral("var f=document.getElementById('frmsels');if(!f)return false;"
                                  "for(var i=0;i<f.elements.length;i++){var e=f.elements[i];e.disabled=false;"
                                  "e.style.border='solid 2px #666';e.style.borderTop='solid 1px #CCC';"
                                  "e.style.borderLeft='solid 1px #CCC';e.style.color='#000';}return true;"),
                   {});
    });
}

void FrmTest::TmrLeftShow_Timer()
{
    trappedStep(QStringLiteral("TmrLeftShow_Timer"), testIdText(), [&] {
        const CurrentTestRecord& t = currentTest();
        const qint64 elapsed = common::num::cLng(m_testWatch.Elapsed() / 1000.0);
        // In seconds: with a limit of 1800 and 600000 ms on the watch, 600 have passed and 1200
        // are left.
        const qint64 left = t.timeLimit - elapsed;
        if (left <= 0) {
            m_tmrLeftShow->stop();
            m_tmrSelEnabled->stop();
            // Set before the message box, during which page clicks could still arrive; they are
            // then ignored. The timers are stopped first, so a further tick can't open a second
            // box.
            m_closing = true;
            QPointer<FrmTest> self(this);
            platform::msgBox(QStringLiteral("抱歉，因为超出限定时间，而导致结束了本次测评！"),
                             platform::mb::Critical + platform::mb::SystemModal, QStringLiteral("提示"));
            if (self)
                Unload(platform::UnloadMode::Code);
            return;
        }
        const int b = testrun::elapsedShare(elapsed, t.totalChars);
        // For b = 30 the cells become 70 and 32 pixels wide.
        m_wb->setElementStyle(QStringLiteral("BtnTimeLeft1"), QStringLiteral("width"), QString::number(100 - b) + QStringLiteral("px"));
        m_wb->setElementStyle(QStringLiteral("BtnTimeLeft2"), QStringLiteral("width"), QString::number(b + 2) + QStringLiteral("px"));
        SetByIDValue(m_wb, QStringLiteral("BtnTimeLeftN"), testrun::countdownText(left));
    });
}

void FrmTest::GetBackOneItemCount()
{
    // The position is held both in the record and in m_places. stepBack works on m_places, so the
    // value is copied in before and back out after.
    m_places.position = currentTest().position;
    testrun::stepBack(m_places);
    currentTest().position = m_places.position;
}

void FrmTest::DataSaveTemp()
{
    trappedStep(QStringLiteral("DataSaveTemp"), {}, [&] {
        const CurrentTestRecord& t = currentTest();
        const QString keys = testrun::keyList(t.answers);
        // With nothing but "-" there is no answer to keep, and no request is sent.
        if (QString(keys).remove(QLatin1Char('-')).isEmpty())
            return;
        QString answer;
        // The service's answer isn't examined here, so the run goes on whether or not the save
        // succeeded.
        InetFunc(globals().ServiceUrl + QStringLiteral("/test/datasave_temp.asp"), answer, this, true, false, true, QStringLiteral("POST"), 25,
                 testrun::tempSaveBody(t.id, keys, testrun::timeList(t.itemTimes)), false);
    });
}

void FrmTest::DebugLog(const QString& text)
{
    // Logs only for the user whose address equals the configured one, ignoring case; with none
    // configured nothing is collected.
    const QString developer = developerEmail();
    if (developer.isEmpty() || currentUser().EMAIL.compare(developer, Qt::CaseInsensitive) != 0)
        return;
    m_debug += platform::clock().now().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text + QStringLiteral("\r\n");
}

void FrmTest::PBs(int percentIn)
{
    trappedStep(QStringLiteral("PBs"), testIdText() + QStringLiteral("/lValue=") + QString::number(percentIn), [&] {
        // Out-of-range values are clamped, so 130 counts as 100. At 45 percent a frame 200 wide
        // gives a bar of 90.
        const int percent = std::clamp(percentIn, 0, 100);
        m_percent = percent;
        m_pb->show();
        m_pb->setWidth(percent * m_picPB->Width() / 100);
        if (percent == 100)
            m_tmrPB->start(500);
    });
}

// --- Entry ---

void FrmTestShow(qint32 testId)
{
    trapped(QStringLiteral("FrmTest_Form_Load"), QString::number(testId), [] {
        // The old window goes first, because its unload still saves from the shared record and the
        // new constructor takes over g_test.
        if (FrmTest* old = FrmTest::current())
            old->Unload(platform::UnloadMode::Code);
        auto* window = new FrmTest;
        window->Load();
    });
}

void installTestWindow()
{
    // Lets other code open the window by the action's name, without knowing this class. An id that
    // isn't a number becomes 0.
    setAction(QStringLiteral("FrmTestShow"), [](const QString& id) { FrmTestShow(id.toInt()); });
}

} // namespace zub
