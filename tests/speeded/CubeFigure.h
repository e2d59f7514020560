#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>

#include <array>

namespace platform {
class PictureBox;
}

// The drawing half of the cube view test: the layer shapes an item may take, the block figure
// of bricks in oblique view, the flat views of one side with the wrong options beside the right
// one, and the answer tiles' places. Plain functions, so that the rules can be checked without
// the window.
namespace qemtest::cube {

// The four layer shapes of a figure, the bottom layer first. Shapes 2 and 6 fill their layer;
// 3, 4, 5 (lengthwise) and 7, 8, 9 (crosswise) fill part of it; 0 draws nothing.
using Layers = std::array<int, 4>;

// The sides a view may show.
namespace side {
constexpr int Left = 1, Bottom = 4, Back = 6;
}

bool isFull(int shape);
bool isPartial(int shape);

// A random whole number from 1 to n (1 and n half as likely as the others) that does not occur
// in the "#"-list (a list without "#" accepts every draw). A list that holds every number ends
// the redraw after a bounded number of tries with the last number drawn.
int GetRndNumNew(const QString& list, int n);

// Whether the kind (4 to 8) accepts the shape at the layer position (0 bottom to 3 top), with
// the shapes below already accepted; any other kind accepts every shape.
bool layerAccepted(int kind, int position, int shape, const Layers& below);
// Whether four shapes together keep the kind's rule.
bool fitsKind(int kind, const Layers& layers);
// Draws four shapes, layer by layer, each redrawn until the kind accepts it.
Layers drawLayers(int kind);
// The four shapes as the log writes them: bottom first (kind 6: its two 6s first, then the two
// partial shapes from the bottom); empty for a kind without a rule.
QString shapeSignature(int kind, const Layers& layers);
// How many different signatures the kind can give.
int signatureCount(int kind);

// The figures a run has shown, kept per kind, so that a figure comes once; a kind whose
// figures have all been shown starts over.
class UsedFigures {
public:
    // Draws the shapes of an item of the kind and records its signature.
    Layers draw(int kind, QString* signature = nullptr);
    bool contains(int kind, const QString& signature) const;
    void clear() { m_used.clear(); }

private:
    QVector<QPair<int, QString>> m_used; // kind, "#"-list of its signatures
    QString& listOf(int kind);
};

// An option's signature in the options list: its four codes from the top layer down.
QString optionSignature(const Layers& layers);
// What the view of a side shows of the layers, as a signature: shapes that look alike from that
// side give the same text.
QString viewSignature(const Layers& layers, int side);
// The six options of an item: the true shapes first, then five wrong ones, each differing from
// the right view and from one another in what it shows. For the bottom side the wrong options
// keep 0 in every layer (their tiles stay empty).
QVector<Layers> makeOptions(const Layers& truth, int side);
// The options' codes from the bottom layer up, each followed by ".".
QString optionCodesRecord(const QVector<Layers>& options);

// The boxes a layer shows in a side view, in grid units (a face is 4 x 4 units); `row` is the
// band of the layer (0 top to 3 bottom) and is not used for the bottom view.
QVector<QRect> viewBoxes(int shape, int side, int row);
// A grid point of a face in twips.
inline QPointF facePoint(double x, double y) { return QPointF(300 * x + 40, 300 * y + 40); }

// The bricks of a layer in the figure: sprite B (crosswise) or A (lengthwise) at a grid offset;
// `level` is 4 for the bottom layer up to 1 for the top.
struct Brick {
    bool crosswise = false;
    double x = 0;
    double y = 0;
};
QVector<Brick> layerBricks(int shape, int level);
// The pixel of PicBox where a brick at a grid offset is drawn.
QPoint brickPixel(double x, double y);

// The brick pictures: the sprite (black outside the brick) and its mask (black on the brick,
// white elsewhere); A is 87 x 37 pixels, B 70 x 53.
const QImage& brickSprite(bool crosswise);
const QImage& brickMask(bool crosswise);

// Draws a brick over what the box shows: its place ANDed with the mask, then ORed with the
// sprite (the box in pixel scale).
void SpriteBlt(platform::PictureBox* box, const QPoint& at, bool crosswise);
// The figure: the guide lines, then the layers from the bottom up.
void FigureDraw(platform::PictureBox* box, const Layers& layers);
// The view of a side of the layers in a face box (1330 x 1330 twips).
void ViewFaceDraw(platform::PictureBox* face, const Layers& layers, int side);
// The arrow at the viewed side with its label, in the figure's pixels.
void ViewArrowDraw(platform::PictureBox* box, int side);
// Turns the finished face drawing clockwise by the angle into the tile, centred (in memory).
void ViewTurn(platform::PictureBox* face, platform::PictureBox* tile, int angle);

// The places of the six tiles (twips on the window) and their labels "(1)" to "(6)", row by
// row, left before right.
QPointF slotPlace(int slot, double screenWidthTwips);
QString slotLabel(int slot);
// A random arrangement: the slot (0 to 5) of each tile 0 to 5.
QVector<int> drawSlots();

} // namespace qemtest::cube
