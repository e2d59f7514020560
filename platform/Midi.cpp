/*
 * Plays one MIDI piece at a time through FluidSynth, whose functions are looked up in the library
 * at run time. The free functions at the end forward to a single Engine, which reads its settings
 * on each open and rebuilds the synthesizer only when the output or the font has changed. Playing
 * opens the engine, stops the old piece and starts a new player. With the null output no audio
 * driver pulls samples, so a piece advances only when its status is asked for.
 */
#include "platform/Midi.h"

#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <fluidsynth.h>

#include <dlfcn.h>
#include <vector>

Q_LOGGING_CATEGORY(lcMidi, "qem.platform.midi")

namespace platform::midi {

namespace {

// Both given to the synthesizer and used by render to turn milliseconds into frames, so the two
// agree.
constexpr double kSampleRate = 44100.0;

// The synthesizer library, loaded when a piece is first asked for: it brings some twenty audio
// and file-format libraries with it, which a process that never plays MIDI need not map.
struct Synth {
// The list is expanded twice, once to declare a pointer for each function and once to resolve it
// by name, so a call added here gets both.
#define QEM_SYNTH_CALLS(X)                                                                                   \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setstr)        \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_system_reset)              \
    X(fluid_synth_write_float) X(new_fluid_audio_driver) X(delete_fluid_audio_driver) X(fluid_is_midifile) \
    X(new_fluid_player) X(delete_fluid_player) X(fluid_player_add) X(fluid_player_play)                     \
    X(fluid_player_stop) X(fluid_player_join) X(fluid_player_get_status)
#define QEM_SYNTH_POINTER(name) decltype(&::name) name = nullptr;
    QEM_SYNTH_CALLS(QEM_SYNTH_POINTER)
#undef QEM_SYNTH_POINTER
    bool loaded = false;
};

// Null when the library or one of its functions is missing. The static is filled once, so a failed
// load is not tried again in this process; the library is never unloaded, which keeps the pointers
// valid.
const Synth* synth()
{
    static const Synth loaded = [] {
        Synth s;
        void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCWarning(lcMidi) << "the synthesizer library does not load:" << dlerror();
            return s;
        }
        bool all = true;
#define QEM_SYNTH_RESOLVE(name)                                                   \
    s.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));          \
    all = all && s.name;
        QEM_SYNTH_CALLS(QEM_SYNTH_RESOLVE)
#undef QEM_SYNTH_RESOLVE
        if (!all)
            qCWarning(lcMidi) << "the synthesizer library lacks calls this program makes";
        s.loaded = all;
        return s;
    }();
    return loaded.loaded ? &loaded : nullptr;
}
#undef QEM_SYNTH_CALLS

class Engine {
public:
    ~Engine() { teardown(); }

