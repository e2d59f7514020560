/*
 * Keeps each surface's drawing in one of three states: undrawn (only the back colour and picture,
 * no pixels needed), pixels in m_image, or packed runs in m_packed. Drawing calls convert their
 * scale units to whole pixels, bring the image up to date through ensureImage, change it and ask
 * for a repaint; paintEvent then shows whichever state is current. Cls returns to the undrawn
 * state, while setDrawingAside, called directly or by the rest timer, drops or packs the pixels.
 * Mouse events are turned into signals that carry classic button and shift masks and positions in
 * the surface's scale.
 */
#include "platform/Surface.h"

#include "platform/Drawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimerEvent>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// 96 dots per inch, so that point sizes give the pixel sizes the windows were laid out for.
constexpr int kDotsPerMeter = 3780;

// Nop has no painter mode of its own and falls in with CopyPen here, so Line, Circle and PSet
// return on Nop before they open a painter. Another method that draws with the pen has to do the
// same.
QPainter::CompositionMode compositionOf(DrawMode mode)
{
    switch (mode) {
    case DrawMode::Blackness: return QPainter::RasterOp_ClearDestination;
    case DrawMode::NotMergePen: return QPainter::RasterOp_NotSourceAndNotDestination;
    case DrawMode::MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case DrawMode::NotCopyPen: return QPainter::RasterOp_NotSource;
    case DrawMode::MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case DrawMode::Invert: return QPainter::RasterOp_NotDestination;
    case DrawMode::XorPen: return QPainter::RasterOp_SourceXorDestination;
    case DrawMode::NotMaskPen: return QPainter::RasterOp_NotSourceOrNotDestination;
    case DrawMode::MaskPen: return QPainter::RasterOp_SourceAndDestination;
    case DrawMode::NotXorPen: return QPainter::RasterOp_NotSourceXorDestination;
    case DrawMode::MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case DrawMode::MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case DrawMode::MergePen: return QPainter::RasterOp_SourceOrDestination;
    case DrawMode::Whiteness: return QPainter::RasterOp_SetDestination;
    case DrawMode::Nop:
    case DrawMode::CopyPen: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// InsideSolid is drawn as a plain solid line. preparePen asks for these styles only for a pen one
// pixel wide.
Qt::PenStyle penStyleOf(DrawStyle style)
{
    switch (style) {
    case DrawStyle::Dash: return Qt::DashLine;
    case DrawStyle::Dot: return Qt::DotLine;
    case DrawStyle::DashDot: return Qt::DashDotLine;
    case DrawStyle::DashDotDot: return Qt::DashDotDotLine;
    case DrawStyle::Transparent: return Qt::NoPen;
    case DrawStyle::Solid:
    case DrawStyle::InsideSolid: break;
    }
    return Qt::SolidLine;
}

// Shared by all surfaces, in screen coordinates; (0, 0) until the first press.
QPointF g_lastPressGlobal;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundPixel(double v) { return int(std::nearbyint(v)); }

// The pair "\r\n" is replaced first, or it would count as two breaks. Empty text gives one empty
// line, so Print of an empty string still moves down a line, and a trailing break adds an empty
// last line.
QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

int classicShift(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= shift::Shift;
    if (m & Qt::ControlModifier)
        s |= shift::Ctrl;
    if (m & Qt::AltModifier)
        s |= shift::Alt;
    return s;
}

// Takes one button or a set of them: left and middle held together give 1 + 4 = 5. Buttons other
// than these three add nothing.
int classicButtons(Qt::MouseButtons b)
{
    int r = 0;
    if (b & Qt::LeftButton)
        r |= button::Left;
    if (b & Qt::RightButton)
        r |= button::Right;
    if (b & Qt::MiddleButton)
        r |= button::Middle;
    return r;
}

QColor colorFromNumber(qint64 number)
{
    // Only the low 24 bits count, with red lowest: 255 is pure red and 65280 pure green. The -1
    // that colorNumber gives for an invalid colour comes back as white, not as invalid.
    const quint32 v = quint32(number) & 0xFFFFFF;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint64 colorNumber(const QColor& color)
{
    // -1 lies outside the range 0 to 16777215 of real colours, so callers can tell it apart.
    if (!color.isValid())
        return -1;
    return qint64(color.red()) + qint64(color.green()) * 256 + qint64(color.blue()) * 65536;
}

double containerUnitsPerPixel(const QWidget* control)
{
    // The window test comes first because a window may have a surface as its parent, and that
    // surface's scale must not apply to it.
    if (!control || control->isWindow())
        return kTwipsPerPixel;
    if (auto* surface = qobject_cast<const Surface*>(control->parentWidget()))
        return unitsPerPixel(surface->scaleMode());
    return kTwipsPerPixel;
}

double controlLeft(const QWidget* control) { return control->x() * containerUnitsPerPixel(control); }
double controlTop(const QWidget* control) { return control->y() * containerUnitsPerPixel(control); }
double controlWidth(const QWidget* control) { return control->width() * containerUnitsPerPixel(control); }
double controlHeight(const QWidget* control) { return control->height() * containerUnitsPerPixel(control); }

void moveControl(QWidget* control, double left, double top, double width, double height)
{
    const double u = containerUnitsPerPixel(control);
    // The sign is tested before the conversion, so a kept size stays at its exact pixels instead
    // of going through units and back. Otherwise, at 15 units per pixel, a width of 100 gives 6.67
    // and so 7 pixels.
    const int w = width < 0 ? control->width() : std::max(0, roundPixel(width / u));
    const int h = height < 0 ? control->height() : std::max(0, roundPixel(height / u));
    control->setGeometry(roundPixel(left / u), roundPixel(top / u), w, h);
}

Surface::Surface(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setMouseTracking(true);
    // Qt does not erase the background under this attribute, so paintEvent has to cover the whole
    // area it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = QFont(font().family());
    // At the drawing's 96 dots per inch 9 points make 9 * 96 / 72 = 12 pixels.
    m_font.setPointSizeF(9);
    m_undrawnClip = rect();
}

Surface::~Surface() = default;

// A drawing's picture: 32-bit pixels at the windows' resolution.
static QImage newDrawing(const QSize& size)
{
    // The pixels are not initialized here; each caller fills them before they are shown or read.
    // The resolution is set because Qt turns point sizes into pixels by the device's dots per
    // inch.
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}

// What text is measured on: the drawing, or an image of the same resolution while there is
// none.
static QPaintDevice* metricsDevice(const QImage& image)
{
    // A packed or undrawn surface has a null m_image, so its text can be measured without building
    // the drawing. The cast only serves the parameter type: measuring does not change the image.
    static QImage stand = newDrawing(QSize(1, 1));
    return image.isNull() ? &stand : const_cast<QImage*>(&image);
}

// The back colour and the picture as they stand while nothing has been drawn.
static void paintUndrawn(QPainter& p, const QRect& area, const QColor& back, const QImage& picture, const QRect& clip)
{
    // The whole area is filled, since it may be fresh memory or an unerased widget; only the
    // picture is clipped. A surface narrowed from 100 to 60 pixels and widened again shows the
    // back colour from column 60 on.
    p.fillRect(area, back);
    if (!picture.isNull() && !clip.isEmpty()) {
        p.save();
        p.setClipRect(clip);
        p.drawImage(0, 0, picture);
        p.restore();
    }
}

namespace {

// A drawing of 32-bit pixels as runs of equal pixels: pairs of 32-bit values (length, pixel),
// a run never going past the end of its line, and the index of each line's first run. Empty
// when the runs would take more than `limit` bytes.
struct PackedRuns {
    QByteArray runs;
    std::vector<quint32> lineStarts;
};

PackedRuns packRuns(const QImage& image, qsizetype limit)
{
    std::vector<quint32> runs;
    std::vector<quint32> lineStarts;
    lineStarts.reserve(size_t(image.height()));
    // The limit is turned from bytes into 32-bit values. A 100 by 100 drawing has 40000 bytes; a
    // quarter is 10000 bytes, or 2500 values, which allows 1250 runs, 12.5 a line on average.
    const qsizetype limitValues = limit / qsizetype(sizeof(quint32));
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        // Two values make a run, so half the count is the index of the next run. A first line A A
        // A B is stored as (3, A), (1, B), and the second line then starts at run 2.
        lineStarts.push_back(quint32(runs.size() / 2));
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < width;) {
            const quint32 value = line[x];
            int end = x + 1;
            while (end < width && line[end] == value)
                ++end;
            runs.push_back(quint32(end - x));
            runs.push_back(value);
            x = end;
        }
        // Tested once a line, so a drawing with too much detail is given up early and the buffer
        // passes the limit by one line's runs at most.
        if (qsizetype(runs.size()) > limitValues)
            return {};
    }
    PackedRuns packed;
    packed.runs = QByteArray(reinterpret_cast<const char*>(runs.data()), qsizetype(runs.size() * sizeof(quint32)));
    packed.lineStarts = std::move(lineStarts);
    return packed;
}

// Lines `area` of the packed drawing into `target` (of the area's size). False when the runs
// do not cover the drawing as they should: they are not ours.
bool unpackArea(const QByteArray& packed, const std::vector<quint32>& lineStarts, const QSize& size,
                const QRect& area, QImage& target)
{
    // The area must lie inside `size`: y indexes lineStarts unchecked, and the width test below
    // needs x to stay under the width. On false the target may be partly written, so callers
    // discard it.
    const quint32* const first = reinterpret_cast<const quint32*>(packed.constData());
    const quint32* const end = first + packed.size() / qsizetype(sizeof(quint32));
    if (lineStarts.size() != size_t(size.height()))
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32* out = reinterpret_cast<quint32*>(target.scanLine(y - area.top()));
        const quint32* run = first + 2 * qsizetype(lineStarts[size_t(y)]);
        for (int x = 0; x <= area.right();) {
            // A zero length would never advance x and loop for ever, and a length past the line's
            // end would put the following runs out of step.
            if (end - run < 2 || run[0] == 0 || run[0] > quint32(size.width() - x))
                return false;
            // Keeps the part of the run inside the area. A run over columns 10 to 19 with an area
            // of 15 to 17 gives from = 15 and to = 18, so three pixels are written from offset 0.
            // Runs left of the area are only stepped over.
            const int from = std::max(x, area.left());
            const int to = std::min(x + int(run[0]), area.right() + 1);
            if (to > from)
                std::fill_n(out + (from - area.left()), to - from, run[1]);
            x += int(run[0]);
            run += 2;
        }
    }
    return true;
}

} // namespace

