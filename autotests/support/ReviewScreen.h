#pragma once

#include "platform/Picture.h"
#include "platform/WebPane.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// What a review picture may show in one colour without failing the test that takes it.
struct MeantOneColour {
    bool window = false;            // the whole window (a black screen between items)
    QList<const QWidget*> panes;    // these web panes (an empty page between items)
};

namespace reviewscreen {

inline QString nameOf(const QObject* object)
{
    if (!object)
        return QStringLiteral("(gone)");
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : object->objectName();
}

// The faults of a picture a member would see as blank: the whole window in one colour, or a
// web pane whose page did not draw or shows in one colour. Empty when there are none.
inline QStringList blankFaults(const platform::WindowPicture& picture, const QString& window, const MeantOneColour& meant)
{
    QStringList faults;
    if (picture.image.isNull())
        return {QStringLiteral("the window %1 could not be drawn").arg(window)};
    if (meant.window)
        return {};
    if (platform::isOneColour(picture.image))
        faults << QStringLiteral("the window %1 is one colour (%2)")
                      .arg(window, picture.image.pixelColor(0, 0).name());
    for (const platform::WindowPicture::Pane& pane : picture.panes) {
        if (meant.panes.contains(pane.pane) || pane.shown.isEmpty())
            continue;
        if (!pane.painted)
            faults << QStringLiteral("the web pane %1 of the window %2 did not load and draw its page in time")
                          .arg(nameOf(pane.pane), window);
        else if (platform::isOneColour(picture.image, pane.shown))
            faults << QStringLiteral("the web pane %1 of the window %2 shows one colour: its page is blank")
                          .arg(nameOf(pane.pane), window);
    }
    return faults;
}

} // namespace reviewscreen

// Saves the window's picture as the member sees it (web panes included, once their pages have
// loaded and drawn) to the file, and fails the running test, naming the window, when the picture
// is one colour or shows a web pane in one colour, unless the test says that is meant. The
// file's path, or empty when it could not be written.
inline QString saveReviewPicture(QWidget* window, const QString& path, const MeantOneColour& meant = {})
{
    if (!window) {
        ADD_FAILURE() << "no window to picture as " << path.toStdString();
        return {};
    }
    const QString windowName = reviewscreen::nameOf(window);
    const platform::WindowPicture picture = platform::takeWindowPicture(window);
    for (const QString& fault : reviewscreen::blankFaults(picture, windowName, meant))
        ADD_FAILURE() << fault.toStdString() << " in the picture " << path.toStdString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !picture.image.isNull() && picture.image.save(path, "PNG") ? path : QString();
}

#ifdef QEM_ROAD_SCREEN_DIR
// The same as "<name>.png" in the build's review folder (QEM_ROAD_SCREEN_DIR), for a person to
// look at.
inline QString saveReviewScreen(QWidget* window, const QString& name, const MeantOneColour& meant = {})
{
    return saveReviewPicture(window, QStringLiteral(QEM_ROAD_SCREEN_DIR) + QLatin1Char('/') + name + QStringLiteral(".png"), meant);
}
#endif
