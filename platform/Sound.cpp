/*
 * Plays wave files and a warning beep without blocking, or only notes them while a recorder
 * exists. The newest recorder sits in g_recorder and answers for the real devices in all three
 * functions. A real wave file is driven by signals: loading ends in Ready, which starts playback,
 * and the end of playback frees the effect.
 */
#include "platform/Sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {
SoundRecorder* g_recorder = nullptr;
} // namespace

SoundRecorder::SoundRecorder(int outputs) : m_outputs(outputs), m_previous(g_recorder) { g_recorder = this; }

SoundRecorder::~SoundRecorder() { g_recorder = m_previous; }

int waveOutputCount()
{
    if (g_recorder)
        return g_recorder->m_outputs;
    return int(QMediaDevices::audioOutputs().size());
}

bool playWave(const QString& path)
{
    const QFileInfo file(path);
    // This comes before the recorder branch, so a missing file is refused and not recorded in
    // tests either.
    if (!file.isFile())
        return false;
    if (g_recorder) {
        if (g_recorder->m_outputs <= 0)
            return false;
        g_recorder->m_played << file.absoluteFilePath();
        return true;
    }
    if (waveOutputCount() <= 0)
        return false;
    // The effect lives until it has played, then removes itself.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading)
            effect->deleteLater();
    });
    // Both handlers are connected before setSource, so that a status change it causes is not
    // missed.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready)
            effect->play();
    });
    effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    return true;
}

void Beep()
{
    if (g_recorder) {
        if (g_recorder->m_outputs > 0)
            g_recorder->m_played << QStringLiteral("beep");
        return;
    }
    if (waveOutputCount() > 0)
        QApplication::beep();
}

} // namespace platform
