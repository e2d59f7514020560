/*
 * Gives a pane, which must not be null, one key rule cancelling key code 112, and loads requested
 * new windows in that pane.
 */
#include "common/BrowserPageRules.h"

#include "platform/WebPane.h"

#include <QObject>
#include <QUrl>

namespace common {

void applyBrowserWindowRules(platform::WebPane* pane)
{
    platform::KeyRule help;
    help.keyCode = 112;
    help.action = platform::KeyRule::Cancel;
    pane->setKeyRules({help});
    QObject::connect(pane, &platform::WebPane::newWindowRequested, pane, [pane](const QUrl& url) { pane->navigate(url); });
}

} // namespace common