void Surface::setDrawingAside()
{
    m_packTimer.stop();
    if (m_undrawn) {
        // A hidden widget may not have had its resize event yet, so the clip takes in the present
        // size before the image goes.
        m_undrawnClip &= QRect(QPoint(), size());
        m_image = QImage();
        return;
    }
    // A null image includes a drawing that is packed already; its runs are left as they are.
    if (m_image.isNull() || m_image.format() != QImage::Format_RGB32)
        return;
    PackedRuns packed = packRuns(m_image, m_image.sizeInBytes() / 4);
    // No runs means that packing would not save enough, and the pixels stay in m_image.
    if (packed.runs.isEmpty())
        return;
    m_packed = std::move(packed.runs);
    m_packedLines = std::move(packed.lineStarts);
    m_packedSize = m_image.size();
    m_image = QImage();
}

void Surface::dropPacked()
{
    // m_packedSize keeps its old value, so it means something only while m_packed is not empty;
    // test that first.
    m_packed = QByteArray();
    m_packedLines = {};
}

void Surface::ensureImage()
{
    // Afterwards m_image has the widget's present size, or is null for an empty one, and no runs
    // remain. The runs are unpacked at their own size first and fitted to the new size further
    // down.
    if (!m_packed.isEmpty()) {
        QImage whole = newDrawing(m_packedSize);
        if (whole.isNull() || !unpackArea(m_packed, m_packedLines, m_packedSize, whole.rect(), whole))
            whole = QImage(); // drawn again from the back colour below
        m_image = whole;
        dropPacked();
    }
    // A shown window whose drawing rests a while packs it (see timerEvent).
    if (isWindow() && isVisible())
        m_packTimer.start(kRestingMs, this);
    const QSize want = size();
    // Without this a hidden surface that was resized would show more of the picture than its
    // smallest size left.
    if (m_undrawn)
        m_undrawnClip &= QRect(QPoint(), want);
    if (m_image.size() == want)
        return;
    QImage next;
    if (!want.isEmpty()) {
        next = newDrawing(want);
        if (m_undrawn) {
            QPainter p(&next);
            paintUndrawn(p, next.rect(), m_backColor, m_picture, m_undrawnClip);
        } else {
            // A drawing is kept from the top-left corner. Growing from 100 to 120 pixels in width
            // fills the 20 new columns with the back colour, not with the picture, and shrinking
            // cuts off what lies outside for good.
            next.fill(m_backColor);
            if (!m_image.isNull()) {
                QPainter p(&next);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(0, 0, m_image);
            }
        }
    }
    m_image = next;
}

