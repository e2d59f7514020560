/*
 * Draws random figures of four brick layers, derives wrong answer tiles that look different from
 * the right one, and paints the figure and its side views. Layer 0 is the lowest in the drawing
 * and layer 3 the highest. UsedFigures::draw redraws layers until their signature is new for the
 * kind, and makeOptions compares tiles by view signatures instead, which merge shapes a side
 * cannot tell apart. The signatures are kept in strings between "#" marks. Painting goes from the
 * lowest layer up and from rear to front, so that nearer bricks cover those behind.
 */
#include "tests/speeded/CubeFigure.h"

#include "common/Numeric.h"
#include "platform/PictureBox.h"
#include "tests/engine/PicRotate.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <QSet>

namespace qemtest::cube {

namespace {

// A list that holds every number would be redrawn for ever.
constexpr int kMaxDraws = 10000;

// The marks on both sides make a search match whole entries: "#1#" is not found in "#12#".
QString listed(const QString& text) { return QLatin1Char('#') + text + QLatin1Char('#'); }

// Both ends are included. A last of -1 counts nothing, which is what layerAccepted needs for
// position 0.
int count(const Layers& layers, int first, int last, int shape)
{
    int n = 0;
    for (int i = first; i <= last; ++i)
        n += layers[i] == shape ? 1 : 0;
    return n;
}

int partials(const Layers& layers, int first, int last)
{
    int n = 0;
    for (int i = first; i <= last; ++i)
        n += isPartial(layers[i]) ? 1 : 0;
    return n;
}

// The brick's faces: the front, the top and the right side, as polygons of the sprite.
struct BrickFaces {
    QSize size;
    QPolygon front, top, side;
};

BrickFaces faces(bool crosswise)
{
    // Each size is one more than the largest coordinate, 86 and 36 giving 87 x 37, because the
    // outline is drawn on the end points too.
    BrickFaces f;
    if (!crosswise) {
        // Lengthwise: 70 pixels of front, half the depth drawn 17 pixels up and right.
        f.size = QSize(87, 37);
        f.front << QPoint(0, 17) << QPoint(69, 17) << QPoint(69, 36) << QPoint(0, 36);
        f.top << QPoint(0, 17) << QPoint(17, 0) << QPoint(86, 0) << QPoint(69, 17);
        f.side << QPoint(69, 17) << QPoint(86, 0) << QPoint(86, 19) << QPoint(69, 36);
    } else {
        // Crosswise: half the front, the whole depth drawn 33 pixels up and 35 right.
        f.size = QSize(70, 53);
        f.front << QPoint(0, 33) << QPoint(34, 33) << QPoint(34, 52) << QPoint(0, 52);
        f.top << QPoint(0, 33) << QPoint(35, 0) << QPoint(69, 0) << QPoint(34, 33);
        f.side << QPoint(34, 33) << QPoint(69, 0) << QPoint(69, 19) << QPoint(34, 52);
    }
    return f;
}

struct BrickPictures {
    QImage sprite;
    QImage mask;
};

BrickPictures makeBrick(bool crosswise)
{
    const BrickFaces f = faces(crosswise);
    BrickPictures b;
    b.mask = QImage(f.size, QImage::Format_RGB32);
    b.mask.fill(Qt::white);
    b.sprite = QImage(f.size, QImage::Format_RGB32);
    b.sprite.fill(Qt::black);
    {
        QPainter p(&b.mask);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        for (const QPolygon* face : {&f.front, &f.top, &f.side})
            p.drawPolygon(*face);
    }
    {
        // The block ends the painter before the loop below changes single pixels; an image should
        // not be altered directly while a painter is active on it.
        QPainter p(&b.sprite);
        p.setPen(QColor(40, 40, 40));
        const std::pair<const QPolygon*, QColor> painted[] = {
            {&f.front, QColor(250, 250, 250)}, {&f.top, QColor(226, 226, 226)}, {&f.side, QColor(178, 178, 178)}};
        for (const auto& [face, colour] : painted) {
            p.setBrush(colour);
            p.drawPolygon(*face);
        }
    }
    // The sprite is black wherever the mask keeps what lies under the brick.
    for (int y = 0; y < f.size.height(); ++y)
        for (int x = 0; x < f.size.width(); ++x)
            if (b.mask.pixel(x, y) != qRgb(0, 0, 0))
                b.sprite.setPixel(x, y, qRgb(0, 0, 0));
    return b;
}

const BrickPictures& brick(bool crosswise)
{
    // Each picture is built on the first call and then kept, so the references handed out by
    // brickSprite and brickMask stay valid.
    static const BrickPictures lengthwise = makeBrick(false);
    static const BrickPictures cross = makeBrick(true);
    return crosswise ? cross : lengthwise;
}

// The shape that looks the same as `shape` from the side (a full box from the left for every
// crosswise layer, from the back for every lengthwise one).
int seenAs(int shape, int side)
{
    // viewBoxes gives 6 to 9 the same band from 0 to 4 on this side, so they must share one code.
    // The two functions have to be changed together.
    if (side == side::Left && (shape == 7 || shape == 8 || shape == 9))
        return 6;
    if (side == side::Back && (shape == 3 || shape == 4 || shape == 5))
        return 2;
    return shape;
}

} // namespace

// Shapes 2 and 6 are the layers of two bricks, lengthwise and crosswise; the partial shapes have
// one brick.
bool isFull(int shape) { return shape == 2 || shape == 6; }

bool isPartial(int shape) { return shape >= 3 && shape <= 9 && shape != 6; }

// Gives a number from 1 to n that is not in the list. The list must leave at least one number
// free: after kMaxDraws failed tries the last draw is returned although it is listed.
int GetRndNumNew(const QString& list, int n)
{
    int r = 1;
    for (int i = 0; i < kMaxDraws; ++i) {
        r = 1 + GetRndNum(n - 1);
        if (!list.contains(listed(QString::number(r))))
            break;
    }
    return r;
}

// Tells whether a shape may go at a position, given the layers under it. Only entries below the
// position are read, so fitsKind can pass a finished figure and drawLayers a half-filled one.
bool layerAccepted(int kind, int position, int shape, const Layers& below)
{
    const bool last = position == 3;
    const int sixes = count(below, 0, position - 1, 6);
    const int parts = partials(below, 0, position - 1);
    switch (kind) {
    case 4:
        return isPartial(shape);
    case 5:
        // Kind 5 ends with exactly one 6, never in the lowest layer: a second is refused here, and
        // the last layer must be a 6 if none came before.
        if (shape == 6)
            return position > 0 && sixes == 0;
        return isPartial(shape) && !(last && sixes == 0);
    case 6:
        // Kind 6 ends with two 6s and two partial layers. Each is capped at two, so four layers
        // can only split evenly; 3, 6, 6 leaves just a partial shape for the top.
        if (shape == 6)
            return position > 0 && sixes < 2;
        return isPartial(shape) && parts < 2;
    case 7:
        // Kind 7 has exactly one partial layer. If the first three are full, the last is refused
        // unless it is partial.
        if (isPartial(shape))
            return parts == 0;
        return isFull(shape) && !(last && parts == 0);
    case 8:
        return isFull(shape);
    default:
        return true;
    }
}

bool fitsKind(int kind, const Layers& layers)
{
    for (int i = 0; i < 4; ++i)
        if (!layerAccepted(kind, i, layers[i], layers))
            return false;
    return true;
}

Layers drawLayers(int kind)
{
    Layers layers{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // Every kind leaves each layer at least one shape, so this ends; the bound only guards a
        // broken random source.
        int shape = 0;
        for (int tries = 0; tries < kMaxDraws; ++tries) {
            // The draw of 1 to 8 is shifted to the shapes 2 to 9.
            shape = 1 + GetRndNumNew(QString(), 8);
            if (layerAccepted(kind, i, shape, layers))
                break;
        }
        layers[i] = shape;
    }
    return layers;
}

QString shapeSignature(int kind, const Layers& layers)
{
    QString text;
    switch (kind) {
    case 4:
    case 5:
    case 7:
    case 8:
        for (int shape : layers)
            text += QString::number(shape);
        return text;
    case 6:
        // Where the 6s lie is left out, so 3, 6, 6, 8 and 3, 6, 8, 6 both give "6638" and count as
        // one figure.
        text = QStringLiteral("66");
        for (int shape : layers)
            if (shape != 6)
                text += QString::number(shape);
        return text;
    default:
        // An empty signature tells UsedFigures::draw not to track the kind.
        return text;
    }
}

// Tries all 8 x 8 x 8 x 8 = 4096 layer sets and counts the different signatures, once per kind.
// Kind 8 gives 2 to the fourth, 16, and kind 6 gives 6 x 6 = 36. The count follows layerAccepted
// and shapeSignature, so a changed rule needs no table here.
int signatureCount(int kind)
{
    static QHash<int, int> counts;
    if (const auto it = counts.constFind(kind); it != counts.cend())
        return *it;
    QSet<QString> signatures;
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b)
            for (int c = 2; c <= 9; ++c)
                for (int d = 2; d <= 9; ++d) {
                    const Layers layers{a, b, c, d};
                    if (fitsKind(kind, layers))
                        signatures.insert(shapeSignature(kind, layers));
                }
    counts.insert(kind, int(signatures.size()));
    return int(signatures.size());
}

