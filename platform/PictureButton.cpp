/*
 * Turns the enabled, hover and press states into one of four faces and draws it. The event
 * handlers keep m_hover and m_down current and call repaintFace; stateFace then picks the face,
 * and showFace clears the box and draws with the painter or a picture.
 */
#include "platform/PictureButton.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace platform {

PictureButton::PictureButton(QWidget* parent, const QString& name)
    : PictureBox(parent, name)
{
    showFace(Face::Normal);
}

void PictureButton::setFacePicture(Face face, const QImage& picture)
{
    m_pictures[int(face)] = picture;
    repaintFace();
}

void PictureButton::setFacePainter(Painter painter)
{
    m_painter = std::move(painter);
    repaintFace();
}

PictureButton::Face PictureButton::stateFace() const
{
    if (!isEnabled())
        return Face::Disabled;
    // A held button shows Normal while the pointer is dragged outside, and Pressed again when it
    // returns.
    if (m_down && m_hover)
        return Face::Pressed;
    if (m_hover)
        return Face::Hover;
    return Face::Normal;
}

void PictureButton::repaintFace() { showFace(stateFace()); }

void PictureButton::showFace(Face face)
{
    // Set before drawing, so a painter that asks face() gets the face it is drawing.
    m_face = face;
    Cls();
    if (m_painter) {
        m_painter(*this, face);
        return;
    }
    QImage pic = m_pictures[int(face)];
    if (pic.isNull())
        pic = m_pictures[int(Face::Normal)];
    if (!pic.isNull())
        PaintPicture(pic, 0, 0, ScaleWidth(), ScaleHeight());
}

void PictureButton::changeEvent(QEvent* event)
{
    PictureBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Forgets the press, so enabling the button again does not show it as pressed.
        if (!isEnabled())
            m_down = false;
        repaintFace();
    }
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    repaintFace();
    PictureBox::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    repaintFace();
    PictureBox::leaveEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_down = true;
        m_hover = true;
        repaintFace();
    }
    PictureBox::mousePressEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_down = false;
        // The release can land outside, because Qt keeps sending mouse events to the widget that
        // was pressed.
        m_hover = rect().contains(event->position().toPoint());
        repaintFace();
    }
    PictureBox::mouseReleaseEvent(event);
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_hover) {
        m_hover = inside;
        repaintFace();
    }
    PictureBox::mouseMoveEvent(event);
}

void PictureButton::resizeEvent(QResizeEvent* event)
{
    PictureBox::resizeEvent(event);
    // The picture is stretched to the box, so a new size needs a new drawing.
    repaintFace();
}

} // namespace platform