void Surface::timerEvent(QTimerEvent* event)
{
    // Timers other than the pack timer belong to the base class.
    if (event->timerId() != m_packTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until stopped, so this makes it fire once per rest; ensureImage or
    // showEvent starts it again.
    m_packTimer.stop();
    if (isVisible())
        setDrawingAside();
}

bool Surface::beginDrawing(QPainter& painter)
{
    // Must run while m_undrawn is still set: that flag makes ensureImage paint the back colour and
    // picture into a new image. Cleared first, the picture would be missing under the first line
    // drawn.
    ensureImage();
    m_undrawn = false;
    if (m_image.isNull())
        return false;
    painter.begin(&m_image);
    // Hard edges keep shapes in plain colours, which also gives packRuns long runs.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return true;
}

QPoint Surface::toDevice(double x, double y) const { return QPoint(roundPixel(toPixels(x)), roundPixel(toPixels(y))); }

void Surface::preparePen(QPainter& painter, const QColor& color) const
{
    // An invalid colour stands for "none given" and falls back to the fore colour.
    QPen pen(color.isValid() ? color : m_foreColor);
    pen.setWidth(m_drawWidth);
    // Dashes and dots apply only to a width of 1. A wider pen is solid whatever its style, except
    // Transparent, which draws no line at any width.
    pen.setStyle(m_drawWidth == 1 ? penStyleOf(m_drawStyle) : (m_drawStyle == DrawStyle::Transparent ? Qt::NoPen : Qt::SolidLine));
    if (m_drawWidth > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    painter.setPen(pen);
    painter.setCompositionMode(compositionOf(m_drawMode));
}

void Surface::setBackColor(const QColor& color)
{
    m_backColor = color;
    Cls();
}

void Surface::setPicture(const QImage& picture)
{
    m_picture = picture;
    Cls();
}

void Surface::Cls()
{
    m_undrawn = true;
    // The clip starts again at the present size, so a picture that earlier, smaller sizes had cut
    // shows in full.
    m_undrawnClip = rect();
    m_printed.clear();
    // Made again, from the back colour and the picture, when it is needed.
    m_image = QImage();
    dropPacked();
    m_currentX = 0;
    m_currentY = 0;
    update();
}

void Surface::Line(double x1, double y1, double x2, double y2, const QColor& color, LineKind kind)
{
    // The position moves before the early returns, so a chain of LineTo calls keeps its place
    // under Nop or on an empty surface.
    m_currentX = x2;
    m_currentY = y2;
    if (m_drawMode == DrawMode::Nop)
        return;
    QPainter p;
    if (!beginDrawing(p))
        return;
    const QPoint a = toDevice(x1, y1);
    const QPoint b = toDevice(x2, y2);
    const QColor c = color.isValid() ? color : m_foreColor;
    preparePen(p, c);
    // The points may come in any order. (5, 7) and (2, 3) give a box of 4 by 5 pixels with both
    // corners inside, and an outline rectangle of 3 by 4.
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    // A rectangle outline of a 1-pixel pen covers its width plus one: these give both corners.
    const QRect outline(box.topLeft(), QSize(box.width() - 1, box.height() - 1));
    switch (kind) {
    case LineKind::Line:
        if (m_drawWidth > 1 || m_drawStyle != DrawStyle::Solid)
            p.drawLine(a, b);
        else if (a == b)
            p.drawPoint(a);
        else
            p.drawLine(a, b);
        break;
    case LineKind::Box: {
        if (m_drawWidth == 1 && m_drawStyle == DrawStyle::Solid && (box.width() <= 2 || box.height() <= 2)) {
            p.fillRect(box, c); // no inside: the outline covers the whole box
            break;
        }
        QPen pen = p.pen();
        // preparePen gives wide pens round joins, which would round off the corners of the box.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(fillBrush(m_fillStyle, m_fillColor));
        p.drawRect(outline);
        break;
    }
    case LineKind::FilledBox:
        // A wide pen also draws the border, so the filled box reaches about half the pen's width
        // beyond its corners.
        if (m_drawWidth > 1) {
            QPen pen = p.pen();
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(c);
            p.drawRect(outline);
        } else {
            // fillRect obeys the raster operation set by preparePen but not the pen, so the draw
            // style has no effect on this box.
            p.fillRect(box, c);
        }
        break;
    }
    p.end();
    update();
}

void Surface::LineTo(double x2, double y2, const QColor& color, LineKind kind)
{
    // The start is passed by value, so Line can overwrite the current position before it uses the
    // start point.
    Line(m_currentX, m_currentY, x2, y2, color, kind);
}

void Surface::Circle(double x, double y, double radius, const QColor& color, double aspect)
{
    m_currentX = x;
    m_currentY = y;
    if (m_drawMode == DrawMode::Nop)
        return;
    QPainter p;
    if (!beginDrawing(p))
        return;
    preparePen(p, color);
    p.setBrush(fillBrush(m_fillStyle, m_fillColor));
    // An aspect of zero or less is taken as a circle.
    if (aspect <= 0)
        aspect = 1.0;
    const double r = toPixels(radius);
    // The radius is the longer half-axis. A radius of 20 pixels gives 10 by 20 at aspect 2 and 20
    // by 10 at aspect 0.5.
    const double rx = aspect > 1.0 ? r / aspect : r;
    const double ry = aspect > 1.0 ? r : r * aspect;
    const QPoint c = toDevice(x, y);
    const int irx = roundPixel(rx);
    const int iry = roundPixel(ry);
    // With a 1-pixel pen the outline covers the rectangle's size plus one, which keeps it centred:
    // a radius of 3 around column 10 starts at 7 with width 6 and reaches column 13.
    p.drawEllipse(QRect(c.x() - irx, c.y() - iry, 2 * irx, 2 * iry));
    p.end();
    update();
}

void Surface::PSet(double x, double y, const QColor& color)
{
    m_currentX = x;
    m_currentY = y;
    if (m_drawMode == DrawMode::Nop)
        return;
    QPainter p;
    if (!beginDrawing(p))
        return;
    const QColor c = color.isValid() ? color : m_foreColor;
    const QPoint pt = toDevice(x, y);
    p.setCompositionMode(compositionOf(m_drawMode));
    if (m_drawWidth <= 1) {
        p.setPen(QPen(c, 1));
        p.drawPoint(pt);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double d = m_drawWidth;
        // The half pixel centres the dot on the middle of its pixel. Width 3 at column 10 starts
        // at 10.5 - 1.5 = 9 and covers columns 9 to 11.
        p.drawEllipse(QRectF(pt.x() + 0.5 - d / 2, pt.y() + 0.5 - d / 2, d, d));
    }
    p.end();
    update();
}

QColor Surface::Point(double x, double y) const
{
    const QPoint pt = toDevice(x, y);
    // A packed drawing is read where it lies: a window that reads a point of itself on every
    // tick keeps its drawing packed.
    if (!m_packed.isEmpty() && m_packedSize == size()) {
        if (!QRect(QPoint(), m_packedSize).contains(pt))
            return {};
        // This path skips ensureImage, so the read does not restart the rest timer. If the runs
        // cannot be read, the code below rebuilds the image and reads from that.
        QImage one = newDrawing(QSize(1, 1));
        if (!one.isNull() && unpackArea(m_packed, m_packedLines, m_packedSize, QRect(pt, QSize(1, 1)), one))
            return QColor(one.pixel(0, 0));
    }
    // A hidden widget learns of a new size only when shown: follow the size now.
    const_cast<Surface*>(this)->ensureImage();
    // Reading leaves m_undrawn as it was, so an image built only for this can still be let go
    // without packing.
    if (m_image.isNull() || !m_image.rect().contains(pt))
        return {};
    return QColor(m_image.pixel(pt));
}

void Surface::PaintPicture(const QImage& picture, double x, double y, double width, double height,
                           double srcX, double srcY, double srcWidth, double srcHeight, BlitOp op)
{
    if (picture.isNull())
        return;
    // A negative size means the picture's own here, so mirroring needs StretchPicture. The pixel
    // size goes through units because StretchPicture converts every size back.
    StretchPicture(picture, x, y, width < 0 ? fromPixels(picture.width()) : width,
                   height < 0 ? fromPixels(picture.height()) : height, srcX, srcY,
                   srcWidth < 0 ? fromPixels(picture.width()) : srcWidth,
                   srcHeight < 0 ? fromPixels(picture.height()) : srcHeight, op);
}

void Surface::StretchPicture(const QImage& picture, double x, double y, double width, double height, double srcX,
                             double srcY, double srcWidth, double srcHeight, BlitOp op)
{
    // Follows the order of beginDrawing, image first and m_undrawn after, but needs no painter. A
    // null picture returns before the flag changes, so the surface still counts as undrawn.
    ensureImage();
    if (picture.isNull() || m_image.isNull())
        return;
    m_undrawn = false;
    const QRect src(roundPixel(toPixels(srcX)), roundPixel(toPixels(srcY)), roundPixel(toPixels(srcWidth)),
                    roundPixel(toPixels(srcHeight)));
    const QPoint at = toDevice(x, y);
    // The target keeps a negative width or height, which stands for mirroring, so it must not be
    // normalized. The op decides how pixels combine; the draw mode plays no part.
    rasterBlit(m_image, QRect(at.x(), at.y(), roundPixel(toPixels(width)), roundPixel(toPixels(height))), picture, src, op);
    update();
}

void Surface::PlgBlt(const QImage& source, const QRect& sourceRect, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    if (source.isNull() || sourceRect.isEmpty())
        return;
    QPainter p;
    if (!beginDrawing(p))
        return;
    // The corners are rounded before the matrix is made, so they land on whole pixels like other
    // drawing.
    const QPointF a(roundPixel(toPixels(p1.x())), roundPixel(toPixels(p1.y())));
    const QPointF b(roundPixel(toPixels(p2.x())), roundPixel(toPixels(p2.y())));
    const QPointF c(roundPixel(toPixels(p3.x())), roundPixel(toPixels(p3.y())));
    const double w = sourceRect.width();
    const double h = sourceRect.height();
    // Each pair is the step on the surface for one source pixel, across and then down. A source 10
    // wide whose p1 and p2 lie 20 pixels apart on one row gives m11 = 2 and m12 = 0. The empty
    // check above rules out a division by zero.
    const double m11 = (b.x() - a.x()) / w, m12 = (b.y() - a.y()) / w;
    const double m21 = (c.x() - a.x()) / h, m22 = (c.y() - a.y()) / h;
    // Maps the source rectangle's origin to p1 and its edges along p1->p2 and p1->p3.
    QTransform t(m11, m12, m21, m22, a.x(), a.y());
    p.setTransform(t);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), source.convertToFormat(QImage::Format_RGB32), sourceRect);
    p.end();
    update();
}

