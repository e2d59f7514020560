/*
 * Shows two block figures per item and records whether the member judges that they fit together.
 * loadWindow builds the controls once; drawItem turns the item text into a FigurePair, chooses the
 * side of each box and opens the buttons; a click goes through answer to SelDone, and clearItem
 * takes the item off again. drawFigure paints from m_figures only while m_shown is set, so
 * drawItem fills both before it draws, and clearItem drops the flag before it wipes the boxes.
 */
#include "tests/cognitive/FrmTest031.h"

#include "common/ErrorReport.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

QEM_TEST_WINDOW(FrmTest031, qemtest::FrmTest031)

namespace qemtest {

namespace {

constexpr double kShowWidth = 10755;
constexpr double kShowHeight = 6795;
// How often a failing step of clearing an answered item is tried.
constexpr int kClearTries = 3;

} // namespace

// A column of the first figure and its partner in the second hold ten cells together, which makes
// them fit; the changed column breaks that sum by one. The empties callback runs at most once per
// pair, and not at all when no column changes or the changed height is 0, 1 or 9.
FigurePair figurePair(const QString& text, const std::function<bool()>& empties)
{
    const QString t = text.trimmed();
    const qsizetype dollar = t.indexOf(QLatin1Char('$'));
    if (dollar < 0)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    const QString heights = t.left(dollar);
    FigurePair pair;
    // The number after "$" as a whole number; anything else counts as no changed column.
    pair.changedColumn = t.mid(dollar + 1).trimmed().toInt();
    for (int i = 1; i <= 16; ++i) {
        // Columns past the end of the heights keep 8; characters after the sixteenth are not read.
        int h = 8;
        if (i <= heights.size()) {
            const QChar ch = heights.at(i - 1);
            if (!ch.isDigit())
                common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
            h = ch.digitValue();
        }
        for (int row = 10; row >= 11 - h; --row)
            pair.first[row - 1][i - 1] = true;
        // A half turn sends column 3 to column 14 and the gap above a column to the bottom: height
        // 4 leaves rows 1 to 6 empty in the first figure, so column 14 gets rows 5 to 10.
        const int other = 17 - i;
        for (int row = 10; row >= h + 1; --row)
            pair.second[row - 1][other - 1] = true;
        // A changed column of 0, or one outside 1 to 16, matches no pass, so the figures stay a
        // fit.
        if (pair.changedColumn != i)
            continue;
        // Only row 10 is filled at height 9; taking it away would leave the column without a cell.
        if (h == 9) {
            pair.second[8][other - 1] = true; // row 9
        } else if (h <= 1) {
            // Height 1 leaves rows 2 to 10; height 0 a full column with no row above it.
            pair.second[h][other - 1] = false;
        } else if (empties()) {
            pair.second[h][other - 1] = false; // row h + 1, the top filled cell
        } else {
            pair.second[h - 1][other - 1] = true; // row h, above the column
        }
    }
    return pair;
}

FrmTest031::FrmTest031()
    : TestWindow(QStringLiteral("FrmTest031"))
{
}

void FrmTest031::loadWindow()
{
    platform::PictureBox* show = PicShow();
    placeItemArea(show, backColor(), kShowWidth, kShowHeight);
    try {
        for (int i = 0; i < 2; ++i) {
            auto* box = new platform::PictureBox(show, QStringLiteral("PicAim(%1)").arg(i));
            box->setBackColor(show->backColor());
            box->setAutoRedraw(true);
            // Both boxes have one size, because drawItem swaps them by changing Left alone while
            // the letters stay at their places.
            box->Move(i == 0 ? 0 : 5760, 960, 4995, 3255);
            box->hide();
            m_picAim[i] = box;
            platform::Label* letter = addPlaceLetter(show, QStringLiteral("lblAim(%1)").arg(i), i, 14);
            letter->Move(i == 0 ? 2340 : 8220, i == 0 ? 4500 : 4560);
            m_lblAim[i] = letter;
            auto* button = new platform::CommandButton(show, QStringLiteral("CmdSel(%1)").arg(i));
            button->setFont(languageFont());
            button->setCaption(GBShow(i == 1 ? QStringLiteral("Y = 匹　配") : QStringLiteral("N = 不匹配")));
            button->Move(i == 1 ? 5580 : 3900, 6240, 1275, 495);
            button->setEnabled(false);
            m_cmdSel[i] = button;
            // Button 1 reaches SelDone as 0 and button 0 as 1, since answerCode returns 1 -
            // option.
            connect(button, &QPushButton::clicked, this, [this, i] { answer(i); });
            // A focused button must not be pressed again from the keyboard.
            connect(button, &QPushButton::released, this, [this] { PicShow()->setFocus(); });
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_LoadIt"), e.number, e.description, QString());
    }
}

QPointF FrmTest031::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

void FrmTest031::drawFigure(int i)
{
    platform::PictureBox* box = m_picAim[i];
    box->Cls();
    if (!m_shown)
        return;
    const FigurePair::Grid& grid = i == 0 ? m_figures.first : m_figures.second;
    box->setFillStyle(platform::FillStyle::Solid);
    box->setFillColor(QColor(0, 0, 128));
    for (int row = 1; row <= 10; ++row) {
        for (int column = 1; column <= 16; ++column) {
            if (!grid[row - 1][column - 1])
                continue; // empty cells are hidden
            // Cells are 315 wide on a pitch of 300, so neighbours overlap by 15 and leave no gap.
            // Column 16 runs from 4550 to 4865, inside the box width of 4995.
            const double x = column * 300 - 250;
            const double y = row * 300 - 250;
            box->Line(x, y, x + 315, y + 315, Qt::white, platform::LineKind::Box);
        }
    }
}

bool FrmTest031::drawItem(const QString& text)
{
    // The first draw puts the first figure left (above one half) or right.
    const bool firstLeft = randomSource().uniform() > 0.5;
    m_figures = figurePair(text, [] { return randomSource().uniform() > 0.5; });
    m_shown = true;
    m_picAim[0]->setLeft(firstLeft ? 0 : 5760);
    m_picAim[1]->setLeft(firstLeft ? 5760 : 0);
    for (int i = 0; i < 2; ++i) {
        // Drawn before the box is shown, so that it appears with the new figure already in it.
        drawFigure(i);
        m_picAim[i]->show();
        m_lblAim[i]->show();
        m_cmdSel[i]->setEnabled(true);
    }
    PicShow()->show();
    PicShow()->setEnabled(true);
    return true;
}

void FrmTest031::answer(int index)
{
    if (!takesInputNow())
        return;
    SelDone(answerCode(index));
}

void FrmTest031::clearItem()
{
    m_shown = false;
    // A failing step is tried again, three times at most; then it is reported and the run goes
    // on without it.
    for (int tries = 1; tries <= kClearTries; ++tries) {
        // Each step only sets a fixed end state, so a new try can start again from box 0. Errors
        // of the first two tries are not reported.
        try {
            for (int i = 0; i < 2; ++i) {
                m_picAim[i]->hide();
                m_lblAim[i]->hide();
                m_cmdSel[i]->setEnabled(false);
                drawFigure(i);
            }
            return;
        } catch (const common::Error& e) {
            if (tries == kClearTries)
                ErrReport(name() + QStringLiteral("_Cmdsel_Click"), e.number, e.description, QString());
        }
    }
}

} // namespace qemtest
