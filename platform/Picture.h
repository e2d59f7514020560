#pragma once

#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace platform {

class WebPane;

// A window as the member sees it: what its widgets draw, with the page of each web pane in it
// composed in where no other widget covers the pane.
struct WindowPicture {
    struct Pane {
        const WebPane* pane = nullptr;
        QRegion shown;        // where the page shows in the picture (logical pixels)
        bool painted = false; // the page had loaded and drawn a frame before it was taken
    };
    QImage image; // null when the window could not be drawn
    QList<Pane> panes;
};

// Takes the picture of a window (or of any widget, without the windows of its own it opens).
// Each web pane shown in it is waited for first, pumping events, until its page has loaded and
// drawn a frame (at most paneTimeoutMs each, on the installed clock).
WindowPicture takeWindowPicture(QWidget* window, qint64 paneTimeoutMs = 30000);

// The same picture saved as a PNG file; false when it could not be taken or written.
bool saveWindowPicture(QWidget* window, const QString& file, qint64 paneTimeoutMs = 30000);

// True when every pixel of the image inside the area (the whole image when the area is empty)
// has the same colour; transparency is ignored.
bool isOneColour(const QImage& image, const QRegion& area = {});

} // namespace platform