void Surface::Print(const QString& text, bool newLine)
{
    const QStringList lines = textLines(text);
    QPainter p;
    // Unlike the other drawing calls this one goes on without an image, so the current position
    // and the list of printed lines still advance on an empty surface.
    const bool drawing = beginDrawing(p);
    QFontMetricsF fm(m_font, drawing ? static_cast<QPaintDevice*>(&m_image) : nullptr);
    if (drawing) {
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(m_font);
        p.setPen(m_foreColor);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const double px = toPixels(m_currentX);
        const double py = toPixels(m_currentY);
        // drawText takes the baseline, so adding the ascent puts the top of the line at the
        // current position.
        if (drawing && !line.isEmpty())
            p.drawText(QPointF(px, py + fm.ascent()), line);
        if (!line.isEmpty()) {
            // The oldest entry makes room, so the list stays at kPrintedKept and in printing
            // order.
            if (m_printed.size() >= kPrintedKept)
                m_printed.removeFirst();
            // The ink box is relative to the baseline origin and gets the same shift as the drawn
            // text.
            const QRectF ink = fm.tightBoundingRect(line).translated(px, py + fm.ascent());
            m_printed.append({line, QRectF(fromPixels(ink.x()), fromPixels(ink.y()), fromPixels(ink.width()),
                                           fromPixels(ink.height()))});
        }
        // The same whole-pixel steps as TextWidth and TextHeight.
        const bool last = i == lines.size() - 1;
        // Only the last line can leave the position behind its text. Print("a\nb", false) goes
        // back to x = 0 after "a" and ends behind "b".
        if (last && !newLine) {
            m_currentX = fromPixels(px + std::ceil(fm.horizontalAdvance(line)));
        } else {
            // The next line starts at the surface's left edge, not where this text began.
            m_currentX = 0;
            m_currentY = fromPixels(py + std::ceil(fm.height()));
        }
    }
    if (drawing)
        p.end();
    update();
}

