/*
 * Gives windows push buttons, option buttons, a picture area and mouse dragging whose positions
 * are reported in scaled units instead of pixels. The picture area and the drag code share one
 * conversion from widget pixels to those units. Dragging works as an event filter on the
 * registered sources: a left press records the source and where it was taken, moves compare the
 * target under the mouse with the previous one, and the release reports the drop and clears the
 * state. Widgets are held by QPointer, so one destroyed during a drag reads as null.
 */
#include "platform/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace platform {

namespace {

// A point in a widget's own drawing scale: a surface's scale mode, twips elsewhere.
QPointF inOwnScale(const QWidget* w, const QPointF& local)
{
    if (auto* s = qobject_cast<const Surface*>(w))
        return QPointF(s->fromPixels(local.x()), s->fromPixels(local.y()));
    return local * double(kTwipsPerPixel);
}

} // namespace

// Scans for the first "&" that is followed by something other than "&". "Save && E&xit" skips the
// pair and gives "X"; a lone "&" at the very end gives a null character, because the loop stops
// one short.
QChar accessKeyOf(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i; // "&&" is a plain "&"
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

CommandButton::CommandButton(QWidget* parent, const QString& name)
    : QPushButton(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    // In a dialog, an auto-default button would be pressed by the Enter key.
    setAutoDefault(false);
}

QChar CommandButton::accessKey() const { return accessKeyOf(text()); }

OptionButton::OptionButton(QWidget* parent, const QString& name)
    : QRadioButton(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    // Only the option buttons of one container exclude each other.
    setAutoExclusive(true);
    // toggled also fires on the button that loses the choice, so only the change to "on" is passed
    // on. Setting a button that is already on changes nothing and reports nothing.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit chosen();
    });
}

ImageArea::ImageArea(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
}

void ImageArea::setPicture(const QImage& picture)
{
    m_picture = picture;
    // A null picture leaves the area's size as it was.
    if (!m_stretch && !m_picture.isNull())
        resize(m_picture.size());
    // Needed even after resize, which repaints nothing when the new picture has the old size.
    update();
}

void ImageArea::setStretch(bool on)
{
    m_stretch = on;
    if (!m_stretch && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

void ImageArea::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    if (m_stretch)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(0, 0, m_picture);
}

void ImageArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    const QPointF at = inOwnScale(this, event->position());
    emit mouseDown(classicButtons(event->button()), classicShift(event->modifiers()), at.x(), at.y());
    event->accept();
}

void ImageArea::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before the signal goes out, so a handler already finds the press
    // finished. A release outside the area gives no click.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void ImageArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = inOwnScale(this, event->position());
    emit mouseMove(classicButtons(event->buttons()), classicShift(event->modifiers()), at.x(), at.y());
    event->accept();
}

ControlDrag::ControlDrag(QObject* parent)
    : QObject(parent)
{
}

void ControlDrag::addSource(QWidget* control)
{
    if (!control || m_sources.contains(control))
        return;
    m_sources.append(control);
    control->installEventFilter(this);
}

void ControlDrag::removeSource(QWidget* control)
{
    if (!control)
        return;
    m_sources.removeAll(control);
    control->removeEventFilter(this);
    // With the source cleared, later moves and the release of this control pass through the filter
    // unhandled.
    if (m_source == control)
        m_source = nullptr;
}

void ControlDrag::addTarget(QWidget* target)
{
    if (target && !m_targets.contains(target))
        m_targets.append(target);
}

QWidget* ControlDrag::targetAt(const QPointF& global) const
{
    // The innermost visible target under the point: a target inside another one wins.
    QWidget* best = nullptr;
    for (const QPointer<QWidget>& t : m_targets) {
        // The dragged control is left out, since it may be a target itself and lies under the
        // mouse when the drag starts.
        if (!t || !t->isVisible() || t == m_source)
            continue;
        const QPointF local = t->mapFromGlobal(global);
        if (!t->rect().contains(local.toPoint()))
            continue;
        // Nested targets give the same result in either order of registration; among overlapping
        // ones that are not nested, the first registered stays.
        if (!best || best->isAncestorOf(t))
            best = t;
    }
    return best;
}

void ControlDrag::report(QWidget* target, const QPointF& global, bool drop, DragState state)
{
    // Checked on each report, because a handler of an earlier signal may have destroyed the
    // source.
    if (!target || !m_source)
        return;
    const QPointF at = inOwnScale(target, target->mapFromGlobal(global));
    if (drop)
        emit dragDrop(target, m_source, at.x(), at.y());
    else
        emit dragOver(target, m_source, at.x(), at.y(), state);
}

bool ControlDrag::eventFilter(QObject* watched, QEvent* event)
{
    auto* source = qobject_cast<QWidget*>(watched);
    if (!source)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !source->isEnabled())
            return false;
        m_source = source;
        m_over = nullptr;
        const double u = containerUnitsPerPixel(source);
        // The press position is in the source's pixels; the factor turns it into the units of its
        // container, in which the control is moved.
        m_grab = me->position() * u;
        return true; // a dragged control does not see the press as its own
    }
    case QEvent::MouseMove: {
        if (m_source != source)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF global = me->globalPosition();
        QWidget* over = targetAt(global);
        if (over != m_over) {
            // The old target hears Leave before the new one hears Enter. Going from A to B in one
            // move gives Leave on A, then Enter on B; Over follows only with the next move on B.
            if (m_over)
                report(m_over, global, false, DragState::Leave);
            m_over = over;
            if (over)
                report(over, global, false, DragState::Enter);
        } else if (over) {
            report(over, global, false, DragState::Over);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_source != source)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF global = me->globalPosition();
        QWidget* target = targetAt(global);
        // Reported before the source is cleared, since report needs it and a drop handler may
        // still ask for dragging(). The state argument is unused for a drop, and with no target
        // under the mouse the drag just ends.
        report(target, global, true, DragState::Over);
        m_source = nullptr;
        m_over = nullptr;
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform
