/*
 * Runs one memory item at a time: drawItem has a figure made for the current target, one timer
 * wipes it after the study time, and a second prints the "?" after the delay and opens the four
 * answer boxes. Answers and practice time-outs leave through SelDone. recordAnswer then
 * re-estimates the ability from the response string and the parameter vectors, which grow
 * together, and sets the target for the next figure. The enabled state of the answer boxes doubles
 * as the sign that the question is on screen.
 */
#include "tests/cognitive/FrmTest055.h"

#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

QEM_TEST_WINDOW(FrmTest055, qemtest::FrmTest055)

namespace qemtest {

namespace {

// The tag is a shape digit followed by a colour digit, in the order ItemShow055 uses for its cell
// tags: 1 square or 2 circle, then 1 red or 2 green. rightBox compares the two as text.
struct BoxKind {
    const char* letter;
    QColor fill;
    bool circle;
    const char* tag;
};
// A row's index is also its box index and the answer code given to SelDone, so reordering the rows
// changes the meaning of recorded answers.
const BoxKind kBoxes[] = {
    {"A", QColor(0, 192, 0), false, "12"},
    {"B", QColor(192, 0, 0), false, "11"},
    {"C", QColor(0, 192, 0), true, "22"},
    {"D", QColor(192, 0, 0), true, "21"},
};
const QColor kGreyed(216, 211, 209);


} // namespace

FrmTest055::FrmTest055()
    : TestWindow(QStringLiteral("FrmTest055"))
{
}

QString FrmTest055::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验的题目被呈现在屏幕左侧，题目是一幅由九个部分组成的图形。</li>"
                          "<li>请仔细观察这些图形，在呈现一定时间以后，这些图形将会消失。</li>"
                          "<li>在目标图形消失以后，在这个图形的某个位置会出现一个“?”符号。</li>"
                          "<li>要求您回忆出当前“?”所在位置之前看到的是什么图形？</li>"
                          "<li>回忆出是什么图形后，请用鼠标点击屏幕右侧的选择图形完成您的选择。</li>"
                          "<li>请在保证准确性的前提下，尽快地做出选择。</li></ul></p>");
}

QString FrmTest055::stepText(int position) const { return QStringLiteral("item %1").arg(position); }

BudgetRule FrmTest055::budgetRule() const { return ownItemBudget(60); }

void FrmTest055::loadWindow()
{
    PicShow()->Move(PicShow()->Left(), PicShow()->Top(), 7575, 5835);
    m_picAim.resize(10);
    // Cell 0 lends its corner to ItemShow055 as the origin of the grid; figure positions go to
    // cells 1 to 9.
    for (int i = 0; i <= 9; ++i) {
        auto* cell = new platform::PictureBox(PicShow(), QStringLiteral("PicAim(%1)").arg(i));
        cell->setBackColor(Qt::white);
        cell->hide();
        m_picAim[i] = cell;
    }
    m_selBox.resize(4);
    for (int i = 0; i < 4; ++i) {
        auto* box = new platform::PictureBox(this, QStringLiteral("PicSel(%1)").arg(i));
        box->Move(0, 0, 1240, 1240);
        box->hide();
        connect(box, &platform::Surface::clicked, this, [this, i] { SelBoxClick(i); });
        m_selBox[i] = box;
    }
    m_lblMath = new platform::Label(this, QStringLiteral("lblMath"));
    m_lblMath->setAutoSize(true);
    m_lblMath->hide();
    m_tmrKey = new platform::Timer(this);
    connect(m_tmrKey, &platform::Timer::timeout, this, [this] { TmrkeyTick(); });
    m_tmrAsk = new platform::Timer(this);
    connect(m_tmrAsk, &platform::Timer::timeout, this, [this] { TmrAskTick(); });
}

double FrmTest055::statusCentreX() const { return PicShow()->Left() + PicShow()->Width() / 2; }