void Surface::PrintRotated(const QString& text, double degrees)
{
    QPainter p;
    if (!beginDrawing(p))
        return;
    const QFontMetricsF fm(m_font, &m_image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(m_font);
    p.setPen(m_foreColor);
    // The origin moves to the current position before the turn, so the text turns about that point
    // and not about the surface's corner.
    p.translate(toPixels(m_currentX), toPixels(m_currentY));
    // Screen y runs down, so a counter-clockwise turn is a negative painter angle.
    p.rotate(-degrees);
    const QStringList lines = textLines(text);
    // Lines are stacked in the turned coordinates, so a second line stays below the first as the
    // text reads.
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(0, fm.ascent() + i * std::ceil(fm.height())), lines.at(i));
    p.end();
    update();
}

double Surface::TextWidth(const QString& text) const
{
    QFontMetricsF fm(m_font, metricsDevice(m_image));
    double widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Rounded up once, after the widest line is found: 10.2 pixels count as 11, the step Print
    // takes behind such a line.
    return fromPixels(std::ceil(widest));
}

double Surface::TextHeight(const QString& text) const
{
    QFontMetricsF fm(m_font, metricsDevice(m_image));
    // Empty text is as high as one line, and a trailing break counts as a further line.
    return fromPixels(std::ceil(fm.height()) * textLines(text).size());
}

