/*
 * Runs a multiple-choice test whose stem is shown as a web page above up to five answer boxes.
 * drawItem splits the item text into stem and options, decides which option each box shows and
 * keeps that mapping in m_tags. A chosen box is turned back into its option through boxTag and
 * answerCode, so shuffling does not change what is recorded. The test index in the run state
 * selects the variants: shuffled or fixed option order, codes from 0 or from 1, and the fixed
 * captions of test 258. loadWindow must run first, because it creates the boxes that the other
 * methods redraw.
 */
#include "tests/selfreport/FrmTest167.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/HtmlStem.h"

#include <cmath>

QEM_TEST_WINDOW(FrmTest167, qemtest::FrmTest167)

namespace qemtest {

namespace {

constexpr double kShowWidth = 12000;
constexpr double kShowHeight = 3200;

// Centres the item area, in twips: a screen 19200 wide gives (19200 - 12000) / 2 = 3600.
double areaLeft() { return (platform::screenWidthTwips() - kShowWidth) / 2; }

} // namespace

bool TestIndexCHK(qint32 testIndex)
{
    // The closing "#" stops partial matches: index 16 becomes "#16#", which is not in the list,
    // although "#16" begins several entries.
    return QStringLiteral("#165#166#167#186#188#194#195#198#204#258#")
        .contains(QLatin1Char('#') + QString::number(testIndex) + QLatin1Char('#'));
}

bool RandOrderCHK(qint32 testIndex)
{
    // Tests 188 and 198 are listed here but not in keepsOptionOrder, so they record unshifted
    // codes while their boxes are still shuffled.
    switch (testIndex) {
    case 186: case 188: case 194: case 195: case 198: case 204: case 258:
        return true;
    default:
        return false;
    }
}

bool keepsOptionOrder(qint32 testIndex)
{
    switch (testIndex) {
    case 186: case 194: case 195: case 204: case 258:
        return true;
    default:
        return false;
    }
}

QString fixedCaption258(int box)
{
    static const char* const captions[] = {"在这个方面，我会对他人撒谎", "在这个方面，我什么都不会跟人说",
                                           "在这个方面，我只会告诉他人一点东西", "在这个方面，我会非常详细的说给他人听"};
    // A fifth box or a negative index gets an empty string.
    return box >= 0 && box < 4 ? QString::fromUtf8(captions[box]) : QString();
}

// Grows with the square root, so four times the text doubles the tick: 9 characters give 3 / 3 x
// 2000 = 2000 ms, 36 give 4000 ms.
int htmlStemTickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 2000)); }

QVector<int> RandSelOrder(int lastOption)
{
    QVector<int> shown(FrmTest167::kBoxes, -1);
    // The numbers are kept between spaces so that each is matched whole. The 9 is entered
    // beforehand and is also the first candidate, which forces a draw for the first option.
    QString used = QStringLiteral(" 9 ");
    int previous = 9;
    for (int option = 0; option <= lastOption && option < FrmTest167::kBoxes; ++option) {
        int candidate = previous;
        // The candidate starts as the number used last, so each option draws at least once and
        // redraws until the box is free. With lastOption 2 and draws 1, 1, 0, 2, the second 1 is
        // rejected and the result is {1, 0, 2, -1, -1}.
        while (used.contains(QLatin1Char(' ') + QString::number(candidate) + QLatin1Char(' ')))
            candidate = GetRndNum(lastOption);
        used += QLatin1Char(' ') + QString::number(candidate) + QLatin1Char(' ');
        shown[candidate] = option;
        previous = candidate;
    }
    return shown;
}

FrmTest167::FrmTest167()
    : TestWindow(QStringLiteral("FrmTest167"))
{
}

void FrmTest167::loadWindow()
{
    TestRunState& s = runState();
    s.CharsPerRow = 16;
    s.RowGap = 260;
    placeItemPane(QRectF(areaLeft(), 1600, kShowWidth, kShowHeight), 560);
    const double top = PicShow()->Top() + PicShow()->Height() + 300;
    for (int j = 0; j < kBoxes; ++j) {
        // The boxes are created once, blank and hidden; drawItem only moves, fills and shows them.
        // Rows are 700 apart and 615 high, leaving a gap of 85.
        addSelButton(j, QString(), areaLeft() + 600, top + 700 * j, 960, 615, this);
        PicSelDraw(j, look::Disabled, PicSel(j), lblSel(j), true);
        PicSel(j)->hide();
    }
}

TestWindow::CountdownLook FrmTest167::countdownLook() const
{
    CountdownLook look;
    look.radius = 500;
    look.lineWidth = 80;
    return look;
}