void FrmTest055::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    const double a = common::num::roundHalfEven((platform::screenHeightTwips() - 9000) / 2);
    platform::PictureBox* show = PicShow();
    show->setBackColor(Qt::white);
    show->Move((sw - 12000) / 2, a + 2000, 7575, 5835);
    Line(0, 460, show->Left() + show->Width(), a + 2000 + 5835 + 600, Qt::white, platform::LineKind::FilledBox);
    // Centres the 5000-twip grid: a width of 7575 leaves 1287.5 on each side, which rounds half to
    // even to 1288.
    const double x0 = common::num::roundHalfEven((show->Width() - 5000) / 2);
    m_picAim[0]->Move(x0, 0, 1000, 1000);
    // Cells are numbered row by row from 1: row 1, column 2 is cell 6, at x0 + 4000 and 2060.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_picAim[1 + 3 * r + c]->Move(x0 + 2000 * c, 60 + 2000 * r, 1000, 1000);
    const double left = show->Left() + show->Width() + 300;
    CmdPreface()->Move(left, show->Top());
    CmdExample()->Move(left, CmdPreface()->Top() + 600);
    const double row1 = CmdExample()->Top() + 600;
    m_selBox[0]->Move(left, row1);
    m_selBox[1]->Move(left + 1356, row1);
    m_selBox[2]->Move(left, row1 + 1380);
    m_selBox[3]->Move(left + 1356, row1 + 1380);
    CmdStart()->Move(left, row1 + 2 * 1380);
    CmdNext()->Move(left, CmdStart()->Top() + 600);
    CmdNext()->setCaption(GBShow(QStringLiteral("下一题")) + QStringLiteral("(&Next)"));
    SelBoxDraw(false);
    for (platform::PictureBox* box : std::as_const(m_selBox))
        box->show();
}

// Redraws all four boxes and sets whether they take clicks. Disabled boxes lose both fill and
// outline colour but keep their letter, so the kinds stay hidden until the question; asking and
// SelBoxClick read the enabled state set here.
void FrmTest055::SelBoxDraw(bool enabled)
{
    for (int i = 0; i < 4; ++i) {
        platform::PictureBox* box = m_selBox[i];
        box->setBackColor(Qt::white);
        box->Cls();
        box->setDrawWidth(3);
        // The frame is drawn unfilled; the fill turns solid only for the shape inside it.
        box->setFillStyle(platform::FillStyle::Transparent);
        box->Line(60, 60, 1180, 1180, QColor(226, 221, 219), platform::LineKind::Box);
        box->setFillStyle(platform::FillStyle::Solid);
        box->setFillColor(enabled ? kBoxes[i].fill : kGreyed);
        const QColor outline = enabled ? QColor(Qt::black) : kGreyed;
        if (kBoxes[i].circle)
            box->Circle(605, 605, 485, outline);
        else
            box->Line(120, 120, 1100, 1100, outline, platform::LineKind::Box);
        box->setDrawWidth(1);
        QFont f(QStringLiteral("Arial"), 19);
        f.setBold(true);
        box->setDrawFont(f);
        box->setForeColor(Qt::white);
        box->setCurrentX(470);
        box->setCurrentY(400);
        box->Print(QString::fromLatin1(kBoxes[i].letter));
        box->setEnabled(enabled);
    }
}

void FrmTest055::onPracticeStart()
{
    CmdExample()->setCaption(GBShow(QStringLiteral("再练一次")) + QStringLiteral("(&M)"));
    StatusLineShow(QStringLiteral("Exercice."));
}

void FrmTest055::onRunStart()
{
    runState().TimeoutCount = 0; // practice time-outs never count toward the run's limit
    SelBoxDraw(false);
    m_target = 0;
    m_streak = 0;
    m_responses.clear();
    // Element 0 is a filler, so the first answer's parameters land at index 1 while its mark is
    // character 0 of m_responses. The three vectors therefore stay one longer than the string.
    m_a = {0.0};
    m_b = {0.0};
    m_c = {0.0};
    m_estimated = false;
}

// Practice figures are made for -3, the bottom of the target range. m_itemTarget keeps the value
// this figure was made for, because recordAnswer needs it as a fallback difficulty and moves
// m_target on to the next item.
bool FrmTest055::drawItem(const QString& text)
{
    Q_UNUSED(text)
    m_itemTarget = isPractice() ? -3.0 : m_target;
    ItemShow055(FigureCreate(m_itemTarget, m_used, &m_features));
    return false; // the countdown starts with the question
}

QString FrmTest055::tagOf(int position) const { return position >= 0 && position <= 9 ? m_cellTags[position] : QString(); }

