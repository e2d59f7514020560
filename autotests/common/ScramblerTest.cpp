/*
 * Checks a Base64 variant, the scrambling built for short and long texts, and the routines that
 * turn six bits into a character and back. Encoders are held to exact strings, including line
 * breaks and padding, while decoders must put up with arbitrary input. Bad input to the bit
 * routine shows up in the recorded reports, a list shared between calls, so the tests that read it
 * clear it first.
 */
#include "common/ErrorReport.h"
#include "common/Scrambler.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace common;

TEST(Basse64, WorkedExamples)
{
    EXPECT_EQ(Basse64("abc"), "YWJj\r\n");
    EXPECT_EQ(Basse64(""), "");
    // Both remainders are padded with two "=".
    EXPECT_EQ(Basse64("a"), "YQ==\r\n");
    // Sixteen bits make three characters, Y, W and I, the last filled up with two zero bits.
    // Standard Base64 would add a single "=" here.
    EXPECT_EQ(Basse64("ab"), "YWI==\r\n");
}

TEST(Basse64, LinesOfSixtyAndTheLoneEqualsRule)
{
    // 45 bytes: one full line.
    const QString b45 = Basse64(QString(45, 'x'));
    // 45 / 3 * 4 = 60 characters, plus CR LF.
    EXPECT_EQ(b45.size(), 62);
    EXPECT_TRUE(b45.endsWith("\r\n"));
    EXPECT_FALSE(b45.left(60).contains('\r'));

    // 46 bytes: 60 characters, then a last line.
    const QStringList l46 = Basse64(QString(46, 'x')).split("\r\n");
    // The text ends in CR LF, so splitting yields an empty third part after the two lines.
    ASSERT_EQ(l46.size(), 3);
    EXPECT_EQ(l46[0].size(), 60);
    EXPECT_EQ(l46[1], "eA==");
    EXPECT_EQ(l46[2], "");

    // 44 bytes would leave "=" alone on a second line of the 60-character cut: lines of 56.
    const QStringList l44 = Basse64(QString(44, 'x')).split("\r\n");
    // 42 bytes give 56 characters and the last two give "eHg==", 61 in all; a cut at 60 would
    // strand the final "=".
    ASSERT_EQ(l44.size(), 3);
    EXPECT_EQ(l44[0].size(), 56);
    EXPECT_EQ(l44[1], "eHg==");

    // Every line, the last one included, ends in CR LF.
    const QString big = Basse64(QString(1000, 'q'));
    // The count of breaks equals the count of lines, so mid() leaves out just the empty part
    // behind the last break.
    for (const QString& line : big.split("\r\n").mid(0, big.count("\r\n")))
        EXPECT_LE(line.size(), 60);
    EXPECT_TRUE(big.endsWith("\r\n"));
}

TEST(DBasse64, TolerantOfPaddingBreaksAndForeignCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"YWI=", "ab"},       {"YWI==", "ab"},     {"YW\r\nI==", "ab"}, {"YW#I=", "ab"},
        {"  YWJj\r\n ", "abc"}, {"", ""},          {"===", ""},         {"!!!!", ""},
        {"AAAA", ""}, // zero bytes are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBasse64(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(CyptSimple, WorkedExamples)
{
    EXPECT_EQ(CyptSimple("abc"), "I0pqWVc==");
    EXPECT_EQ(CyptSimple("ab"), "PSNJPVlX");
    // Decoding is checked against fixed strings too, since a round trip alone would pass if both
    // directions shared the same mistake.
    EXPECT_EQ(DeCyptSimple("I0pqWVc=="), "abc");
    EXPECT_EQ(DeCyptSimple("PSNJPVlX"), "ab");
    EXPECT_EQ(CyptSimple(""), "");
    EXPECT_EQ(DeCyptSimple(""), "");
}

