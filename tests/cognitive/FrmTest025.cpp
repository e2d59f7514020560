/*
 * Shows one 7 by 7 pattern in four boxes, each turned a quarter further than the one before, with
 * a single cell changed in the odd box. drawItem reads the pattern from the item text and the odd
 * box from the response codes, and keeps them in m_pattern, m_oddBox and m_shown, from which
 * drawBox paints. The boxes are then dealt to four places. A box keeps its number wherever it
 * stands and that number is the answer; m_boxAt tells which box is at a place, so that the right
 * letter can be coloured.
 */
#include "tests/cognitive/FrmTest025.h"

#include "common/ErrorReport.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest025, qemtest::FrmTest025)

namespace qemtest {

namespace {

constexpr double kShowWidth = 7635;
constexpr double kShowHeight = 7995;
constexpr double kBoxSize = 2415;
// Cells are set 330 twips apart but are 345 wide, so neighbours overlap by 15 and their borders
// fall together. The last cell ends at 35 + 6 * 330 + 345 = 2360, inside the box of 2415.
constexpr double kCellSize = 345;
const QColor kNavy(0, 0, 128);

// Reads the single digit right behind the first occurrence of the mark. A space in between, or a
// mark at the end of the text, raises.
int digitAfter(const QString& text, QChar mark)
{
    const qsizetype at = text.indexOf(mark);
    if (at < 0 || at + 1 >= text.size() || !text.at(at + 1).isDigit())
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    return text.at(at + 1).digitValue();
}

} // namespace

// The text is 49 style digits, row by row, and then the changed cell, as in "(3,5)" for row 3 and
// column 5. Text between or after these parts is not checked.
RotatedPattern rotatedPattern(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 49)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    RotatedPattern p;
    for (int i = 0; i < 49; ++i) {
        const QChar ch = t.at(i);
        if (ch < QLatin1Char('1') || ch > QLatin1Char('8'))
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        // The digits 1 to 8 become the styles 0 to 7, which drawBox uses as fill styles.
        p.styles.append(ch.digitValue() - 1);
    }
    p.row = digitAfter(t, QLatin1Char('('));
    p.column = digitAfter(t, QLatin1Char(','));
    // A single digit can still be 0, 8 or 9, which lies outside the grid.
    if (p.row < 1 || p.row > 7 || p.column < 1 || p.column > 7)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return p;
}