void FrmTest055::ItemShow055(const QString& text)
{
    m_itemText = text;
    // A text that cannot be read ends here, before any cell is cleared or timer started.
    if (!visualMemoryItem(text, m_item))
        return;
    for (int i = 0; i <= 9; ++i) {
        m_picAim[i]->Cls();
        m_picAim[i]->hide();
        // Old tags must go, or a cell left empty by this figure would still answer for the
        // previous one.
        m_cellTags[i].clear();
    }
    platform::PictureBox* show = PicShow();
    show->show();
    show->Cls();
    const double x0 = m_picAim[0]->Left(), y0 = m_picAim[0]->Top();
    const QColor bar(212, 210, 206), edge(222, 220, 216);
    show->setFillStyle(platform::FillStyle::Solid);
    show->setFillColor(bar);
    // The columns cover 0 to 1000, 2000 to 3000 and 4000 to 5000 from the origin, so bars at 1400
    // to 1600 and 3400 to 3600 run down the middle of the gaps.
    show->Line(x0, y0 + 1400, x0 + 5000, y0 + 1600, edge, platform::LineKind::Box);
    show->Line(x0, y0 + 3400, x0 + 5000, y0 + 3600, edge, platform::LineKind::Box);
    show->Line(x0 + 1400, y0, x0 + 1600, y0 + 5000, edge, platform::LineKind::Box);
    show->Line(x0 + 3400, y0, x0 + 3600, y0 + 5000, edge, platform::LineKind::Box);
    for (int i = 0; i < m_item.positions.size(); ++i) {
        // Positions are digits counted from 0, so "4" means cell 5, the centre of the grid.
        const int cell = m_item.positions.at(i).digitValue() + 1;
        platform::PictureBox* box = m_picAim[cell];
        box->show();
        box->setFillStyle(platform::FillStyle::Solid);
        box->setFillColor(m_item.colours.at(i) == QLatin1Char('1') ? QColor(192, 0, 0) : QColor(0, 192, 0));
        box->setDrawWidth(3);
        if (m_item.shapes.at(i) == QLatin1Char('2'))
            box->Circle(485, 495, 485, Qt::black);
        else
            box->Line(0, 0, 980, 980, Qt::black, platform::LineKind::Box);
        box->setDrawWidth(1);
        // Shape comes first: a red circle is stored as "21" and matches box D. The tag outlives
        // the drawing, which is wiped before the question is asked.
        m_cellTags[cell] = QString(m_item.shapes.at(i)) + m_item.colours.at(i);
    }
    m_tmrKey->start(m_item.study);
    TimeStart(); // the reaction time runs from the figure's onset
    markItemLive();
}

// Ends the study phase. The timer is stopped at its first tick so that it acts once per item, and
// Cls removes the drawings but not the tags that rightBox still needs.
void FrmTest055::TmrkeyTick()
{
    m_tmrKey->stop();
    for (int i = 1; i <= 9; ++i)
        m_picAim[i]->Cls();
    m_tmrAsk->start(m_item.delay);
}

// Ends the delay and opens the question. The countdown starts here, so study time and delay use up
// none of it, although the reaction time has been running since the figure appeared.
void FrmTest055::TmrAskTick()
{
    m_tmrAsk->stop();
    platform::PictureBox* cell = m_picAim[m_item.probe + 1];
    cell->show();
    QFont f(QStringLiteral("Verdana"), 48);
    f.setBold(true);
    cell->setDrawFont(f);
    cell->setForeColor(Qt::black);
    cell->setCurrentX(180);
    cell->setCurrentY(-60);
    cell->Print(QStringLiteral("?"));
    SelBoxDraw(true);
    startCountdown(1000);
}

// The item is already live during study and delay, so the box state is what tells the question
// from those phases.
bool FrmTest055::asking() const { return isItemLive() && m_selBox[0]->isEnabled(); }

// Looks up the tag of the probe cell in the box table: probe 4 reads cell 5, and a tag of "12"
// there gives box 0. A cell without a figure has an empty tag, matches no row and gives -1.
int FrmTest055::rightBox() const
{
    const QString tag = tagOf(m_item.probe + 1);
    for (int i = 0; i < 4; ++i)
        if (tag == QLatin1String(kBoxes[i].tag))
            return i;
    return -1;
}

void FrmTest055::SelBoxClick(int index)
{
    // value() gives null for an index outside the list, so the guard below covers that as well as
    // clicks made before the "?" appears.
    platform::PictureBox* box = m_selBox.value(index);
    if (!takesInputNow() || !box || !box->isEnabled())
        return;
    SelDone(index);
}

bool FrmTest055::handleTimeout()
{
    if (!isPractice())
        return false; // counted by the frame: the sixth of the run abandons it
    // A practice time-out is passed on as an ordinary answer with the code 99, and true reports it
    // as handled.
    SelDone(timeoutCode());
    return true;
}

// Both timers must stop here: an item cleared during study or delay would otherwise still wipe
// cells or bring up its "?" later.
void FrmTest055::clearItem()
{
    m_tmrKey->stop();
    m_tmrAsk->stop();
    for (int i = 0; i <= 9; ++i)
        m_picAim[i]->hide();
    SelBoxDraw(false);
}

