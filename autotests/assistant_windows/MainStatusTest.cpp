// The main window's status rules: the event sounds on the recording audio outputs, the progress
// bar and the tab colours.
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/MainStatus.h"
#include "platform/Settings.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pilo;

TEST(AssistantSound, EventsPlayTheirFilesUnlessSilenced)
{
    QTemporaryDir folder;
    platform::setSetting(QStringLiteral("ProgramFolder"), folder.path());
    QDir().mkpath(folder.path() + "/pilowav");
    for (const QString& f : QDir(QStringLiteral(QEM_DATA_DIR "/pilowav")).entryList({"*.wav"}))
        QFile::copy(QStringLiteral(QEM_DATA_DIR "/pilowav/") + f, folder.path() + "/pilowav/" + f);
    resetGlobals();
    soundMuted() = false;
    {
        platform::SoundRecorder outputs(1);
        const struct {
            const char* event;
            int number;
        } cases[] = {{"message", 3}, {"new", 5}, {"CONNECTED", 6}, {"CLICK", 9}, {"REQUEST", 11}, {"exit", 13}};
        for (const auto& c : cases) {
            EXPECT_TRUE(ASound(c.event)) << c.event;
            EXPECT_EQ(outputs.played().last(), folder.path() + QStringLiteral("/pilowav/%1.wav").arg(c.number));
        }
        EXPECT_FALSE(ASound("ENDING"));
        EXPECT_FALSE(ASound("on"));
        EXPECT_FALSE(ASound("click")); // names are exact
        soundMuted() = true;
        EXPECT_FALSE(ASound("new"));
        EXPECT_TRUE(ASound("new", true));
        soundMuted() = false;
        globals().hiddenFlag = true;
        EXPECT_FALSE(ASound("new", true));
        globals().hiddenFlag = false;
        EXPECT_EQ(outputs.played().size(), 7);
    }
    {
        platform::SoundRecorder none(0);
        EXPECT_FALSE(ASound("new", true));
        EXPECT_TRUE(none.played().isEmpty());
    }
    platform::setSetting(QStringLiteral("ProgramFolder"), QVariant());
}

TEST(AssistantStatusBar, ProgressAndTabColours)
{
    EXPECT_DOUBLE_EQ(progressBarWidth(150), 2240);
    EXPECT_DOUBLE_EQ(progressBarWidth(50), 1120);
    EXPECT_DOUBLE_EQ(progressBarWidth(-5), 0);
    const QColor tmpl(1, 2, 3);
    EXPECT_EQ(tabColour(1, tmpl), QColor(98, 156, 155));
    EXPECT_EQ(tabColour(10, tmpl), QColor(109, 98, 156));
    EXPECT_EQ(tabColour(11, tmpl), tmpl);
}
