/*
 * Shows a target made of line segments for 3.5 seconds, then a larger figure, and asks whether the
 * target was part of it. Points are the digits 1 to 9 on a 3 x 3 grid, and an item's text joins
 * target and figure with "@". GridSymmetry keeps a counter per known target, so a repeated target
 * comes back turned or mirrored, with its figure moved alike. drawItem works in two passes, told
 * apart by m_figureDue: the target pass moves the counter on, while the figure pass and the red
 * overlay of showFeedback just read it.
 */
#include "tests/cognitive/FrmTest135.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest135, qemtest::FrmTest135)

namespace qemtest {

namespace {

// A target's number is its place here plus one, and the same place picks its slot in m_counter.
// The lookup compares the whole text, so segment order and digit order must match the item texts
// exactly.
const QString kTargets[5] = {QStringLiteral("36,45,58,68"), QStringLiteral("23,25,57,59"), QStringLiteral("15,45,58,89"),
                             QStringLiteral("12,24,48,58"), QStringLiteral("23,25,45,57")};
// The character at place d - 1 is the point that digit d moves to. In the second map 1 becomes 7
// and 3 becomes 1, while 5, the centre, stays put in all eight.
const QString kSymmetries[8] = {QStringLiteral("123456789"), QStringLiteral("741852963"), QStringLiteral("987654321"),
                                QStringLiteral("369258147"), QStringLiteral("321654987"), QStringLiteral("147258369"),
                                QStringLiteral("789456123"), QStringLiteral("963852741")};

constexpr double kShowWidth = 12000;
constexpr double kShowHeight = 5700;
// The full-size grid runs from 100 to 5100, which leaves 100 twips free on each side.
constexpr double kViewSize = 5200;

// index is a column or row from 1 to 3. Index 3 gives 2 * 2500 + 100 = 5100 at full size, and 5100
// / 2 + 1250 = 3800 at size 2.
double gridCoordinate(int index, int size)
{
    const double full = (index - 1) * 2500.0 + 100;
    return size == 2 ? full / 2 + 1250 : full;
}

QPointF gridPoint(QChar point, int size)
{
    // digitValue gives -1 for a character that is no digit, so the one range test refuses letters
    // as well as 0.
    const int d = point.digitValue();
    if (d < 1 || d > 9)
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    // Point 6 is column 5 % 3 + 1 = 3 and row 5 / 3 + 1 = 2, which is (5100, 2600) at full size.
    return QPointF(gridCoordinate((d - 1) % 3 + 1, size), gridCoordinate((d - 1) / 3 + 1, size));
}

} // namespace

int GridSymmetry::targetNumber(const QString& target)
{
    for (int i = 0; i < 5; ++i) {
        if (kTargets[i] == target)
            return i + 1;
    }
    return 0;
}

// Commas and "@" pass through untouched, so target and figure can be mapped in one call. Under
// symmetry 2, "23,25,57,59" becomes "41,45,59,53". The symmetry number is clamped to 1 to 8, which
// keeps the table access in range.
QString GridSymmetry::apply(const QString& text, int symmetry)
{
    const QString& map = kSymmetries[qBound(1, symmetry, 8) - 1];
    QString out = text;
    for (QChar& ch : out) {
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'))
            ch = map.at(ch.digitValue() - 1);
    }
    return out;
}

QString GridSymmetry::turn(const QString& text, bool advance, bool* known)
{
    const int target = targetNumber(text.section(QLatin1Char('@'), 0, 0));
    if (known)
        *known = target != 0;
    // An unknown target leaves before any counter is touched, so it can't disturb the order of the
    // known ones.
    if (target == 0)
        return text;
    int& counter = m_counter[target - 1];
    if (advance) {
        counter += 1;
        // The counter runs 1 to 8 and then back to 1. It never returns to 0, which means not yet
        // shown.
        if (counter >= 9)
            counter = 1;
    }
    return apply(text, symmetryOf(target));
}

int GridSymmetry::symmetryOf(int target) const
{
    // A counter still at 0 reads as symmetry 1, the unchanged grid.
    return target >= 1 && target <= 5 ? qMax(1, m_counter[target - 1]) : 1;
}

QVector<QLineF> gridSegments(const QString& list, int size)
{
    QVector<QLineF> lines;
    for (const QString& segment : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString s = segment.trimmed();
        // A part of blanks gets past SkipEmptyParts, and front() needs at least one character.
        if (s.isEmpty())
            continue;
        lines.append(QLineF(gridPoint(s.front(), size), gridPoint(s.back(), size)));
    }
    return lines;
}

FrmTest135::FrmTest135()
    : TestWindow(QStringLiteral("FrmTest135"))
{
}

void FrmTest135::loadWindow()
{
    m_picView = new platform::PictureBox(PicShow(), QStringLiteral("PicView"));
    m_picView->setBackColor(Qt::white);
    m_picView->setAutoRedraw(true);
    m_picView->Move((kShowWidth - kViewSize) / 2, 180, kViewSize, kViewSize);
    m_tmrOverlay = new platform::Timer(this);
    // The timer stops itself on its first tick, so each start clears the view once.
    connect(m_tmrOverlay, &platform::Timer::timeout, this, [this] {
        m_tmrOverlay->stop();
        m_picView->Cls();
    });
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(false);
    // The index is also the recorded answer: button 0 stands for "not contained", button 1 for
    // "contained".
    for (int i = 0; i < 2; ++i) {
        addSelButton(i, GBShow(i == 0 ? QStringLiteral("不包含") : QStringLiteral("包含")), 0, 0, 1615, 615, this);
        lblSel(i)->setFont(f);
        PicSel(i)->setDrawFont(f);
        PicSel(i)->hide();
    }
}

BudgetRule FrmTest135::budgetRule() const
{
    // One second a tick from the start button on, through targets, gaps and overlays alike.
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 1000;
    rule.decrementSeconds = 1;
    rule.overrunSeconds = 15;
    return rule;
}

void FrmTest135::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    const double a = common::num::roundHalfEven((platform::screenHeightTwips() - 9000) / 2);
    platform::PictureBox* show = PicShow();
    show->setBackColor(Qt::white);
    show->Move((sw - kShowWidth) / 2, a + 2000, kShowWidth, kShowHeight);
    m_picView->Move((kShowWidth - kViewSize) / 2, 180);
    const double bottom = show->Top() + show->Height();
    const double w = CmdPreface()->Width();
    CmdPreface()->Move(show->Left() + (kShowWidth - 3 * w - 270) / 2, bottom + 900);
    CmdExample()->Move(CmdPreface()->Left() + w + 90, bottom + 900);
    CmdStart()->Move(CmdExample()->Left() + w + 90, bottom + 900);
    // CmdNext shares the place of CmdStart, so the two should not be visible together.
    CmdNext()->Move(CmdStart()->Left(), bottom + 900);
    PicPause()->hide();
    Line(0, 460, Width(), bottom + 420, Qt::white, platform::LineKind::FilledBox);
}

