/*
 * Runs the items of a test window, step by step, on three timers. TmrStartTick lays out the window
 * and counts down to startItems, unless a picture pack comes first and GetPic starts the items.
 * TmrItemShowTick then shows an item through ItemShow, and TmrItemTick empties its countdown bar.
 * A click, a key or the time-out leads to SelDone, which records the answer and either starts the
 * gap timer for the next item or calls finishRun. m_itemLive is true only while an item can be
 * answered, and the rest of the progress lives in the shared run record.
 */
#include "tests/engine/TestWindow.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTestWindow, "qem.test.window")

namespace qemtest {

namespace {

// The table is built on the first call, so a registration made during static initialisation in
// another source file finds it ready.
QHash<QString, TestWindowFactory>& windowTable()
{
    static QHash<QString, TestWindowFactory> table;
    return table;
}

} // namespace

// The first registration of a name wins; a later one is logged, leaves the table as it was and
// returns false.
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

// Returns null for an unknown name and also for a registered but empty factory, so a name that
// isTestWindowRegistered accepts can still give no window.
TestWindow* createTestWindow(const QString& name)
{
    const auto it = windowTable().constFind(name);
    if (it == windowTable().cend() || !*it)
        return nullptr;
    return (*it)();
}

// Builds the controls that test windows share and hides them. The positions are starting values:
// FormTestIni, onLoad and the timer handlers move several of them later. No timer is started here.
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
    // A child of the time-left picture, so it appears and disappears with it and needs no hide of
    // its own.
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
    for (QWidget* w : {static_cast<QWidget*>(m_picShow), static_cast<QWidget*>(m_picPause),
                       static_cast<QWidget*>(m_picClose), static_cast<QWidget*>(m_picTM),
                       static_cast<QWidget*>(m_picItemNum), static_cast<QWidget*>(m_picTimeLeft),
                       static_cast<QWidget*>(m_picTimeCost)})
        w->hide();

    m_tmrStart = new platform::Timer(this);
    m_tmrItemShow = new platform::Timer(this);
    m_tmrItem = new platform::Timer(this);
    connect(m_tmrStart, &platform::Timer::timeout, this, [this] { TmrStartTick(); });
    connect(m_tmrItemShow, &platform::Timer::timeout, this, [this] { TmrItemShowTick(); });
    connect(m_tmrItem, &platform::Timer::timeout, this, [this] { TmrItemTick(); });