void Surface::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // An undrawn surface is painted straight from its colour and picture, so showing it allocates
    // no image.
    if (m_undrawn && m_image.isNull()) {
        m_undrawnClip &= rect();
        paintUndrawn(p, rect(), m_backColor, m_picture, m_undrawnClip);
        return;
    }
    // A packed drawing of the surface's size is drawn from its runs, the part asked for only.
    if (!m_packed.isEmpty() && m_packedSize == size()) {
        const QRect area = event->rect() & rect();
        if (area.isEmpty())
            return;
        QImage part = newDrawing(area.size());
        // If the runs cannot be read, painting goes on below, where ensureImage replaces them.
        if (!part.isNull() && unpackArea(m_packed, m_packedLines, m_packedSize, area, part)) {
            p.drawImage(area.topLeft(), part);
            return;
        }
    }
    // Showing the drawing is no use of it: only a drawing still to be made or unpacked is
    // made ready, which counts as use.
    if (m_image.isNull() || m_image.size() != size())
        ensureImage();
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

void Surface::showEvent(QShowEvent* event)
{
    // ensureImage starts the timer only for a visible window, so a window drawn while hidden gets
    // its rest period from here.
    if (isWindow())
        m_packTimer.start(kRestingMs, this);
    QWidget::showEvent(event);
}

