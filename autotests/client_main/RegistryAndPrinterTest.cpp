// The registry values that printing changes, and the printer check before a report is printed.

#include "common/PrinterCHK.h"
#include "common/cRegerister.h"
#include "platform/MessageBox.h"
#include "platform/Printers.h"
#include "platform/Registry.h"
#include "platform/Settings.h"
#include "support/ScriptedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common;

namespace {

// The file behind the registry is deleted before and after each test, so a test starts without
// keys and has to create the ones it needs.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(platform::registry::file()); }
    void TearDown() override { QFile::remove(platform::registry::file()); }
};

} // namespace

TEST_F(Registry, ValuesAreReadAndWrittenOnlyInKeysThatExist)
{
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\QemTest\\Values");
    cRegerister reg;
    QString value = QStringLiteral("untouched");
    EXPECT_FALSE(reg.SetStringValue(key, QStringLiteral("a"), QStringLiteral("1"))) << "a missing key is not created";
    // Result 2 is the Windows code for not found. It stands for a missing key here and for a
    // missing value in an existing key below.
    EXPECT_EQ(reg.lastResult(), 2);
    EXPECT_FALSE(cRegerister::keyExists(key));

    ASSERT_TRUE(cRegerister::createKey(key));
    EXPECT_TRUE(cRegerister::keyExists(key));
    EXPECT_FALSE(reg.GetStringValue(key, QStringLiteral("a"), value)) << "a key without the value";
    EXPECT_EQ(reg.lastResult(), 2);
    // A failed read leaves the output argument alone, so a caller can put a default there first.
    EXPECT_EQ(value, "untouched");

    // The blank between the characters and the ampersand has to survive; only the outer ones go.
    ASSERT_TRUE(reg.SetStringValue(key, QStringLiteral("a"), QStringLiteral("  页码 &p  ")));
    ASSERT_TRUE(reg.GetStringValue(key, QStringLiteral("a"), value));
    EXPECT_EQ(value, QStringLiteral("页码 &p")) << "blanks at either end are removed";

    // A value fits the buffer of 255 bytes with its terminating zero: 254 bytes, not 255.
    ASSERT_TRUE(reg.SetStringValue(key, QStringLiteral("long"), QString(254, QLatin1Char('x'))));
    EXPECT_TRUE(reg.GetStringValue(key, QStringLiteral("long"), value));
    EXPECT_EQ(value.size(), 254);
    ASSERT_TRUE(reg.SetStringValue(key, QStringLiteral("long"), QString(255, QLatin1Char('x'))));
    // The write above accepts 255 bytes, so the limit belongs to the read, which reports 234, the
    // Windows code for more data than the buffer holds.
    EXPECT_FALSE(reg.GetStringValue(key, QStringLiteral("long"), value));
    EXPECT_EQ(reg.lastResult(), 234);
    // Two-byte characters count as two.
    ASSERT_TRUE(reg.SetStringValue(key, QStringLiteral("wide"), QString(127, QChar(0x9875))));
    // 127 characters of two bytes make 254 bytes, which fits with the terminating zero; 128 make
    // 256, which does not.
    EXPECT_TRUE(reg.GetStringValue(key, QStringLiteral("wide"), value));
    ASSERT_TRUE(reg.SetStringValue(key, QStringLiteral("wide"), QString(128, QChar(0x9875))));
    EXPECT_FALSE(reg.GetStringValue(key, QStringLiteral("wide"), value));
}

TEST_F(Registry, PathsOfTheWrongFormAreShownAndRefused)
{
    // The predefined handles have the top bit set and so turn negative as an int. Only 0 means an
    // unknown root, and a test for greater than zero would reject valid ones.
    EXPECT_EQ(cRegerister::GetMainKeyHandle(QStringLiteral("HKEY_CURRENT_USER")), int(0x80000001u));
    EXPECT_EQ(cRegerister::GetMainKeyHandle(QStringLiteral("HKEY_LOCAL_MACHINE")), int(0x80000002u));
    // Root names are compared with their case.
    EXPECT_EQ(cRegerister::GetMainKeyHandle(QStringLiteral("hkey_current_user")), 0);

    ScriptedBoxes boxes;
    // The first path lacks a root key, the second ends in a backslash.
    for (const char* path : {"Software\\QemTest", "HKEY_CURRENT_USER\\Software\\QemTest\\"}) {
        SCOPED_TRACE(path);
        // The answer is queued before the call because the box comes up inside it.
        boxes.answer(platform::mb::Ok, QStringLiteral("Incorrect Format:"));
        QString value;
        EXPECT_FALSE(cRegerister().GetStringValue(QLatin1String(path), QStringLiteral("a"), value));
    }
}

TEST_F(Registry, PrintingFindsTheBrowserKeysWithTheirDefaultsAndKeepsChangedValues)
{
    // The fixture has removed the file, so the values read below can only come from this call.
    ensureBrowserPageSetup();
    cRegerister reg;
    QString value;
    ASSERT_TRUE(reg.GetStringValue(QLatin1String(kPageSetupKey), QStringLiteral("margin_left"), value));
    EXPECT_EQ(value, "0.750000");
    ASSERT_TRUE(reg.GetStringValue(QLatin1String(kBrowserMainKey), QStringLiteral("Print_Background"), value));
    EXPECT_EQ(value, "no");

    // An empty text is still a stored value. The second call must tell it from a missing one, or a
    // header cleared by printing would get its default back.
    ASSERT_TRUE(reg.SetStringValue(QLatin1String(kPageSetupKey), QStringLiteral("header"), QString()));
    ensureBrowserPageSetup();
    ASSERT_TRUE(reg.GetStringValue(QLatin1String(kPageSetupKey), QStringLiteral("header"), value));
    EXPECT_EQ(value, QString()) << "a second call keeps what was changed";
}

TEST(PrinterCheck, ThePdfPrinterIsTheDefaultAndWithoutItTheMemberIsTold)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is set with a trailing slash, while the port name is expected without it.
    platform::setSetting(QStringLiteral("Print/Folder"), folder.path() + QStringLiteral("/"));
    ScriptedBoxes boxes;
    EXPECT_TRUE(PrinterCHK());
    EXPECT_EQ(printerInfo().PrinterName, QLatin1String(platform::printers::kPdfPrinterName));
    EXPECT_EQ(printerInfo().PortName, folder.path()) << "the folder the printer writes into";

    platform::setSetting(QStringLiteral("Print/PdfPrinter"), false);
    boxes.answer(platform::mb::Ok, QStringLiteral("当前系统尚未安装任何打印机"));
    EXPECT_FALSE(PrinterCHK());
    // The count covers both checks, so the successful one showed no box.
    EXPECT_EQ(boxes.boxes().size(), 1);
    // An empty QVariant takes the test's own settings back, since no fixture does it here.
    platform::setSetting(QStringLiteral("Print/PdfPrinter"), QVariant());
    platform::setSetting(QStringLiteral("Print/Folder"), QVariant());
}
