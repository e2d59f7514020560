#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Settings, DefaultsUntilWrittenThenReadBack)
{
    EXPECT_EQ(platform::setting("Test/Missing", 42).toInt(), 42);
    platform::setSetting("Test/Value", "abc");
    EXPECT_EQ(platform::setting("Test/Value", "x").toString(), "abc");
    EXPECT_TRUE(platform::settingsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    // Clearing a setting brings its default back; an empty text is a value of its own.
    platform::setSetting("Test/Flag", false);
    EXPECT_FALSE(platform::setting("Test/Flag", true).toBool());
    platform::setSetting("Test/Flag", QVariant());
    EXPECT_TRUE(platform::setting("Test/Flag", true).toBool());
    platform::setSetting("Test/Value", QString());
    EXPECT_EQ(platform::setting("Test/Value", "x").toString(), QString());
}

TEST(Settings, ProgramFolderDefaultsUnderDataHomeAndFollowsTheSetting)
{
    const QString folder = platform::programFolder();
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QString other = qEnvironmentVariable("XDG_DATA_HOME") + "/elsewhere/";
    platform::setSetting("ProgramFolder", other);
    EXPECT_EQ(platform::programFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/elsewhere");
    EXPECT_EQ(platform::programFile("a.ini"), platform::programFolder() + "/a.ini");
    platform::setSetting("ProgramFolder", QString());
}
