/*
 * Runs the picture matching items: eight boxes are created once, then shuffled over eight places
 * for each item. drawItem paints the target and deals the boxes, hovering paints the piece of one
 * box, and a click sends that box's code to SelDone. A box number names a piece and a place number
 * names a position and its letter; m_boxAtPlace links the two. m_hovered holds the one box whose
 * piece is showing, and it has to be cleared before the boxes are dealt again.
 */
#include "tests/cognitive/FrmTest021.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

QEM_TEST_WINDOW(FrmTest021, qemtest::FrmTest021)

namespace qemtest {

namespace {

constexpr double kShowWidth = 7860;
constexpr double kShowHeight = 8085;
constexpr double kBoxWidth = 1620;
constexpr double kBoxHeight = 1125;
// Image sizes come in pixels while the drawing calls here work in twips: a picture 600 pixels wide
// counts as 9000.
constexpr double kTwipsPerPixel = 15;

// The eight places of the boxes inside the target, and the letter each place shows.
constexpr double kPlaces[FrmTest021::kBoxes][2] = {
    {5335, 4635}, {3615, 4635}, {1920, 4635}, {120, 4650}, {5335, 6090}, {3615, 6090}, {1860, 6090}, {105, 6105},
};
// The order follows kPlaces, whose rows run from right to left. Place 3 is the leftmost of the
// upper row and shows A, place 7 the leftmost of the lower row and shows E.
const char kLetters[] = "DCBAHGFE";

} // namespace

FrmTest021::FrmTest021()
    : TestWindow(QStringLiteral("FrmTest021"))
{
}

QPointF FrmTest021::placePosition(int place)
{
    return place >= 0 && place < kBoxes ? QPointF(kPlaces[place][0], kPlaces[place][1]) : QPointF();
}

QChar FrmTest021::placeLetter(int place) { return place >= 0 && place < kBoxes ? QLatin1Char(kLetters[place]) : QChar(); }

// The index is the box number, not the place it stands at. Out of range, or before loadWindow has
// run, the result is null.
platform::PictureBox* FrmTest021::PicAim(int box) const { return box >= 0 && box < m_picAim.size() ? m_picAim[box] : nullptr; }

platform::Label* FrmTest021::Lbl(int box) const { return box >= 0 && box < m_lbl.size() ? m_lbl[box] : nullptr; }

int FrmTest021::boxAtPlace(int place) const { return place >= 0 && place < m_boxAtPlace.size() ? m_boxAtPlace[place] : -1; }

QImage FrmTest021::itemPicture(int item) const
{
    // The cast is there only to reach Img() from a const method; the list is read and not changed.
    FrmTest021* self = const_cast<FrmTest021*>(this);
    // Item numbers index the list directly from 1, so slot 0 is never handed out and an unknown
    // item gives a null image.
    return item >= 1 && item < self->Img().size() ? self->Img().at(item) : QImage();
}

void FrmTest021::loadWindow()
{
    PicShow()->setBackColor(Qt::black);
    PicShow()->Move((platform::screenWidthTwips() - kShowWidth) / 2, 3000, kShowWidth, kShowHeight);
    addPicturePackBar();
    PicPB()->setWidth(0); // the pack's bar is not used
    m_picTarget = new platform::PictureBox(PicShow(), QStringLiteral("PicTarget"));
    m_picTarget->setBackColor(Qt::black);
    m_picTarget->Move(360, 180, 7140, 7485);
    m_picTarget->hide();
    m_picBG = new platform::PictureBox(m_picTarget, QStringLiteral("PicBG"));
    m_picBG->setBackColor(Qt::black);
    m_picBG->Move(0, 360, 7155, 3795);
    m_picRaw = new platform::PictureBox(this, QStringLiteral("PicRaw"));
    m_picRaw->hide();
    // The boxes are children of the target, so a mouse that leaves a box for the space around it
    // reaches one of these two handlers, which hide the piece again.
    connect(m_picTarget, &platform::Surface::mouseMove, this, [this] { AimHoverClear(); });
    connect(m_picBG, &platform::Surface::mouseMove, this, [this] { AimHoverClear(); });
    QFont letterFont(QStringLiteral("Verdana"), 18);
    letterFont.setBold(true);
    for (int b = 0; b < kBoxes; ++b) {
        auto* box = new platform::PictureBox(m_picTarget, QStringLiteral("PicAim(%1)").arg(b));
        box->setBackColor(Qt::black);
        box->Move(kPlaces[b][0], kPlaces[b][1], kBoxWidth, kBoxHeight);
        box->setCursor(Qt::PointingHandCursor);
        box->hide();
        // The letter lies on its box and lets the mouse through to it: moving over or clicking
        // the letter is moving over or clicking the box.
        auto* label = new platform::Label(box, QStringLiteral("Lbl(%1)").arg(b));
        label->setFont(letterFont);
        label->setForeColor(QColor(240, 240, 240));
        label->setTransparent(true);
        label->setAlignment(Qt::AlignCenter);
        label->Move(0, 0, kBoxWidth, kBoxHeight);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The box number is captured by value and stays with the box through every shuffle, so
        // hover and click name the piece and not the place.
        connect(box, &platform::Surface::mouseMove, this, [this, b] { AimHover(b); });
        connect(box, &platform::Surface::clicked, this, [this, b] { PicAimClick(b); });
        m_picAim.append(box);
        m_lbl.append(label);
    }
    m_boxAtPlace = QVector<int>(kBoxes, -1);
    m_hovered = -1;
}

bool FrmTest021::prepareRun()
{
    // The window holds the pictures of at most 36 items: a longer list can never run.
    return checkItemCount(1, kMaxItems);
}

bool FrmTest021::startsWithPicturePack()
{
    PicShow()->show();
    PicShow()->Cls();
    fetchPicturePackInto(PicShow());
    return true;
}

void FrmTest021::GetPic(QString& fileName)
{
    TestWindow::GetPic(fileName);
    // On an abort the target stays hidden and the waiting picture box is left as it is.
    if (runState().StateText == state::Abort)
        return;
    // RunStart: the target takes the place of the waiting text.
    PicShow()->Cls();
    m_picBG->show();
    m_picTarget->show();
}

QPointF FrmTest021::itemNumberPlace() const { return QPointF(PicShow()->Left(), PicShow()->Top() - 360); }

bool FrmTest021::drawItem(const QString& text)
{
    Q_UNUSED(text)
    const int item = runState().CurrentItem;
    // The target is hidden while it is rebuilt, so the member does not see the new picture with
    // the old boxes.
    m_picTarget->hide();
    AimHoverClear();
    SetPic(item);
    RandPicAimPostion();
    m_picTarget->setEnabled(true);
    m_picTarget->show();
    m_picBG->show();
    return true;
}

void FrmTest021::SetPic(int item)
{
    try {
        const QImage picture = itemPicture(item);
        // A missing picture is reported and thrown on, so drawItem stops before it shows the
        // target again.
        if (picture.isNull())
            common::raise(481, QStringLiteral("Invalid picture"));
        m_picRaw->setPicture(picture);
        m_picRaw->Move(0, 0, picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel);
        // The background starts 700 twips left of the target's edge, so that strip of it is cut
        // off.
        m_picBG->setLeft(-700);
        const double w = m_picBG->Width();
        const double h = m_picBG->Height();
        // The pack stores the picture turned over: painted back from the right, it stands right.
        m_picBG->Cls();
        // The negative width, starting at the right edge, mirrors the picture. For a picture 9000
        // twips wide and w of 7155 the source starts at 1845, so its rightmost part is used. A
        // picture narrower than 477 pixels would make that start negative.
        m_picBG->StretchPicture(picture, w, 0, -w, h, picture.width() * kTwipsPerPixel - w, 0, w, h);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SetPic"), e.number, e.description, QString::number(item));
        throw;
    }
}

void FrmTest021::RandPicAimPostion()
{
    try {
        QVector<bool> placed(kBoxes, false);
        for (int place = 0; place < kBoxes; ++place) {
            int box = 0;
            // Draws again until it meets a box not yet placed. Each pass of the outer loop places
            // one box, so a free one is always left and each box is used once.
            do {
                box = GetRndNum(7);
            } while (placed[box]);
            placed[box] = true;
            m_boxAtPlace[place] = box;
            // The letter belongs to the place: the box dealt to place 3 shows A, whichever box it
            // is.
            m_lbl[box]->setCaption(QString(placeLetter(place)));
            m_lbl[box]->show();
            m_picAim[box]->Cls();
            m_picAim[box]->Move(kPlaces[place][0], kPlaces[place][1]);
            m_picAim[box]->raise();
            m_picAim[box]->show();
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_RandPicAimPostion"), e.number, e.description, QString());
        throw;
    }
}

void FrmTest021::AimHover(int box)
{
    try {
        // Mouse moves repeat while the pointer rests on a box, so the box already showing is left
        // alone. Outside a live item no piece is revealed.
        if (box == m_hovered || box < 0 || box >= kBoxes || !isItemLive())
            return;
        // Hiding the previous piece first keeps at most one piece in view, even when the mouse
        // goes straight from box to box.
        AimHoverClear();
        m_lbl[box]->hide();
        AimPaint(box);
        m_hovered = box;
    } catch (...) {
    }
}

void FrmTest021::AimPaint(int box)
{
    // The source is taken from kPlaces[box], the box's own piece, and not from the place where it
    // now stands. For box 0 and a picture 9000 twips wide it starts at 9000 - 5335 - 1620 = 2045
    // from the left and 4635 from the top.
    const QImage picture = itemPicture(runState().CurrentItem);
    platform::PictureBox* aim = m_picAim[box];
    aim->Cls();
    const double w = aim->Width();
    const double h = aim->Height();
    // The piece at place b of the (turned over) picture, turned back and XORed onto black, so
    // it is seen unchanged.
    aim->StretchPicture(picture, w, 0, -w, h, picture.width() * kTwipsPerPixel - kPlaces[box][0] - w, kPlaces[box][1], w, h,
                        platform::BlitOp::SrcInvert);
}

void FrmTest021::AimHoverClear()
{
    try {
        if (m_hovered < 0)
            return;
        m_picAim[m_hovered]->Cls();
        m_lbl[m_hovered]->show();
        m_hovered = -1;
    } catch (...) {
    }
}

void FrmTest021::PicAimClick(int box)
{
    // clearItem disables the target, so a click that arrives after the item is over is dropped
    // here.
    if (box < 0 || box >= kBoxes || !takesInputNow() || !m_picTarget->isEnabled())
        return;
    SelDone(answerCode(box));
}

int FrmTest021::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    const TestRunState& s = runState();
    // Without items the division below would be by zero, so the base interval is returned.
    if (s.ItemCount <= 0)
        return 15000;
    // The tick grows with the position in the run: with 36 items it is 17500 ms at item 18 and
    // 20000 ms at the last.
    return int(common::num::roundHalfEven(15000.0 + double(s.CurrentItem) / s.ItemCount * 5000.0));
}

void FrmTest021::clearItem()
{
    AimHoverClear();
    m_picTarget->setEnabled(false);
    m_picTarget->hide();
}

void FrmTest021::finishRun()
{
    // The plain end without "THE END": the window stays empty but for the item number.
    TestRunState& s = runState();
    s.QuitTries = 99;
    // Both buttons are disabled before the data is saved, and the state turns to End only after
    // SaveMyData has returned.
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    ItemNumShow(QStringLiteral(" "), PicItemNum(), LblItemNumber());
    m_picBG->hide();
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
