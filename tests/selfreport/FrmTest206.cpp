/*
 * Runs a ranking test in which the member gives the four sub-items of a question four different
 * levels on a 4 by 4 grid of boxes. prepareRun turns the flat item list into 20 group texts, draws
 * their order and builds the boxes; stepText then supplies the text that drawItem shows at a step.
 * Mouse events redraw boxes through drawBox, and whether a box is chosen is read from the tooltip
 * of its label. The next button collects those choices into m_levels, which recordAnswer writes
 * back to the group's own four items, whatever the order shown.
 */
#include "tests/selfreport/FrmTest206.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/selfreport/ItemGroups.h"

#include <QPointer>
#include <QPushButton>
#include <cmath>

QEM_TEST_WINDOW(FrmTest206, qemtest::FrmTest206)

namespace qemtest {

namespace rankgrid {

// Each new item goes in front of those already gathered, which is why row 1 shows the fourth item.
// With the items "a#Q", "b#", "c#" and "d#", the first gives gathered "a#" and stem "Q", and the
// finished group is "Q#d#c#b#a".
QStringList groupTexts(const QVector<QString>& texts, int itemCount)
{
    // Index 0 of texts is unused, so reading item 80 needs at least 81 entries.
    if (itemCount < kRows * kGroups || texts.size() <= kRows * kGroups)
        common::raise(common::err::SubscriptOutOfRange,
                      QStringLiteral("%1 items for %2 groups of four").arg(itemCount).arg(kGroups));
    QStringList groups;
    QString gathered, stem;
    for (int k = 1; k <= kRows * kGroups; ++k) {
        gathered = texts.at(k) + gathered;
        // Only a group's first item can get in here: it leaves gathered ending in '#', and later
        // items go in front, so that end stays. What follows its first '#' is the question;
        // without a '#' the stem is empty.
        if (!gathered.endsWith(QLatin1Char('#'))) {
            const qsizetype hash = gathered.indexOf(QLatin1Char('#'));
            stem = hash < 0 ? QString() : gathered.mid(hash + 1);
            gathered = hash < 0 ? gathered + QLatin1Char('#') : gathered.left(hash + 1);
        }
        if (k % kRows == 0) {
            // The last '#' is cut off so that splitting the group on '#' gives no empty fifth
            // sub-item.
            groups << stem + QLatin1Char('#') + gathered.left(gathered.size() - 1);
            gathered.clear();
            stem.clear();
        }
    }
    return groups;
}

// Boxes are numbered along the rows from 1: box 6 has level 5 % 4 = 1 and row 5 / 4 + 1 = 2.
// Levels start at 0, rows at 1.
int levelOf(int box) { return (box - 1) % kRows; }

int rowOf(int box) { return (box - 1) / kRows + 1; }

// For box 6 this clears 2, 10 and 14, which stand for the same level, and 5, 7 and 8 in its row.
// The vector needs 17 entries.
void choose(QVector<bool>& chosen, int box)
{
    for (int i = 1; i < chosen.size(); ++i)
        if (i != box && (levelOf(i) == levelOf(box) || rowOf(i) == rowOf(box)))
            chosen[i] = false;
    chosen[box] = true;
}

// If a row had two chosen boxes, the later one would win: 5 and 7 both write levels[1], first 0,
// then 2.
QVector<int> collectLevels(const QVector<bool>& chosen)
{
    QVector<int> levels(kRows, 99);
    for (int i = 1; i < chosen.size(); ++i)
        if (chosen.at(i))
            levels[rowOf(i) - 1] = levelOf(i);
    return levels;
}

// Rows count from 1 here so that 0 is free to mean that none is open.
int firstOpenRow(const QVector<int>& levels)
{
    for (int r = 0; r < levels.size(); ++r)
        if (levels.at(r) == 99)
            return r + 1;
    return 0;
}

QVector<int> groupCodes(const QVector<int>& levels)
{
    QVector<int> codes;
    for (int level : levels)
        codes << (level == 99 ? 9 : level);
    return codes;
}

// An exact multiple of 18 counts one row more: 17 characters give 640, 18 give 1280. From 90
// characters on, 640 x 6 = 3840 passes the limit and 3435 applies.
int stemPaneHeight(int length) { return qMin(3435, 640 * (length / 18 + 1)); }

// A text of 36 characters gives 6 / 3 x 4600 = 9200.
int tickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 2000 * 2.3)); }

} // namespace rankgrid

