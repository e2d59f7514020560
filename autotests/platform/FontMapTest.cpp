// The design fonts of the windows resolve to installed families, for widgets through Qt's
// substitutions and for browser panes through the fontconfig file the process names.
#include "platform/FontMap.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(FontMap, EveryDesignFontResolvesToAnInstalledFamilyForWidgetsAndPanes)
{
    platform::installFontMap();
    const QByteArray conf = qgetenv("FONTCONFIG_FILE");
    ASSERT_FALSE(conf.isEmpty());
    const bool haveMatcher = !QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty();
    const struct {
        const char* design;
        const char* installed;
    } cases[] = {{"Arial", "Liberation Sans"},     {"Arial Black", "DejaVu Sans"},  {"Courier New", "Liberation Mono"},
                 {"Verdana", "DejaVu Sans"},       {"Trebuchet MS", "DejaVu Sans"}, {"宋体", "AR PL UMing CN"},
                 {"黑体", "WenQuanYi Zen Hei"}};
    ASSERT_EQ(platform::fontMap().size(), int(std::size(cases)));
    for (const auto& c : cases) {
        const QString design = QString::fromUtf8(c.design);
        const QString installed = QString::fromUtf8(c.installed);
        SCOPED_TRACE(design.toStdString());
        EXPECT_EQ(platform::installedFamily(design), installed);
        EXPECT_TRUE(QFontDatabase::hasFamily(installed)) << "not installed: " << c.installed;
        EXPECT_EQ(QFontInfo(QFont(design, 12)).family(), installed);
        if (haveMatcher) {
            // What the panes' renderer gets from fontconfig with the process's configuration.
            QProcess match;
            match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}"), design});
            ASSERT_TRUE(match.waitForFinished(10000));
            EXPECT_EQ(QString::fromUtf8(match.readAllStandardOutput()), installed);
        }
    }
    EXPECT_EQ(platform::installedFamily(QStringLiteral("Georgia")), QStringLiteral("Georgia")); // not mapped
}