QString FrmTest135::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul>"
                          "<li>测验开始后，在屏幕中间将呈现一个目标刺激图，这个图由简单的线条组成。</li>"
                          "<li>这个图形将只呈现几秒钟，请您尽可能地记住这个图形。</li>"
                          "<li>接着，这个图形将会消失，随后将呈现一幅较大的更为复杂的线条图。</li>"
                          "<li>请您仔细观察这幅图形，并判断之前呈现的目标刺激图是否被包含在当前的图形中？注意：不需要旋转颠倒刺激图形来判断包含。</li>"
                          "<li>如果您认为当前图形中包含有目标刺激图，就请用鼠标点“包含”按钮，否则请点“不包含”按钮。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

// The target part is the second entry of kTargets, so practice is turned like a real item. All
// four of its segments occur in the figure part, which makes "包含" the right answer.
QString FrmTest135::practiceItem() const { return QStringLiteral("23,25,57,59@12,23,25,36,69,15,24,26,48,57,59"); }

void FrmTest135::onPracticeStart()
{
    // A run or practice left between target and figure would otherwise begin with the figure pass.
    m_figureDue = false;
    for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart()})
        b->hide();
}

void FrmTest135::onRunStart()
{
    m_figureDue = false;
    for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart()})
        b->hide();
}

QString FrmTest135::turned(const QString& text, bool advance)
{
    bool known = true;
    const QString out = m_symmetry.turn(text, advance, &known);
    if (!known) {
        // Only five targets have a symmetry; any other one is drawn as it stands.
        ErrReport(name() + QStringLiteral("_GridTurn"), common::err::InvalidCall, QStringLiteral("unknown target"), text);
    }
    return out;
}

