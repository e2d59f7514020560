#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// Small operations many windows of the main client share: opening an address outside, window
// tests and placement, the screen check, the fatal end and the millisecond stopwatch.
namespace qemm {

// A window's place and size in twips, kept by the window that saves it.
struct WindowRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
};

// Opens an address holding "http://" in the user's browser (only web addresses ever reach it);
// anything else is ignored.
void OpenInBrowser(const QString& address, QWidget* owner = nullptr);

// True when a loaded window of the library has exactly this name.
bool FormLoadedCHK(const QString& name);
// True when no top-level window but `except` has this title (unloaded windows do not count).
bool NoWindowCHK(const QString& caption, const QWidget* except = nullptr);

// False (after a report and a notice) when the screen is narrower than minWidth and lower than
// minHeight pixels, both.
bool ScreenSettingsCHK(int minWidth, int minHeight);

// The end after a fatal failure: the report, the fatal-error notice, the objects released.
void ErrEnd(const QString& name, const QString& description, const QString& detail, qint64 number);

// Keeps a window's place unless it is maximised (as wide as the screen, or at left or top 0).
void FormRectSave(QWidget* window, WindowRect& rect);
// The maximise button of a frameless window: back to the kept place, or to the whole screen
// less 400 twips of height.
void FormMaxToggle(QWidget* window, WindowRect& rect);

// The millisecond stopwatch on the 32-bit system clock; the span wraps with the clock.
void TimeStart();
qint64 TimeSpan();

} // namespace qemm