namespace {

// The position in this list is the level that levelOf returns and recordAnswer stores, from 0 for
// the best fit to 3 for the poorest; another order would change what the recorded codes mean.
const char* const kLevels[] = {"最为适合", "比较适合", "有点适合", "不太适合"};
const QColor kPanel(214, 211, 206);

} // namespace

FrmTest206::FrmTest206()
    : TestWindow(QStringLiteral("FrmTest206"))
{
}

// The text "3" in the label's tooltip marks a chosen box; gridDraw empties it for a new group. A
// box number out of range finds no label and counts as not chosen.
bool FrmTest206::isChosen(int box) const
{
    const platform::Label* label = m_labels.value(box);
    return label && label->toolTip() == QLatin1String("3");
}

void FrmTest206::loadWindow()
{
    TestRunState& s = runState();
    const double sw = platform::screenWidthTwips();
    Move(0, 0, sw + 300, platform::screenHeightTwips() + 300);
    PicShow()->setBackColor(backColor());
    PicShow()->Move((sw - (sw - 700)) / 2, showTop(), sw - 700, 1515);
    PicShow()->setAutoRedraw(true);
    PicShow()->hide();
    s.CharsPerRow = 18;
    s.RowGap = 90;
    m_picSels = new platform::PictureBox(this, QStringLiteral("PicSels"));
    m_picSels->setBackColor(Qt::white);
    m_picSels->hide();
    connect(m_picSels, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
    m_cmdNext = new QPushButton(QStringLiteral("下一题 >>>"), this);
    m_cmdNext->setObjectName(QStringLiteral("CmdNext"));
    // The button takes no keyboard focus, so a space key cannot press it by accident.
    m_cmdNext->setFocusPolicy(Qt::NoFocus);
    m_cmdNext->hide();
    connect(m_cmdNext, &QPushButton::clicked, this, [this] { CmdNextClick(); });
    // Seventeen entries let box numbers 1..16 serve as indexes. They stay null until prepareRun
    // fills them, and drawBox skips null ones.
    m_boxes = QVector<platform::PictureBox*>(17, nullptr);
    m_labels = QVector<platform::Label*>(17, nullptr);
}

void FrmTest206::paintStartBackground()
{
    m_picSels->setBackColor(kPanel);
    m_picSels->Move(300, 240, 8500, 5400);
    m_picSels->Cls();
    m_picSels->show();
    // Kept in a member because the stem pane's height changes with the item, while drawItem has to
    // put the grid at the same place each time.
    m_bandLine = PicShow()->Top() + PicShow()->Height() + 180;
    const double band = m_bandLine;
    Line(0, band, ScaleWidth(), ScaleHeight(), kPanel, platform::LineKind::FilledBox);
    setDrawWidth(2);
    Line(0, band + 60, ScaleWidth(), band + 60, Qt::white);
    setDrawWidth(1);
}

bool FrmTest206::prepareRun()
{
    TestRunState& s = runState();
    try {
        // Grouping comes first, so a list that is too short raises before any box is built.
        m_groups = rankgrid::groupTexts(s.ItemTexts, s.ItemCount);
        m_order = drawScreenOrder(rankgrid::kGroups);
        QFont f(QStringLiteral("宋体"), 12);
        for (int i = 1; i <= 16; ++i) {
            auto* box = new platform::PictureBox(m_picSels, QStringLiteral("PicSel(%1)").arg(i));
            auto* label = new platform::Label(m_picSels, QStringLiteral("lblSel(%1)").arg(i));
            label->setFont(f);
            label->setAutoSize(true);
            label->setCaption(QString::fromUtf8(kLevels[rankgrid::levelOf(i)]));
            label->hide();
            box->setDrawFont(f);
            box->setAutoRedraw(true);
            box->hide();
            m_boxes[i] = box;
            m_labels[i] = label;
            connect(box, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { drawBox(i, look::Pressed); });
            connect(box, &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { drawBox(i, look::Normal); });
            connect(box, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hoverBox(i); });
            connect(box, &platform::Surface::clicked, this, [this, i] { boxClicked(i); });
        }
        return true;
    } catch (const common::Error& e) {
        // A list that cannot fill the 20 groups would leave a window that shows nothing until
        // its budget ran out: the run fails at once instead.
        ErrReport(name() + QStringLiteral("_ItemIniCreate"), e.number, e.description, QString());
        s.StateText = state::Error;
        return false;
    }
}