    // While a synthesizer exists for the same output and font, the earlier result is returned, a
    // failure included; a font that did not load is thus not tried again until a setting changes.
    bool open()
    {
        const QString output = setting(QStringLiteral("Midi/Output"), QStringLiteral("driver")).toString();
        const QString font = soundFontPath();
        if (m_synth && output == m_output && font == m_font)
            return m_valid;
        // Comes before m_null changes, because stopping the old player depends on the output it
        // was started with.
        teardown();
        m_output = output;
        m_font = font;
        m_null = output == QLatin1String("null");
        m_fs = synth();
        if (!m_fs)
            return m_valid = false;
        m_settings = m_fs->new_fluid_settings();
        // m_valid is already false here, cleared by teardown.
        if (!m_settings)
            return false;
        m_fs->fluid_settings_setnum(m_settings, "synth.sample-rate", kSampleRate);
        // The null output drives the player by the samples it renders, not by the system timer.
        m_fs->fluid_settings_setstr(m_settings, "player.timing-source", m_null ? "sample" : "system");
        m_synth = m_fs->new_fluid_synth(m_settings);
        if (!m_synth || !QFileInfo::exists(font) || m_fs->fluid_synth_sfload(m_synth, font.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
            qCWarning(lcMidi) << "no synthesizer or sound font" << font;
            return m_valid = false;
        }
        if (!m_null) {
            m_driver = m_fs->new_fluid_audio_driver(m_settings, m_synth);
            if (!m_driver) {
                qCWarning(lcMidi) << "no audio output";
                return m_valid = false;
            }
        }
        return m_valid = true;
    }

    bool play(const QString& path)
    {
        if (!open())
            return false;
        // The old piece ends before the new file is checked, so it is gone even when that file is
        // refused.
        stop();
        const QByteArray file = QFileInfo(path).absoluteFilePath().toLocal8Bit();
        if (!m_fs->fluid_is_midifile(file.constData()))
            return false;
        m_player = m_fs->new_fluid_player(m_synth);
        if (!m_player)
            return false;
        if (m_fs->fluid_player_add(m_player, file.constData()) != FLUID_OK ||
            m_fs->fluid_player_play(m_player) != FLUID_OK) {
            // Deletes the player that did not start, so that the status goes back to None.
            stop();
            return false;
        }
        // Rendering counts from here; clock time that passed before the start is not played.
        m_renderedTo = clock().monotonicMs();
        return true;
    }

    void stop()
    {
        if (m_player) {
            m_fs->fluid_player_stop(m_player);
            // Joining waits for the player to finish. With the null output samples come only from
            // render, so nothing would move the player on during the wait.
            if (!m_null)
                m_fs->fluid_player_join(m_player);
            m_fs->delete_fluid_player(m_player);
            m_player = nullptr;
        }
        // Silences notes that still sound and resets the channels for the next piece.
        if (m_synth)
            m_fs->fluid_synth_system_reset(m_synth);
    }

    Status status()
    {
        if (!m_player)
            return Status::None;
        if (m_null)
            render();
        return m_fs->fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING ? Status::Playing : Status::Done;
    }

private:
    // Renders the time the clock moved since the last call (in blocks, discarding the sound).
    void render()
    {
        const qint64 now = clock().monotonicMs();
        // A clock step of 100 ms gives 4410 frames, rendered as one block of 4096 and one of 314.
        // Without a step there are none and the loop is skipped.
        qint64 frames = qint64((now - m_renderedTo) * kSampleRate / 1000.0);
        m_renderedTo = now;
        std::vector<float> left(4096), right(4096);
        // Leaves early when the piece ends, so a long clock jump costs no more than the rest of
        // the piece.
        while (frames > 0 && m_fs->fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING) {
            const int n = int(std::min<qint64>(frames, 4096));
            m_fs->fluid_synth_write_float(m_synth, n, left.data(), 0, 1, right.data(), 0, 1);
            frames -= n;
        }
    }

    // Deletes in reverse order of creation, since the player and the driver use the synthesizer
    // and the synthesizer uses the settings. The cleared pointers allow a second call.
    void teardown()
    {
        stop();
        if (m_driver)
            m_fs->delete_fluid_audio_driver(m_driver);
        if (m_synth)
            m_fs->delete_fluid_synth(m_synth);
        if (m_settings)
            m_fs->delete_fluid_settings(m_settings);
        m_driver = nullptr;
        m_synth = nullptr;
        m_settings = nullptr;
        m_valid = false;
    }

    // Null until the library has loaded; the handles below are then null too, and their checks
    // guard the calls made through it.
    const Synth* m_fs = nullptr;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
    fluid_player_t* m_player = nullptr;
    QString m_output, m_font;
    bool m_null = false;
    bool m_valid = false;
    // Monotonic time in milliseconds up to which the null output has rendered.
    qint64 m_renderedTo = 0;
};

Engine& engine()
{
    static Engine e;
    return e;
}

} // namespace

QString soundFontPath()
{
    return setting(QStringLiteral("Midi/SoundFont"), QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2")).toString();
}

// Leaves the engine open, so a following play with unchanged settings reuses the synthesizer.
bool soundValid() { return engine().open(); }

bool play(const QString& path) { return engine().play(path); }

void close() { engine().stop(); }

Status status() { return engine().status(); }

} // namespace platform::midi
