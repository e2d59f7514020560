#pragma once

#include <QString>

namespace platform {
class Label;
class PictureBox;
class Surface;
} // namespace platform

// The painters of the test library's buttons and status boxes, with the hover and key rules of
// the answer buttons. Coordinates are twips inside the target; every painter ignores the
// failure of a single step, so a missing control only leaves its part unpainted.
namespace qemtest {

class TestWindow;

// Looks of an answer button (ButtonState).
namespace look {
constexpr int Normal = 0, Marked = 1, Hover = 2, Pressed = 3, Disabled = 4, HoverDark = 5, HoverRed = 6;
} // namespace look

// Paints answer button `index` in a look; with `key` its key-letter picture and separators too
// (the label then moves to (620, 130), else to (120, 130)). The look is written into the
// label's tool-tip text; look 4 also disables the button.
void PicSelDraw(int index, int state, platform::PictureBox* picture, platform::Label* label, bool key);
// Paints a command button of the introduction page (index 1 to 4, 0 counts as 1) in look 0, 2,
// 3 or 4.
void PicSubCmdDraw(int index, int state, platform::PictureBox* picture, platform::Label* label);
// Returns the hovered answer button and introduction-page button to their normal look.
void SelHoverClear();
// A key answer: false within 1.5 seconds of the last key answer, for a key that is no option,
// or when that option's button is not both visible and enabled; else true with the option.
bool KeySelCheck(int keyCode, int& option);
// A to G and a to g (65-71, 97-103) give options 0 to 6; any other code 99.
int KeyToSel(int keyCode);
// The clock of the key rule, in seconds (monotonic).
double keyClockSeconds();

void BackStripesDraw(platform::Surface* target);
void TestTitleDraw(TestWindow* window, platform::Surface* picture);
// The same for any window that has a title label.
void TestTitleDraw(platform::Label* title, platform::Surface* picture);
void ItemNumShow(const QString& text, platform::PictureBox* picture, platform::Label* label);
// The time-left box of the current test window, percent clamped to 0..100.
void TimeLeftShow(double percent);
// Adds to the elapsed time and shows it as hh:mm:ss in the current window's time-cost box.
void TimeCostShow(double seconds);
// The elapsed-time text for a number of seconds (hours keep their last two digits).
QString timeCostText(double seconds);
void FeedbackShow(const QString& text, platform::Label* label, platform::PictureBox* picture);
void TheEndShow(platform::PictureBox* picture, double x, double y);

// The character grid of character tasks.
void ItemWordsPlaceSet(int perRow, int gap);
void ItemWordsShow(const QString& text);
QString WordsWrap(const QString& text, int perRow);

// The title band and frame of the library's message box.
void DrawTitle(platform::Surface* picture, const QString& text, long long style);

} // namespace qemtest
