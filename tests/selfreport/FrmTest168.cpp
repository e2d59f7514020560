/*
 * Shows a situation with two opposite reactions and a row of five mark boxes between them, and
 * takes a mouse click as the rating. drawItem splits the item text, lays out the texts and boxes
 * and draws at random which side the first pole stands on. That choice is kept in m_swapped, which
 * both the click handler and the pole highlighting read, so codes and colours follow the poles
 * wherever they stand. Mouse moves pass through hoverBox, which keeps one hovered box in
 * m_hovered. The picture boxes are created once in loadWindow and reused for every item.
 */
#include "tests/selfreport/FrmTest168.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Twips.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <cmath>

QEM_TEST_WINDOW(FrmTest168, qemtest::FrmTest168)

namespace qemtest {

namespace bipolar {

Item splitItem(const QString& text)
{
    // Empty parts are kept, so "a##c" is accepted with an empty first pole, while "a#b" raises.
    // "a#b#c#d" gives the second pole "c#d".
    const QStringList parts = text.split(QLatin1Char('#'));
    if (parts.size() < 3)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // The second pole is everything after the second "#".
    return {parts.at(0), parts.at(1), parts.mid(2).join(QLatin1Char('#'))};
}

// Mirrors the row when the poles are swapped: box 0 gives 4, box 1 gives 3, and the middle box
// gives 2 either way.
int boxCode(int box, bool swapped) { return swapped ? 4 - box : box; }

PoleColors poleColors(int hovered, const QColor& plain)
{
    const QColor outer(255, 220, 230);
    const QColor inner(219, 226, 230);
    // Both sides start plain, and the middle box (2) and no box (-1) leave them so. Box 3 colours
    // only the right side, with the inner shade.
    PoleColors c{plain, plain};
    if (hovered == 0 || hovered == 4)
        (hovered == 0 ? c.left : c.right) = outer;
    else if (hovered == 1 || hovered == 3)
        (hovered == 1 ? c.left : c.right) = inner;
    return c;
}

// 9 characters give 3 / 3 x 2500 = 2500 ms, 36 give 5000 ms.
int tickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 2500)); }

} // namespace bipolar

namespace {

const QString kNormalMark = QStringLiteral("◎");
const QString kHoverMark = QStringLiteral("●");

QFont textFont(double points, bool bold)
{
    QFont f = languageFont();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

FrmTest168::FrmTest168()
    : TestWindow(QStringLiteral("FrmTest168"))
{
}

void FrmTest168::loadWindow()
{
    const double sw = platform::screenWidthTwips();
    Move(0, 0, sw + 300, platform::screenHeightTwips() + 300);
    PicShow()->setBackColor(backColor());
    PicShow()->Move((sw - 11535) / 2, showTop(), 11535, 5775);
    PicShow()->hide();
    for (int i = 0; i < 3; ++i) {
        m_titles[i] = new platform::PictureBox(PicShow(), QStringLiteral("picTitle(%1)").arg(i));
        m_titles[i]->setBackColor(PicShow()->backColor());
        m_titles[i]->hide();
    }
    for (int i = 0; i < kBoxes; ++i) {
        // The boxes are children of PicShow, so their positions count from its corner and hiding
        // it hides them too. Each handler captures its own index i.
        auto* box = new platform::PictureBox(PicShow(), QStringLiteral("PicSel(%1)").arg(i));
        box->setBackColor(PicShow()->backColor());
        box->hide();
        m_boxes[i] = box;
        connect(box, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hoverBox(i); });
        // The pressed mark turns red. The release handler does not set a colour, so the red stays
        // until hoverBox reprints the mark in black.
        connect(box, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) {
            printMark(i, kHoverMark, Qt::red);
        });
        connect(box, &platform::Surface::mouseUp, this, [this, i](int, int, double, double) {
            m_boxes[i]->Cls();
            m_boxes[i]->setCurrentX(150);
            m_boxes[i]->setCurrentY(100);
            m_boxes[i]->Print(kNormalMark); // still in red until the mouse leaves
        });
        // Clicks count only while the window takes input and the box is visible, which clearItem
        // ends by hiding it. The box number is turned into a code with the m_swapped of the item
        // on screen.
        connect(box, &platform::Surface::clicked, this, [this, i] {
            if (takesInputNow() && m_boxes[i]->isVisible())
                SelDone(bipolar::boxCode(i, m_swapped));
        });
    }
    // A move over the bare item area means that no box is hovered, which restores the last mark
    // and both pole colours.
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) { hoverBox(-1); });
}

