#pragma once

#include "platform/Twips.h"

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace platform {

// Fill of boxes and circles (the classic numbering).
enum class FillStyle { Solid = 0, Transparent = 1, HorizontalLine, VerticalLine, UpwardDiagonal, DownwardDiagonal, Cross, DiagonalCross };

// How a pen combines with what is drawn already (the classic numbering of the binary raster
// operations): CopyPen paints, XorPen drawn twice restores, Invert ignores the pen's colour.
enum class DrawMode {
    Blackness = 1, NotMergePen, MaskNotPen, NotCopyPen, MaskPenNot, Invert, XorPen, NotMaskPen,
    MaskPen, NotXorPen, Nop, MergeNotPen, CopyPen, MergePenNot, MergePen, Whiteness
};

enum class DrawStyle { Solid = 0, Dash, Dot, DashDot, DashDotDot, Transparent, InsideSolid };

// The "B" and "BF" forms of a line: a box outline, or a box filled with the line's colour.
enum class LineKind { Line, Box, FilledBox };

// How PaintPicture combines the picture with the surface.
enum class BlitOp { SrcCopy, SrcAnd, SrcPaint, SrcInvert };

// Mouse buttons and shift states as the mouse and key handlers receive them.
namespace button {
constexpr int Left = 1, Right = 2, Middle = 4;
}
namespace shift {
constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}
// The classic masks of Qt's mouse buttons and keyboard modifiers.
int classicButtons(Qt::MouseButtons buttons);
int classicShift(Qt::KeyboardModifiers modifiers);

// A colour from its classic number (red + green * 256 + blue * 65536) and back.
QColor colorFromNumber(qint64 number);
qint64 colorNumber(const QColor& color);

// Geometry of any control in its container's scale: the parent surface's scale mode, twips
// for a top-level window or a control on anything else.
double containerUnitsPerPixel(const QWidget* control);
double controlLeft(const QWidget* control);
double controlTop(const QWidget* control);
double controlWidth(const QWidget* control);
double controlHeight(const QWidget* control);
// Negative width or height keeps the current one.
void moveControl(QWidget* control, double left, double top, double width = -1, double height = -1);

// A widget that keeps its drawing in a backing image ("auto-redraw") and offers the classic
// drawing vocabulary in its own scale: lines, boxes, circles, points, pictures, text at the
// current position, raster operations. Forms and picture boxes are surfaces; an unshown
// surface serves as an off-screen drawing area.
class Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Surface() override;

    // Geometry in the container's scale (see controlLeft).
    double Left() const { return controlLeft(this); }
    double Top() const { return controlTop(this); }
    double Width() const { return controlWidth(this); }
    double Height() const { return controlHeight(this); }
    void setLeft(double v) { moveControl(this, v, Top()); }
    void setTop(double v) { moveControl(this, Left(), v); }
    void setWidth(double v) { moveControl(this, Left(), Top(), v, -1); }
    void setHeight(double v) { moveControl(this, Left(), Top(), -1, v); }
    void Move(double left, double top, double width = -1, double height = -1) { moveControl(this, left, top, width, height); }

    // The own scale: the inner size and the unit of every drawing call.
    ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode mode) { m_scaleMode = mode; }
    double ScaleWidth() const { return fromPixels(width()); }
    double ScaleHeight() const { return fromPixels(height()); }
    double toPixels(double units) const { return units / unitsPerPixel(m_scaleMode); }
    double fromPixels(double pixels) const { return pixels * unitsPerPixel(m_scaleMode); }

    // Setting the back colour clears the drawing, as it always has.
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color) { m_fillColor = color; }
    FillStyle fillStyle() const { return m_fillStyle; }
    void setFillStyle(FillStyle style) { m_fillStyle = style; }
    int drawWidth() const { return m_drawWidth; }
    void setDrawWidth(int width) { m_drawWidth = qMax(1, width); }
    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }
    DrawStyle drawStyle() const { return m_drawStyle; }
    void setDrawStyle(DrawStyle style) { m_drawStyle = style; }
    // Drawing always persists here; the flag is kept for callers that read it back.
    bool autoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on) { m_autoRedraw = on; }

    double currentX() const { return m_currentX; }
    double currentY() const { return m_currentY; }
    void setCurrentX(double x) { m_currentX = x; }
    void setCurrentY(double y) { m_currentY = y; }

    // The font of Print, TextWidth and TextHeight (independent of the widget's own font).
    QFont drawFont() const { return m_font; }
    void setDrawFont(const QFont& font) { m_font = font; }
    void setFontName(const QString& family) { m_font.setFamily(family); }
    void setFontSize(double points) { m_font.setPointSizeF(points); }
    void setFontBold(bool on) { m_font.setBold(on); }
    void setFontItalic(bool on) { m_font.setItalic(on); }
    void setFontUnderline(bool on) { m_font.setUnderline(on); }
    QString fontName() const { return m_font.family(); }
    double fontSize() const { return m_font.pointSizeF(); }
    bool fontBold() const { return m_font.bold(); }

    // The picture shown at the top-left under the drawing; setting it clears the drawing.
    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // The persistent drawing as it stands (the picture and everything drawn since).
    const QImage& image() const
    {
        const_cast<Surface*>(this)->ensureImage();
        return m_image;
    }

    // Clears to the back colour and the picture; the current position goes to (0, 0).
    void Cls();
    // A line, box outline or filled box between two points in the current colour (foreColor
    // when none is given); both end points are drawn. The current position moves to the end.
    void Line(double x1, double y1, double x2, double y2, const QColor& color = {}, LineKind kind = LineKind::Line);
    // The same from the current position.
    void LineTo(double x2, double y2, const QColor& color = {}, LineKind kind = LineKind::Line);
    // A circle (aspect 1) or ellipse around (x, y): the radius runs along the longer axis;
    // filled with the fill colour unless the fill style is transparent.
    void Circle(double x, double y, double radius, const QColor& color = {}, double aspect = 1.0);
    void PSet(double x, double y, const QColor& color = {});
    // The colour of one pixel; an invalid colour outside the surface.
    QColor Point(double x, double y) const;
    // The picture (or its part from srcX, srcY, srcWidth, srcHeight) stretched to the target
    // rectangle; all coordinates are in this surface's scale, negative sizes mean the
    // picture's own.
    void PaintPicture(const QImage& picture, double x, double y, double width = -1, double height = -1,
                      double srcX = 0, double srcY = 0, double srcWidth = -1, double srcHeight = -1,
                      BlitOp op = BlitOp::SrcCopy);
    // The full classic transfer: every size given, in this surface's scale; a negative target
    // width or height mirrors the picture (it then runs from x or y backwards).
    void StretchPicture(const QImage& picture, double x, double y, double width, double height, double srcX,
                        double srcY, double srcWidth, double srcHeight, BlitOp op = BlitOp::SrcCopy);
    // Parallelogram transfer: the source rectangle (pixels of the source) lands so that its
    // upper-left, upper-right and lower-left corners fall on p1, p2 and p3 (this surface's
    // scale); the fourth corner follows.
    void PlgBlt(const QImage& source, const QRect& sourceRect, const QPointF& p1, const QPointF& p2, const QPointF& p3);
    // Text at the current position in the fore colour and draw font. With newLine the current
    // position goes to the start of the next line, else it moves behind the text.
    void Print(const QString& text, bool newLine = true);
    // Text at the current position turned counter-clockwise by `degrees` about the top-left
    // corner of its first line (45 runs up to the right, -45 down to the right); the current
    // position stays.
    void PrintRotated(const QString& text, double degrees);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // The lines printed since the drawing was last cleared, each with the box its ink took in
    // this surface's scale (the newest kPrintedKept): what a check of captions against the
    // controls they are drawn on reads.
    struct PrintedText {
        QString text;
        QRectF box;
    };
    const QList<PrintedText>& printedTexts() const { return m_printed; }
    static constexpr int kPrintedKept = 64;
    // Shows what has been drawn.
    void Refresh() { update(); }
    // What a hidden window does with its surfaces' drawings. While nothing has been drawn since
    // the last clearing, the drawing is only the back colour and the picture: it is let go and
    // made again when needed. Any other drawing is packed as runs of equal pixels when that
    // takes at most a quarter of its room (boxes, lines and plain colours do), and unpacked
    // when it is read or drawn on; a packed drawing is shown from its runs. A shown window
    // does the same with its own drawing once it has rested (not been drawn on or read) for
    // kRestingMs.
    void setDrawingAside();
    static constexpr int kRestingMs = 1000;
    // The bytes the drawing holds now: its pixels, or its packed runs.
    qsizetype heldDrawingBytes() const
    {
        return m_image.sizeInBytes() + m_packed.size() + qsizetype(m_packedLines.size() * sizeof(quint32));
    }

    // Where, on the screen, the last mouse button went down on any surface (a window drag
    // starts from there).
    static QPointF lastPressGlobalPosition();

