#pragma once

#include <QString>
#include <QStringList>

// Event sounds: a wave file played without waiting for it, and the number of audio outputs the
// system offers (a program without any plays nothing and goes on as usual).
namespace platform {

// Starts playing a wave file and returns at once; false when there is no audio output, no such
// file, or the file cannot be played.
bool playWave(const QString& path);
// The number of audio outputs.
int waveOutputCount();
// The system's short warning sound, without waiting. Under a SoundRecorder it is recorded as
// "beep" and sounds nowhere; without audio outputs nothing happens.
void Beep();

// A stand-in for the audio outputs while it exists: the files asked for are recorded, never
// played, and the system seems to have `outputs` outputs. The newest recorder is the active one.
class SoundRecorder {
public:
    explicit SoundRecorder(int outputs = 1);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    QStringList played() const { return m_played; }

private:
    friend bool playWave(const QString&);
    friend int waveOutputCount();
    friend void Beep();
    int m_outputs;
    QStringList m_played;
    SoundRecorder* m_previous = nullptr;
};

} // namespace platform
