#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The main window's status bar rules, callable without the window: the event sounds, the
// progress bar's width, the tab colours, the faces of the tabs and sub-commands, and the
// scrolling of the sub-command strip.
namespace pilo {

// The sound number of an event ("message" 3, "new" 5, "CONNECTED" 6, "CLICK" 9, "REQUEST" 11,
// "exit" 13); 0 for any other name.
int soundNumber(const QString& event);
// The wave file of a sound number: "pilowav/<n>.wav" in the program folder.
QString soundFile(int number);
// The mute state of the sound button ("on": muted).
bool& soundMuted();
// Plays the event's sound without waiting: silent while the assistant is hidden, while muted
// unless forced, and without an audio output. True when a sound started.
bool ASound(const QString& event, bool force = false);

// The progress bar's width in twips for a percentage (a full bar is 2240 twips).
double progressBarWidth(double percent);
// The normal background of tab k (1 to 10 from the palette); later tabs keep the template's.
QColor tabColour(int k, const QColor& templateColour);

// The faces of a tab (k from 1) and of a sub-command in their four states: normal, hover and
// pressed as the mouse goes, selected on the disabled button (the selected one takes no mouse).
// Tabs 1 to 6 leave room for their icon.
QString tabFace(int k, const QColor& templateColour);
QString subCommandFace();

// The sub-command strip of one tab: its left offset (0 or negative while scrolled), the widths
// it was laid out with, and the scroll position (the number of buttons scrolled away).
struct TabStripState {
    double left = 0;
    double width = 0;
    double available = 0;
    double total = 0;
    int first = 0;
};
// What the strip shows of its buttons at the state's offset.
struct StripView {
    int visible = 0;        // buttons shown whole from the left end of the strip's content
    bool more = false;      // some are cut off on the right: right arrow and "more" mark
    bool scrolled = false;  // the left arrow
};
StripView stripView(const QList<double>& widths, const TabStripState& state);
// The strip arrows: +1 scrolls one button to the left (right arrow), -1 back (left arrow);
// both act only when the buttons are wider than the strip. False when nothing moved.
bool scrollStrip(TabStripState& state, const QList<double>& widths, int direction);
// The left arrow's double click: back to the start.
void resetStrip(TabStripState& state);

} // namespace pilo
