#include "secondline/frame/WindowFrame.h"

#include "platform/Form.h"
#include "platform/PictureBox.h"

namespace zub {

CaptionButtons makeCaptionButtons(platform::Form* window)
{
    auto make = [window](const QString& name) {
        auto* b = new platform::PictureBox(window, name);
        b->setScaleMode(platform::ScaleMode::Pixels);
        b->Move(0, 0, 300, 300);
        return b;
    };
    return {make(QStringLiteral("CmdMin")), make(QStringLiteral("CmdMax")), make(QStringLiteral("CmdCLose"))};
}

void placeCaptionButtons(const CaptionButtons& b, double clientWidth)
{
    b.close->Move(clientWidth - 120 - b.close->Width(), 150);
    b.max->Move(b.close->Left() - b.max->Width() - 60, 150);
    b.min->Move(b.max->Left() - b.min->Width() - 60, 150);
}

void paintWindowFrame(platform::Form& window, const CaptionButtons& b)
{
    const double W = window.ScaleWidth(), H = window.ScaleHeight();
    window.setDrawWidth(2);
    window.Line(0, 0, W - 15, H - 15, QColor(233, 233, 233), platform::LineKind::Box);
    window.Line(30, 30, W - 45, H - 45, QColor(152, 145, 139), platform::LineKind::Box);
    window.Line(60, 60, W - 75, H - 75, kFrameBackground, platform::LineKind::FilledBox);
    for (platform::PictureBox* p : {b.min, b.max, b.close}) {
        p->setBackColor(QColor(233, 228, 222));
        p->setDrawWidth(2);
    }
    b.min->Line(5, 14, 15, 14, Qt::black);
    b.max->Line(5, 5, 15, 15, Qt::black, platform::LineKind::Box);
    b.close->Line(5, 5, 15, 15, Qt::black);
    b.close->Line(15, 5, 5, 15, Qt::black);
}

} // namespace zub
