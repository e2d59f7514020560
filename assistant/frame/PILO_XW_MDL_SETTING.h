#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace platform {
class Surface;
class WebPane;
} // namespace platform

// The housekeeping every assistant window calls: hiding and showing again all of the library's
// windows when its host hides it, unloading them at the end, the caption strip and status-strip
// frame, and the side windows other windows open (the message viewer, the music box).
namespace pilo {

// The owner name of every window of the library.
inline constexpr const char* kLibraryOwner = "DLL_PILO2010";

// Hides every visible window of the library but the named one, marking each "hidden".
void HideForms(const QString& except = {});
// Shows again what HideForms hid, and every invisible one-page web window.
void ReShowForms();
// Unloads every window of the library but the named one when it carries the tag "LAST.". A
// window that refuses keeps the passes going only a few times; then it is unloaded by force.
void UnloadForms(const QString& keep = {});
// True when a loaded window of the library has that name.
bool FormIsLoaded(const QString& name);
// The tag windows carry for HideForms and UnloadForms.
QString formTag(const QObject* window);
void setFormTag(QObject* window, const QString& tag);

// The caption colour of a style (above 9 the style is itself a colour number; 9 is black).
QColor titleColour(qint64 style);
// Paints the caption strip: the band of style 8, the logo, and the caption with its shadow.
void DrawTitle(platform::Surface& target, const QString& caption, qint64 style, const QColor& bandColour, bool withLogo);
// Paints the status-strip frame when asked to.
void DrawSBFrame(platform::Surface& box, bool draw);
// The logo the caption strip shows (the picture store's ImgLogo2008).
QImage logoPicture();

// The screen width in twips, at most 15360 (12000 when the screen cannot be read).
double MaxFormWidth();
// True for the keys a page of the assistant must not act on: F5, and any key with Ctrl held.
bool IsBlockedKey(int keyCode, bool ctrlHeld);
// True when the focused element's positioned ancestor `level` steps up (1 to 10) lies within a
// form of the page.
bool InFormAtLevel(platform::WebPane* page, int level);
// The prepaid-card offer: a modal tip box; confirmed, the card page opens in a web window,
// otherwise the given address opens in the browser.
void CardOfferShow(const QString& address);
// The service operator's name the offer shows ("Assistant/OperatorName").
QString operatorName();

// True when the system has an audio output.
bool HasWaveDevice();
// The library's state becomes "SUB.".
void StateToSub();

// The side windows other windows open, reached through these until they exist.
struct SideWindowSeams {
    std::function<void(qint64 messageNumber)> showMessage;   // the member message viewer
};
SideWindowSeams& sideWindowSeams();
// Asks the member message viewer to show that message.
void FrmMsgShow(qint64 messageNumber);
// Shows the music box; an empty address stands for the service's default play page.
void MusicBoxOpen(const QString& address);

} // namespace pilo
