/*
 * Draws the test's buttons, status boxes, titles and character grid straight onto platform
 * surfaces in twips, layer upon layer, so a later stroke covers an earlier one and the order of
 * calls inside a painter matters. A label supplies the caption, font and measured size, while the
 * picture box beside it receives the actual ink. The painters share the run record, which holds
 * the current window, the hovered buttons, the elapsed time, the picture scale and the character
 * positions. The character grid has to be laid out before text is shown on it.
 */
#include "tests/engine/TestPainters.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "tests/engine/core/EngineNumeric.h"
#include "platform/Clock.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Wait.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"

#include <cmath>

namespace qemtest {

using platform::LineKind;

namespace {

const QColor kFace(214, 211, 206);
const QColor kSeparator(132, 130, 132);
constexpr int kLevels[11] = {243, 228, 235, 237, 241, 243, 246, 247, 250, 253, 255};

QColor grey(int v)
{
    // Keeps a level less its offset inside the range QColor accepts; outside it the colour would
    // be invalid.
    v = qBound(0, v, 255);
    return QColor(v, v, v);
}

// The gradient face of the buttons; offset darkens every level.
void gradient(platform::Surface* p, double W, double H, int offset)
{
    // Both halves are first filled with the lightest level, then narrow bands are laid over them
    // from the middle outwards. The bands have to follow the fill of their half, or it would cover
    // them.
    const double half = H / 2;
    p->Line(0, 0, W - 20, half, grey(kLevels[10] - offset), LineKind::FilledBox);
    // Five bands of 30 twips climb from the middle and lighten from level 243 to 253, less the
    // offset.
    for (int j = 1; j <= 5; ++j)
        p->Line(0, half - 30 * (j - 1), W - 20, half - 30 * j, grey(kLevels[j + 4] - offset), LineKind::FilledBox);
    p->Line(0, half, W - 20, H, grey(kLevels[10] - offset), LineKind::FilledBox);
    // Nine bands run down from the middle, from 228 to 253, so the darkest stripe lies just under
    // the centre line.
    for (int j = 1; j <= 9; ++j)
        p->Line(0, half + 30 * (j - 1), W - 20, half + 30 * j, grey(kLevels[j] - offset), LineKind::FilledBox);
}

// Leaves the surface with this text colour, so a caller that draws in the surface's own colour
// afterwards has to set it again.
void printAt(platform::Surface* p, const QString& text, const QColor& colour, double x, double y)
{
    p->setForeColor(colour);
    p->setCurrentX(x);
    p->setCurrentY(y);
    p->Print(text);
}

// A picture of the store painted w x h twips, its source read PixelScale times larger.
void paintStore(platform::Surface* p, const QImage& picture, double x, double y, double w, double h)
{
    // With a PixelScale of 1.25, a target of 300 x 330 twips takes its picture from a source area
    // of 375 x 412.5.
    const double s = runState().PixelScale;
    p->PaintPicture(picture, x, y, w, h, 0, 0, w * s, h * s);
}

// Null when no test window is current, so callers test the result before use.
TestWindow* currentWindow() { return runState().CurrentTestForm.data(); }

} // namespace

// Works from the back to the front: background, gradient, caption, frame, corner dots, then the
// key picture with its separators. Moving one of these steps forward would let the next one paint
// over it.
void PicSelDraw(int index, int state, platform::PictureBox* picture, platform::Label* label, bool key)
{
    // The look indexes the background table below, so a value outside 0 to 6 has to be turned away
    // here.
    if (!picture || !label || state < 0 || state > 6)
        return;
    platform::PictureBox* p = picture;
    // The move comes before Left and Top are read, because the caption is placed relative to the
    // label: with a key picture it starts at 620 + 150 = 770 twips, without one at 270.
    label->Move(key ? 620 : 120, 130);
    const double W = p->ScaleWidth();
    const double H = p->ScaleHeight();
    const double L = label->Left();
    const double T = label->Top();
    const QString caption = label->caption();

    static const QColor backgrounds[7] = {QColor(204, 201, 196), Qt::black, kFace, QColor(237, 236, 238),
                                          kFace, kFace, QColor(244, 241, 236)};
    p->setBackColor(backgrounds[state]);
    // Takes over only the label's boldness and size and keeps the surface's font family. The
    // marked and pressed looks print in the font the surface already has.
    if (state != look::Marked && state != look::Pressed) {
        QFont f = p->drawFont();
        f.setBold(label->font().bold());
        f.setPointSizeF(label->font().pointSizeF());
        p->setDrawFont(f);
    }
    // Only these two looks get the gradient; an offset of 30 turns its lightest level from 255
    // into 225. The others stay on the flat background colour.
    if (state == look::Normal)
        gradient(p, W, H, 0);
    else if (state == look::Hover)
        gradient(p, W, H, 30);

    switch (state) {
    // The white copy, 10 twips lower and to the right, is printed first so that the black one lies
    // on top and looks raised.
    case look::Normal:
        printAt(p, caption, Qt::white, L + 160, T + 70);
        printAt(p, caption, Qt::black, L + 150, T + 60);
        break;
    case look::Marked:
        printAt(p, caption, QColor(250, 250, 20), L + 150, T + 60);
        break;
    case look::Hover:
        printAt(p, caption, Qt::black, L + 150, T + 60);
        break;
    // The caption moves 10 twips right and 20 down from its usual place, which makes the button
    // look pushed in.
    case look::Pressed:
        printAt(p, caption, QColor(120, 120, 120), L + 160, T + 80);
        break;
    case look::Disabled:
        printAt(p, caption, QColor(220, 220, 220), L + 160, T + 70);
        printAt(p, caption, kSeparator, L + 150, T + 60);
        break;
    case look::HoverDark:
        printAt(p, caption, QColor(10, 20, 30), L + 150, T + 60);
        break;
    case look::HoverRed:
        printAt(p, caption, QColor(190, 20, 30), L + 150, T + 60);
        break;
    }

    // Frames.
    auto lines = [&](const QColor& c) {
        // Repaints the bottom and right edges, so it has to run after the boxes whose edges it
        // replaces.
        p->Line(10, H - 30, W - 30, H - 30, c);
        p->Line(W - 30, 10, W - 30, H - 30, c);
    };
    switch (state) {
    case look::Marked:
        p->Line(10, 10, W - 30, H - 30, QColor(80, 80, 80), LineKind::Box);
        p->Line(0, 0, W - 10, H - 20, QColor(41, 69, 132), LineKind::Box);
        lines(QColor(180, 180, 180));
        break;
    case look::Pressed:
        p->Line(10, 10, W - 30, H - 30, QColor(80, 80, 80), LineKind::Box);
        p->Line(0, 0, W - 10, H - 20, kFace, LineKind::Box);
        lines(Qt::white);
        break;
    case look::Disabled:
        p->Line(10, 10, W - 30, H - 30, QColor(180, 180, 180), LineKind::Box);
        break;
    // Shared by the normal look and the three hover looks, which differ in background, caption and
    // key picture only.
    default: // raised
        p->Line(30, 30, W - 30, H - 30, QColor(250, 250, 250), LineKind::Box);
        p->Line(10, 10, W - 40, H - 30, Qt::black, LineKind::Box);
        p->Line(10, 10, W - 50, H - 40, QColor(180, 180, 180), LineKind::Box);
        p->Line(0, 0, W - 20, H - 20, kFace, LineKind::Box);
        lines(Qt::black);
        break;
    }
    // Dots in the surrounding colour cover the corners of the frame and make them look rounded.
    // The marked look uses the blue of its own outer frame instead.
    const QColor corner = state == look::Marked ? QColor(41, 69, 132) : kFace;
    p->PSet(10, 10, corner);
    p->PSet(10, H - 30, corner);
    p->PSet(W - 30, 10, corner);
    p->PSet(W - 30, H - 30, corner);

    // The index selects a picture from the store's arrays, so an index outside 0 to 7 gets the
    // button without a key picture.
    if (key && index >= 0 && index < 8) {
        const PictureStore& store = FrmImg();
        // Picture and separators shift along with the pressed caption: the picture by 20 twips
        // each way, the separators by 10.
        if (state == look::Pressed) {
            paintStore(p, store.ImgSelc[index], 220, 210, 300, 330);
            p->Line(570, 160, 570, H - 140, kSeparator);
            p->Line(580, 160, 580, H - 140, Qt::white);
        } else {
            // The marked look matches none of these branches and shows the separators without a
            // picture.
            if (state == look::Disabled)
                paintStore(p, store.ImgSelc[index], 200, 190, 300, 330);
            else if (state == look::HoverRed)
                paintStore(p, store.ImgSelb[index], 200, 190, 300, 330);
            else if (state != look::Marked)
                paintStore(p, store.ImgSela[index], 200, 190, 300, 330);
            const bool off = state == look::Disabled;
            p->Line(560, 150, 560, H - 150, off ? QColor(152, 150, 152) : kSeparator);
            p->Line(570, 150, 570, H - 150, off ? QColor(220, 220, 220) : QColor(Qt::white));
        }
    }
    // Nothing in this function enables the button again, so painting another look over a disabled
    // button leaves it disabled; a caller that wants it back has to enable it.
    if (state == look::Disabled)
        p->setEnabled(false);
    label->setToolTip(QString::number(state));
}

// Look 0 is a complete repaint, look 2 only an overlay on what is already there, and any look
// other than 0, 2, 3 and 4 paints nothing.
void PicSubCmdDraw(int index, int state, platform::PictureBox* picture, platform::Label* label)
{
    if (!picture || !label)
        return;
    if (index == 0)
        index = 1;
    // Comes after 0 has been turned into 1, so only indexes that have pictures go on.
    if (index < 1 || index > 4)
        return;
    platform::PictureBox* p = picture;
    const double W = p->ScaleWidth();
    const double H = p->ScaleHeight();
    const double L = label->Left();
    const double T = label->Top();
    const QString caption = label->caption();
    const PictureStore& store = FrmImg();
    // Elements 0, 1 and 2 are the normal, highlighted and disabled pictures. Commands 1 and 4 have
    // no disabled one and yield a null image for it.
    auto icon = [&](int element) -> QImage {
        switch (index) {
        case 1: return element < 2 ? store.ImgLeft[element] : QImage();
        case 2: return store.ImgHelp[element];
        case 3: return store.ImgCopy[element];
        default: return element < 2 ? store.ImgRight[element] : QImage();
        }
    };
    // A dark line with a white one 10 twips to its right reads as an engraved groove.
    auto separators = [&](double x) {
        p->Line(x, 60, x, H - 60, kSeparator);
        p->Line(x + 10, 60, x + 10, H - 60, Qt::white);
    };
    switch (state) {
    // Also enables the button, which makes this look the way back from look 4.
    case 0:
        p->setBackColor(kFace);
        gradient(p, W, H, 30);
        printAt(p, caption, QColor(50, 50, 50), L + 615, T + 105);
        p->Line(30, 30, W - 30, H - 30, QColor(250, 250, 250), LineKind::Box);
        p->Line(10, 10, W - 40, H - 30, Qt::black, LineKind::Box);
        p->Line(10, 10, W - 50, H - 40, QColor(180, 180, 180), LineKind::Box);
        p->Line(0, 0, W - 20, H - 20, kFace, LineKind::Box);
        p->Line(10, H - 30, W - 30, H - 30, Qt::black);
        p->PSet(10, 10, kFace);
        p->PSet(W - 30, 10, kFace);
        p->setEnabled(true);
        paintStore(p, icon(0), 150, 120, 300, 330);
        separators(510);
        break;
    // Leaves background, gradient and frame alone and only reprints the caption in red with the
    // second picture, so it relies on look 0 having been painted before.
    case 2:
        printAt(p, caption, QColor(220, 0, 0), L + 615, T + 105);
        paintStore(p, icon(1), 150, 120, 300, 330);
        separators(510);
        break;
    // Caption and picture sit 10 twips further right and down than in look 0, and the separators
    // 20 further right, to show the button pressed.
    case 3:
        p->setBackColor(QColor(234, 231, 226));
        printAt(p, caption, Qt::black, L + 625, T + 115);
        p->Line(10, 10, W - 30, H - 30, Qt::black, LineKind::Box);
        p->Line(0, 0, W - 10, H - 20, kFace, LineKind::Box);
        p->Line(10, H - 30, W - 30, H - 30, Qt::white);
        p->Line(W - 30, 10, W - 30, H - 30, Qt::white);
        p->PSet(10, H - 30, kFace);
        p->PSet(W - 30, 10, kFace);
        p->PSet(W - 30, H - 30, kFace);
        paintStore(p, icon(1), 160, 130, 300, 330);
        separators(530);
        break;
    case 4: {
        p->setBackColor(QColor(224, 221, 216));
        printAt(p, caption, Qt::white, L + 625, T + 115);
        printAt(p, caption, kSeparator, L + 615, T + 105);
        p->setEnabled(false);
        const QImage disabled = icon(2);
        // A command without a disabled picture keeps that place empty.
        if (!disabled.isNull())
            paintStore(p, disabled, 150, 120, 300, 330);
        separators(510);
        break;
    }
    default:
        break;
    }
}

// The hover marks are reset even when the window or button is gone, so a stale index cannot be
// carried over to the next window.
void SelHoverClear()
{
    TestRunState& s = runState();
    // Options count from 0, so -1 means no hover here, while the commands below count from 1 and
    // use 0 for it.
    if (s.HoverOption >= 0) {
        if (TestWindow* w = currentWindow()) {
            platform::PictureBox* b = w->PicSel(s.HoverOption);
            // A button disabled while hovered keeps its disabled look; painting it normal would
            // make it appear usable.
            if (b && b->isEnabled())
                PicSelDraw(s.HoverOption, look::Normal, b, w->lblSel(s.HoverOption), true);
        }
        s.HoverOption = -1;
    }
    if (s.HoverCommand > 0) {
        if (FrmFace* face = s.Face.data()) {
            platform::PictureBox* b = face->PicSubCmd(s.HoverCommand);
            if (b && b->isEnabled())
                PicSubCmdDraw(s.HoverCommand, 0, b, face->lblSubCmd(s.HoverCommand));
        }
        s.HoverCommand = 0;
    }
}

// A monotonic clock is unaffected by changes to the system time. LastKeyUpTime has to come from
// this same clock for the comparison in KeySelCheck to hold.
double keyClockSeconds() { return double(platform::clock().monotonicMs()) / 1000.0; }

int KeyToSel(int keyCode)
{
    if (keyCode >= 65 && keyCode <= 71)
        return keyCode - 65;
    if (keyCode >= 97 && keyCode <= 103)
        return keyCode - 97;
    // Lies outside the valid options 0 to 6, so callers can test for it before using the result as
    // an index.
    return 99;
}

bool KeySelCheck(int keyCode, int& option)
{
    TestRunState& s = runState();
    // With a last key at 10.0 seconds, one at 11.4 is refused and one at 11.5 goes on. A refusal
    // here leaves option and KeyOption untouched, and LastKeyUpTime is only read, so recording it
    // is up to the caller.
    if (std::abs(keyClockSeconds() - s.LastKeyUpTime) < 1.5)
        return false;
    // Both are written before the remaining checks, so they can hold 99 or an unavailable option
    // when the function returns false; only the return value tells whether to act on them.
    option = KeyToSel(keyCode);
    s.KeyOption = qint16(option);
    if (option == 99)
        return false;
    TestWindow* w = currentWindow();
    platform::PictureBox* b = w ? w->PicSel(option) : nullptr;
    return b && b->isVisible() && b->isEnabled();
}

void BackStripesDraw(platform::Surface* target)
{
    if (!target)
        return;
    // The stripes are sized by the screen and not by the target, so they also cover a target
    // enlarged up to full screen. A height of 11520 twips gives 192 stripes.
    const double sw = platform::screenWidthTwips();
    const int n = int(common::num::roundHalfEven(platform::screenHeightTwips() / 60));
    const int width = target->drawWidth();
    target->setDrawWidth(2);
    // Each stripe drops 15 twips over the width of the screen, so it slants slightly.
    for (int i = 1; i <= n; ++i)
        target->Line(0, 60.0 * (i - 1), sw, 60.0 * (i - 1) + 15, QColor(240, 240, 240));
    // Restores the caller's pen width, which later drawing on the same surface depends on.
    target->setDrawWidth(width);
}

void TestTitleDraw(platform::Label* title, platform::Surface* picture)
{
    if (!title || !picture)
        return;
    QFont f(QStringLiteral("Verdana"), 9);
    f.setBold(true);
    title->setFont(f);
    title->setAutoSize(true);
    // Set again after font and auto-size so that the width read next is that of the text in this
    // font.
    title->setCaption(title->caption());
    const double lw = title->Width();
    // Centres the title: a picture 9000 wide and a label 3000 wide give x = 3000, and the bar
    // behind it then runs from 1800 to 7200.
    const double x = common::num::roundHalfEven((picture->ScaleWidth() - lw) / 2);
    const int width = picture->drawWidth();
    picture->setDrawWidth(4);
    // Both corners share the same height, so the box collapses into a thick horizontal bar. It is
    // drawn before the title.
    picture->Line(x - 1200, 430, x + lw + 1200, 430, QColor(210, 210, 210), LineKind::Box);
    picture->setDrawWidth(width);
    picture->setDrawFont(f);
    printAt(picture, title->caption(), QColor(190, 190, 190), x, 150);
}

void TestTitleDraw(TestWindow* window, platform::Surface* picture)
{
    // Only the window is tested here; a missing title label is caught by the other overload.
    if (window)
        TestTitleDraw(window->lbltitle(), picture);
}

void ItemNumShow(const QString& text, platform::PictureBox* picture, platform::Label* label)
{
    if (!picture || !label)
        return;
    QFont f(QStringLiteral("Verdana"), 12);
    f.setBold(true);
    label->setFont(f);
    label->setAutoSize(true);
    label->setCaption(text);
    // The box is fitted to the measured label, so the caption has to be set first. The extra 60 x
    // 30 twips leave room for the shadow copy.
    picture->Move(picture->Left(), picture->Top(), label->Width() + 60, label->Height() + 30);
    picture->Cls();
    picture->setDrawFont(label->font());
    printAt(picture, text, Qt::white, 10, 10);
    printAt(picture, text, label->foreColor(), 0, 0);
}

// The caption is printed twice, black on the box and white on the bar lying over it, so the
// letters change colour where the bar ends.
void TimeLeftShow(double percent)
{
    TestWindow* w = currentWindow();
    if (!w)
        return;
    percent = qBound(0.0, percent, 100.0);
    platform::PictureBox* box = w->PicTimeLeft();
    platform::PictureBox* bar = w->PB();
    platform::Label* label = w->lblTimeLeft();
    if (!box || !bar || !label)
        return;
    const QString caption = runState().TimeLeftLabel + QLatin1Char(' ') + numberText(percent) + QLatin1Char('%');
    label->setAutoSize(true);
    label->setCaption(caption);
    const double W = box->ScaleWidth();
    const double H = box->ScaleHeight();
    const double x = (W - label->Width()) / 2;
    box->setBackColor(Qt::white);
    box->setDrawFont(label->font());
    printAt(box, caption, Qt::black, x, 80);
    box->Line(10, 0, W - 20, 0, Qt::black);
    box->Line(0, 10, 0, H - 20, Qt::black);
    box->Line(10, H - 20, W - 20, H - 20, Qt::black);
    box->Line(W - 20, 10, W - 20, H - 20, Qt::black);
    // Reads the window's colour at the box's corner so that the corner dots below blend into it
    // and the box looks rounded. Where no valid colour can be read, the window's background colour
    // serves instead.
    QColor under = w->Point(box->Left(), box->Top());
    if (!under.isValid())
        under = w->backColor();
    box->PSet(0, 0, under);
    box->PSet(0, H - 20, under);
    box->PSet(W - 10, 0, under);
    box->PSet(W - 10, H - 20, under);
    // The 60 twips are the margins of 30 on both sides: half of a 6000 wide box gives 2940. Close
    // to zero percent the result turns negative, and the bar then keeps its previous position and
    // width.
    const double barWidth = percent * W / 100 - 60;
    if (barWidth >= 0)
        bar->Move(30, 30, barWidth, H - 60);
    bar->setBackColor(QColor(189, 182, 173));
    bar->setDrawFont(label->font());
    // The bar starts at (30, 30) inside the box, so taking 30 off both coordinates puts this text
    // exactly over the black one.
    printAt(bar, caption, Qt::white, x - 30, 50);
}

QString timeCostText(double seconds)
{
    // Rounds to whole seconds first, so 3725.4 becomes 3725 and reads 01:02:05. An exact half goes
    // to the even second: 2.5 counts as 2.
    const qint64 t = qint64(common::num::roundHalfEven(seconds));
    auto two = [](qint64 n) { return (QStringLiteral("00") + QString::number(n)).right(2); };
    return two(t / 3600) + QLatin1Char(':') + two((t % 3600) / 60) + QLatin1Char(':') + two(t % 60);
}

void TimeCostShow(double seconds)
{
    TestRunState& s = runState();
    // The argument is the time since the last call, not a total. It is added before the window is
    // looked up, so time also counts while no window can show it.
    s.ElapsedSeconds += seconds;
    TestWindow* w = currentWindow();
    if (!w || !w->PicTimeCost() || !w->LblTimeCost())
        return;
    const QString caption = timeCostText(s.ElapsedSeconds);
    QFont f(QStringLiteral("Verdana"), 10);
    f.setBold(true);
    platform::Label* label = w->LblTimeCost();
    label->setFont(f);
    label->setAutoSize(true);
    label->setCaption(caption);
    platform::PictureBox* box = w->PicTimeCost();
    // The box takes the width just measured for the label, so font and caption have to be set
    // before this.
    box->Move(box->Left(), box->Top(), label->Width(), -1);
    box->setBackColor(Qt::white);
    box->setDrawFont(f);
    printAt(box, caption, QColor(120, 120, 120), 0, 40);
}

void FeedbackShow(const QString& text, platform::Label* label, platform::PictureBox* picture)
{
    if (!label || !picture)
        return;
    const QString shown = GBShow(text);
    // The text is measured in the same font it is later printed in, otherwise the frames would not
    // fit around it.
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(false);
    label->setFont(f);
    label->setAutoSize(true);
    label->setCaption(shown);
    const double lw = label->Width();
    const double lh = label->Height();
    const double x = common::num::roundHalfEven((picture->ScaleWidth() - lw) / 2);
    // A quarter of the free height goes above the text: a picture 4000 high with a label of 400
    // gives y = 900.
    const double y = common::num::roundHalfEven((picture->ScaleHeight() - lh) / 4);
    // With a solid fill style the boxes come out filled. The white one reaches 120 twips further
    // on each side than the red one drawn over it, which leaves a white border. The fill settings
    // stay on the picture afterwards.
    picture->setFillStyle(platform::FillStyle::Solid);
    picture->setFillColor(Qt::white);
    picture->Line(x - 240, y - 240, x + lw + 240, y + lh + 240, Qt::white, LineKind::Box);
    picture->setFillColor(QColor(200, 0, 0));
    picture->Line(x - 120, y - 120, x + lw + 120, y + lh + 120, Qt::white, LineKind::Box);
    picture->setDrawFont(f);
    printAt(picture, shown, Qt::white, x, y);
}

// The position applies to the words only; the circle behind them has a fixed place.
void TheEndShow(platform::PictureBox* picture, double x, double y)
{
    if (!picture)
        return;
    picture->Cls();
    const int width = picture->drawWidth();
    picture->setDrawWidth(40);
    picture->Circle(4000, 2000, 1000, QColor(240, 240, 240));
    picture->setDrawWidth(width);
    QFont f(QStringLiteral("Arial"), 49);
    f.setBold(true);
    picture->setDrawFont(f);
    printAt(picture, QStringLiteral("THE END"), QColor(220, 220, 220), x, y);
}

void ItemWordsPlaceSet(int perRow, int gap)
{
    try {
        TestRunState& s = runState();
        if (TestWindow* w = currentWindow(); w && w->PicShow())
            w->PicShow()->setAutoRedraw(true);
        // Fills ten rows with positions counted from 1. With perRow 10 and gap 100, character 12
        // is the second of row 2 and lands at x = 1 * 430 + 580 = 1010 and y = 650.
        for (int r = 1; r <= 10; ++r) {
            for (int j = perRow * (r - 1) + 1; j <= perRow * r; ++j) {
                // The position list needs more than 10 * perRow entries, as entry 0 is not used.
                // When it is too short the error is reported below, and the cells already set keep
                // their new values.
                if (j < 1 || j >= s.WordX.size())
                    common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
                s.WordX[j] = (j - perRow * (r - 1) - 1) * 430 + 580;
                s.WordY[j] = (r - 1) * (gap + 550);
            }
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ItemWordsPlaceSet"), e.number, e.description, QString());
    }
}

void ItemWordsShow(const QString& text)
{
    TestWindow* w = currentWindow();
    if (!w || !w->PicShow())
        return;
    platform::PictureBox* p = w->PicShow();
    const TestRunState& s = runState();
    p->Cls();
    QFont f = languageFont();
    f.setPointSizeF(19);
    f.setBold(true);
    p->setDrawFont(f);
    // Stops at the end of the text or of the grid, whichever comes first, so characters beyond the
    // last position are not drawn.
    for (int i = 1; i <= text.size() && i < s.WordX.size(); ++i) {
        const QString c = text.mid(i - 1, 1);
        // The private-use mark some windows put before or after a text takes its place on the
        // grid and draws nothing.
        if (c.at(0) == QChar(0xE5E5))
            continue;
        // The grey shadow goes down first so that the black character covers it.
        printAt(p, c, QColor(210, 210, 210), s.WordX[i] + 10, s.WordY[i] + 10);
        printAt(p, c, Qt::black, s.WordX[i], s.WordY[i]);
        platform::pump();
    }
}

// Pads rows with full-width spaces so that a row does not begin with one of the listed marks. A
// perRow of zero or less is reported and gives an empty text.
QString WordsWrap(const QString& text, int perRow)
{
    try {
        if (perRow <= 0)
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        static const QString marks = QStringLiteral("，。；—？！“”…、/（");
        QString t = text;
        // The length is read anew for every row because the inserts below make the text longer;
        // the 64-bit product keeps the comparison from overflowing.
        for (int b = 1; qint64(perRow) * b < t.size(); ++b) {
            const int s = perRow * b; // 1-based position of the row's last character
            // Index s is the first character of the next row. If it is a mark, a space before the
            // row's last character pushes that one down: with perRow 5, "ABCDE，F" becomes "ABCD",
            // a space, then "E，F". If the character pushed down is a mark too, a second space
            // follows and then heads the next row, which ends the loop.
            while (s < t.size() && marks.contains(t.at(s)))
                t.insert(s - 1, QChar(0x3000));
        }
        // At most eight rows are kept, so perRow 5 returns no more than 40 characters.
        return t.left(perRow * 8);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("WordsWrap"), e.number, e.description, text);
    }
    return QString();
}

void DrawTitle(platform::Surface* picture, const QString& text, long long style)
{
    if (!picture)
        return;
    static const QColor fills[9] = {QColor(126, 165, 195), QColor(130, 151, 78), QColor(204, 123, 139),
                                    QColor(79, 128, 149),  QColor(109, 98, 156), QColor(42, 141, 192),
                                    QColor(57, 89, 156),   QColor(74, 142, 206), QColor(75, 142, 201)};
    QColor fill;
    // Above 9 the style is itself a colour number. Smaller values pick from the table, where a
    // negative one counts as 0 and 9 as 8.
    if (style > 9)
        fill = platform::colorFromNumber(style);
    else
        fill = fills[qBound(0LL, style, 8LL)];
    platform::Surface* p = picture;
    const double W = p->ScaleWidth();
    const double H = p->ScaleHeight();
    p->Cls();
    p->setAutoRedraw(true);
    p->setFillStyle(platform::FillStyle::Solid);
    p->setFillColor(fill);
    // The solid fill style set above makes this box the coloured title band; the edges, the icon
    // and the text are drawn over it.
    p->Line(0, 0, W, 360, QColor(221, 221, 221), LineKind::Box);
    p->Line(10, 360, W - 40, 360, QColor(132, 130, 132));
    p->Line(0, 370, W - 20, 370, QColor(66, 65, 66));
    p->Line(W - 50, 10, W - 50, 370, QColor(132, 130, 132));
    p->Line(W - 30, 0, W - 30, 370, QColor(66, 65, 66));
    for (double x : {150.0, 230.0, 300.0})
        p->Line(x, 0, x, 10, QColor(66, 65, 66), LineKind::Box);
    for (double x : {160.0, 240.0, 310.0})
        p->Line(x, 0, x, 20, QColor(221, 221, 221), LineKind::Box);
    // From here down to the bottom edge come the lines of the body: white at the top and left,
    // grey at the bottom and right, for a raised look.
    p->Line(0, 390, W, 390, Qt::white);
    p->Line(0, 400, 0, H, Qt::white);
    p->Line(0, H - 40, W, H - 40, QColor(128, 128, 128));
    p->Line(W - 50, 400, W - 50, H, QColor(128, 128, 128));
    paintStore(p, FrmImg().ImgIcoSmall, 90, 90, 365, 365);
    QFont f = languageFont();
    f.setPointSizeF(9);
    f.setBold(false);
    p->setDrawFont(f);
    // The shadow takes its colour from the fill's number less 9999, so it follows the chosen
    // style. The light text goes on top, 20 twips higher and further left.
    printAt(p, text, platform::colorFromNumber(platform::colorNumber(fill) - 9999), 500, 120);
    printAt(p, text, QColor(220, 220, 222), 480, 100);
}

} // namespace qemtest
