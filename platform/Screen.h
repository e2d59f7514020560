#pragma once

#include <QSize>

namespace platform {

// The size of the primary screen in pixels. The settings "Screen/Width" and "Screen/Height"
// (pixels) override it, so a small display can be tried anywhere.
QSize screenSizePixels();
// The same in twips.
double screenWidthTwips();
double screenHeightTwips();

} // namespace platform
