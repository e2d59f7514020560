/*
 * Runs a figure-puzzle test as a chain of steps counted by m_step, four for practice and then the
 * formal ones. startsWithPicturePack asks for the picture pack, and GetPic cuts it and starts the
 * items. For an item, drawItem shows a tip if one is due, then CmdTestClick moves the step on,
 * chooses picture, row and item number and has the matrix painted. CmdAnswerClick ends the drawing
 * phase, after which CandidateShow and CmdClick alternate until a candidate is accepted or all are
 * rejected. The enabled buttons are the record of the phase: the click handlers and itemTimeout
 * both go by them.
 */
#include "tests/speeded/FigurePuzzle.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

namespace qemtest {

namespace {

constexpr double kShowSize = 6100;
constexpr double kPlaceStep = 1957;
// Equals 300 + 1957, the offset of the middle cell of the matrix, so a lone candidate stands in
// the centre of the show box.
constexpr double kCandidatePlace = 2257;
constexpr int kCandidateTickMs = 2222;
constexpr int kPracticeItems = 4;

// The eight turns and mirror images of the 3 x 3 matrix, so figures that form a line still form
// one. The question mark, standing for place 9, lands in a corner each time.
const char* const kLayouts[8] = {"12345678?", "321654?87", "741852?63", "14725836?",
                                 "?87654321", "78?456123", "36?258147", "?63852741"};

const QString kIntro = QStringLiteral(
    "<p><font style=font-size:10.5pt><b>练习题（1-4）</b></font></p>"
    "<p style=font-size:9pt;line-height:16pt>本测验由两个部分组成，第一部分是练习题。<br>"
    "练习题总计四题，不用于最终正式结果的分数计算，目的在于帮助您熟悉测试方法。"
    "<font style=color:#CC0000><b>请准备好纸和笔，注意：在回答每道题目时，都请您先在纸上画出来！</b></font></p>"
    "<p style=font-size:10.5pt;color:green>准备好之后，请您点击下面的“确定”按钮开始练习 ...</p>");

} // namespace

// Gives an empty string outside 1 to 8. ItemShowPicture reads nine characters without checking the
// length, so an override of nextOrientation must stay within 1 to 8.
QString puzzleOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? QString::fromLatin1(kLayouts[orientation - 1]) : QString();
}

// Draws until "#r#" is missing from the list. The marks on both sides keep 1 from matching inside
// "#12#". Callers start with "#" and append "r#", so neighbours share a mark: after 3 and 5 the
// list reads "#3#5#".
int GetRndNumNew(const QString& list, int n)
{
    int r = 1;
    try {
        for (int tries = 0; tries < 10000; ++tries) {
            // Rounding gives the two ends half the share of the other numbers. With n = 8 the
            // product runs from 0 to 7: only values up to 0.5 give 1, while those from about 0.5
            // to 1.5 give 2.
            r = 1 + int(common::num::roundHalfEven((n - 1) * double(randomSource().uniform())));
            platform::pump();
            if (!list.contains(QStringLiteral("#%1#").arg(r)))
                return r;
        }
        // Every number taken: none is left to draw.
    } catch (...) {
    }
    // Reached after 10000 tries or an exception, so here the number may already be in the list.
    // Callers avoid this by drawing at most n times from one list.
    return r;
}

// Candidates appear in the order shown, and positions never reached stay as 0.0. Orientation 1,
// step 5, picture 1, row 3, item 3, answer 2 after 41000 ms, with candidate 5 rejected and 2
// accepted, gives "$1,5,1,3,3,2,41000#5.3000#2.2500#0.0" and so on, closed by "#".
QString puzzleLogLine(int orientation, int step, int picture, int row, int item, int answer, qint64 drawingMs,
                      const QVector<int>& candidates, const QVector<qint64>& judgingMs)
{
    QString line = QStringLiteral("$%1,%2,%3,%4,%5,%6,%7").arg(orientation).arg(step).arg(picture).arg(row).arg(item).arg(answer).arg(drawingMs);
    for (qsizetype k = 0; k < candidates.size(); ++k)
        line += QStringLiteral("#%1.%2").arg(candidates.at(k)).arg(judgingMs.value(k));
    return line + QLatin1Char('#');
}

