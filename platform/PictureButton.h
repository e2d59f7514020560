#pragma once

#include "platform/PictureBox.h"

#include <functional>

namespace platform {

// A picture box that acts as a button: it shows a normal, hover, pressed or disabled face
// (pictures stretched over the box, or a painter the owner supplies) and reports clicks.
class PictureButton : public PictureBox {
    Q_OBJECT
public:
    enum class Face { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    using Painter = std::function<void(PictureButton& button, Face face)>;

    explicit PictureButton(QWidget* parent = nullptr, const QString& name = {});

    // A face without its own picture shows the normal one.
    void setFacePicture(Face face, const QImage& picture);
    // A painter replaces the pictures: it draws the face on the button (after a Cls).
    void setFacePainter(Painter painter);
    Face face() const { return m_face; }
    // Paints the face for the current state again.
    void repaintFace();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Face stateFace() const;
    void showFace(Face face);

    QImage m_pictures[4];
    Painter m_painter;
    Face m_face = Face::Normal;
    bool m_hover = false;
    bool m_down = false;
};

} // namespace platform