QString& UsedFigures::listOf(int kind)
{
    for (auto& entry : m_used)
        if (entry.first == kind)
            return entry.second;
    // The returned reference points into m_used, and a later append may move the entries, so a
    // caller must not hold it across another listOf call.
    m_used.append({kind, QString()});
    return m_used.last().second;
}

bool UsedFigures::contains(int kind, const QString& signature) const
{
    for (const auto& entry : m_used)
        if (entry.first == kind)
            return entry.second.contains(listed(signature));
    return false;
}

Layers UsedFigures::draw(int kind, QString* signature)
{
    QString& used = listOf(kind);
    Layers layers = drawLayers(kind);
    QString text = shapeSignature(kind, layers);
    // Each used figure adds two "#", hence the halving: for kind 8 the list is cleared once it
    // holds 32 marks, or 16 figures. Without the clearing, the loop below would find no new
    // signature and run to its bound.
    if (!text.isEmpty()) {
        // A kind whose figures have all been shown starts over.
        if (used.count(QLatin1Char('#')) / 2 >= signatureCount(kind))
            used.clear();
        for (int tries = 0; tries < kMaxDraws && used.contains(listed(text)); ++tries) {
            layers = drawLayers(kind);
            text = shapeSignature(kind, layers);
        }
        used += listed(text);
    }
    if (signature)
        *signature = text;
    return layers;
}