void FrmTest168::paintStartBackground()
{
    Line(0, 460, ScaleWidth(), PicShow()->Top() + PicShow()->Height() + 300, Qt::white, platform::LineKind::FilledBox);
}

void FrmTest168::placeStartStatus()
{
    // The status row over the item area, waiting for the first item.
    PicItemNum()->setBackColor(backColor());
    // The text is set first because the label's width sizes the field below. Each further field is
    // then placed 380 right of the one before, so the order of the moves matters.
    ItemNumShow(QStringLiteral("Ready to start."), PicItemNum(), LblItemNumber());
    PicItemNum()->Move(PicShow()->Left() + 830, 800, LblItemNumber()->Width() + 30, 350);
    PicItemNum()->show();
    PicTimeLeft()->Move(PicItemNum()->Left() + PicItemNum()->Width() + 380, 770);
    PicTimeLeft()->show();
    PicTM()->Move(PicTimeLeft()->Left() + PicTimeLeft()->Width() + 380, 810, 1800, 240);
    PicTM()->show();
    PicTimeCost()->hide();
    TimeCostShow(0);
}

QPointF FrmTest168::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

void FrmTest168::printMark(int box, const QString& mark, const QColor& color)
{
    platform::PictureBox* b = m_boxes[box];
    b->Cls();
    b->setForeColor(color);
    b->setCurrentX(150);
    b->setCurrentY(100);
    b->Print(mark);
}

void FrmTest168::printPole(int i)
{
    // The index names the pole, not the side: 1 is the item's first pole even when it stands on
    // the right.
    platform::PictureBox* b = m_titles[i];
    b->Cls();
    b->setCurrentX(150);
    b->setCurrentY(100);
    b->Print(m_poles[i]);
}

void FrmTest168::poleHighlight(int box)
{
    const bipolar::PoleColors c = bipolar::poleColors(box, PicShow()->backColor());
    // Translates sides into poles. When swapped, the left box is m_titles[2], so hovering box 0
    // colours the second pole.
    platform::PictureBox* left = m_titles[m_swapped ? 2 : 1];
    platform::PictureBox* right = m_titles[m_swapped ? 1 : 2];
    left->setBackColor(c.left);
    right->setBackColor(c.right);
    // Both texts are printed again on their new background.
    printPole(1);
    printPole(2);
}

void FrmTest168::hoverBox(int box)
{
    // Move events repeat while the mouse stays on a box; this skips the redraw unless the box
    // changes.
    if (box == m_hovered)
        return;
    if (m_hovered >= 0)
        printMark(m_hovered, kNormalMark, Qt::black);
    m_hovered = box;
    if (box >= 0)
        printMark(box, kHoverMark, Qt::black);
    // Leaving the boxes is treated like the middle box, which gives both poles the plain colour.
    poleHighlight(box < 0 ? 2 : box);
}

