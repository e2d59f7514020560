// The assistant's version comparison and the watch of its downloads.
#include "assistant/core/PiloDownload.h"
#include "support/ScriptedBoxes.h"

#include <gtest/gtest.h>

using namespace pilo;

TEST(AssistantCompareVersion, EachPartComparesAsANumber)
{
    const struct {
        const char* installed;
        const char* expected;
        qint32 result;
    } cases[] = {
        {"1.0.215", "1.0.215", 0},
        {"1.0.216", "1.0.215", 1},
        {"1.0.9", "1.0.215", -1},
        {"2.0.0", "1.5.9", -1}, // the installed minor part is below the expected one
        {"10.0.0", "9.0.0", 0},  // "10" is above "9" as a number
        {"1.10.3", "1.9.1", 2},
        {"1.0", "1.0.215", -1},  // not a version of three parts
        {"nonsense", "1.0.1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersion(c.installed, c.expected), c.result) << c.installed << " / " << c.expected;
}

TEST(AssistantDownloadWatch, TheFourthErrorShowsTheBoxAndClearsTheStep)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("抱歉，发生不可预料的错误，无法继续运行Korvane助手！"));
    installStep() = QLatin1String(kStepSecondLine);
    const int before = downloadErrors();
    for (int i = 1; i <= 4 - before; ++i) {
        EXPECT_FALSE(onDownloadState(QStringLiteral("ERROR.")));
        EXPECT_EQ(installStep().isEmpty(), i == 4 - before) << i;
    }
    EXPECT_TRUE(installStep().isEmpty());
    EXPECT_TRUE(onDownloadState(QStringLiteral("UNLOAD.")));
    EXPECT_FALSE(onDownloadState(QStringLiteral("ABORT.")));
    downloadSeams() = DownloadSeams();
}
