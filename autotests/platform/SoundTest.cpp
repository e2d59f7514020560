// Event sounds: real wave files, the recording stand-in, and a machine without audio outputs.
#include "platform/Sound.h"
#include "platform/Wait.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A short mono 8-bit wave file of silence.
QString writeWave(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("1.wav");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const quint32 samples = 800;
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + samples);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    s.writeRawData("data", 4);
    s << samples;
    for (quint32 i = 0; i < samples; ++i)
        s << quint8(128);
    return path;
}

TEST(Sounds, WaveFilesPlayOnlyWhereThereIsAnOutput)
{
    QTemporaryDir dir;
    const QString wave = writeWave(dir);
    ASSERT_FALSE(wave.isEmpty());
    {
        platform::SoundRecorder one(1);
        EXPECT_EQ(platform::waveOutputCount(), 1);
        EXPECT_TRUE(platform::playWave(wave));
        EXPECT_FALSE(platform::playWave(dir.filePath("missing.wav")));
        EXPECT_EQ(one.played(), QStringList({wave}));
        {
            platform::SoundRecorder none(0);
            EXPECT_EQ(platform::waveOutputCount(), 0);
            EXPECT_FALSE(platform::playWave(wave));
            EXPECT_TRUE(none.played().isEmpty());
        }
        EXPECT_EQ(platform::waveOutputCount(), 1);
    }
    // The machine's own outputs (none on a build server): playing neither blocks nor fails the
    // program, and succeeds exactly when there is an output.
    const int outputs = platform::waveOutputCount();
    EXPECT_GE(outputs, 0);
    EXPECT_EQ(platform::playWave(wave), outputs > 0);
    platform::pumpFor(200);
}

} // namespace
