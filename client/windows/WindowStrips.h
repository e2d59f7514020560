#pragma once

#include <QString>

namespace platform {
class PictureBox;
}

// The title strip and the status-bar frame the result windows paint on their picture boxes.
namespace qemm {

// The title picture: the store's title icon and the caption in white under black, bold 9 point.
void paintTitleStrip(platform::PictureBox* picture, const QString& caption);
// The sunken frame of a status bar.
void paintStatusFrame(platform::PictureBox* picture);

} // namespace qemm