signals:
    // Positions in this surface's own scale.
    void mouseDown(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint toDevice(double x, double y) const;
    void preparePen(class QPainter& painter, const QColor& color) const;
    bool beginDrawing(class QPainter& painter);
    void ensureImage();
    void dropPacked();

    QImage m_image;
    // The drawing set aside as runs of equal pixels (m_image is then null), the index of each
    // line's first run, and its size.
    QByteArray m_packed;
    std::vector<quint32> m_packedLines;
    QSize m_packedSize;
    QBasicTimer m_packTimer;
    QImage m_picture;
    // Nothing drawn since the last clearing: the drawing is the back colour and the picture,
    // cut to every size the surface had since (m_undrawnClip).
    bool m_undrawn = true;
    QRect m_undrawnClip;
    ScaleMode m_scaleMode = ScaleMode::Twips;
    QColor m_backColor = QColor(240, 240, 240);
    QColor m_foreColor = Qt::black;
    QColor m_fillColor = Qt::black;
    FillStyle m_fillStyle = FillStyle::Transparent;
    DrawMode m_drawMode = DrawMode::CopyPen;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    int m_drawWidth = 1;
    bool m_autoRedraw = true;
    double m_currentX = 0;
    double m_currentY = 0;
    QFont m_font;
    bool m_pressed = false;
    QList<PrintedText> m_printed;
};

} // namespace platform