FigurePuzzleWindow::FigurePuzzleWindow(const QString& name, const FigurePuzzleDesign& design)
    : TestWindow(name), m_design(design)
{
    // One slot for each showing position, which is what lets CmdClick index both lists with
    // m_shownCount - 1.
    m_candidates = QVector<int>(m_design.candidates, 0);
    m_judgingMs = QVector<qint64>(m_design.candidates, 0);
}

QImage FigurePuzzleWindow::ImgAsk()
{
    // Painted on the first call and then shared, because text can be drawn only once the
    // application object exists.
    static const QImage ask = [] {
        QImage image(108, 108, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(QColor(128, 128, 128), 2));
        p.drawRect(1, 1, 105, 105);
        QFont f(QStringLiteral("Arial"), 48);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(204, 0, 0));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("?"));
        return image;
    }();
    return ask;
}

void FigurePuzzleWindow::loadWindow()
{
    TestRunState& s = runState();
    Move(0, 0, platform::screenWidthTwips(), platform::screenHeightTwips());
    PicShow()->setBackColor(Qt::white);
    PicShow()->hide();
    addPicturePackBar();
    PicSpeed()->setBackColor(QColor(128, 0, 0));
    // The order fixes the button indexes used throughout: 0 rejects, 1 accepts, 2 confirms the
    // drawing. On screen, placeAnswerRow puts 2 between the other two.
    const QStringList captions{QStringLiteral("拒绝"), QStringLiteral("接受"), QStringLiteral("已在纸上画好")};
    QFont f = languageFont();
    f.setBold(true);
    f.setPointSizeF(12);
    const double middle = common::num::roundHalfEven(PicShow()->Top() + PicShow()->Height() / 2);
    for (int i = 0; i < 3; ++i) {
        // The caption is measured in the same bold font its label gets, then turned from pixels
        // into twips (15 each) with 1000 twips of margin.
        const double width = QFontMetrics(f).horizontalAdvance(GBShow(captions.at(i))) * 15.0 + 1000;
        addSelButton(i, GBShow(captions.at(i)), 9000, middle + (i - 1) * 1305, width, 615, this);
        lblSel(i)->setFont(f);
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
        PicSel(i)->setEnabled(false);
        PicSel(i)->hide();
    }
    // Indexed by item number from 1, so slot 0 is spare. Taking the larger of the two counts keeps
    // every formal item number inside the list.
    m_drawingMs = QVector<qint64>(qMax(m_design.formalItems, s.ItemCount) + kPracticeItems + 1, 0);
    m_step = 0;
    m_introShown = false;
    m_repeat = false;
}

bool FigurePuzzleWindow::prepareRun()
{
    // The formal answers go under item numbers 1 to the formal count: a shorter list never runs.
    return checkItemCount(m_design.formalItems, 0x7fffffff);
}

void FigurePuzzleWindow::paintStartBackground()
{
    setFillColor(QColor(214, 211, 206));
    setFillStyle(platform::FillStyle::Solid);
    BackStripesDraw(this);
    setFillColor(Qt::white);
    // The white box ends at 7600, which leaves the stripes visible behind the button row at 7960.
    Line(-900, 0, platform::screenWidthTwips(), 7600, Qt::white, platform::LineKind::FilledBox);
}

void FigurePuzzleWindow::placeAnswerRow()
{
    // The buttons in one row, centred: reject, drawn on paper, accept.
    const double sw = Width();
    // The 480 is the two gaps of 240. With widths 2000 (reject), 3000 (drawn) and 2200 (accept) on
    // a window 15360 wide, the total is 7680 and the buttons start at 3840, 6080 and 9320.
    const double total = PicSel(0)->Width() + PicSel(1)->Width() + PicSel(2)->Width() + 480;
    PicSel(0)->Move((sw - total) / 2, 7960);
    PicSel(2)->Move(PicSel(0)->Left() + PicSel(0)->Width() + 240, 7960);
    PicSel(1)->Move(PicSel(2)->Left() + PicSel(2)->Width() + 240, 7960);
}