void FrmTest055::showFeedback(int answerCode, qint64 ms)
{
    Q_UNUSED(ms)
    if (answerCode == timeoutCode())
        m_feedback = QStringLiteral("Time Out. 超过时间了！");
    else if (answerCode == rightBox())
        m_feedback = QStringLiteral("True. 祝贺你，答对了！");
    else
        m_feedback = QStringLiteral("Fail. 正确答案是：") + QString::fromLatin1(kBoxes[qMax(0, rightBox())].letter);
    PicShow()->Cls();
    FeedbackShow(m_feedback, m_lblMath, PicShow());
}

// Updates the ability estimate after an answer and derives the next target from it.
void FrmTest055::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int n = s.CurrentItem;
    const bool right = answerCode != timeoutCode() && answerCode == rightBox();
    const double p = visualMemoryP(m_features.parts, m_features.probe, ms, m_features.study, m_features.delay, m_features.kinds);
    // A right answer with a usable p gets a difficulty from -3 to 3: p = 1 gives -3, p = 0.5 gives
    // 0 and p = 0.25 gives 1.5. A wrong answer, a time-out or a p outside 0 to 1 takes the target
    // the figure was made for.
    const double b = right && p >= 0 && p <= 1 ? 6 * (0.5 - p) : m_itemTarget;
    m_a.append(1);
    m_b.append(b);
    // 0.25 equals the chance of a blind pick among the four boxes.
    m_c.append(0.25);
    m_responses += right ? QLatin1Char('1') : QLatin1Char('0');
    // An item number outside the arrays is not stored there, but its answer still counts in the
    // estimate.
    if (n >= 1 && n < s.ItemAnswers.size() && n < s.ItemTimes.size()) {
        s.ItemAnswers[n] = answerCode;
        s.ItemTimes[n] = ms;
    }
    // The six items are left out of copies, so the members keep the full run.
    QString responses = m_responses;
    QVector<double> a = m_a, bs = m_b, c = m_c;
    if (responses.size() >= s.ItemCount)
        leaveOutSix(responses, a, bs, c); // the estimate of the whole run rests on IL - 6 items
    double theta = 0, information = 0, se = 0;
    // Overwritten at each answer, so abilityEstimate reports whether the latest estimate
    // succeeded, not an earlier one.
    m_estimated = GetTheta(responses, a, bs, c, theta, information, se);
    if (!m_estimated)
        return; // the target and the streak stay, and no line is logged
    m_theta = theta;
    m_information = information;
    m_se = se;
    // After items 1 to 4 the target is fixed at -1 and the streak does not move; from item 5 on it
    // follows the estimate.
    if (n >= 5) {
        // A change of direction first returns the streak to 0. With theta steady at 0.5 and a
        // streak of 2, a right answer gives 3 and a target of 0.95; a wrong one gives 0 and 0.5,
        // and a second wrong one -1 and 0.35.
        if (right)
            m_streak = m_streak < 0 ? 0 : m_streak + 1;
        else
            m_streak = m_streak <= 0 ? m_streak - 1 : 0;
        m_target = theta + 0.15 * m_streak;
    } else {
        m_target = -1;
    }
    // Keeps a long streak from leaving the range: theta 2.9 with a streak of 3 would give 3.35 and
    // becomes 3.
    m_target = qBound(-3.0, m_target, 3.0);
    // The line opens with "$", so any "$" inside the item text is turned into a comma. The last
    // field is the bounded target for the next item.
    appendLog(QStringLiteral("$%1#%2#%3#%4#%5#%6,%7#%8,%9,%10#%11")
                  .arg(n, 3, 10, QLatin1Char('0'))
                  .arg(numberText(m_features.tolerance))
                  .arg(QString(m_itemText).replace(QLatin1Char('$'), QLatin1Char(',')))
                  .arg(answerCode)
                  .arg(numberText(b, 2))
                  .arg(right ? 1 : 0)
                  .arg(ms)
                  .arg(numberText(theta, 2))
                  .arg(numberText(information))
                  .arg(numberText(se))
                  .arg(numberText(m_target, 2)));
}

// On false the three outputs are left untouched.
bool FrmTest055::abilityEstimate(double& theta, double& information, double& standardError)
{
    if (!m_estimated)
        return false;
    theta = m_theta;
    information = m_information;
    standardError = m_se;
    return true;
}

} // namespace qemtest
