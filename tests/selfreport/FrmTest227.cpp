/*
 * Runs a memory test in timed phases: a grid of characters is studied, a sum is judged, the chance
 * of recall is predicted, one character is recalled and the confidence in it is rated, with an
 * estimate for the whole block after some items. ItemIniCreate must first turn the item texts into
 * grids and choices. From drawItem on, a phase sets m_phase, starts its clocks and shows its
 * question; PhaseSelDone stores an answer in m_fields, and phaseEnd, reached by an answer or by
 * the timer, leads to the next phase. recallWrite copies the recall results into the run state.
 */
#include "tests/selfreport/FrmTest227.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPainter>
#include <QPointer>

QEM_TEST_WINDOW(FrmTest227, qemtest::FrmTest227)

namespace qemtest {

namespace memory {

namespace {

// Marks an empty cell in a grid text; it is the ideographic space.
const QChar kBlank(0x3000);

// Does not return, so the code after a check can count on the checked condition. ItemIniCreate
// catches the error and puts the item number in front of the message.
[[noreturn]] void badItem(const QString& why) { common::raise(common::err::InvalidCall, why); }

QImage makeTiles()
{
    // Sixteen small textures: stripes, checks, dots and rings in soft colours.
    QImage strip(27 * 16, 27, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    static const QColor colours[] = {QColor(205, 92, 92), QColor(70, 130, 180), QColor(60, 179, 113), QColor(218, 165, 32)};
    for (int k = 0; k < 16; ++k) {
        const QRect r(27 * k, 0, 27, 27);
        const QColor c = colours[k % 4];
        p.fillRect(r, c.lighter(170));
        p.setPen(QPen(c, 2));
        // Four patterns and four colours combine into sixteen different tiles: k = 6 gives 6 / 4 =
        // 1, the checks, and 6 % 4 = 2, the green.
        switch (k / 4) {
        case 0:
            for (int y = 3; y < 27; y += 6)
                p.drawLine(r.left(), y, r.right(), y);
            break;
        case 1:
            // Neighbouring columns start one square apart: y is 0 and 18 in the first and third
            // column and 9 in the second, which makes the checks.
            for (int x = 0; x < 27; x += 9)
                for (int y = (x / 9) % 2 * 9; y < 27; y += 18)
                    p.fillRect(r.left() + x, y, 9, 9, c);
            break;
        case 2:
            p.setBrush(c);
            for (int x = 4; x < 27; x += 9)
                for (int y = 4; y < 27; y += 9)
                    p.drawEllipse(QPoint(r.left() + x, y), 2, 2);
            // The brush has to be taken away again, or the rings of the tiles painted next would
            // become filled discs.
            p.setBrush(Qt::NoBrush);
            break;
        default:
            for (int radius = 4; radius < 14; radius += 4)
                p.drawEllipse(r.center(), radius, radius);
            break;
        }
    }
    return strip;
}

} // namespace

// Draws characters at random until none is left. A drawn character is removed wherever it occurs,
// so the result holds each distinct character once and is shorter than the input if that has
// duplicates; memoryItem uses the length to detect them.
QString CharsShuffle(const QString& text)
{
    QString rest = text;
    QString out;
    while (!rest.isEmpty()) {
        // The upper bound keeps the index inside the text even if the random number comes out as
        // 1.
        const int at = qMin(int(rest.size()) - 1, int(randomSource().uniform() * rest.size()));
        const QChar c = rest.at(at);
        out += c;
        rest.remove(c);
    }
    return out;
}

// Lays the characters out in a random order and then brings the first character of the text, the
// one to be recalled, to the cell numbered target, counted from 1.
QString memoryGrid(const QString& gridText, int target)
{
    const QChar first = gridText.isEmpty() ? QChar() : gridText.at(0);
    QString s = gridText;
    s.remove(kBlank);
    s = CharsShuffle(s);
    const QString b(kBlank);
    // Six to eight characters are padded to the nine cells of a 3 x 3 grid: six leave the middle
    // column empty, seven the middle cells of the top and bottom rows, eight the centre. Other
    // lengths pass unchanged, and memoryItem accepts only 9 or 16.
    switch (s.size()) {
    case 6:
        s = s.mid(0, 1) + b + s.mid(1, 2) + b + s.mid(3, 2) + b + s.mid(5, 1);
        break;
    case 7:
        s = s.mid(0, 1) + b + s.mid(1, 5) + b + s.mid(6, 1);
        break;
    case 8:
        s = s.mid(0, 4) + b + s.mid(4, 4);
        break;
    default:
        break;
    }
    const qsizetype at = s.indexOf(first);
    if (at >= 0 && at + 1 != target && target >= 1 && target <= s.size()) {
        const QChar other = s.at(target - 1);
        // Exchanges the two by value, which works because the shuffle left each character once.
        // With six or seven characters, a target on an empty cell would turn several blanks into
        // the character, and memoryItem then raises on the count.
        for (QChar& c : s)
            c = c == first ? other : (c == other ? first : c);
    }
    return s;
}

// Reads the form sum#Y#target#six characters#grid. The checks are made here, when the run is
// prepared, because PhaseSelDone later uses the target and the grid as they are.
MemoryItem memoryItem(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('#'));
    if (fields.size() < 5 || fields.at(0).isEmpty())
        badItem(QStringLiteral("an item needs five fields"));
    MemoryItem item;
    item.sum = fields.at(0);
    item.sumRight = fields.at(1) == QLatin1String("Y");
    bool ok = false;
    item.target = fields.at(2).toInt(&ok);
    // The six characters after the third "#", the seventh being the fourth "#".
    const qsizetype start = fields.at(0).size() + fields.at(1).size() + fields.at(2).size() + 3;
    // For an item beginning 3+4=7#Y#5# the lengths are 5, 1 and 1 plus three separators, so the
    // six characters begin at index 10 and the grid at index 17.
    const QString six = text.mid(start, 6);
    if (!ok || six.size() != 6 || text.mid(start + 6, 1) != QLatin1String("#") || six.contains(QLatin1Char('#')))
        badItem(QStringLiteral("an item needs a target number and six recall characters"));
    const QString gridText = text.mid(start + 7);
    if (gridText.isEmpty() || gridText.at(0) == kBlank || !six.contains(gridText.at(0)))
        badItem(QStringLiteral("the grid must begin with the target, one of the recall characters"));
    item.grid = memoryGrid(gridText, item.target);
    // The shuffle drops duplicates, so a 4 x 4 text with one repeated character comes out 15 long
    // and is refused here.
    if ((item.grid.size() != 9 && item.grid.size() != 16) || item.target < 1 || item.target > item.grid.size()
        || item.grid.at(item.target - 1) != gridText.at(0) || item.grid.count(gridText.at(0)) != 1)
        badItem(QStringLiteral("the grid must fill 3 x 3 or 4 x 4 cells with the target on a filled one"));
    // Each choice is closed by #, the form OptionsShow splits. Six different characters make
    // twelve; one repeated would leave only ten.
    for (const QChar c : CharsShuffle(six))
        item.options += c + QStringLiteral("#");
    if (item.options.size() != 12)
        badItem(QStringLiteral("the six recall characters must differ"));
    return item;
}

// Items 13 and 25 are the ends of the first two parts. The same 10, 12 and 15 seconds are stated
// in instructionHtml and must change with these.
int studyMs(int item) { return item <= 13 ? 10000 : (item <= 25 ? 12000 : 15000); }

// Takes the number of the coming item, after CurrentItem has moved on: 14 means that items 1 to 13
// are done.
bool blockEstimateBefore(int next) { return next == 14 || next == 26 || next == 39; }

const QImage& backgroundTiles()
{
    static const QImage tiles = makeTiles();
    return tiles;
}

} // namespace memory

using namespace memory;

namespace {

// An answer is stored as the index of its button and not as the percentage, so 40% is logged as 2.
// Reordering the entries would change what the logged numbers mean.
const QString kPercent = QStringLiteral("0%#20%#40%#50%#60%#80%#100%#");

// Items 1 and 14 have texts of their own and any other number gets the last part's, which drawItem
// asks for at item 26.
QString instructionHtml(int item)
{
    QString heading, one, two, three;
    if (item == 1) {
        heading = QStringLiteral("<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计三部分</p>");
        one = QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由13个选择题组成，全部完成大约需要15分钟。<br>");
        two = QStringLiteral("[2] 首先在屏幕上会呈现一个3×3的方格，有些方格内会有汉字。<br>");
        three = QStringLiteral("[3] 您只有10秒的时间来努力记住这些汉字及其所在的位置。<br>");
    } else if (item == 14) {
        heading = QStringLiteral("<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计三部分</p>");
        one = QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由12个选择题组成，全部完成大约需要15分钟。<br>");
        two = QStringLiteral("[2] 首先在屏幕上会呈现一个4×4的方格，所有方格内都有汉字。<br>");
        three = QStringLiteral("[3] 您只有12秒的时间来努力记住这些汉字及其所在的位置。<br>");
    } else {
        heading = QStringLiteral("<p><font style=font-size:10.5pt><b>最后部分测验</b></font> / 总计三部分</p>");
        one = QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由13个选择题组成，全部完成大约需要15分钟。<br>");
        two = QStringLiteral("[2] 首先在屏幕上会呈现一个4×4的方格，方格有图形背景并内有汉字。<br>");
        three = QStringLiteral("[3] 您只有15秒的时间来努力记住这些汉字及其所在的位置。<br>");
    }
    return heading + one + two + three
        + QStringLiteral("[4] 然后，方格和汉字消失了，出现一个数学算式，请判断其对错。<br>"
                         "[5] 接着请您判断自己还能识别出刚才的汉字的把握程度如何？<br>"
                         "[6] 随后，出现刚才的那组方格，请问有问号的位置原来是何字？<br>"
                         "[7] 最后，请您判断自己的选择的正确程度有多高？<br>"
                         "</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>");
}

} // namespace

FrmTest227::FrmTest227()
    : TestWindow(QStringLiteral("FrmTest227"))
{
}

void FrmTest227::loadWindow()
{
    PicShow()->setBackColor(Qt::black);
    PicShow()->setWidth(Width() - 1000);
    runState().HoverOption = -1;
    m_picSels = new platform::PictureBox(this, QStringLiteral("PicSels"));
    m_picSels->setBackColor(Qt::white);
    m_picSels->hide();
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(false);
    // Nine buttons are made once and refilled for each question. They are children of m_picSels,
    // so hiding that panel hides them as well.
    for (int i = 0; i <= 8; ++i) {
        addSelButton(i, QString(), 300, 420, 1200, 615, m_picSels);
        lblSel(i)->setFont(f);
        PicSel(i)->setDrawFont(f);
        PicSel(i)->hide();
    }
    m_phaseTimer = new platform::Timer(this);
    // The phase is read when the timer fires and not when it is connected, so m_phase must be set
    // before the timer can run out.
    connect(m_phaseTimer, &platform::Timer::timeout, this, [this] { phaseEnd(m_phase); });
    m_wait = new platform::Timer(this);
    connect(m_wait, &platform::Timer::timeout, this, [this] {
        m_wait->stop();
        OptionsShow(m_waitList);
    });
    connect(m_picSels, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
    connect(this, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
}

FrmTest227::CountdownLook FrmTest227::countdownLook() const
{
    CountdownLook look;
    look.digitColor = Qt::white;
    return look;
}

void FrmTest227::paintStartBackground()
{
    const double sw = platform::screenWidthTwips();
    // The answer panel below takes its left edge, width and top from this one, so this one must be
    // placed first.
    PicShow()->Move((Width() - 11000) / 2, 1000, 11000, 5610);
    m_gridBottom = PicShow()->Top() + PicShow()->Height();
    Line(0, 0, Width(), m_gridBottom + 240, Qt::white, platform::LineKind::FilledBox);
    Line(0, PicShow()->Top(), sw, m_gridBottom, Qt::black, platform::LineKind::FilledBox);
    m_picSels->Move(PicShow()->Left(), m_gridBottom + 290, PicShow()->Width(), 3000);
    m_picSels->Cls();
    m_picSels->show();
    m_picSels->setDrawWidth(2);
    const int lines = int(common::num::roundHalfEven(3000 / 60.0));
    for (int n = 0; n <= lines; ++n)
        m_picSels->Line(0, 60 * n, 11000, 60 * n + 15, QColor(240, 240, 240));
    m_picSels->setDrawWidth(1);
}

bool FrmTest227::prepareRun()
{
    TestRunState& s = runState();
    PicPause()->hide(); // this test has no pause
    try {
        ItemIniCreate();
        return true;
    } catch (const common::Error& e) {
        // Items that cannot make their grids, sums and choices would stall the run: it ends here.
        ErrReport(name() + QStringLiteral("_ItemIniCreate"), e.number, e.description, QString());
        s.StateText = state::Error;
        return false;
    }
}

// Replaces the raw item texts by their grids, which drawItem receives and RecallShow reads back.
// The raw texts are gone afterwards, so a second call needs them loaded again.
void FrmTest227::ItemIniCreate()
{
    TestRunState& s = runState();
    // One more text than kItems is needed because items count from 1.
    if (s.ItemCount != kItems || s.ItemTexts.size() <= kItems)
        common::raise(common::err::SubscriptOutOfRange,
                      QStringLiteral("%1 items, %2 expected").arg(s.ItemCount).arg(kItems));
    m_items = QVector<MemoryItem>(kItems + 1);
    m_sumLeft = QVector<QString>(kItems + 1);
    // A field left empty means that the question got no answer; recallWrite tests for that.
    m_fields = QVector<QStringList>(kItems + 1, QStringList(FieldCount, QString()));
    for (int i = 1; i <= kItems; ++i) {
        try {
            m_items[i] = memoryItem(s.ItemTexts.at(i));
        } catch (const common::Error& e) {
            common::raise(e.number, QStringLiteral("item %1: %2").arg(i).arg(e.description));
        }
        m_sumLeft[i] = m_items[i].sum;
        s.ItemTexts[i] = m_items[i].grid;
    }
}

BudgetRule FrmTest227::budgetRule() const
{
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 10000;
    rule.decrementSeconds = 10;
    rule.overrunSeconds = 261;
    rule.capByItemsLeft = true;
    rule.capExtraItems = 0;
    return rule;
}

QPointF FrmTest227::itemNumberPlace() const { return QPointF(PicShow()->Left() + 730, 600); }

void FrmTest227::beforeItemShow()
{
    PicPause()->hide();
    m_phase = Phase::None;
}

// The first button can stand for the whole row, since OptionsShow fills it from index 0.
bool FrmTest227::optionsShown() const { return PicSel(0) && PicSel(0)->isVisible(); }

bool FrmTest227::drawItem(const QString& text)
{
    // The frame's countdown and answer step are not used: the phases run on their own timer.
    if (text.isEmpty())
        return false;
    const int i = runState().CurrentItem;
    PicTimeCost()->hide();
    buttonsOff();
    m_picSels->hide();
    // The first items of the three parts, in step with studyMs and with the tiles that begin at i
    // > 25. The instruction is put up before the study clock starts.
    if (i == 1 || i == 14 || i == 26)
        Test_Instruction(i);
    m_phase = Phase::Study;
    GridDraw(900, 900, 800, Qt::white, text, i > 25);
    PhaseClockStart(studyMs(i));
    // Study offers no buttons, so this timer alone ends it and phaseEnd goes on to the sum.
    m_phaseTimer->start(studyMs(i));
    return false;
}

void FrmTest227::Test_Instruction(int item)
{
    try {
        instructionTip(instructionHtml(item));
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Test_Instruction"), e.number, e.description, QString::number(item));
    }
}

void FrmTest227::GridDraw(double left, double top, double cell, const QColor& colour, const QString& text, bool withTiles)
{
    platform::PictureBox* p = PicShow();
    p->Cls();
    p->setForeColor(colour);
    QFont f(QStringLiteral("黑体"), 23);
    f.setBold(true);
    p->setDrawFont(f);
    const int n = int(text.size());
    // The length of the text fixes the shape: 16 gives 4 columns, 36 gives 6 and any other length
    // 3.
    const int columns = n == 16 ? 4 : (n == 36 ? 6 : 3);
    // Tile offsets in cells. Columns 0 and 1 lie at 0.5 and 1, columns 2 and 3 at 2.5 and 3, so
    // the tiles gather at the line between each pair: with left 900 and cell 800 they start at
    // 1300, 1700, 2900 and 3300. The table has four entries, hence the test for four columns
    // below.
    static const double place[] = {0.5, 1, 2.5, 3};
    p->setFillStyle(platform::FillStyle::Transparent);
    for (int k = 0; k < n; ++k) {
        const int column = k % columns;
        const int row = k / columns;
        if (withTiles && columns == 4)
            p->PaintPicture(backgroundTiles(), left + place[column] * cell, top + place[row] * cell, 405, 405, 405 * k, 0, 405, 405);
        // The cell's box and character come after its tile so that they are drawn over it.
        const double x = left + column * cell;
        const double y = top + row * cell;
        p->Line(x, y, x + cell, y + cell, colour, platform::LineKind::Box);
        p->setCurrentX(x + 150);
        p->setCurrentY(y + 150);
        p->Print(text.at(k));
    }
}

void FrmTest227::questionPrint(const QStringList& lines, double x, const QVector<double>& ys)
{
    PicShow()->Cls();
    PicShow()->setForeColor(Qt::white);
    for (int i = 0; i < lines.size() && i < ys.size(); ++i) {
        PicShow()->setCurrentX(x);
        PicShow()->setCurrentY(ys.at(i));
        PicShow()->Print(GBShow(lines.at(i)));
    }
}

void FrmTest227::SumShow()
{
    // One of the expressions not yet shown, each once a run, in an order of its own.
    QVector<int> left;
    for (int k = 1; k < m_sumLeft.size(); ++k)
        if (!m_sumLeft.at(k).isEmpty())
            left.append(k);
    m_phase = Phase::Sum;
    // The sum may belong to another item than the one on screen, so m_sumItem remembers whose it
    // is for PhaseSelDone to judge the answer. With none left it is 0 and the question stays
    // blank.
    m_sumItem = left.isEmpty() ? 0 : left.at(qMin(int(left.size()) - 1, int(randomSource().uniform() * left.size())));
    questionPrint({m_sumItem ? m_sumLeft.at(m_sumItem) : QString()}, 1000, {1500});
    if (m_sumItem)
        m_sumLeft[m_sumItem].clear();
    PhaseClockStart(10000);
    m_phaseTimer->start(10000);
    // The first button means right and the second wrong; PhaseSelDone depends on this order.
    OptionsShow(QStringLiteral("正确#错误#"));
}

void FrmTest227::PredictAsk()
{
    m_phase = Phase::Predict;
    questionPrint({QStringLiteral("你认为自己在接下来的测试中"), QStringLiteral("能够正确回忆出汉字的可能性"), QStringLiteral("有多大？")}, 600,
                  {1500, 2100, 2700});
    // Has to precede OptionsAfterWait: it starts the answer clock, which is how the wait gets into
    // the measured time.
    PhaseClockStart(15000);
    m_phaseTimer->start(15000);
    OptionsAfterWait(kPercent);
}

void FrmTest227::RecallShow()
{
    const TestRunState& s = runState();
    const int i = s.CurrentItem;
    const QString grid = i >= 1 && i < s.ItemTexts.size() ? s.ItemTexts.at(i) : QString();
    if (grid.isEmpty())
        return;
    m_phase = Phase::Recall;
    // Starts with blank cells and marks only the target: target 5 puts the question mark at index
    // 4, the centre of a 3 x 3 grid.
    QString shown(grid.size(), QChar(0x3000));
    const int target = m_items.at(i).target;
    if (target >= 1 && target <= shown.size())
        shown[target - 1] = QChar(0xFF1F); // "？"
    // Uses the same place, cell size and tile rule as drawItem, so the marked cell lies where it
    // was studied.
    GridDraw(900, 900, 800, Qt::white, shown, i > 25);
    PhaseClockStart(20000);
    m_phaseTimer->start(20000);
    OptionsShow(m_items.at(i).options);
}

void FrmTest227::ConfidenceAsk()
{
    m_phase = Phase::Confidence;
    questionPrint({QStringLiteral("你对自己刚才所选择答案的把握有多大？")}, 1000, {1500});
    PhaseClockStart(15000);
    m_phaseTimer->start(15000);
    OptionsAfterWait(kPercent);
}

// Asked after CurrentItem has moved on, so PhaseSelDone stores the answer with the item before.
void FrmTest227::BlockEstimateAsk()
{
    m_phase = Phase::Block;
    questionPrint({QStringLiteral("对于最近完成的这12个题目，"), QStringLiteral("你认为自己答对了多少题？")}, 1000, {1500, 2100});
    PhaseClockStart(15000);
    m_phaseTimer->start(15000);
    OptionsAfterWait(QStringLiteral("0-1#2-3#4-5#6-7#8-9#10-11#12#"));
}

void FrmTest227::PhaseClockStart(int intervalMs)
{
    TestRunState& s = runState();
    s.TickCount = 0;
    PicTMReset();
    // TmrItem runs at a tenth of the phase, 1200 ms for 12000, but does not end it; that is the
    // work of m_phaseTimer, which each caller starts separately. TimeStart then sets the zero from
    // which PhaseSelDone measures.
    TmrItem()->start(int(common::num::roundHalfEven(intervalMs / 10.0)));
    TimeStart();
    for (int i = 0; i <= 8; ++i)
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), true);
}

void FrmTest227::OptionsAfterWait(const QString& list)
{
    // The buttons come after two seconds, counted in the answer's time.
    buttonsOff();
    m_waitList = list;
    m_wait->start(2000);
}

void FrmTest227::buttonsOff()
{
    for (int i = 0; i <= 8; ++i) {
        PicSel(i)->hide();
        PicSel(i)->setEnabled(false);
    }
}

void FrmTest227::OptionsShow(const QString& list)
{
    buttonsOff();
    m_picSels->show();
    const QStringList entries = list.split(QLatin1Char('#'));
    double x = 300;
    // The closing # leaves an empty last entry, which the test on j + 1 skips. Entries past the
    // ninth get no button.
    for (int j = 0; j + 1 < entries.size() && j <= 8; ++j) {
        lblSel(j)->setCaption(GBShow(entries.at(j)));
        // The caption has to be set first, as the width comes from the label: a label of 300 gives
        // a button of 1260, and the next one starts at 300 + 1260 + 150 = 1710.
        const double width = lblSel(j)->Width() + 960;
        PicSel(j)->Move(x, 420, width, 615);
        PicSel(j)->show();
        PicSel(j)->setEnabled(true);
        PicSelDraw(j, look::Normal, PicSel(j), lblSel(j), true);
        x += width + 150;
    }
    runState().HoverOption = -1;
    m_picSels->setEnabled(true);
}

void FrmTest227::PhaseSelDone(int index)
{
    TestRunState& s = runState();
    platform::PictureBox* box = PicSel(index);
    // An answer counts only while its button can be used and the phase timer is running, so one
    // that arrives late is dropped.
    if (!box || !box->isVisible() || !box->isEnabled() || !m_phaseTimer->isEnabled())
        return;
    try {
        // Read before any drawing, so that painting is not counted in the answer's time.
        const qint32 ms = TimeSpan();
        for (int i = 0; i <= 8; ++i)
            PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), true);
        const int i = s.CurrentItem;
        QStringList& f = m_fields[qBound(1, i, kItems)];
        switch (m_phase) {
        case Phase::Sum: {
            // Index 0 claims that the sum is right, so the second button is the correct answer to
            // a wrong sum. Without a sum, m_sumItem being 0, the answer is logged as 0.
            const bool right = m_sumItem >= 1 && (index == 0) == m_items.at(m_sumItem).sumRight;
            f[SumOK] = right ? QStringLiteral("1") : QStringLiteral("0");
            f[SumMs] = QString::number(ms);
            break; // the phase runs its full time
        }
        case Phase::Predict:
            PicShow()->Cls();
            f[PredictSel] = QString::number(index);
            f[PredictMs] = QString::number(ms);
            phaseEnd(Phase::Predict);
            break;
        case Phase::Recall: {
            PicShow()->Cls();
            const QString& grid = m_items.at(i).grid;
            const int target = m_items.at(i).target;
            // The captions passed through GBShow, so the expected character must do so too before
            // the two are compared.
            f[RecallOK] = lblSel(index)->caption() == GBShow(grid.mid(target - 1, 1)) ? QStringLiteral("1") : QStringLiteral("0");
            f[RecallMs] = QString::number(ms);
            // The fields have to be filled by now, because phaseEnd copies them into the run state
            // through recallWrite.
            phaseEnd(Phase::Recall);
            break;
        }
        case Phase::Confidence:
            PicShow()->Cls();
            f[ConfSel] = QString::number(index);
            f[ConfMs] = QString::number(ms);
            phaseEnd(Phase::Confidence);
            break;
        case Phase::Block: {
            PicShow()->Cls();
            // For the estimate asked before item 14 this is the record of item 13.
            QStringList& previous = m_fields[qBound(1, i - 1, kItems)];
            previous[BlockSel] = QString::number(index);
            previous[BlockMs] = QString::number(ms);
            phaseEnd(Phase::Block);
            break;
        }
        default:
            return;
        }
        TimeCostShow(ms / 1000.0);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SelDone"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

void FrmTest227::recallWrite(int i)
{
    // Written as soon as the recall is over, so that a run closed later keeps it.
    TestRunState& s = runState();
    if (i < 1 || i >= s.ItemAnswers.size() || i >= s.ItemTimes.size() || i >= m_fields.size())
        return;
    const QStringList& f = m_fields.at(i);
    // Without an answer the code is 9 and the time is the full 20000 ms of the recall phase. A
    // repeated call for the same item writes the same values, so finishRun can go over items
    // already written.
    s.ItemAnswers[i] = f.at(RecallOK).isEmpty() ? 9 : f.at(RecallOK).toInt();
    s.ItemTimes[i] = f.at(RecallMs).isEmpty() ? 20000 : f.at(RecallMs).toInt();
}

void FrmTest227::phaseEnd(Phase phase)
{
    TestRunState& s = runState();
    // The timers stop before the next phase starts its own; one left running could end the new
    // phase too early or bring up old choices.
    TmrItem()->stop();
    m_phaseTimer->stop();
    m_wait->stop();
    switch (phase) {
    case Phase::Study:
        SumShow();
        break;
    case Phase::Sum:
        PredictAsk();
        break;
    case Phase::Predict:
        RecallShow();
        break;
    case Phase::Recall:
        recallWrite(s.CurrentItem);
        ConfidenceAsk();
        break;
    case Phase::Confidence:
        // The move to the next item happens here because the frame's answer step is not used. It
        // must come after recallWrite, which needs the old number, and before the block test,
        // which needs the new one.
        s.CurrentItem += 1;
        PicShow()->Cls();
        buttonsOff();
        if (blockEstimateBefore(s.CurrentItem)) {
            BlockEstimateAsk();
        } else {
            m_phase = Phase::None;
            TmrItemShow()->start(1500);
        }
        break;
    case Phase::Block:
        PicShow()->Cls();
        buttonsOff();
        m_phase = Phase::None;
        TmrItemShow()->start(1500);
        break;
    case Phase::None:
        break;
    }
}

void FrmTest227::stopPhases()
{
    // The timers may still be null, since they are made in loadWindow and onUnload also passes
    // here.
    if (m_phaseTimer)
        m_phaseTimer->stop();
    if (m_wait)
        m_wait->stop();
    TmrItem()->stop();
    m_phase = Phase::None;
}

QStringList FrmTest227::logFields(int i) const { return i >= 1 && i < m_fields.size() ? m_fields.at(i) : QStringList(); }

// Joins the fields of an item with commas and ends the item with a dollar sign. Unanswered fields
// are empty but keep their commas, so the place of a field does not shift.
QString FrmTest227::logText() const
{
    QString text;
    for (int i = 1; i < m_fields.size(); ++i)
        text += m_fields.at(i).join(QLatin1Char(',')) + QLatin1Char('$');
    return text;
}

void FrmTest227::finishRun()
{
    TestRunState& s = runState();
    stopPhases();
    buttonsOff();
    TheEndShow(PicShow(), 1900, 1470);
    // Items the run did not reach get 9 and 20000 here. This precedes the base class's finishRun
    // so that the run state is filled in by then.
    for (int i = 1; i <= s.ItemCount; ++i)
        recallWrite(i);
    TestWindow::finishRun();
}

// A key going down only changes the look of its button; the answer is taken when the key goes up.
void FrmTest227::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    int option = 99;
    if (m_phaseTimer && m_phaseTimer->isEnabled() && KeySelCheck(keyCode, option))
        PicSelDraw(option, look::Pressed, PicSel(option), lblSel(option), true);
}

void FrmTest227::onKeyUp(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    int option = 99;
    if (!m_phaseTimer || !m_phaseTimer->isEnabled() || !KeySelCheck(keyCode, option))
        return;
    // The normal look comes back before PhaseSelDone, which greys the row; the other way round,
    // one button would still look open for an answer.
    PicSelDraw(option, look::Normal, PicSel(option), lblSel(option), true);
    runState().LastKeyUpTime = keyClockSeconds();
    PhaseSelDone(option);
}

void FrmTest227::onUnload()
{
    // The timers must be silent before the base class unloads the window, because their handlers
    // draw on it.
    stopPhases();
    TestWindow::onUnload();
}

} // namespace qemtest
