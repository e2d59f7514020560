/*
 * Paints two fixed decorations on a picture box, a title strip and a status frame. Each clears the
 * box first, so it can be repeated, and does nothing on a null box.
 */
#include "client/windows/WindowStrips.h"

#include "client/core/ClientState.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "platform/PictureBox.h"

namespace qemm {

void paintTitleStrip(platform::PictureBox* picture, const QString& caption)
{
    if (!picture)
        return;
    picture->Cls();
    picture->setAutoRedraw(true);
    const double scale = state().PixelScale;
    // The source size follows the pixel scale: at 1.5 the width is 665 / 15 * 1.5 = 66.5.
    picture->PaintPicture(FrmImgs::picture(QStringLiteral("ImgIcoCap")), 150, 160, 665, 165, 0, 0, 665 / 15.0 * scale,
                          165 / 15.0 * scale);
    QFont font = ClientFont();
    font.setPointSizeF(9);
    font.setBold(true);
    picture->setDrawFont(font);
    // White goes first, 20 right of and 10 below the black text, which must be printed over it.
    picture->setForeColor(Qt::white);
    picture->setCurrentX(870);
    picture->setCurrentY(170);
    picture->Print(caption);
    picture->setForeColor(Qt::black);
    picture->setCurrentX(850);
    picture->setCurrentY(160);
    picture->Print(caption);
}

void paintStatusFrame(platform::PictureBox* picture)
{
    if (!picture)
        return;
    picture->Cls();
    const double w = picture->ScaleWidth(), h = picture->ScaleHeight();
    picture->Line(0, 0, w - 10, h - 10, QColor(132, 130, 132), platform::LineKind::Box);
    picture->Line(0, h - 20, w, h - 20, QColor(250, 250, 250));
    // Runs over the box's right side at w - 10, so it must come after the box.
    picture->Line(w - 10, 0, w - 10, h - 20, QColor(250, 250, 250));
}

} // namespace qemm
