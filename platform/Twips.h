#pragma once

#include <QtGlobal>
#include <cmath>

namespace platform {

// Twips: the unit of window geometry, 1440 to the inch, so 15 to a pixel at 96 dpi. Qt's
// device-independent pixels are such 96-dpi pixels on every display, so the ratio is fixed.
constexpr int kTwipsPerPixel = 15;

inline int twipsPerPixelX() { return kTwipsPerPixel; }
inline int twipsPerPixelY() { return kTwipsPerPixel; }

// Whole pixels of a length in twips, rounded half to even like every conversion of the system.
inline int twipsToPixels(double twips) { return int(std::nearbyint(twips / kTwipsPerPixel)); }
inline double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// The scales a window or picture box can draw in (the classic numbering).
enum class ScaleMode { Twips = 1, Pixels = 3 };

inline double unitsPerPixel(ScaleMode mode) { return mode == ScaleMode::Pixels ? 1.0 : double(kTwipsPerPixel); }

} // namespace platform