// Reads from the top layer down: layers 2, 3, 4, 5 give "5432". optionCodesRecord writes the same
// layers from the bottom up, as "2345.".
QString optionSignature(const Layers& layers)
{
    return QStringLiteral("%1%2%3%4").arg(layers[3]).arg(layers[2]).arg(layers[1]).arg(layers[0]);
}

// Seen from the left, layers 7, 2, 9, 3 become 6, 2, 6, 3 and give "3626".
QString viewSignature(const Layers& layers, int side)
{
    Layers seen = layers;
    for (int& shape : seen)
        shape = seenAs(shape, side);
    return optionSignature(seen);
}

QVector<Layers> makeOptions(const Layers& truth, int side)
{
    QVector<Layers> options(6, Layers{0, 0, 0, 0});
    options[0] = truth;
    // For any other side the five remaining tiles stay at shape 0, for which viewBoxes and
    // layerBricks return nothing.
    if (side != side::Left && side != side::Back)
        return options;
    const bool left = side == side::Left;
    const int kept = left ? 5 : 9;
    // The family holds the one-brick shapes that can be told apart from this side. The other
    // one-brick shapes look full from here and are treated as fullChange.
    const QString family = left ? QStringLiteral("345") : QStringLiteral("789");
    const int fullChange = left ? 6 : 2;
    // Options are told apart by what their views show, so that no wrong tile looks like the
    // right one: the list holds the view signatures.
    QString list = listed(viewSignature(truth, side));
    Layers shapes = truth;
    for (int t = 1; t <= 5; ++t) {
        // Reset for each tile, not for each try. The first try leaves the first layer of the kept
        // shape as it is; if that tile's view is already listed, later tries redraw this layer
        // too.
        bool keep = false;
        Layers option{0, 0, 0, 0};
        // Even when every layer has only the choice of 2 or 6 there are 16 different views, enough
        // for the right tile and five wrong ones.
        for (int tries = 0; tries < kMaxDraws; ++tries) {
            for (int i = 0; i < 4; ++i) {
                int& s = shapes[i];
                if (s == kept && !keep) {
                    option[i] = kept;
                    keep = true;
                } else if (family.contains(QString::number(s))) {
                    // The draw of 1 to 3 becomes an index from 0 to 2, and the digit found there
                    // is the new shape.
                    option[i] = family.at(GetRndNumNew(QString(), 3) - 1).digitValue();
                } else {
                    if (s != 2 && s != 6)
                        s = fullChange;
                    option[i] = QStringLiteral("26").at(GetRndNumNew(QString(), 2) - 1).digitValue();
                }
            }
            if (!list.contains(listed(viewSignature(option, side))))
                break;
        }
        // Listing each finished tile keeps the wrong tiles different from one another as well as
        // from the right one.
        list += listed(viewSignature(option, side));
        options[t] = option;
    }
    return options;
}