void FigurePuzzleWindow::placeStartStatus()
{
    // Must come first, since the item-number box below is placed from the left edge of the reject
    // button.
    placeAnswerRow();
    if (m_design.formalItems != 24) {
        TestWindow::placeStartStatus();
        return;
    }
    // The window of the 24 puzzles keeps its status boxes beside the buttons, hidden until the
    // pack has been cut.
    PicTimeLeft()->Move(8655 - PicTimeLeft()->Width() - 180, 180);
    PicTimeLeft()->hide();
    PicTimeCost()->Move(PicTimeLeft()->Left(), 500, PicTimeLeft()->Width(), 300);
    PicTimeCost()->hide();
    TimeCostShow(0);
    PicItemNum()->Move(PicSel(0)->Left() + 60, 660, LblItemNumber()->Width(), LblItemNumber()->Height());
    PicItemNum()->setBackColor(QColor(214, 211, 206));
    PicItemNum()->hide();
    ItemNumShow(QStringLiteral("Ready."), PicItemNum(), LblItemNumber());
}

bool FigurePuzzleWindow::startsWithPicturePack()
{
    const double sw = Width();
    PicShow()->Move((sw - kShowSize) / 2, 1200, kShowSize, kShowSize);
    PicShow()->show();
    PicShow()->Cls();
    placeAnswerRow();
    PicItemNum()->hide();
    PicPB()->Move(m_design.formalItems == 24 ? 840 : 1080, m_design.formalItems == 24 ? 660 : 1020, 3315, 315);
    PicPB()->show();
    GetPicFile(runState().TestIndex);
    return true;
}

// Picture 0 of the cut pack serves the practice items, and the formal ones begin at picture 1.
// Pictures and budget have to be in place before startItems, because painting an item reads Img().
// If cutting fails, the error is reported and the run state is set to abort.
void FigurePuzzleWindow::GetPic(QString& fileName)
{
    TestRunState& s = runState();
    try {
        Img() = cutPictures(fileName, pictureEnds());
        // TestBegin
        s.BudgetSeconds = s.ItemCount * secondsPerItem();
        TimeCostShow(0);
        startItems();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_GetPic"), e.number, e.description, QString::number(s.TestIndex));
        s.StateText = state::Abort;
    }
}

// The interval and the decrement belong together: 10 seconds come off every 10000 ms, so changing
// only one would make the budget run fast or slow. The overrun depends on m_step at the moment of
// the call, and the practice value is too large to be reached.
BudgetRule FigurePuzzleWindow::budgetRule() const
{
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 10000;
    rule.decrementSeconds = 10;
    // Only the formal part ends by the budget, 300 s after it is spent.
    rule.overrunSeconds = m_step > kPracticeItems ? 300 : 0x3fffffff;
    return rule;
}

QPointF FigurePuzzleWindow::itemNumberPlace() const { return QPointF(PicShow()->Left() + 360, PicShow()->Top() - 360); }

// Called before CmdTestClick raises m_step, hence the + 1 for practice. A wrong answer has already
// taken m_step back by one, so the repeated exercise keeps its number.
QString FigurePuzzleWindow::itemNumberText(int position) const
{
    if (m_step < kPracticeItems || (m_step == kPracticeItems && !m_lastRight))
        return QStringLiteral("Exercise %1/4").arg(qMin(m_step + 1, kPracticeItems));
    return QStringLiteral("-  %1/%2 -").arg(position).arg(runState().ItemCount);
}

// The tip may outlive the window, so the guarded pointer is tested before any member is touched
// again. False tells the caller that no item was put up, either because the window is gone, the
// test has ended or an error was reported.
bool FigurePuzzleWindow::drawItem(const QString& text)
{
    Q_UNUSED(text)
    QPointer<FigurePuzzleWindow> self(this);
    StepTipShow();
    if (!self)
        return false;
    // The item-number box shows the step about to come.
    ItemNumShow(itemNumberText(runState().CurrentItem), PicItemNum(), LblItemNumber());
    return CmdTestClick();
}

