/*
 * Draws the border, caption buttons and logo that large windows share, and connects their mouse
 * events to the window. A window makes the buttons once, connects them with its own repaint and
 * close callbacks, and after a resize places them before painting. paintWindowFrame draws the
 * button faces along with the boxes, which is why the repaint callback is enough to restore a
 * pressed button.
 */
#include "secondline/frame/WindowFrame.h"

#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "secondline/frame/PageElements.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zub {

namespace {
const QColor kButtonFace(233, 228, 222);
const QColor kButtonPressed(200, 196, 190);
} // namespace

CaptionButtons makeCaptionButtons(platform::Form* window)
{
    auto make = [window](const QString& name) {
        auto* b = new platform::PictureBox(window, name);
        // The faces are drawn in pixels, although Move takes twips: 300 twips at 15 to the pixel
        // make a 20 by 20 picture, which the glyph coordinates 5 to 15 fill evenly.
        b->setScaleMode(platform::ScaleMode::Pixels);
        b->Move(0, 0, 300, 300);
        return b;
    };
    return {make(QStringLiteral("CmdMin")), make(QStringLiteral("CmdMax")), make(QStringLiteral("CmdCLose"))};
}

void connectCaptionButtons(platform::Form* window, const CaptionButtons& b, std::function<void()> repaint, std::function<void()> close)
{
    for (platform::PictureBox* p : {b.min, b.max, b.close}) {
        QObject::connect(p, &platform::Surface::mouseDown, p, [p](int, int, double, double) { p->setBackColor(kButtonPressed); });
        QObject::connect(p, &platform::Surface::mouseUp, window, [repaint](int, int, double, double) { repaint(); });
    }
    QObject::connect(b.min, &platform::Surface::clicked, window, [window] { window->showMinimized(); });
    QObject::connect(b.max, &platform::Surface::clicked, window, [window] { toggleMaximised(window); });
    QObject::connect(b.close, &platform::Surface::clicked, window, std::move(close));
}

void placeCaptionButtons(const CaptionButtons& b, double clientWidth)
{
    // Works from right to left, as each position depends on the one before. For a width of 15000
    // and pictures 300 wide, the left edges are 14580, 14220 and 13860.
    b.close->Move(clientWidth - 120 - b.close->Width(), 150);
    b.max->Move(b.close->Left() - b.max->Width() - 60, 150);
    b.min->Move(b.max->Left() - b.min->Width() - 60, 150);
}

void paintWindowFrame(platform::Form& window, const CaptionButtons& b)
{
    const double W = window.ScaleWidth(), H = window.ScaleHeight();
    window.setDrawWidth(2);
    // Each box lies 30 twips inside the previous one, and the extra 15 keeps the right and bottom
    // lines one pixel within the area. The filled box comes last and covers the interior.
    window.Line(0, 0, W - 15, H - 15, QColor(233, 233, 233), platform::LineKind::Box);
    window.Line(30, 30, W - 45, H - 45, QColor(152, 145, 139), platform::LineKind::Box);
    window.Line(60, 60, W - 75, H - 75, kFrameBackground, platform::LineKind::FilledBox);
    for (platform::PictureBox* p : {b.min, b.max, b.close}) {
        p->setBackColor(kButtonFace);
        p->setDrawWidth(2);
    }
    b.min->Line(5, 14, 15, 14, Qt::black);
    b.max->Line(5, 5, 15, 15, Qt::black, platform::LineKind::Box);
    b.close->Line(5, 5, 15, 15, Qt::black);
    b.close->Line(15, 5, 5, 15, Qt::black);
}

QImage logoPicture()
{
    // 1110 x 240 twips: 74 x 16 pixels. A green leaf-like mark and the line's short name.
    QImage img(74, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath leaf;
    leaf.moveTo(2, 14);
    leaf.cubicTo(2, 4, 8, 1, 14, 1);
    leaf.cubicTo(14, 9, 9, 14, 2, 14);
    QLinearGradient green(0, 0, 14, 14);
    green.setColorAt(0, QColor(120, 170, 90));
    green.setColorAt(1, QColor(50, 110, 60));
    p.fillPath(leaf, green);
    p.setPen(QPen(QColor(240, 240, 230), 1));
    p.drawLine(QPointF(3, 13), QPointF(11, 5));
    QFont f(QStringLiteral("Arial"));
    // A pixel size keeps the text within the 16 pixel height at any screen resolution.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(70, 101, 70));
    p.drawText(QRect(17, 0, 57, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QEM Test"));
    return img;
}

platform::PictureBox* makeLogo(platform::Form* window)
{
    auto* logo = new platform::PictureBox(window, QStringLiteral("ImgLogo"));
    logo->setBackColor(kFrameBackground);
    logo->Move(180, 150, 1110, 240);
    // Stays hidden until setLogo decides by the class.
    logo->hide();
    // A press on the logo drags the window as a press on the frame does.
    QObject::connect(logo, &platform::Surface::mouseDown, window, [window](int button, int, double, double) {
        if (button == platform::button::Left && !window->isMaximized())
            platform::ObjectDragMove(window);
    });
    return logo;
}

void setLogo(platform::PictureBox* logo, int classIndex)
{
    if (classIndex == 0) {
        logo->setPicture(logoPicture());
        logo->show();
    } else {
        logo->hide();
    }
}

void Draw_PicBG(platform::PictureBox* a)
{
    a->Cls();
    a->Line(0, 0, a->ScaleWidth() - 10, a->ScaleHeight() - 10, QColor(132, 130, 132), platform::LineKind::Box);
    a->Line(0, a->ScaleHeight() - 20, a->ScaleWidth(), a->ScaleHeight() - 20, QColor(250, 250, 250));
    // Lies on the outline's right edge and is drawn after it, so the light line replaces the grey
    // there.
    a->Line(a->ScaleWidth() - 10, 0, a->ScaleWidth() - 10, a->ScaleHeight() - 20, QColor(250, 250, 250));
}

} // namespace zub
