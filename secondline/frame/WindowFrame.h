#pragma once

#include <QColor>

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
// On one line 150 twips from the top: close 120 twips from the right edge, maximise and
// minimise 60 twips apart to its left.
void placeCaptionButtons(const CaptionButtons& buttons, double clientWidth);
// The frame's boxes and the pictures' faces (a bar, a box, a cross).
void paintWindowFrame(platform::Form& window, const CaptionButtons& buttons);

} // namespace zub