    // Goes through Unload instead of closing directly, so that onQueryUnload can apply the quit
    // rule.
    connect(m_picClose, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
    connect(m_picClose, &platform::Surface::mouseDown, this,
            [this](int, int, double, double) { paintButton(m_picClose, FrmImg().CmdCLose[1]); });
    connect(m_picClose, &platform::Surface::mouseUp, this,
            [this](int, int, double, double) { paintButton(m_picClose, FrmImg().CmdCLose[0]); });
    connect(m_picPause, &platform::Surface::clicked, this, [] { TestPause(); });
    connect(m_picPause, &platform::Surface::mouseDown, this,
            [this](int, int, double, double) { paintButton(m_picPause, FrmImg().CmdPause[1]); });
    connect(m_picPause, &platform::Surface::mouseUp, this,
            [this](int, int, double, double) { paintButton(m_picPause, FrmImg().CmdPause[0]); });
    // Once the pointer is on the bare item area it has left the answer buttons, so their hover
    // look is cleared.
    connect(m_picShow, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
}

TestWindow::~TestWindow() = default;

// Null for an index outside the list and for a gap in it, so callers can pass -1 or an unchecked
// key option.
platform::PictureBox* TestWindow::PicSel(int index) const
{
    return index >= 0 && index < m_picSel.size() ? m_picSel.at(index) : nullptr;
}

platform::Label* TestWindow::lblSel(int index) const
{
    return index >= 0 && index < m_lblSel.size() ? m_lblSel.at(index) : nullptr;
}

// The place a button was created at; an unknown index gives the point (0, 0).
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

// Turns a place in the run into an item number. With the order 2, 1, 3 the first item shown is
// item 2, and its text, answer and time all use index 2. Without the engine's order, or outside
// it, the position itself is returned, so callers still check the range.
int TestWindow::itemIndex(int position) const
{
    const TestRunState& s = runState();
    if (itemsInEngineOrder() && position >= 1 && position < s.ItemOrder.size())
        return s.ItemOrder.at(position);
    return position;
}

// Sits 700 twips above the item area but no higher than 600: a top of 1500 gives 800, a top of
// 1200 gives 600.
QPointF TestWindow::itemNumberPlace() const { return QPointF(m_picShow->Left(), qMax(600.0, m_picShow->Top() - 700)); }

void TestWindow::addSelButton(int index, const QString& caption, double left, double top, double width, double height,
                              QWidget* container)
{
    if (index < 0)
        return;
    // The three lists grow together so that one index fits them all. Adding button 2 first leaves
    // null entries at 0 and 1, which PicSel, lblSel and clearItem allow for.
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
    PicSelDraw(index, look::Normal, box, label, true);
    // The handlers keep the index and look the button up when the event comes.
    connect(box, &platform::Surface::mouseMove, this, [this, index](int, int, double, double) { selMove(index); });
    connect(box, &platform::Surface::mouseDown, this, [this, index](int, int, double, double) {
        PicSelDraw(index, look::Pressed, m_picSel[index], m_lblSel[index], true);
    });
    connect(box, &platform::Surface::mouseUp, this, [this, index](int, int, double, double) {
        // The button may have been disabled by clearItem between press and release; it must not be
        // drawn as ready then.
        if (m_picSel[index]->isEnabled())
            PicSelDraw(index, look::Normal, m_picSel[index], m_lblSel[index], true);
    });
    connect(box, &platform::Surface::clicked, this, [this, index] { selectOption(index); });
}

// Moves the hover look from one button to the next. Mouse moves arrive in quick succession, so the
// early return spares a redraw while the pointer stays on one button. The previous button is
// restored only if it exists and is still enabled.
void TestWindow::selMove(int index)
{
    TestRunState& s = runState();
    if (s.HoverOption == index)
        return;
    if (platform::PictureBox* previous = PicSel(s.HoverOption); previous && previous->isEnabled())
        PicSelDraw(s.HoverOption, look::Normal, previous, lblSel(s.HoverOption), true);
    PicSelDraw(index, look::Hover, m_picSel[index], m_lblSel[index], true);
    s.HoverOption = index;
}

void TestWindow::addPicturePackBar()
{
    // A second call keeps the bar that is already there.
    if (m_picPB)
        return;
    m_picPB = new platform::PictureBox(m_picShow, QStringLiteral("PicPB"));
    m_picPB->Move(1500, 4000, 6000, 240);
    m_picSpeed = new platform::PictureBox(m_picPB, QStringLiteral("PicSpeed"));
    // Starts with no width; as a child of the 6000 wide bar it can fill that length.
    m_picSpeed->Move(0, 0, 0, 240);
    m_picSpeed->setBackColor(QColor(189, 182, 173));
}

void TestWindow::fetchPicturePack()
{
    m_picShow->show();
    m_picShow->Cls();
    m_picShow->setCurrentX(600);
    m_picShow->setCurrentY(600);
    m_picShow->Print(QStringLiteral("Get Ready ..."));
    // Must come before the next two lines, because the bar's pointers are null until it has run.
    addPicturePackBar();
    m_picSpeed->setWidth(0);
    m_picPB->show();
    GetPicFile(runState().TestIndex);
}

// Cuts the pack into the window's pictures and only then starts the items. If the cutting throws a
// common::Error, no item is started.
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

// Prepares the window before it is shown. FormTestIni works on CurrentTestForm and not on this
// object, so that pointer must already name this window.
void TestWindow::onLoad()
{
    TestRunState& s = runState();
    try {
        s.SecondsPerItem = secondsPerItem();
        SetFormFont(this);
        setBackColor(Qt::white);
        setKeyPreview(true);
        // Comes before loadWindow, so the item texts, their order and the empty result arrays
        // exist when the derived window sets itself up.
        FormTestIni();
        // Centres the item area: a screen 15360 twips wide and an area of 11000 put it at 2180.
        m_picShow->Move((platform::screenWidthTwips() - m_picShow->Width()) / 2, showTop());
        loadWindow();
        if (plainBackground())
            s.NoBackStripes = true;
    } catch (const common::Error& e) {
        ErrReport(name() + loadReportSuffix(), e.number, e.description, QString());
        s.StateText = state::Error;
    }
}

// The tick that finds StartCountdown at 6 does the layout once; it and the later ticks then count
// down. The timer runs at one second after the first pass and stops when the items start.
void TestWindow::TmrStartTick()
{
    TestRunState& s = runState();
    try {
        if (s.StartCountdown == 6) {
            const double sw = platform::screenWidthTwips();
            const double sh = platform::screenHeightTwips();
            setFillColor(Qt::white);
            setFillStyle(platform::FillStyle::Solid);
            Line(0, 0, (sw - 12000) / 2 + 8000, sh + 9000, Qt::white, platform::LineKind::FilledBox);
            m_picTimeLeft->Move(m_lbltitle->Width() + 480, 120);
            m_picTimeLeft->hide();
            m_picTimeCost->Move(m_picTimeLeft->Left() + m_picTimeLeft->Width() + 180, 120);
            m_picTimeCost->hide();
            s.ElapsedSeconds = 0;
            TimeCostShow(0);
            m_picItemNum->Move(360, 1150, m_lblItemNumber->Width(), m_lblItemNumber->Height());
            m_picItemNum->setBackColor(Qt::white);
            m_picItemNum->hide();
            ItemNumShow(QStringLiteral("Item: Ready."), m_picItemNum, m_lblItemNumber);
            // The time for the whole run: 20 items at 15 seconds each give 300.
            s.BudgetSeconds = s.ItemCount * s.SecondsPerItem;
            TestTitleDraw(this, this);
            // The test window is shown before the introduction window is hidden, so one of them is
            // on screen throughout.
            Show();
            if (FrmFace* face = s.Face.data())
                face->hide();
            // Leaves before the count changes: there are no countdown numbers in this case, and
            // the items start from GetPic once the pictures are cut.
            if (startsWithPicturePack()) {
                m_tmrStart->stop();
                return;
            }
        }
        s.StartCountdown = qint16(s.StartCountdown - 1);
        m_tmrStart->setInterval(1000);
        const int countdown = startCountdownSeconds();
        // A countdown of 0 or less goes to the first item in this same tick.
        if (countdown <= 0) {
            m_picShow->show();
            m_picShow->Cls();
            m_tmrStart->stop();
            startItems();
            return;
        }
        // The counter shows 5 to 1, one second apart.
        const int shown = s.StartCountdown - (5 - countdown);
        // With a countdown of 3 the first pass has StartCountdown 5 and shows 5 - 2 = 3, then 2
        // and 1; the next tick gives 0 and starts the items.
        if (shown > 0) {
            m_picShow->show();
            m_picShow->Cls();
            const int width = m_picShow->drawWidth();
            m_picShow->setDrawWidth(40);
            m_picShow->Circle(4000, 2000, 1000, QColor(240, 240, 240));
            // The wide pen is for the ring alone; the old width is put back for whatever is drawn
            // next.
            m_picShow->setDrawWidth(width);
            QFont f(QStringLiteral("Arial"), 49);
            f.setBold(true);
            m_picShow->setDrawFont(f);
            m_picShow->setForeColor(QColor(220, 220, 220));
            m_picShow->setCurrentX(3470);
            m_picShow->setCurrentY(1470);
            m_picShow->Print(QString::number(shown));
            return;
        }
        m_tmrStart->stop();
        m_picShow->Cls();
        startItems();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrStart_Timer"), e.number, e.description, QString::number(s.StartCountdown));
    }
}

// Sets the font and colour for the items, opens the close and pause controls and starts the gap
// before the first item.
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
    // The timer for the whole run's budget belongs to the introduction window, which stays loaded
    // while hidden. Without that window no budget timer is started.
    if (FrmFace* face = s.Face.data()) {
        face->TmrLeft()->setInterval(budgetTimerMs());
        face->TmrLeft()->setEnabled(true);
    }
}

void TestWindow::TmrItemShowTick()
{
    TestRunState& s = runState();
    // The timer would repeat; stopping it first makes each start good for one item.
    m_tmrItemShow->stop();
    try {
        beforeItemShow();
        // Checked after beforeItemShow, so that a change the hook makes to CurrentItem counts.
        if (s.CurrentItem > s.ItemCount) {
            onRunPastEnd();
            return;
        }
        const QPointF at = itemNumberPlace();
        m_picItemNum->Move(at.x(), at.y());
        m_picItemNum->show();
        ItemNumShow(QStringLiteral("- %1/%2 -").arg(s.CurrentItem).arg(s.ItemCount), m_picItemNum, m_lblItemNumber);
        // The time-left picture and the countdown bar line up to the right of the item number,
        // each placed from its left neighbour's edge, so the order of these moves matters.
        m_picTimeLeft->Move(m_picItemNum->Left() + m_picItemNum->Width() + 360, m_picItemNum->Top() - 30);
        m_picTimeLeft->show();
        m_picTimeCost->Move(m_lbltitle->Width() + 480, 120);
        m_picTimeCost->hide();
        m_picTM->Move(m_picTimeLeft->Left() + m_picTimeLeft->Width() + 360, m_picItemNum->Top() + 10);
        m_picTM->show();
        const int index = itemIndex(s.CurrentItem);
        // An index outside the texts shows an empty item instead of reading past the array.
        ItemShow(index >= 1 && index < s.ItemTexts.size() ? s.ItemTexts.at(index) : QString());
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrItemShow_Timer"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

// The stopwatch starts after the drawing, so drawing time is not charged to the answer, and
// m_itemLive comes last, so no answer is taken before the clock runs. If drawItem throws a
// common::Error, the item stays closed to answers and its timer is not started.
void TestWindow::ItemShow(const QString& text)
{
    try {
        drawItem(text);
        PicTMReset();
        m_tmrItem->start(tickIntervalMs(text));
        TimeStart();
        m_itemLive = true;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ItemShow"), e.number, e.description, text);
    }
}

void TestWindow::TmrItemTick()
{
    TestRunState& s = runState();
    if (s.Paused)
        return; // the countdown stands still
    // Ten ticks clear cells 9 down to 0, and the eleventh is the time-out. At an interval of 1000
    // ms an item therefore lasts 11 seconds, pauses aside.
    if (s.TickCount <= 9) {
        PicTMDraw(9 - s.TickCount, false);
        s.TickCount += 1;
        return;
    }
    m_tmrItem->stop();
    s.TimeoutCount += 1;
    // Tested before the limit, so a time-out on the last item is recorded even when the limit is
    // passed.
    if (s.CurrentItem >= s.ItemCount) {
        // The limit is what may be reached, not passed: with a limit of 3 the fourth time-out
        // closes the window.
        SelDone(timeoutCode()); // the last item always ends the run normally
    } else if (s.TimeoutCount > timeoutLimit()) {
        // Lifts the count past the point where UnloadTip would ask its question.
        s.QuitTries = 99;
        // UnloadTip processes events while it counts, and a click arriving then must not be taken
        // as an answer.
        m_itemLive = false;
        Unload();
    } else {
        SelDone(timeoutCode());
    }
}

// The common way in for clicks and keys. A key can name a button that is missing, hidden or
// disabled, so all of that is checked here before the option is turned into its answer code.
void TestWindow::selectOption(int option)
{
    platform::PictureBox* box = PicSel(option);
    if (!m_itemLive || !box || !box->isVisible() || !box->isEnabled())
        return;
    SelDone(answerCode(option));
}

void TestWindow::clearItem()
{
    for (platform::PictureBox* box : std::as_const(m_picSel)) {
        if (!box)
            continue;
        // Disabled as well as hidden, so selectOption refuses the button until the next item sets
        // it up again.
        box->setEnabled(false);
        box->hide();
    }
}

// Records one answer or time-out and moves the run on. Clearing m_itemLive before anything else
// makes the first answer win when a click and a time-out come close together.
void TestWindow::SelDone(int answerCode)
{
    TestRunState& s = runState();
    if (!m_itemLive)
        return; // a second answer to the same item
    m_itemLive = false;
    try {
        m_tmrItem->stop();
        s.ItemMs = TimeSpan();
        // Worked out before CurrentItem moves on, since it needs the position of the item just
        // answered.
        const int index = itemIndex(s.CurrentItem);
        // Raising here skips the rest: nothing is recorded, CurrentItem stays and no next item is
        // scheduled.
        if (index < 1 || index >= s.ItemAnswers.size() || index >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // Recorded before the item is cleared: clearing may wait, and a budget tick meanwhile
        // saves the strings.
        s.ItemAnswers[index] = answerCode;
        s.ItemTimes[index] = s.ItemMs;
        s.CurrentItem += 1;
        clearItem();
        TimeCostShow(s.ItemMs / 1000.0);
        if (s.CurrentItem <= s.ItemCount)
            m_tmrItemShow->start(answerGapMs());
        else
            finishRun();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SelDone"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

// Ends a completed run. CurrentItem stands one past the last item on arrival, and SaveMyData sets
// it back to the item count. The state turns to "END." last, when both result strings are written.
void TestWindow::finishRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    // A wide blank takes the place of the last item's number.
    ItemNumShow(QString(QChar(0x3000)), m_picItemNum, m_lblItemNumber);
    m_picClose->setEnabled(false);
    m_picPause->setEnabled(false);
    TheEndShow(m_picShow, 1900, 1470);
    SaveMyData();
    s.StateText = state::End;
}

// Sets cancel to true when closing is refused and otherwise leaves it alone, so a refusal made
// elsewhere stands.
void TestWindow::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    Q_UNUSED(mode)
    bool mayClose = false;
    try {
        mayClose = UnloadTip();
    } catch (...) {
        // UnloadTip handles common::Error itself; an exception of another type also keeps the
        // window open.
        mayClose = false;
    }
    if (!mayClose)
        cancel = true;
}

// With the timers stopped and the item closed, no later tick or click can change the record on
// behalf of a window that is going away.
void TestWindow::onUnload()
{
    m_itemLive = false;
    m_tmrStart->stop();
    m_tmrItemShow->stop();
    m_tmrItem->stop();
}

// Pressing a key only draws the button as pressed; the answer is given when the key is released.
void TestWindow::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (m_picSel.isEmpty())
        return;
    int option = 99;
    if (KeySelCheck(keyCode, option))
        PicSelDraw(option, look::Pressed, PicSel(option), lblSel(option), true);
}

void TestWindow::onKeyUp(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (m_picSel.isEmpty())
        return;
    int option = 99;
    if (!KeySelCheck(keyCode, option))
        return;
    // The option comes from KeyOption in the run record, not from the local variable, so the
    // record must hold the key's option by now. selectOption still refuses it if no item is live.
    selectOption(runState().KeyOption);
    // Written after the selection, so code run by selectOption still sees the time of the previous
    // key; it is updated even when the answer was refused.
    runState().LastKeyUpTime = keyClockSeconds();
}

} // namespace qemtest