// A step outside the order gives group 0, whose text is looked up at -1 and comes back empty;
// drawItem then returns false.
QString FrmTest206::stepText(int position) const
{
    return groupText(groupAt(position));
}

QPointF FrmTest206::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

void FrmTest206::drawBox(int box, int lookIndex)
{
    if (box < 1 || box > 16 || !m_boxes.at(box))
        return;
    PicSelDraw(rankgrid::levelOf(box), lookIndex, m_boxes.at(box), m_labels.at(box), true);
}

// Tooltips are emptied before the boxes are drawn, so no choice carries over to the new group. Box
// 6 goes to left 300 + 2100 x 1 = 2400 and top 1400 x 2 - 980 = 1820, which is 360 below its
// sub-item's text at 1460.
void FrmTest206::gridDraw(int lookIndex)
{
    for (int i = 1; i <= 16; ++i) {
        platform::PictureBox* box = m_boxes.at(i);
        box->show();
        box->setEnabled(true);
        m_labels.at(i)->setToolTip(QString());
        box->Move(300 + 2100 * rankgrid::levelOf(i), 1400 * rankgrid::rowOf(i) - 980, m_labels.at(i)->Width() + 960, 615);
        drawBox(i, lookIndex);
    }
}

// In hover mode this redraws the row and column of box, itself included, but leaves chosen boxes
// alone. Otherwise it redraws only the rest of the row, chosen or not, and skips box to keep the
// look boxClicked has just given it.
void FrmTest206::crossDraw(int box, int lookIndex, bool hover)
{
    for (int i = 1; i <= 16; ++i) {
        if (i == box && !hover)
            continue;
        const bool sameColumn = rankgrid::levelOf(i) == rankgrid::levelOf(box);
        const bool sameRow = rankgrid::rowOf(i) == rankgrid::rowOf(box);
        if (hover && (sameColumn || sameRow) && !isChosen(i))
            drawBox(i, lookIndex);
        else if (!hover && sameRow)
            drawBox(i, lookIndex);
    }
}

// A click on box 6 redraws 2, 10 and 14 as normal here and 5, 7 and 8 through crossDraw, the same
// boxes that rankgrid::choose clears.
void FrmTest206::boxClicked(int box)
{
    if (!isItemLive())
        return;
    drawBox(box, look::Pressed);
    for (int i = 1; i <= 16; ++i)
        if (i != box && rankgrid::levelOf(i) == rankgrid::levelOf(box))
            drawBox(i, look::Normal);
    crossDraw(box, look::Normal, false);
}

void FrmTest206::hoverBox(int box)
{
    if (box == m_hovered || isChosen(box))
        return;
    // The old box's row and column can include the new one, so the red look must be drawn after
    // this or it would be wiped.
    if (m_hovered >= 1 && !isChosen(m_hovered))
        crossDraw(m_hovered, look::Normal, true);
    m_hovered = box;
    drawBox(box, look::HoverRed);
}

void FrmTest206::CmdNextClick()
{
    if (!isItemLive())
        return;
    QVector<bool> chosen(17, false);
    for (int i = 1; i <= 16; ++i)
        chosen[i] = isChosen(i);
    // Stored before the check for open rows, so a group that then runs out of time still records
    // the rows filled at this press.
    m_levels = rankgrid::collectLevels(chosen);
    if (const int row = rankgrid::firstOpenRow(m_levels)) {
        platform::msgBox(QStringLiteral("您尚未完成第") + QString::number(row) + QStringLiteral("小题！\r\n")
                             + QStringLiteral("所有小题都要选择，而且每个小题的选择必须不同。\r\n")
                             + QStringLiteral("完成所有题目后，才能进入下一题！"),
                         platform::mb::Exclamation, QStringLiteral("说明"));
        return;
    }
    // The argument carries no answer: recordAnswer ignores it and reads m_levels.
    SelDone(0);
}

