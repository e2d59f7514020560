#include "common/Inflate.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Inflate, CapIsTheLargestOutputAllowed)
{
    const QByteArray data = QByteArray("0123456789").repeated(100000); // 1,000,000 bytes
    const QByteArray stream = deflateZlib(data);
    QByteArray out;
    EXPECT_EQ(inflateZlib(stream, &out, data.size()), InflateResult::Ok);
    EXPECT_EQ(out, data);
    EXPECT_EQ(inflateZlib(stream, &out, data.size() - 1), InflateResult::TooLarge);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(inflateZlib(deflateZlib(""), &out, 0), InflateResult::Ok);
    EXPECT_TRUE(out.isEmpty());
    // Bytes behind the end of the stream are not part of it.
    EXPECT_EQ(inflateZlib(stream + "trailing", &out, data.size()), InflateResult::Ok);
    EXPECT_EQ(out, data);
}

TEST(Inflate, DamagedStreamsGiveNothing)
{
    const QByteArray stream = deflateZlib(QByteArray("payload ").repeated(5000));
    for (qsizetype cut : {qsizetype(1), qsizetype(2), stream.size() / 2, stream.size() - 1}) {
        QByteArray out = "x";
        EXPECT_EQ(inflateZlib(stream.left(cut), &out, 1 << 20), InflateResult::Damaged) << cut;
        EXPECT_TRUE(out.isEmpty());
    }
    QByteArray out;
    EXPECT_EQ(inflateZlib(QByteArray(), &out, 1 << 20), InflateResult::Damaged);
    EXPECT_EQ(inflateZlib(QByteArray(100, '\xff'), &out, 1 << 20), InflateResult::Damaged);
}

TEST(Inflate, WrappedDownloadIsAPictureHeadAndAStream)
{
    const QByteArray head = pictureHead();
    ASSERT_EQ(head.size(), kPictureHeadBytes);
    EXPECT_TRUE(head.startsWith("\xff\xd8\xff\xe0\x00\x10JFIF"));
    // The comment segment's length runs exactly to the end of the head.
    EXPECT_EQ(quint8(head[20]), 0xff);
    EXPECT_EQ(quint8(head[21]), 0xfe);
    EXPECT_EQ((quint8(head[22]) << 8 | quint8(head[23])) + 22, kPictureHeadBytes);
    const QByteArray file = "component bytes";
    const QByteArray wrapped = wrapForDownload(file);
    QByteArray out;
    EXPECT_EQ(inflateZlib(wrapped.mid(kPictureHeadBytes), &out, 1 << 20), InflateResult::Ok);
    EXPECT_EQ(out, file);
}
