#pragma once

#include <QString>

// The second line's MIDI module: a piece from the music resource library written to "now.mid"
// in the page folder and played through the platform's MIDI player.
namespace zub {

// Fetches piece n from the music library and plays it; false when the library is missing (its
// download started, job "MIDI"), the piece is not there or does not inflate.
bool GetMidiFile(int piece);
// True plays "now.mid", false closes it.
void MidiPlay(bool play);
// 0 nothing playing, 1 the piece has ended, 2 playing.
int MidiCheckEnd();
// True when the chosen output opens.
bool SoundValid();
// The file of the piece being played.
QString midiFilePath();

} // namespace zub