// Chooses the text from the last finished step: the introduction once, the result of a practice
// item, or the formal instruction after the fourth is answered right. Later steps leave html empty
// and show nothing. An exception here is dropped so that the item itself still appears.
void FigurePuzzleWindow::StepTipShow()
{
    try {
        QString html;
        // After a wrong first exercise m_step is 0 again. The flag then sends control to the
        // result text instead of the introduction.
        if (m_step == 0 && !m_introShown) {
            m_introShown = true;
            html = kIntro;
        } else if (m_step < kPracticeItems) {
            // A right answer leaves m_step at the judged exercise, a wrong one has lowered it.
            // Failing exercise 3 leaves m_step at 2, and the text still says 3.
            const int judged = m_lastRight ? m_step : m_step + 1;
            html = QStringLiteral("<p><font style=font-size:10.5pt><b>练习题（%1/4）的结果</b></font></p><p style=font-size:10.5pt;color:green>")
                       .arg(judged)
                + (m_lastRight ? QStringLiteral("恭喜您，您答对了，再接再厉！")
                               : QStringLiteral("<font color=#000000>您没有选择合适的答案，请再仔细想想好么？</font><br><font color=#CC0000>"
                                                "注意：请您一定使用纸和笔来帮助自己思考和标记正确的答案！</font><br>相信您一定能答对的！"))
                + QStringLiteral("</p>");
        } else if (m_step == kPracticeItems) {
            const int n = m_design.formalItems;
            html = QStringLiteral("<p><font style=font-size:10.5pt><b>正式开始测验 1-%1</b></font></p>"
                                  "<p style=font-size:10.5pt;line-height:16pt>[1] 练习结束，下面即将正式开始测试！<br>"
                                  "[2] 正式测验由%1题组成。请注意：每个题目都有时间限制，请在预定的时间内完成测试。答题的速度越快，您的成绩也就越高。"
                                  "此外本测验有总计的时间限制，倘若超过预定的时间，将会自动退出本测试，导致您的测评数据全部丢失！<br>[3]"
                                  "<font style=color:#CC0000><b>请准备好纸和笔，注意：在回答每道题目时，都请您先在纸上画出来！</b></font></p>"
                                  "<p style=font-size:10.5pt;color:green>请您点击下面的“确定”按钮开始正式测试 ...</p>")
                       .arg(n);
        }
        if (!html.isEmpty())
            instructionTip(html);
    } catch (...) {
    }
}

// Moves to the next step and puts up its puzzle, or ends the test. onRunPastEnd calls it too,
// which supplies the one step beyond the last formal item that leads to finishPuzzles.
bool FigurePuzzleWindow::CmdTestClick()
{
    TestRunState& s = runState();
    try {
        TmrItem()->stop();
        const int previous = m_step;
        m_step += 1;
        // Leaving practice refills the budget, so time spent on the exercises does not count
        // against the formal part.
        if (previous == kPracticeItems)
            s.BudgetSeconds = s.ItemCount * secondsPerItem();
        // True at the first step of each formal picture. With 36 items and 6 per picture, steps 5,
        // 11 and so on to 35 open pictures 1 to 6, and step 41 ends the test. The end is tested
        // only here, so formalItems must be a multiple of formalPerPicture.
        if (m_step >= kPracticeItems + 1 && (m_step - kPracticeItems - 1) % m_design.formalPerPicture == 0) {
            if (m_step == kPracticeItems + 1 + m_design.formalItems) {
                finishPuzzles();
                return false;
            }
            m_perPicture = m_design.formalPerPicture;
            m_picture += 1;
            m_rowsUsed = QStringLiteral("#");
        }
        // Runs again when the first exercise is repeated, so it sets fixed values and counts
        // nothing up.
        if (m_step == 1) {
            m_rowsUsed = QStringLiteral("#");
            m_picture = 0;
            m_perPicture = kPracticeItems;
        }
        const bool formal = m_step > kPracticeItems;
        // Exercises take their rows in order, while formal rows are drawn at random without
        // repeats within a picture.
        m_row = formal ? GetRndNumNew(m_rowsUsed, m_perPicture) : m_step;
        m_rowsUsed += QString::number(m_row) + QLatin1Char('#');
        // The item number follows the place in the pack, not the order of showing: row 3 of
        // picture 2, with 6 per picture, is item 1 x 6 + 3 = 9. Answers are therefore stored alike
        // for every member.
        m_item = formal ? (m_picture - 1) * m_design.formalPerPicture + m_row : m_row;
        ItemShowPicture(Img().value(m_picture));
        return true;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_CmdTest_Click"), e.number, e.description, QString());
        return false;
    }
}