QPointF rotatedCellPlace(int box, int row, int column)
{
    // The cell at row 1, column 2 stands at (365, 35) in box 1, (2015, 365) in box 2, (1685, 2015)
    // in box 3 and (35, 1685) in box 4: a quarter turn clockwise each time. 2015 is the far end of
    // the grid, 35 + 6 * 330.
    const double r0 = row - 1;
    const double c0 = column - 1;
    switch (box) {
    case 1:
        return QPointF(c0 * 330 + 35, r0 * 330 + 35);
    case 2:
        return QPointF(2015 - r0 * 330, c0 * 330 + 35);
    case 3:
        return QPointF(2015 - c0 * 330, 2015 - r0 * 330);
    case 4:
        return QPointF(r0 * 330 + 35, 2015 - c0 * 330);
    default:
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
}

int rotatedCellStyle(const RotatedPattern& pattern, int box, int oddBox, int row, int column)
{
    // Row 3, column 5 is index 2 * 7 + 4 = 18. An index outside the list gives 1, an empty cell.
    const int style = pattern.styles.value((row - 1) * 7 + column - 1, 1);
    // Row and column are those of the unturned pattern, so the changed cell turns with the rest
    // and is the same cell in whichever box is odd.
    if (box != oddBox || row != pattern.row || column != pattern.column)
        return style;
    // Filled and empty swap; a hatched cell has no opposite and shows empty.
    return style <= 1 ? 1 - style : 1;
}

int rotatedOddBox(const QString& responseCodes, int item)
{
    bool ok = false;
    // Each item has two characters: item 3 reads the ones at index 4 and 5, and "02" means box 2.
    // A list that is too short gives an empty field, which fails the conversion and raises.
    const int box = responseCodes.mid(2 * (item - 1), 2).toInt(&ok);
    if (!ok || box < 1 || box > 4)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    return box;
}

FrmTest025::FrmTest025()
    : TestWindow(QStringLiteral("FrmTest025"))
{
}

QPointF FrmTest025::placeOf(int place)
{
    // Places 1 and 2 are the upper row and 3 and 4 the lower, each from left to right.
    static const QPointF places[4] = {{780, 180}, {4500, 180}, {780, 3780}, {4500, 3780}};
    return place >= 1 && place <= 4 ? places[place - 1] : QPointF();
}

void FrmTest025::loadWindow()
{
    platform::PictureBox* show = PicShow();
    placeItemArea(show, backColor(), kShowWidth, kShowHeight);
    try {
        for (int k = 1; k <= 4; ++k) {
            auto* box = new platform::PictureBox(show, QStringLiteral("PicSel(%1)").arg(k));
            box->setBackColor(show->backColor());
            box->setAutoRedraw(true);
            box->setCursor(Qt::PointingHandCursor);
            box->Move(placeOf(k).x(), placeOf(k).y(), kBoxSize, kBoxSize);
            box->hide();
            m_box[k - 1] = box;
            // k is the box number, captured by value, so a click reports the box and not the place
            // it was dealt to.
            connect(box, &platform::Surface::clicked, this, [this, k] { answer(k); });
            connect(box, &platform::Surface::mouseDown, this, [this, k](int, int, double, double) { boxPressed(k, true); });
            connect(box, &platform::Surface::mouseUp, this, [this, k](int, int, double, double) { boxPressed(k, false); });
            m_lblAim[k - 1] = addPlaceLetter(show, QStringLiteral("lblAim(%1)").arg(k - 1), k - 1, 14);
        }
        m_picNoAnswer = new platform::PictureBox(show, QStringLiteral("PicNoAnswer"));
        m_picNoAnswer->setBackColor(show->backColor());
        m_picNoAnswer->Move(5640, 7440, 1275, 495);
        m_cmdNoAnswer = new platform::CommandButton(m_picNoAnswer, QStringLiteral("CmdNoAnswer"));
        m_cmdNoAnswer->setFont(languageFont());
        m_cmdNoAnswer->setCaption(GBShow(QStringLiteral("X = 无答案")));
        m_cmdNoAnswer->Move(0, 0, 1275, 495);
        m_cmdNoAnswer->setEnabled(false);
        // The button answers 0, a code that none of the four boxes uses.
        connect(m_cmdNoAnswer, &QPushButton::clicked, this, [this] { answer(0); });
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_LoadIt"), e.number, e.description, QString());
    }
}

QPointF FrmTest025::itemNumberPlace() const { return QPointF(PicShow()->Left() + 1200, PicShow()->Top() - 900); }

void FrmTest025::drawBox(int box)
{
    platform::PictureBox* b = patternBox(box);
    b->Cls();
    // With no item shown the box is only wiped; clearItem relies on this.
    if (!m_shown)
        return;
    b->setFillColor(kNavy);
    for (int r = 1; r <= 7; ++r) {
        for (int c = 1; c <= 7; ++c) {
            const QPointF at = rotatedCellPlace(box, r, c);
            b->setFillStyle(platform::FillStyle(rotatedCellStyle(m_pattern, box, m_oddBox, r, c)));
            b->Line(at.x(), at.y(), at.x() + kCellSize, at.y() + kCellSize, Qt::white, platform::LineKind::Box);
        }
    }
}

bool FrmTest025::drawItem(const QString& text)
{
    const TestRunState& s = runState();
    // The pattern and the odd box both belong to the item on screen (stored order).
    const RotatedPattern pattern = rotatedPattern(text);
    const int odd = rotatedOddBox(s.ResponseCodes, s.CurrentItem);
    // Both values are parsed into locals first, so a bad text or code raises before the stored
    // item is touched.
    m_pattern = pattern;
    m_oddBox = odd;
    m_shown = true;
    for (int k = 1; k <= 4; ++k)
        drawBox(k);
    try {
        const QVector<int> arrangement = drawArrangement(4);
        for (int place = 1; place <= 4; ++place) {
            // The arrangement counts from 0 and the boxes from 1.
            const int k = arrangement.at(place - 1) + 1;
            m_boxAt[place - 1] = k;
            platform::PictureBox* box = patternBox(k);
            box->Move(placeOf(place).x(), placeOf(place).y());
            box->raise();
            box->show();
            box->setEnabled(true);
            platform::Label* letter = lblAim(place - 1);
            // The letters are the full-width A to D, starting at U+FF21. They go with the places,
            // so place 1 shows A whichever box stands there.
            letter->setCaption(QString(QChar(0xFF21 + place - 1)));
            // Centres the letter below its box, so the box must have been moved to its place
            // first.
            letter->Move(box->Left() + (box->Width() - letter->Width()) / 2, box->Top() + box->Height() + 50);
            letter->setForeColor(Qt::black);
            letter->show();
        }
        m_cmdNoAnswer->setEnabled(true);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_RandPicSelPostion"), e.number, e.description, QString());
    }
    PicShow()->show();
    PicShow()->setEnabled(true);
    return true;
}

void FrmTest025::boxPressed(int box, bool down)
{
    platform::PictureBox* b = patternBox(box);
    // A release that comes after clearItem has hidden the box must not colour it or enable the
    // button again.
    if (!b || !b->isVisible())
        return;
    b->setBackColor(down ? kNavy : PicShow()->backColor());
    // drawBox wipes the box and paints the pattern over the new background.
    drawBox(box);
    for (int place = 1; place <= 4; ++place) {
        if (m_boxAt[place - 1] == box)
            lblAim(place - 1)->setForeColor(down ? QColor(Qt::red) : QColor(Qt::black));
    }
    // While a box is held down, "no answer" cannot be chosen.
    m_cmdNoAnswer->setEnabled(!down);
}

void FrmTest025::answer(int code)
{
    if (!takesInputNow())
        return;
    SelDone(code);
}

void FrmTest025::clearItem()
{
    try {
        // This has to come before the loop: drawBox would otherwise paint the old pattern again
        // instead of wiping it.
        m_shown = false;
        for (int k = 1; k <= 4; ++k) {
            patternBox(k)->hide();
            // A box still held down when the item ends would otherwise keep its navy background
            // into the next one.
            patternBox(k)->setBackColor(PicShow()->backColor());
            drawBox(k);
            lblAim(k - 1)->hide();
        }
        m_cmdNoAnswer->setEnabled(false);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_UnItemShow"), e.number, e.description, QString());
    }
}

} // namespace qemtest