QString optionCodesRecord(const QVector<Layers>& options)
{
    QString record;
    for (const Layers& option : options)
        record += QStringLiteral("%1%2%3%4.").arg(option[0]).arg(option[1]).arg(option[2]).arg(option[3]);
    return record;
}

QVector<QRect> viewBoxes(int shape, int side, int row)
{
    // Boxes in grid units from (x1, y1) to (x2, y2), given as QRect(x1, y1, width, height).
    auto band = [row](int x1, int x2) { return QRect(x1, row, x2 - x1, 1); };
    // A brick is 4 units long and 2 wide. The left and back views place it in the given row, while
    // the bottom view uses the whole 4 x 4 grid and ignores the row.
    switch (side) {
    case side::Left:
        switch (shape) {
        case 2: return {band(0, 2), band(2, 4)};
        case 3: return {band(0, 2)};
        case 4: return {band(2, 4)};
        case 5: return {band(1, 3)};
        case 6: case 7: case 8: case 9: return {band(0, 4)};
        default: return {};
        }
    case side::Back:
        switch (shape) {
        case 2: case 3: case 4: case 5: return {band(0, 4)};
        case 6: return {band(0, 2), band(2, 4)};
        // From the back, left and right change places: 7, which layerBricks puts at x 0, appears
        // at 2 to 4.
        case 7: return {band(2, 4)};
        case 8: return {band(0, 2)};
        case 9: return {band(1, 3)};
        default: return {};
        }
    case side::Bottom:
        switch (shape) {
        case 2: return {QRect(0, 0, 4, 2), QRect(0, 2, 4, 2)};
        case 3: return {QRect(0, 2, 4, 2)};
        case 4: return {QRect(0, 0, 4, 2)};
        case 5: return {QRect(0, 1, 4, 2)};
        case 6: return {QRect(0, 0, 2, 4), QRect(2, 0, 2, 4)};
        case 7: return {QRect(0, 0, 2, 4)};
        case 8: return {QRect(2, 0, 2, 4)};
        case 9: return {QRect(1, 0, 2, 4)};
        default: return {};
        }
    default:
        return {};
    }
}