// Orientation 1 is also used from 21:00 on and for steps above 34. With 36 formal items those are
// steps 35 to 40, the sixth picture; with 24 items the last step is 28 and the step limit never
// applies. The list "##" excludes no number, so orientations may recur.
int FigurePuzzleWindow::nextOrientation()
{
    if (m_design.alwaysOrientationOne)
        return 1;
    // Late in the evening, and for the last picture's items, the standard layout.
    if (platform::clock().now().time().hour() >= 21 || m_step > 34)
        return 1;
    return GetRndNumNew(QStringLiteral("##"), 8);
}

// A picture is a grid with one puzzle per row: columns 1 to 8 hold the given figures and the
// candidates follow from column 9. The row comes from m_row, which must be set before the call.
void FigurePuzzleWindow::paintCell(const QImage& picture, int column, double x, double y)
{
    PicShow()->PaintPicture(picture, x, y, kCell, kCell, (column - 1) * kCell, (m_row - 1) * kCell, kCell, kCell);
}

void FigurePuzzleWindow::ItemShowPicture(const QImage& picture)
{
    try {
        PicShow()->setBackColor(Qt::white);
        PicShow()->raise();
        PicShow()->Cls();
        PicShow()->Move((Width() - kShowSize) / 2, 1200, kShowSize, kShowSize);
        for (int i = 0; i < 3; ++i) {
            const bool drawing = i == 2;
            PicSelDraw(i, drawing ? look::Normal : look::Disabled, PicSel(i), lblSel(i), false);
            PicSel(i)->setEnabled(drawing);
            PicSel(i)->show();
        }
        m_candidateList = QStringLiteral("#");
        m_shownCount = 0;
        // A repeated exercise keeps its orientation, so the member sees exactly the same matrix
        // again.
        if (!m_repeat)
            m_orientation = nextOrientation();
        const QString layout = puzzleOrientation(m_orientation);
        for (int j = 1; j <= 9; ++j) {
            // Place j runs in reading order: j = 6 is column 2, row 1 counted from 0, giving x =
            // 300 + 2 x 1957 = 4214 and y = 2257.
            const double x = 300 + ((j - 1) % 3) * kPlaceStep;
            const double y = 300 + ((j - 1) / 3) * kPlaceStep;
            const QChar c = layout.at(j - 1);
            if (c == QLatin1Char('?'))
                PicShow()->PaintPicture(ImgAsk(), x, y, kCell, kCell, 0, 0, kCell, kCell);
            else
                paintCell(picture, c.digitValue(), x, y);
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ItemShow"), e.number, e.description, QString());
    }
}

void FigurePuzzleWindow::selClicked(int index)
{
    try {
        if (index == 2)
            CmdAnswerClick();
        else
            CmdClick(index);
    } catch (...) {
    }
}

// Takes the time before repainting, so the drawing time leaves that work out. Exercises write
// slots 1 to 4 as well, but only formal items read the list, and each of them has stored its own
// time by then.
void FigurePuzzleWindow::CmdAnswerClick()
{
    if (!PicSel(2) || !PicSel(2)->isEnabled())
        return;
    const qint32 ms = TimeSpan();
    TmrItem()->stop();
    PicShow()->Cls();
    if (m_item >= 0 && m_item < m_drawingMs.size())
        m_drawingMs[m_item] = ms;
    TimeCostShow(ms / 1000.0);
    CandidateShow();
}

void FigurePuzzleWindow::CandidateShow()
{
    TestRunState& s = runState();
    TmrItem()->stop();
    for (int i = 0; i < 3; ++i) {
        const bool judging = i != 2;
        PicSelDraw(i, judging ? look::Normal : look::Disabled, PicSel(i), lblSel(i), false);
        PicSel(i)->setEnabled(judging);
        PicSel(i)->show();
    }
    m_shownCount += 1;
    PicShow()->Cls();
    // CmdClick asks for at most as many showings as there are candidates, so a number is always
    // left to draw.
    m_shown = GetRndNumNew(m_candidateList, m_design.candidates);
    m_candidateList += QString::number(m_shown) + QLatin1Char('#');
    // Candidates stand behind the eight given figures, so candidate 3 is column 11.
    paintCell(Img().value(m_picture), m_shown + 8, kCandidatePlace, kCandidatePlace);
    s.TickCount = 0;
    PicTMReset();
    TmrItem()->start(kCandidateTickMs);
    // The clock starts last, so painting the candidate is not counted as judging time.
    TimeStart();
}

// A rejection moves on to another candidate while some are left; an acceptance or the last
// rejection settles the item. Formal items are then stored and logged, and exercises are checked
// against practiceRight.
void FigurePuzzleWindow::CmdClick(int index)
{
    TestRunState& s = runState();
    if (index < 0 || index > 1 || !PicSel(index) || !PicSel(index)->isEnabled())
        return;
    TmrItem()->stop();
    PicShow()->Cls();
    const qint32 ms = TimeSpan();
    const bool formal = m_step > kPracticeItems;
    if (formal && m_shownCount >= 1 && m_shownCount <= m_design.candidates) {
        m_candidates[m_shownCount - 1] = m_shown;
        m_judgingMs[m_shownCount - 1] = ms;
        TimeCostShow(ms / 1000.0);
    }
    if (index == 0) {
        if (m_shownCount < m_design.candidates) {
            CandidateShow();
            return;
        }
        // Rejecting the last candidate gives answer 9, which no candidate has while the design
        // shows eight. In practice it counts as wrong unless practiceRight says 9.
        m_shown = 9;
    }
    m_repeat = false;
    m_lastRight = true;
    if (!formal && m_step >= 1 && m_shown != m_design.practiceRight[m_step - 1]) {
        // The same puzzle again, in the same orientation.
        m_lastRight = false;
        // CmdTestClick will add one again, which brings back the same exercise. The comparison
        // above needs the step as it was, so the decrement must come after it.
        m_step -= 1;
        m_repeat = true;
    }
    for (int i = 0; i < 3; ++i) {
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
        PicSel(i)->setEnabled(false);
    }
    if (formal) {
        if (m_item >= 1 && m_item < s.ItemAnswers.size() && m_item < s.ItemTimes.size()) {
            s.ItemAnswers[m_item] = m_shown;
            s.ItemTimes[m_item] = m_drawingMs.value(m_item);
        }
        appendLog(puzzleLogLine(m_orientation, m_step, m_picture, m_row, m_item, m_shown, m_drawingMs.value(m_item), m_candidates,
                                m_judgingMs));
        // Cleared only after the line is logged. Without this, an item accepted early would log
        // the later candidates of the item before it.
        m_candidates.fill(0);
        m_judgingMs.fill(0);
        s.CurrentItem += 1;
    }
    TmrItemShow()->start(400);
}

// In the formal part a timeout acts for the member: it confirms the drawing or rejects the
// candidate shown. Both counters run over the whole test, so after 3 drawing or 16 candidate
// timeouts the next one closes the window.
bool FigurePuzzleWindow::itemTimeout()
{
    TestRunState& s = runState();
    if (m_step <= kPracticeItems) {
        s.TickCount += 1; // practice never times out
        return true;
    }
    if (m_drawingTimeouts > 2 || m_candidateTimeouts > 15) {
        TmrItem()->stop();
        s.QuitTries = 99;
        Unload();
    } else if (PicSel(2)->isEnabled()) {
        m_drawingTimeouts += 1;
        TmrItem()->stop();
        CmdAnswerClick();
    } else if (PicSel(0)->isEnabled()) {
        m_candidateTimeouts += 1;
        TmrItem()->stop();
        CmdClick(0);
    } else {
        s.TickCount += 1;
    }
    return true;
}

// The budget is stopped first so that it cannot end the run a second time during the closing
// steps. All buttons are disabled before the end picture is drawn, and loggedEnd comes last.
void FigurePuzzleWindow::finishPuzzles()
{
    TestRunState& s = runState();
    stopBudget();
    s.QuitTries = 99;
    PicTimeLeft()->hide();
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        PicSel(i)->setEnabled(false);
    PicShow()->Cls();
    PicShow()->setDrawWidth(40);
    // The ring is centred at 3050, half of the 6100 side of the show box. The pen width goes back
    // to 1 afterwards so that later drawing is not thickened.
    PicShow()->Circle(3050, 3050, 1000, QColor(240, 240, 240));
    PicShow()->setDrawWidth(1);
    QFont f(QStringLiteral("Arial"), 49);
    f.setBold(true);
    PicShow()->setDrawFont(f);
    PicShow()->setForeColor(QColor(220, 220, 220));
    PicShow()->setCurrentX(950);
    PicShow()->setCurrentY(2520);
    PicShow()->Print(QStringLiteral("THE END"));
    loggedEnd(false);
}

} // namespace qemtest