bool FrmTest168::drawItem(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A text with too few "#" signs raises here, before any of the window's item state has
    // changed.
    const bipolar::Item item = bipolar::splitItem(text);
    m_poles[0] = item.stem;
    m_poles[1] = item.firstPole;
    m_poles[2] = item.secondPole;
    // Forgets the previous item's hover; otherwise hoverBox would ignore the first move over the
    // same box and leave its mark unlit.
    m_hovered = -1;
    const QFont stemFont = textFont(15, true);
    const QFont poleFont = textFont(12, false);
    const QFontMetricsF stemMetrics(stemFont);
    const QFontMetricsF poleMetrics(poleFont);
    const double tw = platform::twipsPerPixelX();
    const double showWidth = PicShow()->Width();

    platform::PictureBox* title = m_titles[0];
    // The font metrics are in pixels, so they are converted to twips. The extra 300 leaves 150 on
    // each side of the text, matching the print position below.
    const double titleWidth = stemMetrics.horizontalAdvance(item.stem) * tw + 300;
    const double titleHeight = stemMetrics.height() * tw + 240;
    title->setBackColor(PicShow()->backColor());
    title->Move((showWidth - titleWidth) / 2, 0, titleWidth, titleHeight);
    title->Cls();
    title->setDrawFont(stemFont);
    title->setForeColor(Qt::black);
    title->setCurrentX(150);
    title->setCurrentY(100);
    title->Print(item.stem);
    // A double rule under the stem.
    title->Line(150, titleHeight - 30, titleWidth - 300, titleHeight + 10, QColor(64, 64, 64), platform::LineKind::FilledBox);
    title->Line(150, titleHeight - 60, titleWidth - 300, titleHeight - 45, QColor(64, 64, 64), platform::LineKind::FilledBox);

    // The left edge of the mark row. For a width of 11535, (11535 - 2160) / 2 = 4687.5 rounds to
    // the even 4688; the five boxes end at 4688 + 2000 = 6688 and the right pole starts at 11535 -
    // 4688 = 6847.
    const double t = common::num::roundHalfEven(common::num::roundHalfEven(showWidth - 2160) / 2);
    const double rowTop = title->Top() + 1500;
    for (int i = 1; i <= 2; ++i) {
        platform::PictureBox* pole = m_titles[i];
        pole->setBackColor(PicShow()->backColor());
        pole->setDrawFont(poleFont);
        pole->setForeColor(Qt::black);
        pole->Move(0, rowTop, poleMetrics.horizontalAdvance(m_poles[i]) * tw + 270, titleHeight);
        printPole(i);
        pole->show();
    }
    // The left pole ends where the first box begins. Its width must already be set, which the loop
    // above has done.
    m_titles[1]->Move(t - m_titles[1]->Width(), rowTop);
    for (int i = 0; i < kBoxes; ++i) {
        platform::PictureBox* box = m_boxes[i];
        box->setBackColor(PicShow()->backColor());
        box->setDrawFont(poleFont);
        box->Move(t + 400 * i, rowTop, 400, titleHeight);
        printMark(i, kNormalMark, Qt::black);
    }
    m_titles[2]->Move(showWidth - t, rowTop);
    m_swapped = randomSource().uniform() > 0.5;
    if (m_swapped) {
        // The first pole takes over the second one's left edge, so it must move before the second
        // pole goes to the left side.
        m_titles[1]->Move(m_titles[2]->Left(), rowTop);
        m_titles[2]->Move(t - m_titles[2]->Width(), rowTop);
    }
    title->show();
    for (platform::PictureBox* box : m_boxes)
        box->show();
    PicShow()->show();
    return true;
}

void FrmTest168::clearItem()
{
    // Only the contents are hidden; PicShow itself stays up, and drawItem shows the boxes again.
    for (platform::PictureBox* b : m_titles) {
        b->Cls();
        b->hide();
    }
    for (platform::PictureBox* b : m_boxes) {
        b->Cls();
        b->hide();
    }
}

void FrmTest168::finishRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    ItemNumShow(QString(QChar(0x3000)), PicItemNum(), LblItemNumber());
    // Closing and pausing are switched off before the data is saved, and the state becomes End
    // only after the save call returns.
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    PicShow()->hide();
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
