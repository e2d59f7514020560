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

// Checks the status rules by calling their functions directly, with no window. The sound test
// points the program folder at a temporary copy of the wav files and reads what a recorder
// standing in for the audio outputs was asked to play. The other tests feed plain numbers to the
// progress, colour and tab strip functions, where the strip's scroll position lives in a state
// object the caller passes in.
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
        // The second argument overrides the mute, but not the hidden flag tested next.
        EXPECT_TRUE(ASound("new", true));
        soundMuted() = false;
        globals().hiddenFlag = true;
        EXPECT_FALSE(ASound("new", true));
        globals().hiddenFlag = false;
        // Six events from the table plus the one forced past the mute; refused calls record
        // nothing.
        EXPECT_EQ(outputs.played().size(), 7);
    }
    {
        platform::SoundRecorder none(0);
        EXPECT_FALSE(ASound("new", true));
        EXPECT_TRUE(none.played().isEmpty());
    }
    // The folder is deleted when the test ends, so the setting must not keep pointing at it.
    platform::setSetting(QStringLiteral("ProgramFolder"), QVariant());
}

TEST(AssistantStatusBar, ProgressAndTabColours)
{
    // Percentages are clamped to 0..100 at 22.4 per point: 150 counts as 100 and gives 2240, 50
    // gives 1120.
    EXPECT_DOUBLE_EQ(progressBarWidth(150), 2240);
    EXPECT_DOUBLE_EQ(progressBarWidth(50), 1120);
    EXPECT_DOUBLE_EQ(progressBarWidth(-5), 0);
    const QColor tmpl(1, 2, 3);
    EXPECT_EQ(tabColour(1, tmpl), QColor(98, 156, 155));
    EXPECT_EQ(tabColour(10, tmpl), QColor(109, 98, 156));
    EXPECT_EQ(tabColour(11, tmpl), tmpl);
}

TEST(AssistantStatusBar, TabFacesAndTheStripScroll)
{
    const QColor tmpl(1, 2, 3);
    EXPECT_TRUE(tabFace(1, tmpl).contains("background:rgb(98,156,155)"));
    EXPECT_TRUE(tabFace(11, tmpl).contains("background:rgb(1,2,3)")); // the eleventh keeps the template's
    EXPECT_TRUE(tabFace(11, tmpl).contains("QPushButton:disabled{background:rgb(240,233,233);color:rgb(180,0,0)"));

    const QList<double> widths = {1000, 1000, 1000, 1000};
    TabStripState s;
    s.available = 2500;
    StripView v = stripView(widths, s);
    // Two buttons take 2000 of the 2500; a third would need 3000, so more remain.
    EXPECT_EQ(v.visible, 2);
    EXPECT_TRUE(v.more);
    EXPECT_FALSE(v.scrolled);
    EXPECT_FALSE(scrollStrip(s, widths, -1)); // not scrolled yet
    ASSERT_TRUE(scrollStrip(s, widths, 1));
    ASSERT_TRUE(scrollStrip(s, widths, 1));
    // Each step moves by one button's width, so two steps give -2000 and the last two buttons fit.
    EXPECT_DOUBLE_EQ(s.left, -2000);
    v = stripView(widths, s);
    EXPECT_TRUE(v.scrolled);
    EXPECT_FALSE(v.more);
    EXPECT_EQ(v.visible, 2);
    resetStrip(s);
    EXPECT_DOUBLE_EQ(s.left, 0);
    // Buttons that fit never scroll.
    TabStripState wide;
    // The four buttons need only 4000.
    wide.available = 5000;
    EXPECT_FALSE(scrollStrip(wide, widths, 1));
    EXPECT_FALSE(stripView(widths, wide).more);
}