void Surface::resizeEvent(QResizeEvent* event)
{
    if (m_undrawn) {
        // Nothing drawn: the back colour and the picture, cut to the smallest size the surface
        // had, are made again when they are needed.
        m_undrawnClip &= rect();
        // An image can exist although nothing was drawn, since Point and image() build one; it has
        // the old size now.
        m_image = QImage();
    } else {
        // Fitted at once, so that a shrink followed by a growth cuts the drawing even with no
        // paint in between. This also unpacks a packed drawing.
        ensureImage();
    }
    QWidget::resizeEvent(event);
}

QPointF Surface::lastPressGlobalPosition() { return g_lastPressGlobal; }

void Surface::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // Stored before the signal, so a mouseDown handler that starts a window drag can already read
    // it.
    g_lastPressGlobal = event->globalPosition();
    const QPointF pos = event->position();
    emit mouseDown(classicButtons(event->button()), classicShift(event->modifiers()), fromPixels(pos.x()), fromPixels(pos.y()));
    event->accept();
}

void Surface::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const bool wasPressed = m_pressed;
    // Cleared before the signal, so a handler that runs its own event loop does not find an old
    // press.
    m_pressed = false;
    // A mouseUp handler may delete this surface; the guard is then null and no member is touched
    // afterwards.
    QPointer<Surface> self(this);
    emit mouseUp(classicButtons(event->button()), classicShift(event->modifiers()), fromPixels(pos.x()), fromPixels(pos.y()));
    // A click needs the left button, a press that began here and a release inside the surface. It
    // comes after mouseUp.
    if (self && wasPressed && event->button() == Qt::LeftButton && rect().contains(pos.toPoint()))
        emit clicked();
    event->accept();
}

void Surface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // Uses the set of held buttons, because a move has no single button of its own; tracking is
    // on, so the mask is 0 when none is held.
    emit mouseMove(classicButtons(event->buttons()), classicShift(event->modifiers()), fromPixels(pos.x()), fromPixels(pos.y()));
    event->accept();
}

void Surface::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click gives no click of its own.
    m_pressed = false;
    // Sent in place of mouseDown for the second press; the release that follows still gives
    // mouseUp.
    emit doubleClicked();
    event->accept();
}

} // namespace platform