QVector<Brick> layerBricks(int shape, int level)
{
    const double b = level;
    switch (shape) {
    // The rear brick comes first so that the front one is painted over it. One step to the rear is
    // 1 right and 1 up; at level 4 the two lie at (1, 3) and (0, 4), which brickPixel turns into
    // (117, 151) and (100, 168).
    case 2: return {{false, 1, b - 1}, {false, 0, b}};
    case 3: return {{false, 1, b - 1}};
    case 4: return {{false, 0, b}};
    case 5: return {{false, 0.5, b - 0.5}};
    case 6: return {{true, 0, b - 1}, {true, 2, b - 1}};
    case 7: return {{true, 0, b - 1}};
    case 8: return {{true, 2, b - 1}};
    case 9: return {{true, 1, b - 1}};
    default: return {};
    }
}

// Halves go to the even pixel: shape 5 at level 4 lies at (0.5, 3.5), so 108.5 becomes 108 and
// 159.5 becomes 160.
QPoint brickPixel(double x, double y)
{
    return QPoint(int(common::num::roundHalfEven(100 + 17 * x)), int(common::num::roundHalfEven(100 + 17 * y)));
}

const QImage& brickSprite(bool crosswise) { return brick(crosswise).sprite; }

const QImage& brickMask(bool crosswise) { return brick(crosswise).mask; }

void SpriteBlt(platform::PictureBox* box, const QPoint& at, bool crosswise)
{
    const BrickPictures& b = brick(crosswise);
    const platform::ScaleMode mode = box->scaleMode();
    box->setScaleMode(platform::ScaleMode::Pixels);
    // The mask must go first. Its black area clears the brick's outline and its white leaves the
    // rest, and then the sprite is combined by OR, its black surroundings changing nothing. In the
    // other order the mask would wipe out the brick.
    box->PaintPicture(b.mask, at.x(), at.y(), -1, -1, 0, 0, -1, -1, platform::BlitOp::SrcAnd);
    box->PaintPicture(b.sprite, at.x(), at.y(), -1, -1, 0, 0, -1, -1, platform::BlitOp::SrcPaint);
    box->setScaleMode(mode);
}

void FigureDraw(platform::PictureBox* box, const Layers& layers)
{
    box->setScaleMode(platform::ScaleMode::Pixels);
    box->Cls();
    box->setDrawWidth(1);
    box->setDrawMode(platform::DrawMode::CopyPen);
    box->setDrawStyle(platform::DrawStyle::Dot);
    box->Line(0, 337, 337, 0, Qt::black);
    box->Line(0, 186, 900, 186, Qt::black);
    box->setDrawStyle(platform::DrawStyle::Solid);
    // Layer 0 gets level 4, the lowest place, and is painted first, so each higher layer covers
    // the top of the one beneath. SpriteBlt puts the pixel scale back after each brick.
    for (int i = 0; i < 4; ++i)
        for (const Brick& b : layerBricks(layers[i], 4 - i))
            SpriteBlt(box, brickPixel(b.x, b.y), b.crosswise);
    box->setScaleMode(platform::ScaleMode::Twips);
}

void ViewFaceDraw(platform::PictureBox* face, const Layers& layers, int side)
{
    face->setScaleMode(platform::ScaleMode::Twips);
    // The last view was made the box's picture for its turn: it goes first.
    face->setPicture(QImage());
    face->Cls();
    face->setDrawWidth(3);
    face->setDrawStyle(platform::DrawStyle::Solid);
    face->setDrawMode(platform::DrawMode::CopyPen);
    face->setFillColor(Qt::white);
    face->setFillStyle(platform::FillStyle::Solid);
    for (int i = 0; i < 4; ++i) {
        // Row 3 - i puts layer 0 in the bottom row of a side view.
        for (const QRect& r : viewBoxes(layers[i], side, 3 - i)) {
            const QPointF a = facePoint(r.left(), r.top());
            // Left plus width gives the true far edge; QRect::right() would be one unit short.
            const QPointF b = facePoint(r.left() + r.width(), r.top() + r.height());
            face->Line(a.x(), a.y(), b.x(), b.y(), Qt::black, platform::LineKind::Box);
        }
    }
    // Width and fill style are set back so that later drawing on this box does not come out thick
    // or filled.
    face->setDrawWidth(1);
    face->setFillStyle(platform::FillStyle::Transparent);
}