void FrmTest135::drawLines(const QString& list, int size, const QColor& color, int width)
{
    m_picView->setDrawWidth(width);
    // gridSegments converts the whole list before the first line is drawn, so a bad point raises
    // an error without leaving half a drawing.
    for (const QLineF& line : gridSegments(list, size))
        m_picView->Line(line.x1(), line.y1(), line.x2(), line.y2(), color);
}

// Returns false after the target pass and true once the figure and its answer boxes are up.
// Practice ignores the text passed in and uses practiceItem().
bool FrmTest135::drawItem(const QString& text)
{
    const QString source = isPractice() ? practiceItem() : text;
    PicShow()->show();
    m_picView->show();
    m_picView->Cls();
    if (isPractice())
        StatusLineShow(QStringLiteral("Exercise."));
    if (!m_figureDue) {
        // The target alone first, its symmetry moved on; the figure follows.
        m_figureDue = true;
        TmrItemShow()->start(kTargetMs);
        // This is the one place that advances the counter. Practice showings count too, as they
        // use the same m_symmetry.
        m_drawn = turned(source.section(QLatin1Char('@'), 0, 0), true);
        drawLines(m_drawn, 2, Qt::black, 4);
        return false;
    }
    m_figureDue = false;
    // No advance here: the figure must get the symmetry its target was just shown in, or the right
    // answer would change.
    m_drawn = turned(source, false);
    if (m_drawn.isEmpty())
        return false;
    drawLines(m_drawn.section(QLatin1Char('@'), 1), 1, Qt::black, 8);
    // The answer boxes in one row centred across the screen under PicShow.
    const double top = PicShow()->Top() + PicShow()->Height() + 960;
    const double w0 = lblSel(0)->Width() + 1000;
    const double w1 = lblSel(1)->Width() + 1000;
    const double left = (platform::screenWidthTwips() - w0 - w1 - 960) / 2;
    PicSel(0)->Move(left, top, w0, 615);
    PicSel(1)->Move(left + w0 + 960, top, w1, 615);
    showSelButtons();
    for (int i = 0; i < 2; ++i)
        PicSel(i)->raise();
    return true;
}

// The figure is left on the view, because showFeedback draws the red target over it.
void FrmTest135::clearItem()
{
    for (int i = 0; i < 2; ++i)
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), true);
}

void FrmTest135::showFeedback(int answerCode, qint64 ms)
{
    Q_UNUSED(ms)
    TestRunState& s = runState();
    if (isPractice()) {
        // Practice time-outs do not count towards abandoning the run.
        if (answerCode == timeoutCode())
            s.TimeoutCount = qMax(0, s.TimeoutCount - 1);
        // Size 1 puts the target on the figure's own grid points, so the red lines cover the
        // matching black ones. The counter has not moved since the item was drawn, so the
        // orientation agrees.
        drawLines(m_symmetry.turn(practiceItem().section(QLatin1Char('@'), 0, 0), false), 1, Qt::red, 3);
        for (int i = 0; i < 2; ++i)
            PicSel(i)->hide();
        for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart()})
            b->show();
        return;
    }
    if (s.CurrentItem > stepCount())
        return;
    // The target of the item just answered stays red over its figure for a second.
    const int answered = itemIndex(s.CurrentItem - 1);
    // CurrentItem has already moved on, hence the step back by one. An index outside the list
    // gives no text and so no red lines.
    const QString text = answered >= 1 && answered < s.ItemTexts.size() ? s.ItemTexts.at(answered) : QString();
    try {
        drawLines(m_symmetry.turn(text.section(QLatin1Char('@'), 0, 0), false), 1, Qt::red, 3);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Lines"), e.number, e.description, text + QStringLiteral("/1"));
    }
    // One second is shorter than the 1600 ms of answerGapMs, which leaves room to clear the
    // overlay before the next target.
    m_tmrOverlay->start(1000);
}

void FrmTest135::finishRun()
{
    TestRunState& s = runState();
    m_picView->Cls();
    stopBudget();
    for (int i = 0; i < 2; ++i)
        PicSel(i)->hide();
    StatusLineShow(QStringLiteral("Finished."));
    PicShow()->hide();
    SaveMyData();
    // The state changes to End last, after the data has been handed to SaveMyData.
    s.StateText = state::End;
}

} // namespace qemtest
