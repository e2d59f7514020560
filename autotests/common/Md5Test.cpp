/*
 * Checks the MD5 class against fixed digests, in one call on a text or a file and in pieces
 * through MD5Init, MD5Update and MD5Final. The same object often digests several inputs in a row,
 * so each calculation has to start from fresh registers. Text is digested as its GBK bytes, which
 * for plain ASCII are the same as the Latin-1 ones.
 */
#include "common/ErrorReport.h"
#include "common/Md5.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using common::Cls_Md5;

TEST(Md5, Rfc1321TestSuiteInCapitals)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    Cls_Md5 md5;
    for (auto [in, out] : suite)
        EXPECT_EQ(md5.Md5_String_Calc(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(Md5, PaddingAtBlockEdges)
{
    // Lengths around the 56-byte padding edge, checked against digests computed elsewhere.
    const std::pair<int, const char*> cases[] = {
        {55, "EF1772B6DFF9A122358552954AD0DF65"},
        {56, "3B0C8AC703F828B04C6C197006D17218"},
        {57, "652B906D60AF96844EBD21B674F35E93"},
        {64, "014842D480B571495A4A0363793F7367"},
        {121, "F6ACFCA2D47C87F2B14CA038234D3614"},
    };
    Cls_Md5 md5;
    // Padding adds one marker byte and an 8-byte length: 55 + 9 = 64 fills a single block, while
    // 56 + 9 = 65 needs a second one. 121 is 64 + 57, the same overflow after a full block.
    for (auto [len, digest] : cases) {
        const QString text(len, 'a');
        const QByteArray bytes(len, 'a');
        // Fed in uneven pieces, the digest is the same as in one piece.
        Cls_Md5 pieces;
        pieces.MD5Init();
        // Seven does not divide 64, so for 121 bytes the piece that starts at 63 straddles two
        // blocks. The last piece is shorter: 55 bytes end with 6.
        for (int i = 0; i < len; i += 7)
            pieces.MD5Update(qMin(7, len - i), bytes.mid(i, 7));
        pieces.MD5Final();
        EXPECT_EQ(pieces.GetValues(), md5.Md5_String_Calc(text)) << len;
        EXPECT_EQ(md5.Md5_String_Calc(text), QString::fromLatin1(digest)) << len;
    }
}

TEST(Md5, ChineseTextIsDigestedAsItsGbBytes)
{
    Cls_Md5 md5;
    const QString text = QString::fromUtf8("测试");
    EXPECT_EQ(md5.Md5_String_Calc(text), common::md5Hex(platform::codepage::toGbk(text)));
    // Two bytes a character in GBK; UTF-8 would take three each and so give another digest.
    EXPECT_EQ(platform::codepage::toGbk(text).size(), 4);
    EXPECT_NE(md5.Md5_String_Calc(text), common::md5Hex(text.toUtf8()));
}

TEST(Md5, FileDigestEqualsTextDigestAndMissingFileRaises)
{
    QTemporaryDir dir;
    const QByteArray content(128, 'a'); // a multiple of 64 bytes
    QFile f(dir.filePath("x.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out what QFile still buffers, before the digest opens the file by name.
    f.close();
    Cls_Md5 md5;
    EXPECT_EQ(md5.Md5_File_Calc(f.fileName()), md5.Md5_String_Calc(QString(128, 'a')));
    EXPECT_THROW(md5.Md5_File_Calc(dir.filePath("missing")), common::Error);
}

TEST(Md5, RegistersAndRotation)
{
    Cls_Md5 md5;
    md5.MD5Init();
    EXPECT_EQ(md5.RegisterA(), "1732584193");   // 0x67452301
    EXPECT_EQ(md5.RegisterB(), "-271733879");   // 0xEFCDAB89 as signed
    EXPECT_EQ(md5.RegisterC(), "-1732584194");
    EXPECT_EQ(md5.RegisterD(), "271733878");
    EXPECT_EQ(Cls_Md5::LongLeftRotate(1, 0), 1);
    EXPECT_EQ(Cls_Md5::LongLeftRotate(1, 33), 2);
    // The top bit must come back as bit 0. An arithmetic right shift of the negative value would
    // copy the sign and give -1.
    EXPECT_EQ(Cls_Md5::LongLeftRotate(qint32(0x80000000u), 1), 1);
}
