#pragma once

#include <QString>

// MIDI playback through the FluidSynth synthesizer with the General MIDI sound font. The output
// is a setting ("Midi/Output"): "driver" (FluidSynth's own audio driver, the default) or "null",
// which plays nothing aloud and renders the synthesizer as the installed clock moves, so that a
// manual clock carries a piece to its end. One player per process.
namespace platform::midi {

enum class Status { None = 0, Done = 1, Playing = 2 };

// True when the chosen output opens (a sound font and, for "driver", an audio device).
bool soundValid();
// Plays a standard MIDI file from its start; any piece playing is closed first. False when
// there is no output or the file does not load.
bool play(const QString& path);
// Stops and forgets the piece.
void close();
// None without a piece, Done once it has ended, Playing before; the null output renders up to
// the clock's present first.
Status status();
// The path of the sound font ("Midi/SoundFont", Debian's General MIDI font by default).
QString soundFontPath();

} // namespace platform::midi
