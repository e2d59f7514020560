#pragma once

#include <QColor>
#include <QImage>

#include <functional>

namespace platform {
class Form;
class PictureBox;
} // namespace platform

// The frame the library's large windows draw themselves: three nested boxes over the client area
// and the minimise, maximise and close pictures in its top right corner.
namespace zub {

inline const QColor kFrameBackground(199, 190, 182);

struct CaptionButtons {
    platform::PictureBox* min = nullptr;
    platform::PictureBox* max = nullptr;
    platform::PictureBox* close = nullptr;
};

// The three pictures ("CmdMin", "CmdMax", "CmdCLose") on the window.
CaptionButtons makeCaptionButtons(platform::Form* window);
// The pictures' usual work: the pressed face while one is held (`repaint` draws the normal faces
// again on release), minimise, the maximise toggle, and `close` for the close picture.
void connectCaptionButtons(platform::Form* window, const CaptionButtons& buttons, std::function<void()> repaint,
                           std::function<void()> close);
// On one line 150 twips from the top: close 120 twips from the right edge, maximise and
// minimise 60 twips apart to its left.
void placeCaptionButtons(const CaptionButtons& buttons, double clientWidth);
// The frame's boxes and the pictures' faces (a bar, a box, a cross).
void paintWindowFrame(platform::Form& window, const CaptionButtons& buttons);

// The library's logo ("ImgLogo") in the window's top left corner; a press on it drags the window.
platform::PictureBox* makeLogo(platform::Form* window);
// The logo by the line's class: the store holds one logo, for the whole catalogue (class 0); for
// one category alone no logo is shown.
void setLogo(platform::PictureBox* logo, int classIndex);
// The logo picture of the store, drawn at its size of 1110 x 240 twips.
QImage logoPicture();

// A status area's sunken frame: cleared, an outline in grey and two light lines along its bottom
// and right edges.
void Draw_PicBG(platform::PictureBox* area);

} // namespace zub