void FrmTest167::paintStartBackground()
{
    Line(0, PicShow()->Top() - 600, ScaleWidth(), PicShow()->Top() + PicShow()->Height(), Qt::white,
         platform::LineKind::FilledBox);
    PicTM()->hide();
}

BudgetRule FrmTest167::budgetRule() const
{
    BudgetRule rule;
    rule.ownTimer = true;
    // One second is taken off per 1000 ms tick, so the two values must change together for the
    // budget to follow real time.
    rule.intervalMs = 1000;
    rule.decrementSeconds = 1;
    rule.overrunSeconds = 30;
    // 8.3 x 12 = 99.6: a full budget shows 100 %.
    rule.displayFactor = 8.3;
    return rule;
}

// The same test decides the item order and the code offset, so a test index added to RandOrderCHK
// changes both.
bool FrmTest167::itemsInEngineOrder() const { return RandOrderCHK(runState().TestIndex); }

QPointF FrmTest167::itemNumberPlace() const { return QPointF(areaLeft() + 870, PicShow()->Top() - 360); }

bool FrmTest167::drawItem(const QString& text)
{
    TestRunState& s = runState();
    // All boxes stay disabled until their new option mapping and caption are in place; the last
    // loop enables just those that show an option.
    for (int j = 0; j < kBoxes; ++j)
        PicSel(j)->setEnabled(false);
    if (text.isEmpty())
        return false; // nothing to show, no countdown
    const HtmlStemItem item = htmlStemItem(text, kBoxes);
    const int last = int(item.options.size()) - 1;
    QFont f(QStringLiteral("宋体"), 12);
    f.setBold(false);
    QStringList captions = item.options;
    // The fixed captions replace the options' wording by position. A fifth option keeps its own
    // text, and an item with fewer options gets only as many captions.
    if (s.TestIndex == 258)
        for (int j = 0; j < 4 && j <= last; ++j)
            captions[j] = fixedCaption258(j);
    // Starts as the identity mapping, with -1 for boxes beyond the last option.
    QVector<int> shown(kBoxes, -1);
    for (int j = 0; j <= last; ++j)
        shown[j] = j;
    if (!keepsOptionOrder(s.TestIndex)) {
        // If the deal raises, the assignment does not happen, so the item is still shown in its
        // own option order after the error is reported.
        try {
            shown = RandSelOrder(last);
        } catch (const common::Error& e) {
            ErrReport(name() + QStringLiteral("_RandSelOrder"), e.number, e.description, QString());
        }
    }
    // Tags, fonts and captions are set before the layout below, which reads each label's width to
    // size its box.
    for (int j = 0; j < kBoxes; ++j) {
        m_tags[j] = shown.value(j, -1);
        lblSel(j)->setFont(f);
        PicSel(j)->setDrawFont(f);
        lblSel(j)->setCaption(m_tags[j] >= 0 ? GBShow(captions.value(m_tags[j])) : QString());
    }
    PicShow()->hide();
    WBItem()->show();
    WBItemShow(htmlStemPage(item.stem, languageFontName()));
    PicShow()->show();
    const double top = PicShow()->Top() + PicShow()->Height() + 300;
    for (int j = 0; j < kBoxes; ++j) {
        platform::PictureBox* box = PicSel(j);
        box->Move(areaLeft() + 600, top + 700 * j, lblSel(j)->Width() + 960, 615);
        if (j > last) {
            box->hide();
            continue;
        }
        PicSelDraw(j, look::Normal, box, lblSel(j), true);
        box->show();
        box->setEnabled(true);
    }
    return true;
}

int FrmTest167::tickIntervalMs(const QString& text) const { return htmlStemTickMs(int(text.size())); }

// The time-out passes through the same step as an option index: 99 or 99 + 1.
int FrmTest167::timeoutCode() const { return RandOrderCHK(runState().TestIndex) ? 99 : 100; }

int FrmTest167::answerCode(int box) const
{
    // Example: if box 2 shows option 0, test 165 records 1 and test 188 records 0.
    const int option = boxTag(box);
    return RandOrderCHK(runState().TestIndex) ? option : option + 1;
}

void FrmTest167::clearItem()
{
    PicShow()->Cls();
    for (int j = 0; j < kBoxes; ++j) {
        PicSelDraw(j, look::Disabled, PicSel(j), lblSel(j), true);
        lblSel(j)->setCaption(QString());
    }
    // The stem pane is empty during the gap.
    WBItemShow(QStringLiteral("<p></p>"));
}

void FrmTest167::finishRun()
{
    WBItem()->hide();
    // The budget runs on its own timer (see budgetRule), so it is stopped here before the base
    // class finishes the run.
    stopBudget();
    for (int j = 0; j < kBoxes; ++j)
        PicSel(j)->hide();
    TestWindow::finishRun();
}

} // namespace qemtest