TEST(CyptSimple, RoundTripsEveryLengthChineseAndLongTexts)
{
    QStringList texts;
    // Twelve lengths in a row meet each remainder modulo three four times, and both odd and even
    // lengths.
    for (int len = 1; len <= 12; ++len)
        texts << QString("The quick brown fox").left(len);
    texts << QString::fromUtf8("身份验证失败！") << QString::fromUtf8("中a文bc测试d")
          << QString::fromUtf8("<NM>张三</NM><PW>p@ss word#1</PW>");
    QString long1000;
    for (int i = 0; i < 1200; ++i)
        long1000 += (i % 7 == 0) ? QString::fromUtf8("测") : QString(QChar('a' + i % 26));
    texts << long1000 << QString(3001, 'z');
    for (const QString& t : texts) {
        const QString scrambled = CyptSimple(t);
        // Basse64 ends its lines in CR LF; the scrambled text must come out as one unbroken line.
        EXPECT_FALSE(scrambled.contains('\r'));
        for (QChar c : scrambled)
            EXPECT_TRUE(c.isLetterOrNumber() || c == '=') << qPrintable(scrambled);
        EXPECT_EQ(DeCyptSimple(scrambled), t) << qPrintable(t.left(40));
    }
}

TEST(Decoders, RandomInputNeverCrashesAndGivesTolerantResults)
{
    // The fixed seed yields the same 300 strings on each run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    clearRecordedReports();
    for (int round = 0; round < 300; ++round) {
        QString s;
        const int len = int(rng.bounded(200));
        for (int i = 0; i < len; ++i) {
            switch (rng.bounded(4)) {
            case 0: s += QChar(char16_t(rng.bounded(0x20, 0x7F))); break;
            case 1: s += QChar(char16_t(rng.bounded(0x4E00, 0x9FA5))); break;
            case 2: s += QChar(char16_t(rng.bounded(0, 0x20))); break;
            // The upper bound is exclusive and lies below 0xD800, so no lone surrogate is ever
            // produced.
            default: s += QChar(char16_t(rng.bounded(0x80, 0xD7FF))); break;
            }
        }
        const QString d1 = DBasse64(s);
        const QString d2 = DeCyptSimple(s);
        // Foreign characters contribute nothing: decoding only the alphabet characters agrees.
        QString alphabetOnly;
        for (QChar c : s)
            if (!GetBaseD(c).isEmpty())
                alphabetOnly += c;
        EXPECT_EQ(d1, DBasse64(alphabetOnly));
        // Random text has no expected result here; the call only has to return and leave no
        // report, which is checked after the loop.
        Q_UNUSED(d2);
    }
    EXPECT_TRUE(recordedReports().isEmpty());
}

TEST(CharacterRoutines, GetBaseAndGetBaseD)
{
    EXPECT_EQ(GetBase("000000"), "A");
    EXPECT_EQ(GetBase("011010"), "a");
    EXPECT_EQ(GetBase("111111"), "/");
    EXPECT_EQ(GetBaseD('A'), "000000");
    EXPECT_EQ(GetBaseD('/'), "111111");
    EXPECT_EQ(GetBaseD('z'), "110011");
    EXPECT_EQ(GetBaseD('#'), "");
    EXPECT_EQ(GetBaseD(QChar(0x4E2D)), "");
    for (int v = 0; v < 64; ++v) {
        QString bits;
        // Highest bit first: 26 becomes "011010", the code of "a".
        for (int b = 5; b >= 0; --b)
            bits += (v >> b) & 1 ? '1' : '0';
        EXPECT_EQ(GetBaseD(GetBase(bits)[0]), bits);
    }
    clearRecordedReports();
    // A character other than 0 or 1 does not throw: the result is empty and one report names the
    // routine and its argument.
    EXPECT_EQ(GetBase("01x010"), "");
    ASSERT_EQ(recordedReports().size(), 1);
    EXPECT_EQ(recordedReports()[0].procedure, "GetBase");
    EXPECT_EQ(recordedReports()[0].details, "s@01x010");
}
