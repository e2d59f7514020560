#pragma once

#include <QtGlobal>

namespace platform {
class PictureBox;
}

// Turning a picture box's picture for the cube-rotation task.
namespace qemtest {

// Draws the source box's picture (its size from the picture, its pixels from the box's drawing,
// which shows the picture at its top-left corner) turned by `angle` degrees about its lower-left
// corner, clockwise on the screen for positive angles, with its bounding box centred in the
// target; the target is cleared first and whatever falls outside it is cut off. Both boxes end
// in twip scale.
void PicRotate(platform::PictureBox* source, platform::PictureBox* target, qint32 angle);

// Makes what has been drawn on a box its picture (the whole box, as its drawing stands), so
// that PicRotate can take it as its source. Kept in memory, where a temporary bitmap file would
// only be written, read back and deleted.
void DrawingToPicture(platform::PictureBox* box);

} // namespace qemtest
