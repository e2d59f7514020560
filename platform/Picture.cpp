#include "platform/Picture.h"

#include "platform/WebPane.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QQuickWidget>
#include <QWebEngineView>
#include <QWidget>

namespace platform {

namespace {

// The web panes whose pages show in the widget's own picture: those inside it, in its window,
// shown.
QList<WebPane*> panesShownIn(QWidget* window)
{
    QList<WebPane*> panes;
    if (auto* self = qobject_cast<WebPane*>(window))
        panes.append(self);
    for (WebPane* pane : window->findChildren<WebPane*>())
        panes.append(pane);
    panes.removeIf([window](WebPane* pane) {
        return pane->window() != window->window() || !pane->isVisible() || pane->size().isEmpty();
    });
    return panes;
}

// Where a widget's shape lies in the coordinates of `window`: its rectangle, or its mask.
QRegion shapeIn(const QWidget* widget, const QWidget* window)
{
    QRegion shape = widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask();
    return shape.translated(widget->mapTo(window, QPoint(0, 0)));
}

// The part of `widget` that shows in the picture of `window`: cut by every ancestor up to the
// window, and with the siblings stacked above it (and above each ancestor) taken out.
QRegion shownRegion(const QWidget* widget, const QWidget* window)
{
    QRegion shown = shapeIn(widget, window);
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        shown &= shapeIn(parent, window);
        // A parent's children are in stacking order: the later ones lie above.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (sibling && !sibling->isWindow() && sibling->isVisible())
                shown -= shapeIn(sibling, window);
        }
    }
    return shown;
}

// The page as the pane's view draws it. The view's own drawing is empty: the page is drawn by
// the widget the view hands its focus to, a Qt Quick widget, into a frame buffer of its own.
QImage pageImage(const WebPane* pane)
{
    QWebEngineView* view = pane->view();
    if (!view)
        return {};
    if (auto* quick = qobject_cast<QQuickWidget*>(view->focusProxy())) {
        QImage image = quick->grabFramebuffer();
        if (!image.isNull())
            return image;
    }
    return view->grab().toImage();
}

// Waits until the pane's page has loaded and drawn, and its drawing has reached the pane: the
// page draws a frame, and the pane shows it a moment later, so frames are waited for until the
// pane shows the same after a frame as before it (a few at most: a page that moves never
// settles).
bool waitForSettledPage(WebPane* pane, qint64 timeoutMs)
{
    QPointer<WebPane> self(pane);
    if (!pane->waitForPaint(timeoutMs) || !self)
        return false;
    QImage shown = pageImage(pane);
    for (int frames = 0; frames < 8; ++frames) {
        if (!pane->waitForPaint(timeoutMs) || !self)
            return false;
        QImage next = pageImage(pane);
        if (next == shown)
            break;
        shown = std::move(next);
    }
    return true;
}

} // namespace

WindowPicture takeWindowPicture(QWidget* window, qint64 paneTimeoutMs)
{
    WindowPicture picture;
    if (!window)
        return picture;
    QPointer<QWidget> guard(window);
    // Each page first loads and draws; events run meanwhile, so the panes are looked up again.
    QList<QPointer<WebPane>> painted;
    for (WebPane* pane : panesShownIn(window)) {
        QPointer<WebPane> p(pane);
        if (waitForSettledPage(pane, paneTimeoutMs) && p)
            painted.append(p);
        if (!guard)
            return picture;
    }
    QImage image = window->grab().toImage();
    if (image.isNull())
        return picture;
    QPainter painter(&image);
    for (WebPane* pane : panesShownIn(window)) {
        QWebEngineView* view = pane->view();
        if (!view)
            continue;
        WindowPicture::Pane shot;
        shot.pane = pane;
        shot.shown = shownRegion(view, window);
        shot.painted = painted.contains(pane);
        const QImage page = pageImage(pane);
        if (!page.isNull() && !shot.shown.isEmpty()) {
            painter.setClipRegion(shot.shown);
            painter.drawImage(QRect(view->mapTo(window, QPoint(0, 0)), view->size()), page);
        }
        picture.panes.append(shot);
    }
    painter.end();
    picture.image = image;
    return picture;
}

bool saveWindowPicture(QWidget* window, const QString& file, qint64 paneTimeoutMs)
{
    const WindowPicture picture = takeWindowPicture(window, paneTimeoutMs);
    return !picture.image.isNull() && picture.image.save(file, "PNG");
}

bool isOneColour(const QImage& image, const QRegion& area)
{
    if (image.isNull())
        return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect bounds = rgb.rect();
    const qreal ratio = image.devicePixelRatio();
    const QRegion scaled = ratio == 1.0 ? area : QTransform::fromScale(ratio, ratio).map(area);
    const QRegion inside = area.isEmpty() ? QRegion(bounds) : scaled & QRegion(bounds);
    bool first = true;
    QRgb colour = 0;
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                if (first) {
                    colour = line[x];
                    first = false;
                } else if (line[x] != colour) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace platform
