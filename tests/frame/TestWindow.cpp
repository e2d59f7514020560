/*
 * Runs one test in a window, from the start countdown or start screen through the items to the
 * saved answers. Control passes along a chain of timers: the start tick ends in startItems, or the
 * start button takes over, the item-show tick draws an item through ItemShow, and the item tick
 * counts it down. An answer or a time-out ends in SelDone, which records it, moves CurrentItem on
 * and either starts the item-show timer again or calls finishRun. Progress, budget and answers are
 * shared through runState(), while m_itemLive decides whether an answer is accepted. A separate
 * budget timer can end the run between any two of these steps.
 */
#include "tests/frame/TestWindow.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/InputStamps.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/InetFunc.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QHash>
#include <optional>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcTestWindow, "qem.test.window")

namespace qemtest {

namespace {

// A function-local static is constructed on first use, so a registration that runs during static
// initialization still finds a ready table, whatever the order of the source files.
QHash<QString, TestWindowFactory>& windowTable()
{
    static QHash<QString, TestWindowFactory> table;
    return table;
}

QHash<qint32, QString>& windowRows()
{
    static QHash<qint32, QString> rows;
    return rows;
}

} // namespace

// The first name registered for a test index wins. A second one gives false and leaves the table
// as it was.
bool registerTestWindowRow(qint32 testIndex, const QString& name)
{
    if (windowRows().contains(testIndex))
        return false;
    windowRows().insert(testIndex, name);
    return true;
}

// A registered row goes before TestFormTable, so registering an index replaces the name that table
// would give for it.
QString testWindowName(qint32 testIndex)
{
    const auto it = windowRows().constFind(testIndex);
    return it != windowRows().cend() ? *it : TestFormTable(testIndex);
}

// With LoginName "abc", UserId "7", test 12 and 40 items the header reads "abc(7) 12 40 ", with a
// trailing space. The item fields are joined with nothing between them, so they must bring their
// own separators.
QString runLogCodeText(bool withHeader, const QStringList& itemFields)
{
    const TestRunState& s = runState();
    QString code;
    if (withHeader)
        code = s.LoginName + QLatin1Char('(') + s.UserId + QStringLiteral(") ") + QString::number(s.TestIndex)
            + QLatin1Char(' ') + QString::number(s.ItemCount) + QLatin1Char(' ');
    return code + itemFields.join(QString());
}

// Draws until the stimulus is not yet listed in used, then adds it there. After maxTries draws the
// last one is taken even if it is a repeat, so a pool smaller than the run cannot loop for ever; a
// limit of 0 or less still makes one draw.
QString drawUnused(const std::function<QString()>& draw, QString& used, int maxTries)
{
    QString stimulus;
    for (int i = 0; i < qMax(1, maxTries); ++i) {
        stimulus = draw();
        // The "#" on both sides keeps a short stimulus from matching inside a longer one: with
        // "#12#" in the list, "#1#" is not found and 1 can still be drawn.
        if (!used.contains(QLatin1Char('#') + stimulus + QLatin1Char('#')))
            break;
    }
    used += QLatin1Char('#') + stimulus + QLatin1Char('#');
    return stimulus;
}

// A name keeps its first factory; a duplicate is logged and refused with false.
bool registerTestWindow(const QString& name, TestWindowFactory factory)
{
    auto& table = windowTable();
    if (table.contains(name)) {
        qCWarning(lcTestWindow) << "a second window registered as" << name << "is ignored";
        return false;
    }
    table.insert(name, std::move(factory));
    return true;
}

bool isTestWindowRegistered(const QString& name) { return windowTable().contains(name); }

// Gives nullptr for an unknown name and also for a name registered with an empty factory, so the
// caller has to check the result.
TestWindow* createTestWindow(const QString& name)
{
    const auto it = windowTable().constFind(name);
    if (it == windowTable().cend() || !*it)
        return nullptr;
    return (*it)();
}

// Creates the controls hidden and mostly at provisional places, and the four timers without
// starting them. The final places come later, from onLoad, placeStartStatus or the start screen's
// layout, because they depend on the screen size and on the widths of other controls.
TestWindow::TestWindow(const QString& name)
    : platform::Form(name, QString::fromLatin1(kOwner))
{
    m_picShow = new platform::PictureBox(this, QStringLiteral("PicShow"));
    m_picShow->Move(0, 0, 11000, 6000);
    m_picShow->setBackColor(Qt::white);
    m_picPause = new platform::PictureBox(this, QStringLiteral("PicPause"));
    m_picPause->Move(0, 0, 195, 195);
    m_picClose = new platform::PictureBox(this, QStringLiteral("PicClose"));
    m_picClose->Move(0, 0, 195, 195);
    m_picTM = new platform::PictureBox(this, QStringLiteral("PicTM"));
    m_picTM->Move(0, 0, 2175, 195);
    m_picItemNum = new platform::PictureBox(this, QStringLiteral("PicItemNum"));
    m_lblItemNumber = new platform::Label(this, QStringLiteral("LblItemNumber"));
    QFont itemNumberFont(QStringLiteral("Arial"), 12);
    itemNumberFont.setBold(true);
    m_lblItemNumber->setFont(itemNumberFont);
    m_lblItemNumber->hide();
    m_picTimeLeft = new platform::PictureBox(this, QStringLiteral("PicTimeLeft"));
    m_picTimeLeft->Move(0, 0, 2400, 330);
    m_pb = new platform::PictureBox(m_picTimeLeft, QStringLiteral("PB"));
    m_lblTimeLeft = new platform::Label(this, QStringLiteral("lblTimeLeft"));
    m_lblTimeLeft->hide();
    m_picTimeCost = new platform::PictureBox(this, QStringLiteral("PicTimeCost"));
    m_picTimeCost->Move(0, 0, 1200, 330);
    m_lblTimeCost = new platform::Label(this, QStringLiteral("LblTimeCost"));
    m_lblTimeCost->hide();
    m_lbltitle = new platform::Label(this, QStringLiteral("lbltitle"));
    QFont titleFont(QStringLiteral("Trebuchet MS"), 18);
    titleFont.setBold(true);
    m_lbltitle->setFont(titleFont);
    m_lbltitle->setAutoSize(true);
    m_lbltitle->setCaption(QStringLiteral("Quorvel Evaluation Manager"));
    m_lbltitle->hide();
    // The bar m_pb is not in this list because it is a child of m_picTimeLeft and disappears with
    // it.
    for (QWidget* w : {static_cast<QWidget*>(m_picShow), static_cast<QWidget*>(m_picPause),
                       static_cast<QWidget*>(m_picClose), static_cast<QWidget*>(m_picTM),
                       static_cast<QWidget*>(m_picItemNum), static_cast<QWidget*>(m_picTimeLeft),
                       static_cast<QWidget*>(m_picTimeCost)})
        w->hide();

    m_tmrStart = new platform::Timer(this);
    m_tmrItemShow = new platform::Timer(this);
    m_tmrItem = new platform::Timer(this);
    m_tmrLeft = new platform::Timer(this);
    // The timer's own interval goes along, as budgetTick may have to work out from it how many
    // seconds have passed.
    connect(m_tmrLeft, &platform::Timer::timeout, this, [this] { budgetTick(m_tmrLeft->interval()); });
    // Answer times measure to the moment the member's input reached the program.
    platform::installInputStamps();
    connect(m_tmrStart, &platform::Timer::timeout, this, [this] { TmrStartTick(); });
    connect(m_tmrItemShow, &platform::Timer::timeout, this, [this] { TmrItemShowTick(); });
    connect(m_tmrItem, &platform::Timer::timeout, this, [this] { TmrItemTick(); });

    connect(m_picClose, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
    connect(m_picClose, &platform::Surface::mouseDown, this,
            [this](int, int, double, double) { paintButton(m_picClose, FrmImg().CmdCLose[1]); });
    connect(m_picClose, &platform::Surface::mouseUp, this,
            [this](int, int, double, double) { paintButton(m_picClose, FrmImg().CmdCLose[0]); });
    connect(m_picPause, &platform::Surface::clicked, this, [this] { pauseClicked(); });
    connect(m_picPause, &platform::Surface::mouseDown, this,
            [this](int, int, double, double) { paintButton(m_picPause, FrmImg().CmdPause[1]); });
    connect(m_picPause, &platform::Surface::mouseUp, this,
            [this](int, int, double, double) { paintButton(m_picPause, FrmImg().CmdPause[0]); });
    connect(m_picShow, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
}

TestWindow::~TestWindow() = default;

// Option numbers may have gaps, so nullptr comes back both for an index outside the list and for
// an unused one inside it. Callers can pass -1, the "no hover" value, without a check of their
// own.
platform::PictureBox* TestWindow::PicSel(int index) const
{
    return index >= 0 && index < m_picSel.size() ? m_picSel.at(index) : nullptr;
}

platform::Label* TestWindow::lblSel(int index) const
{
    return index >= 0 && index < m_lblSel.size() ? m_lblSel.at(index) : nullptr;
}

QPointF TestWindow::selHome(int index) const
{
    return index >= 0 && index < m_selHome.size() ? m_selHome.at(index) : QPointF();
}

void TestWindow::paintButton(platform::PictureBox* box, const QImage& picture)
{
    const double s = runState().PixelScale;
    box->PaintPicture(picture, 0, 0, 195, 195, 0, 0, 196 * s, 195 * s);
}

int TestWindow::timeoutLimit() const { return runState().TimeoutLimit; }

// Built anew on each call, and budgetTick asks for it at every tick, so a changed SecondsPerItem
// takes effect while the run is going.
BudgetRule TestWindow::budgetRule() const
{
    BudgetRule rule;
    // Counts for windows without a start screen; the others return the rule from ownItemBudget
    // instead and this interval is dropped.
    rule.intervalMs = budgetTimerMs();
    // A start-screen window counts only while a formal item runs, with seconds-per-item
    // seconds of grace past the budget.
    if (hasStartScreen())
        return ownItemBudget(runState().SecondsPerItem);
    return rule;
}

// Whole seconds for the run: 40 items at 30 s give 1200. ItemCount and SecondsPerItem must both be
// set before the call.
qint32 TestWindow::initialBudget() const
{
    const TestRunState& s = runState();
    return s.ItemCount * s.SecondsPerItem;
}

// Works on a copy, so m_txtInfo keeps its line breaks. A CR or LF standing alone is not removed.
QString TestWindow::logText() const
{
    QString text = m_txtInfo;
    text.remove(QStringLiteral("\r\n"));
    return text;
}

// Can be called repeatedly: the pane is created once and later calls return at once.
void TestWindow::addItemPane()
{
    if (m_wbItem)
        return;
    m_wbItem = new platform::WebPane(m_picShow);
    m_wbItem->setObjectName(QStringLiteral("WBItem"));
    m_wbItem->hide();
    // The pane shows the item and nothing else happens in it: keys reach the window's own
    // handlers (its key preview), not the page; no click, menu, drag or selection acts.
    m_wbItem->setFocusPolicy(Qt::NoFocus);
    m_wbItem->view()->setFocusPolicy(Qt::NoFocus);
    platform::KeyRule silence;
    silence.keyCode = -1;
    silence.action = platform::KeyRule::Replace;
    silence.replacement = 0;
    m_wbItem->setKeyRules({silence});
    m_wbItem->setTypingAllowed(false);
    m_wbItem->setSelectionAllowed(false);
    m_wbItem->setDragAllowed(false);
    // A blank page is loaded right away so that WBItemShow, which waits for the load, has a
    // document whose body it can replace.
    m_wbItem->navigate(QUrl(QStringLiteral("about:blank")));
}

// Creates the pane if needed, sizes the window 300 beyond the screen and leaves both the picture
// area and the pane hidden. WBItemShow brings back the picture area but not the pane, so showing
// the pane is left to the caller.
void TestWindow::placeItemPane(const QRectF& area, double extraHeight)
{
    addItemPane();
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    m_picShow->setBackColor(backColor());
    m_picShow->hide();
    Move(0, 0, sw + 300, sh + 300);
    m_picShow->Move(area.left(), area.top(), area.width(), area.height());
    // The pane starts 30 outside the picture area at the left and top and ends 330 beyond its
    // right side (360 - 30). The picture area is its parent and clips it, so the pane's edges
    // there stay out of sight.
    platform::moveControl(m_wbItem, -30, -30, area.width() + 360, area.height() + extraHeight);
    m_wbItem->hide();
}

// Puts the item's text into the pane's page. Errors are reported here and not passed on, so the
// caller cannot tell from the call whether the text arrived.
void TestWindow::WBItemShow(const QString& html)
{
    try {
        if (!m_wbItem)
            common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
        if (!m_picShow->isVisible())
            m_picShow->show();
        m_wbItem->waitForLoad(10000);
        LoopTime(0.2);
        if (!m_wbItem->setBodyHtml(html))
            common::raise(common::err::Custom, QStringLiteral("the item page did not take the text"));
        // Stored after the page has accepted the text, so after a failure m_itemHtml still holds
        // the previous item.
        m_itemHtml = html;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_WBItemShow"), e.number, e.description, QString());
    }
}

// Shows a help box in the middle of a run without charging the member for the reading time: the
// budget timer is halted before the box and set going again after it.
void TestWindow::instructionTip(const QString& html)
{
    TestRunState& s = runState();
    const BudgetRule rule = budgetRule();
    platform::Timer* budget = rule.ownTimer ? m_tmrLeft : (s.Face ? s.Face->TmrLeft() : nullptr);
    // Remembered so that a budget that was already standing still is not started by closing the
    // box.
    const bool running = budget && budget->isEnabled();
    if (budget)
        budget->setEnabled(false);
    FrmTipShow(GBShow(html), true, true, 300, QString(), QString(), QString(), QString(), QString(), true, true);
    QPointer<TestWindow> self(this);
    if (!self)
        return;
    if (budget && running)
        budget->setEnabled(true);
}

// Turns a position in the run into an item number. With ItemOrder {0, 2, 1, 3} position 1 gives
// item 2, while position 4 lies outside the list and gives 4 itself. Both stepText and
// recordAnswer go through here, so an answer is filed under the item whose text was shown.
int TestWindow::itemIndex(int position) const
{
    const TestRunState& s = runState();
    if (itemsInEngineOrder() && position >= 1 && position < s.ItemOrder.size())
        return s.ItemOrder.at(position);
    return position;
}

// 700 above the picture area but not higher than 600: a top of 2000 gives 1300, a top of 1000
// gives 600 instead of 300.
QPointF TestWindow::itemNumberPlace() const { return QPointF(m_picShow->Left(), qMax(600.0, m_picShow->Top() - 700)); }

void TestWindow::addSelButton(int index, const QString& caption, double left, double top, double width, double height,
                              QWidget* container)
{
    if (index < 0)
        return;
    // Boxes, labels and home places are three lists with one index, so they grow together. Adding
    // index 3 to empty lists creates entries 0 to 3, and 0 to 2 stay null until they are added;
    // loops over the boxes must skip those.
    while (m_picSel.size() <= index) {
        m_picSel.append(nullptr);
        m_lblSel.append(nullptr);
        m_selHome.append(QPointF());
    }
    QWidget* parent = container ? container : m_picShow;
    auto* box = new platform::PictureBox(parent, QStringLiteral("PicSel(%1)").arg(index));
    auto* label = new platform::Label(parent, QStringLiteral("lblSel(%1)").arg(index));
    QFont f = languageFont();
    f.setPointSizeF(11);
    label->setFont(f);
    label->setAutoSize(true);
    label->setCaption(caption);
    label->hide();
    box->setDrawFont(f);
    box->Move(left, top, width, height);
    m_picSel[index] = box;
    m_lblSel[index] = label;
    m_selHome[index] = QPointF(left, top);
    PicSelDraw(index, look::Normal, box, label, selKeyRoom());
    connect(box, &platform::Surface::mouseMove, this, [this, index](int, int, double, double) { selMove(index); });
    connect(box, &platform::Surface::mouseDown, this, [this, index](int, int, double, double) {
        PicSelDraw(index, look::Pressed, m_picSel[index], m_lblSel[index], selKeyRoom());
    });
    // A box that was disabled while held down, as clearItem does when the item ends, is not
    // redrawn on release.
    connect(box, &platform::Surface::mouseUp, this, [this, index](int, int, double, double) {
        if (m_picSel[index]->isEnabled())
            PicSelDraw(index, look::Normal, m_picSel[index], m_lblSel[index], selKeyRoom());
    });
    connect(box, &platform::Surface::clicked, this, [this, index] { selClicked(index); });
}

// The counterpart of clearItem, which hides and disables the boxes without redrawing them. The
// normal look is painted again here so that no pressed or hover look from the previous item comes
// back.
void TestWindow::showSelButtons()
{
    for (int i = 0; i < m_picSel.size(); ++i) {
        if (!m_picSel[i])
            continue;
        m_picSel[i]->show();
        m_picSel[i]->setEnabled(true);
        PicSelDraw(i, look::Normal, m_picSel[i], m_lblSel[i], selKeyRoom());
    }
}

// Keeps at most one option in the hover look. Mouse moves arrive in a stream, so a move within the
// same option returns before anything is painted.
void TestWindow::selMove(int index)
{
    TestRunState& s = runState();
    if (s.HoverOption == index)
        return;
    // HoverOption is -1 after ItemShow, for which PicSel gives nullptr. A disabled previous box is
    // left as it is painted.
    if (platform::PictureBox* previous = PicSel(s.HoverOption); previous && previous->isEnabled())
        PicSelDraw(s.HoverOption, look::Normal, previous, lblSel(s.HoverOption), selKeyRoom());
    PicSelDraw(index, look::Hover, m_picSel[index], m_lblSel[index], selKeyRoom());
    s.HoverOption = index;
}

void TestWindow::addPicturePackBar()
{
    if (m_picPB)
        return;
    m_picPB = new platform::PictureBox(m_picShow, QStringLiteral("PicPB"));
    m_picPB->Move(1500, 4000, 6000, 240);
    m_picSpeed = new platform::PictureBox(m_picPB, QStringLiteral("PicSpeed"));
    m_picSpeed->Move(0, 0, 0, 240);
    m_picSpeed->setBackColor(QColor(189, 182, 173));
}

// Prints the waiting text and shows the progress bar before the fetch starts. The width goes back
// to 0 because the bar is created once and may still show an earlier fetch.
void TestWindow::fetchPicturePack()
{
    m_picShow->show();
    m_picShow->Cls();
    m_picShow->setCurrentX(600);
    m_picShow->setCurrentY(600);
    m_picShow->Print(QStringLiteral("Get Ready ..."));
    addPicturePackBar();
    m_picSpeed->setWidth(0);
    m_picPB->show();
    GetPicFile(runState().TestIndex);
}

void TestWindow::fetchPicturePackInto(platform::PictureBox* box)
{
    box->setDrawWidth(40);
    QFont f(QStringLiteral("Arial"), 29);
    f.setBold(true);
    box->setDrawFont(f);
    box->setForeColor(QColor(220, 220, 220));
    box->setCurrentX(1470);
    box->setCurrentY(1470);
    box->Print(QStringLiteral("Get Ready ..."));
    GetPicFile(runState().TestIndex);
}

// Both limits are inclusive. Outside them the error state is set as well as false returned, and
// that state makes TmrStartTick stop the start timer instead of going on.
bool TestWindow::checkItemCount(int least, int most)
{
    TestRunState& s = runState();
    if (s.ItemCount >= least && s.ItemCount <= most)
        return true;
    ErrReport(name() + QStringLiteral("_TmrStart"), common::err::SubscriptOutOfRange,
              QStringLiteral("Subscript out of range: %1 items, the window runs %2 to %3").arg(s.ItemCount).arg(least).arg(most),
              QString::number(s.StartCountdown));
    s.StateText = state::Error;
    return false;
}

// For a window that starts with its pictures, TmrStartTick stops its timer before any countdown,
// and the items are started from here. startItems follows the cutting, so an error there means
// that no item is shown.
void TestWindow::GetPic(QString& fileName)
{
    TestRunState& s = runState();
    try {
        cutPicturePack(this, fileName);
        startItems();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_GetPic"), e.number, e.description, QString::number(s.TestIndex));
        // Items without their pictures cannot run.
        s.StateText = state::Abort;
    }
}

void TestWindow::onLoad()
{
    TestRunState& s = runState();
    if (!runsTest(s.TestIndex)) {
        // Loaded for a test it does not run: it closes at once and no run starts.
        s.QuitTries = 99;
        // The zero timer puts the close off until control is back in the event loop, so the window
        // is not taken down in the middle of its own load.
        QTimer::singleShot(0, this, [this] { Unload(); });
        return;
    }
    try {
        // Set before the window's own loading code runs, as initialBudget and the budget bar both
        // multiply by it.
        s.SecondsPerItem = secondsPerItem();
        SetFormFont(this);
        setBackColor(Qt::white);
        setKeyPreview(true);
        FormTestIni();
        m_picShow->Move((platform::screenWidthTwips() - m_picShow->Width()) / 2, showTop());
        // Made before loadWindow, so that code already finds the buttons. A window that waits for
        // the next button needs them even without a start screen, since SelDone uses m_cmdNext.
        if (hasStartScreen() || waitsForNextButton())
            makeStartButtons();
        loadWindow();
        if (plainBackground())
            s.NoBackStripes = true;
    } catch (const common::Error& e) {
        ErrReport(name() + loadReportSuffix(), e.number, e.description, QString());
        s.StateText = state::Error;
    }
}

// The first tick, with StartCountdown at 6, prepares the run; it and the later ones then lower the
// counter and draw a digit until none is left and startItems takes over. Windows with a start
// screen branch off to startScreenTick.
void TestWindow::TmrStartTick()
{
    TestRunState& s = runState();
    if (s.StateText == state::Error) {
        // A window whose load failed never starts its run: its controls may not exist.
        m_tmrStart->stop();
        return;
    }
    if (hasStartScreen()) {
        startScreenTick();
        return;
    }
    try {
        if (s.StartCountdown == 6) {
            setFillColor(Qt::white);
            setFillStyle(platform::FillStyle::Solid);
            paintStartBackground();
            s.ElapsedSeconds = 0;
            placeStartStatus();
            // A false result ends the start without a report from here, so prepareRun has to leave
            // the reason in the run state itself.
            if (!prepareRun()) {
                m_tmrStart->stop();
                return;
            }
            // Read after prepareRun, so an item count changed there is included.
            s.BudgetSeconds = initialBudget();
            TestTitleDraw(this, this);
            Show();
            if (FrmFace* face = s.Face.data())
                face->hide();
            if (startsWithPicturePack()) {
                m_tmrStart->stop();
                return;
            }
        }
        // Lowered after the preparation has succeeded. If the preparation throws, the counter is
        // still 6 and the next tick repeats all of it.
        s.StartCountdown = qint16(s.StartCountdown - 1);
        m_tmrStart->setInterval(1000);
        const int countdown = startCountdownSeconds();
        if (countdown <= 0) {
            m_picShow->show();
            m_picShow->Cls();
            m_tmrStart->stop();
            startItems();
            return;
        }
        // The counter shows 5 to 1, one second apart.
        const int shown = s.StartCountdown - (5 - countdown);
        // With a countdown of 3, StartCountdown 5, 4 and 3 show 3, 2 and 1, and at 2 the result is
        // 0 and the items start. With 5 the digit equals StartCountdown.
        if (shown > 0) {
            m_picShow->show();
            m_picShow->Cls();
            drawCountdown(shown);
            return;
        }
        m_tmrStart->stop();
        m_picShow->Cls();
        startItems();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrStart_Timer"), e.number, e.description, QString::number(s.StartCountdown));
        // The step is tried again on the next tick, but not without end.
        ++m_startFailures;
        // The limit applies when maxStartTries() is positive: with 3, the third failure stops the
        // timer. A tick that succeeds in between does not reset the count.
        if (maxStartTries() > 0 && m_startFailures >= maxStartTries()) {
            m_tmrStart->stop();
            s.StateText = state::Error;
        }
    }
}

// Each box is placed from the left edge and width of the one before it, so the budget bar has to
// be moved before the time-cost box.
void TestWindow::placeStartStatus()
{
    m_picTimeLeft->Move(m_lbltitle->Width() + 480, 120);
    m_picTimeLeft->hide();
    m_picTimeCost->Move(m_picTimeLeft->Left() + m_picTimeLeft->Width() + 180, 120);
    m_picTimeCost->hide();
    TimeCostShow(0);
    m_picItemNum->Move(360, 1150, m_lblItemNumber->Width(), m_lblItemNumber->Height());
    m_picItemNum->setBackColor(Qt::white);
    m_picItemNum->hide();
    ItemNumShow(QStringLiteral("Item: Ready."), m_picItemNum, m_lblItemNumber);
}

void TestWindow::paintStartBackground()
{
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    Line(0, 0, (sw - 12000) / 2 + 8000, sh + 9000, Qt::white, platform::LineKind::FilledBox);
}

// The line width is put back after the ring because it stays set on the picture area and later
// drawing would inherit it. The digit's font and colour are not put back; startItems sets its own.
void TestWindow::drawCountdown(int shown)
{
    const CountdownLook look = countdownLook();
    const int width = m_picShow->drawWidth();
    if (look.ring) {
        m_picShow->setDrawWidth(look.lineWidth);
        m_picShow->Circle(look.centre.x(), look.centre.y(), look.radius, QColor(240, 240, 240));
        m_picShow->setDrawWidth(width);
    }
    QFont f(QStringLiteral("Arial"), 49);
    f.setBold(true);
    m_picShow->setDrawFont(f);
    m_picShow->setForeColor(look.digitColor);
    m_picShow->setCurrentX(look.digit.x());
    m_picShow->setCurrentY(look.digit.y());
    m_picShow->Print(QString::number(shown));
}

// Sets the drawing font and colour for the items, which the countdown or the waiting text may have
// changed. The budget timer starts together with the first gap, so that gap already counts against
// it unless the rule limits counting to live items.
void TestWindow::startItems()
{
    TestRunState& s = runState();
    QFont f(s.ItemFont.isEmpty() ? languageFontName() : s.ItemFont, 19);
    f.setBold(true);
    m_picShow->setDrawFont(f);
    m_picShow->setForeColor(Qt::black);
    m_picClose->show();
    m_picPause->setEnabled(true);
    m_picClose->setEnabled(true);
    m_tmrItemShow->start(firstGapMs());
    runBudgetTimer();
}

// Starts one timer, either the window's own or the one on the face form. If the rule asks for the
// latter and there is no face form, no budget runs.
void TestWindow::runBudgetTimer()
{
    const BudgetRule rule = budgetRule();
    if (rule.ownTimer) {
        m_tmrLeft->start(rule.intervalMs);
    } else if (FrmFace* face = runState().Face.data()) {
        face->TmrLeft()->setInterval(rule.intervalMs);
        face->TmrLeft()->setEnabled(true);
    }
}

// Stops both possible timers without asking the rule, so it also works if the rule has changed
// since the start.
void TestWindow::stopBudget()
{
    m_tmrLeft->stop();
    if (FrmFace* face = runState().Face.data())
        face->TmrLeft()->stop();
}

// Takes the elapsed seconds off the budget, ends the run when it is overdrawn and otherwise
// updates the bar. The subtraction comes before the display, so an error while drawing, which is
// swallowed, does not lose the counted time.
void TestWindow::budgetTick(int intervalMs)
{
    TestRunState& s = runState();
    try {
        if (s.Paused)
            return;
        const BudgetRule rule = budgetRule();
        if ((rule.onlyDuringItems && (!m_itemLive || m_practice)) || isPracticeStep())
            return;
        // A negative decrementSeconds means that the interval decides: 1000 ms takes 1 s, 1500 ms
        // takes 2 and 2500 ms also 2, as halves go to the even number.
        const qint32 decrement = rule.decrementSeconds >= 0 ? rule.decrementSeconds
                                                            : qint32(common::num::roundHalfEven(intervalMs / 1000.0));
        s.BudgetSeconds -= decrement;
        // Time saved on quick items is not carried over without limit. With 40 steps, CurrentItem
        // 31, one extra item and 30 s each, at most (40 - 31 + 1) x 30 = 300 s remain.
        if (rule.capByItemsLeft)
            s.BudgetSeconds = qMin(s.BudgetSeconds, qMax(0, stepCount() - s.CurrentItem + rule.capExtraItems) * s.SecondsPerItem);
        // The comparison is strict: with an overrun of 30 the run goes on at -30 and ends at -31.
        if (s.BudgetSeconds < -rule.overrunSeconds) {
            s.QuitTries = 99;
            // Cleared before Unload so that an answer arriving during the close is refused by
            // SelDone.
            m_itemLive = false;
            Unload();
            return;
        }
        double percent = 0;
        if (rule.displayFactor > 0) {
            if (s.ItemCount != 0)
                percent = rule.displayFactor * s.BudgetSeconds / s.ItemCount;
        } else {
            // Share of the whole time: 300 s left of 40 steps at 30 s gives 25. With no steps or
            // no seconds there is nothing to divide by and the bar stays as it is.
            const double whole = double(stepCount()) * s.SecondsPerItem;
            if (whole == 0)
                return;
            percent = s.BudgetSeconds * 100.0 / whole;
        }
        TimeLeftShow(common::num::roundHalfEven(percent));
    } catch (...) {
    }
}

// Shows the step CurrentItem points to, or hands over to onRunPastEnd when it is beyond the last
// one. Start-screen windows put their status row up through StatusLineShow; the others lay it out
// here.
void TestWindow::TmrItemShowTick()
{
    TestRunState& s = runState();
    // Turns the repeating timer into a single shot; SelDone or a button click starts it again for
    // the next step.
    m_tmrItemShow->stop();
    try {
        beforeItemShow();
        if (s.CurrentItem > stepCount()) {
            onRunPastEnd();
            return;
        }
        if (hasStartScreen()) {
            StatusLineShow(statusItemText(s.CurrentItem));
            ItemShow(stepText(s.CurrentItem));
            return;
        }
        const QPointF at = itemNumberPlace();
        // The row is built from left to right, each box from the position and width of its
        // neighbour, so the order of these moves matters.
        m_picItemNum->Move(at.x(), at.y());
        m_picItemNum->show();
        ItemNumShow(itemNumberText(s.CurrentItem), m_picItemNum, m_lblItemNumber);
        const QPointF gaps = statusRowGaps();
        m_picTimeLeft->Move(m_picItemNum->Left() + m_picItemNum->Width() + gaps.x(), m_picItemNum->Top() - 30);
        m_picTimeLeft->show();
        m_picTimeCost->Move(m_lbltitle->Width() + 480, 120);
        m_picTimeCost->hide();
        m_picTM->Move(m_picTimeLeft->Left() + m_picTimeLeft->Width() + gaps.y(), m_picItemNum->Top() + 10);
        m_picTM->show();
        ItemShow(stepText(s.CurrentItem));
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrItemShow_Timer"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

// Draws the item, then starts the countdown, the stopwatch and the acceptance of answers, in this
// order. drawItem returns false when the window looks after these itself, and then nothing more is
// done here.
void TestWindow::ItemShow(const QString& text)
{
    TestRunState& s = runState();
    // Starts as true so that the countdown also runs when drawItem throws before giving a result.
    bool countdown = true;
    try {
        countdown = drawItem(text);
    } catch (const common::Error& e) {
        // The item's controls stay off, but its countdown still runs: the item times out with
        // its code instead of holding the run until the budget is spent.
        ErrReport(name() + itemShowReportSuffix(), e.number, e.description, text);
    }
    QPointer<TestWindow> self(this);
    if (!self || !countdown)
        return;
    try {
        s.HoverOption = -1;
        startCountdown(tickIntervalMs(text));
        // The stopwatch starts when the item is on the screen, and the answer controls take
        // input from that moment on: an input that reached the program earlier is dropped.
        repaint();
        TimeStart();
        markItemLive();
    } catch (const common::Error& e) {
        ErrReport(name() + itemShowReportSuffix(), e.number, e.description, text);
    }
}

void TestWindow::startCountdown(int tickMs)
{
    PicTMReset();
    runState().TickCount = 0;
    m_tmrItem->start(tickMs);
}

// Until this call takesInputNow refuses everything. The moment is kept as well as the flag, so
// that input from before it can be told apart.
void TestWindow::markItemLive()
{
    m_itemStartMs = platform::clock().monotonicMs();
    m_itemLive = true;
}

// Draws the countdown and handles its end. A pause leaves TickCount untouched, so the countdown
// resumes at the same mark.
void TestWindow::TmrItemTick()
{
    TestRunState& s = runState();
    if (s.Paused)
        return; // the countdown stands still
    // Ten ticks draw 9 down to 0 and the eleventh is the time-out, so an item lasts eleven
    // intervals: 33 s at 3000 ms.
    if (s.TickCount <= 9) {
        PicTMDraw(9 - s.TickCount, false);
        s.TickCount += 1;
        return;
    }
    if (isPracticeStep() || !itemTimesOut()) {
        s.TickCount += 1; // a practice item waits for its answer; own phases end by their timers
        return;
    }
    // True from itemTimeout leaves the timer running and the question comes again at the next
    // tick. True from handleTimeout, asked after the stop, means that the window carries on by
    // itself.
    if (itemTimeout())
        return;
    m_tmrItem->stop();
    if (handleTimeout())
        return;
    // The count has to exceed the limit: with 3, the fourth time-out closes the window. On the
    // last step lastTimeoutEndsRun() goes first, so a run that has reached its end can still
    // finish normally.
    s.TimeoutCount += 1;
    if (s.CurrentItem >= stepCount() && lastTimeoutEndsRun()) {
        if (timeoutAnswers())
            SelDone(timeoutCode()); // the last item ends the run normally
    } else if (s.TimeoutCount > timeoutLimit()) {
        s.QuitTries = 99;
        m_itemLive = false;
        Unload();
    } else if (timeoutAnswers()) {
        SelDone(timeoutCode());
    }
}

// Compares the time the input reached the program with the moment the item went live. For an item
// live at 5000 ms, a click stamped 4990 that was still waiting in the queue is refused, and one
// stamped 5000 counts. Input without a time, given as a negative value, is accepted.
bool TestWindow::takesInputNow() const
{
    if (!m_itemLive)
        return false;
    const qint64 at = platform::eventTimeMs();
    return at < 0 || at >= m_itemStartMs;
}

// Turns an option into an answer if the item is live and its box can be seen and used. The result
// tells whether SelDone was called, which onKeyUp needs for its key hold.
bool TestWindow::selectOption(int option)
{
    platform::PictureBox* box = PicSel(option);
    if (!takesInputNow() || !box || !box->isVisible() || !box->isEnabled())
        return false;
    SelDone(answerCode(option));
    return true;
}

int TestWindow::stepCount() const { return runState().ItemCount; }

// ItemTexts is 1-based like the order. An item number outside it gives an empty text, not an
// error.
QString TestWindow::stepText(int position) const
{
    const TestRunState& s = runState();
    const int index = itemIndex(position);
    return index >= 1 && index < s.ItemTexts.size() ? s.ItemTexts.at(index) : QString();
}

QString TestWindow::itemNumberText(int position) const
{
    return QStringLiteral("- %1/%2 -").arg(position).arg(stepCount());
}

// Files the answer under the item number, not the position. Both lists are checked before either
// is written, so code and time cannot get out of step.
void TestWindow::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int index = itemIndex(s.CurrentItem);
    if (index < 1 || index >= s.ItemAnswers.size() || index >= s.ItemTimes.size())
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    s.ItemAnswers[index] = answerCode;
    s.ItemTimes[index] = ms;
}

void TestWindow::clearItem()
{
    for (platform::PictureBox* box : std::as_const(m_picSel)) {
        if (!box)
            continue;
        box->setEnabled(false);
        box->hide();
    }
}

// The one way out of a live item, for answers and time-outs alike. It records the result and
// decides what comes next: the start screen after practice, another item, the next button or the
// end of the run.
void TestWindow::SelDone(int answerCode)
{
    TestRunState& s = runState();
    if (!m_itemLive)
        return; // a second answer to the same item
    // Cleared before anything that may wait, so a second click or a time-out during the clearing
    // or the feedback is dropped at the check above.
    m_itemLive = false;
    try {
        m_tmrItem->stop();
        // Taken before any drawing or clearing, whose duration would otherwise be added to the
        // answer time.
        s.ItemMs = TimeSpan();
        if (m_practice) {
            // A practice answer is shown, never recorded, and leads back to the start screen.
            clearItem();
            showFeedback(answerCode, s.ItemMs);
            backToStartScreen();
            return;
        }
        // A practice step inside the run is not recorded, and CurrentItem is not moved on here;
        // the next item-show tick reads whatever practiceAnswered leaves in it.
        if (isPracticeStep()) {
            clearItem();
            practiceAnswered(answerCode);
            m_tmrItemShow->start(answerGapMs());
            return;
        }
        // Recorded before the item is cleared: clearing may wait, and a budget tick meanwhile
        // saves the strings.
        recordAnswer(answerCode, s.ItemMs);
        // From here on CurrentItem means the next step. After the answer to step 40 of 40 it is
        // 41, and the comparisons with stepCount() below then finish the run.
        s.CurrentItem += 1;
        clearItem();
        TimeCostShow(s.ItemMs / 1000.0);
        if (hasStartScreen() || waitsForNextButton()) {
            // The feedback may let events through and the window may be gone when it returns, so
            // no member is touched before this check.
            QPointer<TestWindow> self(this);
            showFeedback(answerCode, s.ItemMs);
            if (!self)
                return;
        }
        if (waitsForNextButton()) {
            if (s.CurrentItem <= stepCount() && advancesByItself())
                m_tmrItemShow->start(answerGapMs());
            else if (s.CurrentItem <= stepCount())
                m_cmdNext->setEnabled(true); // the member goes on with the next button
            else
                finishRun();
            return;
        }
        if (s.CurrentItem <= stepCount())
            m_tmrItemShow->start(answerGapMs());
        else
            finishRun();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SelDone"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

void TestWindow::finishRun()
{
    switch (runEnd()) {
    case RunEnd::Plain:
        plainEnd();
        break;
    case RunEnd::PlainWithLog:
        // False means that the window was destroyed during the upload, and plainEnd would then
        // work on a dead object.
        if (sendRunLog())
            plainEnd();
        break;
    case RunEnd::ThetaAndLog:
        loggedEnd(true);
        break;
    case RunEnd::LogOnly:
        loggedEnd(false);
        break;
    }
}

void TestWindow::plainEnd()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    // U+3000 is an ideographic space: the item number goes blank without an empty text being
    // passed.
    ItemNumShow(QString(QChar(0x3000)), m_picItemNum, m_lblItemNumber);
    m_picClose->setEnabled(false);
    m_picPause->setEnabled(false);
    if (showsTheEnd())
        TheEndShow(m_picShow, 1900, 1470);
    SaveMyData();
    // Set after SaveMyData, so code that waits for the end state finds the answers saved.
    s.StateText = state::End;
}

// Ends a run whose answers carry the scrambled run log and, if asked for, the ability block in
// front.
void TestWindow::loggedEnd(bool withAbility)
{
    TestRunState& s = runState();
    m_tmrItem->stop();
    // Stopped before the longer work below, so that no budget tick closes the window during it.
    stopBudget();
    s.QuitTries = 99;
    if (!keepsCloseAfterEnd()) {
        m_picClose->setEnabled(false);
        m_picPause->setEnabled(false);
    }
    ItemNumShow(finishedText(), m_picItemNum, m_lblItemNumber);
    TestLogFields fields;
    fields.testIndex = s.TestIndex;
    fields.userIndex = s.UserId;
    fields.oi = s.OIText;
    fields.revision = libraryRevision();
    fields.gi = s.GIText;
    fields.logText = logText();
    // An empty scramble leaves the answers ending in "#", which the client still cuts right.
    const QString scrambled = common::CyptSimple(TestLog(fields));
    // A failed estimate may have filled some of the values already, so all three go back to 0 and
    // the block is still written in full.
    double theta = 0, information = 0, standardError = 0;
    if (withAbility && !abilityEstimate(theta, information, standardError))
        theta = information = standardError = 0;
    SaveMyData();
    // The parts are the ability block, closed by its own "$", the answers as SaveMyData leaves
    // them, "#" and the scrambled log. The end state follows last, so whoever waits for it reads
    // the complete string.
    s.AnswerString = (withAbility ? ThetaBlock(theta, information, standardError) : QString()) + s.AnswerString
        + QLatin1Char('#') + scrambled;
    s.StateText = state::End;
}

bool TestWindow::sendRunLog()
{
    // The upload waits for the service: no budget tick may end the run meanwhile.
    stopBudget();
    // Taken before the upload, which can let events through, so the result can tell plainEnd's
    // caller whether the window still exists.
    QPointer<TestWindow> self(this);
    SaveLog(runLogCode());
    return !self.isNull();
}

// An empty code sends nothing. A failed upload is reported and the run goes on to its end.
void TestWindow::SaveLog(const QString& code)
{
    TestRunState& s = runState();
    if (code.isEmpty())
        return;
    const QString address = s.WebBase + QStringLiteral("/qem/pri/log/savelog.asp?id=") + QString::number(s.TestIndex)
        + QStringLiteral("&code=") + common::url::queryValue(code);
    QString answer;
    // Two more attempts 8 s apart, 25 s each, the window disabled meanwhile; the answer itself
    // is not examined.
    if (!InetFunc(address, answer, this, true, false, false, QStringLiteral("GET"), 25))
        ErrReport(name() + QStringLiteral("_SaveLog"), 999, QStringLiteral("GetDone False"), code + QLatin1Char('/') + answer);
}

// m_cmdPreface stands for all four buttons: once it exists, none is made again. They begin hidden
// in the corner until layoutStartScreen places them.
void TestWindow::makeStartButtons()
{
    if (m_cmdPreface)
        return;
    auto make = [this](const char* name, const QString& caption) {
        auto* b = new platform::CommandButton(this, QString::fromLatin1(name));
        b->setCaption(GBShow(caption));
        b->setFont(languageFont());
        b->Move(0, 0, 1455, 495);
        b->hide();
        return b;
    };
    m_cmdPreface = make("CmdPreface", QStringLiteral("使用方法(&U)"));
    m_cmdExample = make("CmdExample", practiceCaption());
    m_cmdStart = make("CmdStart", QStringLiteral("开始测验(&S)"));
    m_cmdNext = make("CmdNext", QStringLiteral("下一题(&N)"));
    m_cmdNext->setEnabled(false);
    connect(m_cmdPreface, &QPushButton::clicked, this, [this] { CmdPrefaceClick(); });
    connect(m_cmdExample, &QPushButton::clicked, this, [this] { CmdExampleClick(); });
    connect(m_cmdStart, &QPushButton::clicked, this, [this] { CmdStartClick(); });
    connect(m_cmdNext, &QPushButton::clicked, this, [this] { CmdNextClick(); });
}

void TestWindow::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    // Top margin of a 9000 high area centred on the screen. A height of 10800 gives 900, which
    // puts the picture area from 2900 to 8600 and the buttons below that.
    const double a = common::num::roundHalfEven((sh - 9000) / 2);
    m_picShow->setBackColor(Qt::white);
    m_picShow->Move((sw - 12000) / 2, a + 2000, 12000, 5700);
    const double bottom = m_picShow->Top() + m_picShow->Height();
    const double top = bottom + startButtonsBelow();
    m_cmdPreface->Move(m_picShow->Left() + 600, top);
    m_cmdExample->Move(m_cmdPreface->Left() + m_cmdPreface->Width() + 90, top);
    m_cmdStart->Move(m_cmdExample->Left() + m_cmdExample->Width() + 90, top);
    m_cmdNext->Move(m_picShow->Left() + m_picShow->Width() - 600 - m_cmdNext->Width(), top);
    Line(0, 460, Width(), bottom + startBandBelow(), Qt::white, platform::LineKind::FilledBox);
}

// Does its work once, as the timer is stopped first. The budget is filled and shown here but does
// not run until CmdStartClick starts it.
void TestWindow::startScreenTick()
{
    TestRunState& s = runState();
    m_tmrStart->stop();
    try {
        layoutStartScreen();
        for (platform::CommandButton* b : {m_cmdPreface, m_cmdExample, m_cmdStart, m_cmdNext}) {
            if (b == m_cmdNext && !waitsForNextButton())
                continue; // the run goes on by itself
            b->show();
            b->raise();
        }
        m_picTimeLeft->show();
        m_picTimeCost->hide();
        m_picItemNum->setBackColor(Qt::white);
        StatusLineShow(statusReadyText());
        s.SecondsPerItem = secondsPerItem();
        s.BudgetSeconds = initialBudget();
        TestTitleDraw(this, this);
        Show();
        if (FrmFace* face = s.Face.data())
            face->hide();
        s.StartCountdown = 0;
        m_picPause->setEnabled(true);
        m_picClose->show();
        m_picClose->setEnabled(true);
        // The same font rule as in startItems, needed here because the start button leads to the
        // items without going through that method.
        QFont f(s.ItemFont.isEmpty() ? languageFontName() : s.ItemFont, 19);
        f.setBold(true);
        m_picShow->setDrawFont(f);
        m_picShow->setForeColor(Qt::black);
        m_picShow->show();
        m_picShow->Cls();
        backToStartScreen();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrStart_Timer"), e.number, e.description, QString::number(s.StartCountdown));
    }
}

// Used both when the start screen first appears and after each practice answer. It undoes the
// locking of the buttons by CmdExampleClick; m_practice stays as it is until CmdStartClick clears
// it.
void TestWindow::backToStartScreen()
{
    m_cmdPreface->setEnabled(true);
    m_cmdExample->setEnabled(true);
    m_cmdStart->setEnabled(true);
    m_cmdNext->setEnabled(false);
    StatusLineShow(statusReadyText());
}

QString TestWindow::statusItemText(int position) const
{
    return QStringLiteral("- %1/%2 -").arg(position).arg(stepCount());
}

double TestWindow::statusCentreX() const { return platform::screenWidthTwips() / 2; }

void TestWindow::StatusLineShow(const QString& text)
{
    try {
        ItemNumShow(text, m_picItemNum, m_lblItemNumber);
        const double a = common::num::roundHalfEven((platform::screenHeightTwips() - 9000) / 2);
        const QPointF itemNumber = statusItemNumberPlace();
        // A negative x asks for the centred layout. With the centre at 9600 and a bar 2400 wide,
        // the bar starts at 8400 and the item number ends 380 before it, at 8020.
        if (itemNumber.x() >= 0) {
            // A row from the item number on: the budget bar and the countdown 380 apart.
            m_picItemNum->Move(itemNumber.x(), itemNumber.y());
            m_picTimeLeft->Move(itemNumber.x() + m_picItemNum->Width() + 380, itemNumber.y() - 30);
        } else {
            m_picTimeLeft->Move(statusCentreX() - m_picTimeLeft->Width() / 2, a + 870);
            m_picItemNum->Move(m_picTimeLeft->Left() - 380 - m_picItemNum->Width(), a + 900);
        }
        m_picTM->Move(m_picTimeLeft->Left() + m_picTimeLeft->Width() + 380, m_picItemNum->Top() + 10, 1800, 240);
        m_picItemNum->show();
        m_picTimeLeft->show();
        m_picTM->show();
        m_picTimeCost->hide();
    } catch (...) {
    }
}

void TestWindow::CmdPrefaceClick()
{
    if (!m_cmdPreface)
        return;
    // Takes the focus off the button, so that a later space key does not press it again.
    m_picShow->setFocus();
    m_cmdExample->setCaption(GBShow(practiceCaptionAfterUsage()));
    FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:green align=center><b>使用方法</b></p>") + usageHtml()),
               true, true, 60, QString(), QString(), QString(), QString(), QString(), true, false);
}

// Runs one practice item through the same ItemShow as a real one. The buttons are locked meanwhile
// and come back through backToStartScreen once SelDone has the answer.
void TestWindow::CmdExampleClick()
{
    if (!m_cmdExample || !m_cmdExample->isEnabled())
        return;
    m_picShow->setFocus();
    m_cmdExample->setEnabled(false);
    m_cmdStart->setEnabled(false);
    m_cmdPreface->setEnabled(false);
    m_cmdExample->setCaption(GBShow(QStringLiteral("再试一次(&M)")));
    StatusLineShow(QStringLiteral("Exercise."));
    // Must be set before ItemShow, as SelDone looks at it to keep the answer out of the record.
    m_practice = true;
    onPracticeStart();
    m_picShow->Cls();
    ItemShow(practiceItem());
}

// Leaves the start screen for the real items, after a confirmation if the window asks for one.
void TestWindow::CmdStartClick()
{
    if (!m_cmdStart || !m_cmdStart->isEnabled())
        return;
    TestRunState& s = runState();
    m_picShow->setFocus();
    if (confirmsStart()) {
        QPointer<TestWindow> self(this);
        FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:#CC0000><b>温馨提示</b></p>"
                                         "<p style=font-size:9pt;line-height:16pt;letter-spacing:1pt>"
                                         "您是否已经完全明白了本测验的使用方法？<font color=green>"
                                         "<b>在正式开始测验之前，请一定要使用练习题，直至完全熟悉测验的流程。</b></font>"
                                         "<br>确定要正式开始测验吗？</p>")),
                   true, true, 60, QString(), QString(), QString(), QString(), QString(), true, true);
        // Cancel, Esc and the box's own time-out leave the start screen as it was.
        if (!self || s.Tip.Cancelled)
            return;
    }
    m_picShow->Cls();
    for (platform::CommandButton* b : {m_cmdPreface, m_cmdExample, m_cmdStart, m_cmdNext})
        b->setEnabled(false);
    // Cleared before the budget timer starts, since budgetTick does not count during practice when
    // the rule is limited to live items, and SelDone would not record the answers.
    m_practice = false;
    onRunStart();
    runBudgetTimer();
    s.CurrentItem = 1;
    m_tmrItemShow->start(startGapMs());
}

void TestWindow::CmdNextClick()
{
    if (!m_cmdNext || !m_cmdNext->isEnabled())
        return;
    m_picShow->setFocus();
    m_picShow->Cls();
    // Disabled at once so that a second press cannot start the gap again; SelDone enables it after
    // the next answer.
    m_cmdNext->setEnabled(false);
    m_tmrItemShow->start(answerGapMs());
}

void TestWindow::pauseClicked()
{
    // A start-screen window pauses only between formal items, while the next button waits.
    if (hasStartScreen() && waitsForNextButton() && (m_itemLive || m_practice || !m_cmdNext || !m_cmdNext->isEnabled()))
        return;
    TestPause();
}

// Asks UnloadTip whether the window may close. A failure can arrive through the pointer or as an
// exception, and both end up in failure. mayClose starts as false, so a failed check keeps the
// window open unless closesWhenQuitCheckFails() says otherwise.
void TestWindow::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    bool mayClose = false;
    std::optional<common::Error> failure;
    try {
        mayClose = UnloadTip(&failure);
    } catch (const common::Error& e) {
        failure = e;
    } catch (...) {
        failure = common::Error();
    }
    if (failure && closesWhenQuitCheckFails()) {
        // The failure is reported and the member is let go.
        ErrReport(name() + QStringLiteral("_Form_QueryUnload"), failure->number, failure->description,
                  QString::number(int(mode)));
        return;
    }
    if (!mayClose)
        cancel = true;
}

// Refuses further answers and stops the window's own timers, so that no tick starts a new step
// while the window is closing.
void TestWindow::onUnload()
{
    m_itemLive = false;
    m_tmrStart->stop();
    m_tmrItemShow->stop();
    m_tmrItem->stop();
    m_tmrLeft->stop();
}

// Paints the option as pressed and nothing more; the answer is given when the key is released.
void TestWindow::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (m_picSel.isEmpty() || !takesKeyAnswers() || !takesInputNow())
        return;
    int option = 99;
    if (KeySelCheck(keyCode, option))
        PicSelDraw(option, look::Pressed, PicSel(option), lblSel(option), selKeyRoom());
}

// Does not test takesInputNow itself because selectOption does, so a key released before the item
// is live has no effect.
void TestWindow::onKeyUp(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (m_picSel.isEmpty() || !takesKeyAnswers())
        return;
    int option = 99;
    if (!KeySelCheck(keyCode, option))
        return;
    // Only a key that answered holds the next key off for its 1.5 s.
    if (selectOption(runState().KeyOption) && holdsKeysAfterAnswer())
        runState().LastKeyUpTime = keyClockSeconds();
}

} // namespace qemtest