void ViewArrowDraw(platform::PictureBox* box, int side)
{
    struct Arrow {
        int side;
        QLine shaft, head1, head2;
        QPoint label;
        const char16_t* text;
    };
    static const Arrow arrows[] = {
        {side::Left, QLine(-3, 151, 80, 151), QLine(75, 146, 80, 151), QLine(75, 156, 80, 151), QPoint(7, 131), u"左侧面 left"},
        {side::Bottom, QLine(151, 285, 151, 220), QLine(146, 225, 151, 220), QLine(156, 225, 151, 220), QPoint(161, 265), u"下侧面 bottom"},
        {side::Back, QLine(262, 40, 222, 80), QLine(222, 72, 222, 80), QLine(230, 80, 222, 80), QPoint(252, 50), u"后侧面 back"},
    };
    // A side without an entry draws nothing and leaves the box's settings untouched.
    for (const Arrow& a : arrows) {
        if (a.side != side)
            continue;
        box->setScaleMode(platform::ScaleMode::Pixels);
        box->setDrawWidth(3);
        box->setDrawStyle(platform::DrawStyle::Solid);
        box->setDrawMode(platform::DrawMode::CopyPen);
        for (const QLine& l : {a.shaft, a.head1, a.head2})
            box->Line(l.x1(), l.y1(), l.x2(), l.y2(), Qt::black);
        QFont f(QStringLiteral("Arial"), 9);
        f.setBold(true);
        box->setDrawFont(f);
        box->setForeColor(QColor(200, 0, 0));
        box->setCurrentX(a.label.x());
        box->setCurrentY(a.label.y());
        box->Print(QString::fromUtf16(a.text));
        box->setDrawWidth(1);
        box->setScaleMode(platform::ScaleMode::Twips);
    }
}

void ViewTurn(platform::PictureBox* face, platform::PictureBox* tile, int angle)
{
    // The drawing has to become the face's picture before the turn, and ViewFaceDraw removes that
    // picture again before the next view.
    DrawingToPicture(face);
    PicRotate(face, tile, angle);
}

// Slots 0 to 5 fill two columns, row by row. On a screen 15000 twips wide, slot 3 is odd and in
// row 1, so it lands at 1500 + 9155 = 10655 and 4400. The bound keeps a slot outside the range on
// an existing row.
QPointF slotPlace(int slot, double screenWidthTwips)
{
    const double left = common::num::roundHalfEven((screenWidthTwips - 12000) / 2 + (slot % 2 == 0 ? 6815 : 9155));
    static const double tops[] = {2100, 4400, 6700};
    return QPointF(left, tops[qBound(0, slot / 2, 2)]);
}

QString slotLabel(int slot) { return QStringLiteral("(%1)").arg(slot + 1); }

QVector<int> drawSlots()
{
    QVector<int> places;
    // Neighbouring entries share one "#", so after slots 3 and 5 the text is "#3#5#" and a search
    // for "#5#" still matches. Six draws from six numbers leave at least one free each time.
    QString used = QStringLiteral("#");
    for (int t = 0; t < 6; ++t) {
        const int slot = GetRndNumNew(used, 6) - 1;
        used += QString::number(slot + 1) + QLatin1Char('#');
        places.append(slot);
    }
    return places;
}

} // namespace qemtest::cube
