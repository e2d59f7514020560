/*
 * Paints the picture set with QPainter and hands out one shared copy. FrmImg() calls build() the
 * first time it is asked; build() fills the store by calling a helper per picture and state, and
 * the result stays constant afterwards. The helpers start from an opaque canvas, so a picture
 * brings its own background with it. Since letters are drawn with QFont, the first call has to
 * come after the QGuiApplication exists.
 */
#include "tests/engine/FrmImg.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace qemtest {

namespace {

// RGB32 pixels carry no transparency, so this colour is what shows around a shape.
const QColor kFace(214, 211, 206);

QImage canvas(int w, int h, const QColor& fill = kFace)
{
    // A new QImage has undefined pixels; the fill must precede painting.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

QImage smallButton(bool pause, bool pressed)
{
    QImage img = canvas(13, 13, pressed ? QColor(160, 160, 160) : kFace);
    QPainter p(&img);
    p.setPen(pressed ? Qt::white : QColor(70, 70, 70));
    // A one-pixel outline of width 12 covers pixels 0 to 12, the full 13.
    p.drawRect(0, 0, 12, 12);
    // Pressing shifts the mark one pixel right and down: the first pause bar moves from x 4-5 to x
    // 5-6.
    const int o = pressed ? 1 : 0;
    if (pause) {
        p.fillRect(4 + o, 3 + o, 2, 7, p.pen().color());
        p.fillRect(7 + o, 3 + o, 2, 7, p.pen().color());
    } else {
        p.drawLine(3 + o, 3 + o, 9 + o, 9 + o);
        p.drawLine(9 + o, 3 + o, 3 + o, 9 + o);
    }
    return img;
}

// State 1 is red and 2 grey; other values keep the base colour.
QColor stateColour(const QColor& base, int state)
{
    if (state == 1)
        return QColor(220, 0, 0);
    if (state == 2)
        return QColor(160, 160, 160);
    return base;
}

// The left arrow mirrors the right one about x = 10, so 6 becomes 14 and 15 becomes 5.
QImage arrow(bool right, int state)
{
    QImage img = canvas(20, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(stateColour(QColor(60, 90, 150), state));
    QPolygonF tri;
    if (right)
        tri << QPointF(6, 5) << QPointF(15, 11) << QPointF(6, 17);
    else
        tri << QPointF(14, 5) << QPointF(5, 11) << QPointF(14, 17);
    p.drawPolygon(tri);
    return img;
}

QImage glyph(const QString& text, const QColor& base, int state)
{
    QImage img = canvas(20, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = stateColour(base, state);
    p.setPen(QPen(c, 1.5));
    p.drawEllipse(QRectF(2, 3, 16, 16));
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the character inside its 16-pixel circle whatever the display's dpi.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(2, 3, 16, 16), Qt::AlignCenter, text);
    return img;
}

QImage keyLetter(int index, int look)
{
    // look 0: raised key, 1: red letter, 2: sunken grey key.
    QImage img = canvas(20, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF key(1, 1, 17, 19);
    p.setPen(look == 2 ? QColor(150, 150, 150) : QColor(90, 90, 90));
    p.setBrush(look == 2 ? QColor(225, 225, 225) : QColor(250, 250, 250));
    p.drawRoundedRect(key, 3, 3);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(look == 1 ? QColor(200, 20, 30) : look == 2 ? QColor(130, 130, 130) : QColor(30, 30, 30));
    // Index 0 gives A and 7 gives H.
    p.drawText(key, Qt::AlignCenter, QString(QChar('A' + index)));
    return img;
}

QImage tipButton(int kind, int state)
{
    QImage img = canvas(20, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor c = kind == 0 ? QColor(190, 30, 30) : QColor(30, 140, 50);
    // Lightens the own colour instead of using stateColour, whose red would make a hovered tick
    // look like the cross.
    if (state == 1)
        c = c.lighter(135);
    else if (state == 2)
        c = QColor(150, 150, 150);
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == 0) {
        p.drawLine(QPointF(5, 6), QPointF(15, 16));
        p.drawLine(QPointF(15, 6), QPointF(5, 16));
    } else {
        p.drawLine(QPointF(4, 11), QPointF(8, 16));
        p.drawLine(QPointF(8, 16), QPointF(16, 5));
    }
    return img;
}

QImage icon(int size)
{
    // Opaque: it is copied onto surfaces as it stands.
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(42, 141, 192));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot scales with the icon: at 32 it is 12.8 wide and starts at 9.6, so it is centred on
    // 16.
    p.drawEllipse(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
    return img;
}

PictureStore build()
{
    PictureStore s;
    s.Icon = icon(32);
    s.ImgIcoSmall = icon(24);
    for (int i = 0; i < 2; ++i) {
        s.CmdCLose[i] = smallButton(false, i == 1);
        s.CmdPause[i] = smallButton(true, i == 1);
        // QImage shares its data implicitly, so these copies cost no second set of pixels.
        s.ImgClose[i] = s.CmdCLose[i];
        s.ImgPause[i] = s.CmdPause[i];
        s.ImgLeft[i] = arrow(false, i);
        s.ImgRight[i] = arrow(true, i);
    }
    for (int i = 0; i < 3; ++i) {
        s.ImgHelp[i] = glyph(QStringLiteral("?"), QColor(40, 80, 170), i);
        s.ImgCopy[i] = glyph(QStringLiteral("c"), QColor(80, 80, 80), i);
        s.ImgCancel[i] = tipButton(0, i);
        s.ImgOk[i] = tipButton(1, i);
    }
    for (int i = 0; i < 8; ++i) {
        s.ImgSela[i] = keyLetter(i, 0);
        s.ImgSelb[i] = keyLetter(i, 1);
        s.ImgSelc[i] = keyLetter(i, 2);
    }
    s.ImgMouse = canvas(16, 16, Qt::white);
    return s;
}

} // namespace

const PictureStore& FrmImg()
{
    // A function-local static is initialised once, even with several threads calling, and the
    // returned reference stays valid until the process exits.
    static const PictureStore store = build();
    return store;
}

} // namespace qemtest
