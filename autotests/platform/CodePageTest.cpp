#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform::codepage;

TEST(CodePage, GbkRoundTripsChineseAndAscii)
{
    const QString text = QString::fromUtf8("身份验证失败！abc 123");
    const QByteArray bytes = toGbk(text);
    // Each Chinese character takes two bytes, each ASCII one.
    EXPECT_EQ(bytes.size(), 7 * 2 + 7);
    EXPECT_EQ(bytes.left(2), QByteArray("\xC9\xED"));
    EXPECT_EQ(fromGbk(bytes), text);
    EXPECT_EQ(toSystem(text), bytes);
}

TEST(CodePage, Big5RoundTripsTraditionalText)
{
    const QString text = QString::fromUtf8("測驗報告");
    const QByteArray bytes = toBig5(text);
    EXPECT_EQ(bytes.size(), 8);
    EXPECT_EQ(bytes.left(2), QByteArray("\xB4\xFA"));
    EXPECT_EQ(fromBig5(bytes), text);
}

TEST(CodePage, UnencodableBecomesQuestionMarkAndBadBytesDoNotCrash)
{
    EXPECT_EQ(toGbk(QString::fromUtf8("a\xF0\x9F\x98\x80")), QByteArray("a?"));
    QByteArray junk;
    for (int i = 0; i < 512; ++i)
        junk.append(char((i * 97 + 13) & 0xFF));
    const QString decoded = fromGbk(junk);
    EXPECT_FALSE(decoded.isEmpty());
    EXPECT_TRUE(fromGbk(QByteArray()).isEmpty());
}

TEST(CodePage, CharacterCodes)
{
    struct Case {
        const char* utf8;
        int code;
    } cases[] = {
        {"A", 65},
        {"~", 126},
        {"\xE2\x82\xAC", 0x80},           // the euro sign is the single byte 0x80
        {"\xE4\xBD\xA0", qint16(0xC4E3)}, // a double-byte character gives its signed code
        {"\xE3\x80\x80", qint16(0xA1A1)}, // the full-width blank
    };
    for (const auto& c : cases) {
        const QString s = QString::fromUtf8(c.utf8);
        EXPECT_EQ(charCode(s[0]), c.code) << c.utf8;
        QChar back;
        ASSERT_TRUE(charFromCode(c.code, &back)) << c.utf8;
        EXPECT_EQ(back, s[0]);
    }
    QChar out;
    EXPECT_FALSE(charFromCode(0x81, &out));        // a lead byte alone
    EXPECT_FALSE(charFromCode(qint16(0xC4FF), &out)); // no trail byte 0xFF
    EXPECT_FALSE(charFromCode(70000, &out));
}
