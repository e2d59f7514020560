#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Keeps a window's screen as "<name>.png" in the build's review folder (QEM_ROAD_SCREEN_DIR),
// for a person to look at; the file's path, or empty when it could not be written.
inline QString saveReviewScreen(QWidget* window, const QString& name)
{
    if (!window)
        return {};
    const QString dir = QStringLiteral(QEM_ROAD_SCREEN_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return window->grab().save(path) ? path : QString();
}
