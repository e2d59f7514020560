#pragma once

#include "platform/Surface.h"

namespace platform {

// A picture box: a child control that keeps its drawing, shows a picture and reports the
// mouse. Unshown, it is an off-screen drawing area (a picture store, a rotation buffer).
class PictureBox : public Surface {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, const QString& name = {});

    QString toolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }
    // Loads the picture from an image file; false (and the picture unchanged) when it cannot.
    bool loadPicture(const QString& path);
    // The picture's size in pixels (0 x 0 when there is none).
    QSize pictureSize() const { return picture().size(); }
};

} // namespace platform
