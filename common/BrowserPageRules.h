#pragma once

namespace platform {
class WebPane;
}

// The page procedures every in-program browser window shares, whichever library carries it:
// the page's own key presses and new windows are let through (a new window opens in the same
// pane), and F1 asks the page for no help.
namespace common {

void applyBrowserWindowRules(platform::WebPane* pane);

} // namespace common
