#pragma once

#include <QColor>
#include <QString>

// The main window's status bar rules, callable without the window: the event sounds, the
// progress bar's width and the tab colours.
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

} // namespace pilo