bool FrmTest206::drawItem(const QString& text)
{
    TestRunState& s = runState();
    if (text.isEmpty())
        return false;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QString stem = (hash < 0 ? text : text.left(hash)) + QChar(0xE5E5);
    const QStringList subItems = hash < 0 ? QStringList() : text.mid(hash + 1).split(QLatin1Char('#'));
    // The grid stands below the band under the stem.
    m_picSels->Move(PicShow()->Left(), m_bandLine + 300);
    m_picSels->Cls();
    m_picSels->setBackColor(kPanel);
    QFont f(QStringLiteral("宋体"), 12);
    f.setBold(true);
    m_picSels->setDrawFont(f);
    m_picSels->setForeColor(QColor(25, 22, 17));
    static const QString marks = QStringLiteral("①②③④⑤");
    for (int r = 0; r < subItems.size() && r < marks.size(); ++r) {
        m_picSels->setCurrentX(360);
        m_picSels->setCurrentY(1400 * r + 60);
        m_picSels->Print(marks.mid(r, 1) + QStringLiteral(".") + subItems.at(r));
    }
    gridDraw(look::Normal);
    // Without this reset, a group that ends with no press of the next button would record the
    // levels of the group before.
    m_levels = QVector<int>(rankgrid::kRows, 99);
    m_hovered = -1;
    const QString wrapped = WordsWrap(stem, 18);
    PicShow()->hide();
    PicShow()->setHeight(rankgrid::stemPaneHeight(int(wrapped.size())));
    if (s.CurrentItem == rankgrid::kGroups)
        m_cmdNext->setText(QStringLiteral("完成测试!"));
    // Fitted after the caption may have changed, because the centring below uses the new width.
    m_cmdNext->adjustSize();
    const double buttonWidth = m_cmdNext->width() * platform::twipsPerPixelX();
    platform::moveControl(m_cmdNext, m_picSels->Left() + (m_picSels->Width() - buttonWidth - 120) / 2,
                          m_picSels->Top() + m_picSels->Height() + 300);
    m_cmdNext->setEnabled(true);
    m_cmdNext->show();
    m_cmdNext->raise();
    PicShow()->show();
    ItemWordsShow(wrapped);
    return true;
}

// The step is mapped back to its stored group, so the order shown does not affect where answers
// go. For group 3, row 2 goes to item 4 x 2 + 2 = 10.
void FrmTest206::recordAnswer(int answerCode, qint32 ms)
{
    Q_UNUSED(answerCode) // the levels of the last press of the next button, or none
    TestRunState& s = runState();
    const int g = groupAt(s.CurrentItem);
    if (g < 1)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const QVector<int> codes = rankgrid::groupCodes(m_levels);
    for (int r = 1; r <= rankgrid::kRows; ++r) {
        // Row r's code goes to item 4(g - 1) + r, the place the service's keys read it from.
        const int item = rankgrid::kRows * (g - 1) + r;
        if (item >= s.ItemAnswers.size() || item >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        s.ItemAnswers[item] = codes.at(r - 1);
        s.ItemTimes[item] = shareOfTime(ms, rankgrid::kRows);
    }
}

// The boxes stay in place with the disabled look until gridDraw draws them as normal for the next
// group.
void FrmTest206::clearItem()
{
    m_picSels->Cls();
    m_cmdNext->setEnabled(false);
    PicShow()->Cls();
    for (int i = 1; i <= 16; ++i)
        drawBox(i, look::Disabled);
}

void FrmTest206::finishRun()
{
    TestRunState& s = runState();
    // The budget stops first so that it cannot run out during the closing steps.
    stopBudget();
    m_picSels->Cls();
    for (int i = 1; i <= 16; ++i)
        m_boxes.at(i)->hide();
    m_cmdNext->hide();
    s.QuitTries = 99;
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    ItemNumShow(QStringLiteral(" "), PicItemNum(), LblItemNumber());
    m_picSels->setHeight(3435);
    TheEndShow(m_picSels, 1900, 1470);
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
