/*
 * Pins ChansFer, which shifts the characters of a text by amounts taken from a key, and shifts
 * them back when its second argument is true. The key depends on a setting that takes effect
 * through ChansKeyInit, so a test that changes the setting calls ChansKeyInit afterwards, and
 * again once the setting is blanked. A failure shows as an empty optional.
 */
#include "common/ChansFer.h"
#include "common/ErrorReport.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using namespace common;

class ChansFerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChansKeyInit();
        clearRecordedReports();
    }
};

TEST_F(ChansFerTest, RoundTripsKeepingTheLength)
{
    // Texts whose shifted codes stay inside the code page.
    const QStringList texts = {"hello", "meet me at noon", "~{|}", "ABC 123", QString::fromUtf8("你好，朋友"), QString(333, 'A'),
                               QString::fromUtf8("在吗?abc")};
    for (const QString& t : texts) {
        const auto scrambled = ChansFer(t, false);
        ASSERT_TRUE(scrambled.has_value()) << qPrintable(t);
        EXPECT_EQ(scrambled->size(), t.size());
        EXPECT_NE(*scrambled, t);
        const auto back = ChansFer(*scrambled, true);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, t);
    }
    EXPECT_TRUE(recordedReports().isEmpty());
}

TEST_F(ChansFerTest, CutsAt333AndEmptyStaysEmpty)
{
    const QString longText = QString(400, 'B');
    const auto scrambled = ChansFer(longText, false);
    ASSERT_TRUE(scrambled.has_value());
    EXPECT_EQ(scrambled->size(), 333);
    EXPECT_EQ(*ChansFer(*scrambled, true), QString(333, 'B'));
    // Empty input is a success that holds an empty text, not an empty optional.
    EXPECT_EQ(ChansFer(QString(), false), QString());
}

TEST_F(ChansFerTest, ShiftsComeFromTheKeyRowOfTheTextLength)
{
    const QString key = chansKeyText();
    ASSERT_GE(key.size(), 998);
    // Row 3 holds the three characters from character 6.
    const QString row = key.mid(5, 3);
    const auto out = ChansFer("AAA", false);
    ASSERT_TRUE(out.has_value());
    // The shift is the code of the key character divided by 5 in whole numbers: a key character
    // "!" (33) gives 6 and turns "A" (65) into "G" (71).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*out)[i].unicode(), 'A' + row[i].unicode() / 5) << i;
}

TEST_F(ChansFerTest, ACodeWithoutCharacterIsReportedAndGivesNothing)
{
    // A lead byte alone is no character: with a key of letters, "~" is shifted onto one.
    platform::setSetting("Cipher/ShiftKey", QString(1000, 'z'));
    ChansKeyInit();
    clearRecordedReports();
    // A key of "z" (122) shifts by 24, so 0x7E becomes 0x96, which code page 936 uses as a lead
    // byte.
    const auto out = ChansFer(QString(20, QChar(0x7E)), false);
    // The setting is blanked before the expectations, since a failed ASSERT leaves the test at
    // once and the key of "z" would stay for the next test.
    platform::setSetting("Cipher/ShiftKey", QString());
    ChansKeyInit();
    EXPECT_FALSE(out.has_value());
    ASSERT_EQ(recordedReports().size(), 1);
    EXPECT_EQ(recordedReports()[0].procedure, "ChansFer");
    EXPECT_EQ(recordedReports()[0].details, QString(20, QChar(0x7E)) + "/False");
}

TEST_F(ChansFerTest, AnotherKeyGivesGarbageOfTheSameLength)
{
    const QString text = "meet me at noon";
    const auto scrambled = ChansFer(text, false);
    ASSERT_TRUE(scrambled.has_value());
    platform::setSetting("Cipher/ShiftKey", QString(1000, 'Z'));
    ChansKeyInit();
    const auto other = ChansFer(*scrambled, true);
    platform::setSetting("Cipher/ShiftKey", QString());
    ChansKeyInit();
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->size(), text.size());
    EXPECT_NE(*other, text);
}

TEST_F(ChansFerTest, AShortKeyFailsForLongTexts)
{
    platform::setSetting("Cipher/ShiftKey", QString(100, '!'));
    ChansKeyInit();
    EXPECT_TRUE(ChansFer("ab", false).has_value());
    // The shifted code would be an ordinary letter (97 + 33 / 5 = 103), so it is the key that
    // fails: 100 characters do not reach the row for a text of 80.
    EXPECT_FALSE(ChansFer(QString(80, 'a'), false).has_value());
    platform::setSetting("Cipher/ShiftKey", QString());
    ChansKeyInit();
}
