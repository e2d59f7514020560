/*
 * Turns a piece of the music library into a playing file: GetMidiFile fetches and inflates the
 * bytes, closes the player, replaces the file midiFilePath names and starts it through MidiPlay.
 * That one file serves whichever piece is current, so a new piece overwrites the last.
 */
#include "secondline/core/MDL_MIDI.h"

#include "common/Inflate.h"
#include "platform/Component.h"
#include "platform/Midi.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/ZubGlobals.h"

#include <QFile>

namespace zub {

namespace {

void progress(int p)
{
    if (seams().setProgress)
        seams().setProgress(p);
}

} // namespace

QString midiFilePath() { return globals().ImgFolder + QStringLiteral("now.mid"); }

bool SoundValid() { return platform::midi::soundValid(); }

void MidiPlay(bool play)
{
    if (!play) {
        platform::midi::close();
        return;
    }
    if (!SoundValid() || !QFile::exists(midiFilePath()))
        return;
    platform::midi::play(midiFilePath());
}

int MidiCheckEnd() { return int(platform::midi::status()); }

bool GetMidiFile(int piece)
{
    bool played = false;
    trapped(QStringLiteral("GetMidiFile"), QString::number(piece), [&] {
        // The job is filled in before TestDLL_CHK, which may start a download for it; the return
        // below leaves just the lambda, with played still false.
        downloadJob().DownloadKind = QLatin1String(kJobMidi);
        downloadJob().tuneNumber = piece;
        if (!TestDLL_CHK(globals().CompMidi))
            return;
        progress(30);
        std::optional<QByteArray> bytes;
        {
            ResLibProtocol lib(QStringLiteral("Midi_Res_DLL.MidiRes_CLS"), common::token::ResLibKind::Music);
            bytes = lib.item(QStringLiteral("MIDI_") + QString::number(piece), QStringLiteral("KOS"));
        }
        progress(50);
        if (!bytes)
            return;
        QByteArray midi;
        if (common::inflateZlib(*bytes, &midi, kInflateCap) != common::InflateResult::Ok) {
            progress(100);
            return;
        }
        progress(60);
        // The player is closed before its file is removed and rewritten, as it may still hold it
        // open. This waits until the inflate has worked, so a bad piece leaves the old one alone.
        MidiPlay(false);
        progress(70);
        QFile::remove(midiFilePath());
        progress(80);
        if (!platform::replaceFile(midiFilePath(), midi))
            return;
        progress(90);
        MidiPlay(true);
        progress(100);
        played = true;
    });
    return played;
}

} // namespace zub
