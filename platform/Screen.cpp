/*
 * Takes the primary screen's size and lets settings replace width and height separately; the twips
 * functions convert the result.
 */
#include "platform/Screen.h"

#include "platform/Settings.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QSize screenSizePixels()
{
    QSize size;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = screen->size();
    // An override counts only when it parses as a number above zero; 0 or other text leaves the
    // screen's own value.
    bool ok = false;
    const int w = setting(QStringLiteral("Screen/Width")).toInt(&ok);
    if (ok && w > 0)
        size.setWidth(w);
    const int h = setting(QStringLiteral("Screen/Height")).toInt(&ok);
    if (ok && h > 0)
        size.setHeight(h);
    return size;
}

double screenWidthTwips() { return pixelsToTwips(screenSizePixels().width()); }
double screenHeightTwips() { return pixelsToTwips(screenSizePixels().height()); }

} // namespace platform
