#include "common/Inflate.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <limits>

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

TEST(Inflate, ASignedFilesHeadCarriesItsTrailer)
{
    const platform::signing::KeyPair pair = platform::signing::generateKeyPair();
    const QByteArray file = platform::signing::sign("component bytes", pair.secretKey);
    const QByteArray trailer = platform::signing::trailerOf(file);
    const QByteArray wrapped = wrapForDownload(file);
    const QByteArray head = wrapped.left(kPictureHeadBytes);
    EXPECT_EQ(head, pictureHead(trailer));
    EXPECT_EQ(trailerInHead(head), trailer);
    // Still the same picture head: a JPEG start and one comment to its end.
    EXPECT_EQ(head.left(24), pictureHead().left(24));
    QByteArray out;
    EXPECT_EQ(inflateZlib(wrapped.mid(kPictureHeadBytes), &out, 1 << 20), InflateResult::Ok);
    EXPECT_EQ(out, file);
    // An unsigned file's head, and a head whose trailer text is damaged, carry none.
    EXPECT_EQ(wrapForDownload("plain").left(kPictureHeadBytes), pictureHead());
    EXPECT_TRUE(trailerInHead(pictureHead()).isEmpty());
    QByteArray damaged = head;
    damaged[24 + 30] = 'z';
    EXPECT_TRUE(trailerInHead(damaged).isEmpty());
    EXPECT_TRUE(trailerInHead(head.left(100)).isEmpty());
}

TEST(Inflate, ASignedFileIsCheckedAsItInflates)
{
    namespace signing = platform::signing;
    const signing::KeyPair pair = signing::generateKeyPair();
    const signing::KeyPair other = signing::generateKeyPair();
    signing::setPublicKeyOverride(pair.publicKey);
    // Several megabytes, so that the stream comes out in many pieces.
    QByteArray payload;
    for (int i = 0; i < 600000; ++i)
        payload += QByteArray::number(i * 7919 % 1000003) + ' ';
    const QByteArray file = signing::sign(payload, pair.secretKey);
    QByteArray tampered = file;
    tampered[payload.size() / 3] = char(tampered[payload.size() / 3] ^ 0x20);
    const QByteArray otherFile = signing::sign(payload + "!", pair.secretKey);
    const QByteArray foreign = signing::sign(payload, other.secretKey);
    // A trailer that claims a far shorter file: its room is outgrown while it is hashed.
    const QByteArray shortClaim = signing::trailerOf(signing::sign("short", pair.secretKey));

    struct Case {
        const char* name;
        QByteArray file;
        QByteArray hint;
        qint64 cap;
        InflateResult result;
        signing::Check check;
        // Whether the sink is handed the whole output as it grows: only while the output
        // stays within the room the hint made for it.
        bool sunk;
    };
    const Case cases[] = {
        {"its own trailer", file, signing::trailerOf(file), 64 << 20, InflateResult::Ok, signing::Check::Valid, true},
        {"no trailer known", file, {}, 64 << 20, InflateResult::Ok, signing::Check::Valid, false},
        {"another file's trailer", file, signing::trailerOf(otherFile), 64 << 20, InflateResult::Ok, signing::Check::Valid, true},
        {"a trailer claiming less", file, shortClaim, 64 << 20, InflateResult::Ok, signing::Check::Valid, false},
        {"a changed byte", tampered, signing::trailerOf(tampered), 64 << 20, InflateResult::Ok, signing::Check::Invalid, true},
        {"another key", foreign, signing::trailerOf(foreign), 64 << 20, InflateResult::Ok, signing::Check::Invalid, true},
        {"unsigned", payload, shortClaim, 64 << 20, InflateResult::Ok, signing::Check::Missing, false},
        {"over the cap", file, signing::trailerOf(file), file.size() - 1, InflateResult::TooLarge, signing::Check::Missing,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        QByteArray key = "x";
        signing::Check check = signing::Check::Unreadable;
        QByteArray handed;
        bool sunk = !c.sunk;
        const ByteSink sink = [&handed](const char* piece, qint64 length) {
            handed.append(piece, length);
            return true;
        };
        EXPECT_EQ(inflateSigned(deflateZlib(c.file, 1), &out, c.cap, c.hint, &check, &key, sink, &sunk), c.result);
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(key, c.check == signing::Check::Valid ? pair.publicKey : QByteArray());
        EXPECT_EQ(sunk, c.sunk);
        if (c.result == InflateResult::Ok)
            EXPECT_EQ(out, c.file);
        if (sunk)
            EXPECT_EQ(handed, out);
    }
    // A sink that stops taking pieces is not told the output was all handed over; the file
    // still inflates and is checked.
    {
        QByteArray out;
        QByteArray key;
        signing::Check check = signing::Check::Unreadable;
        qint64 taken = 0;
        bool sunk = true;
        const ByteSink full = [&taken](const char*, qint64 length) {
            taken += length;
            return taken < 100000;
        };
        EXPECT_EQ(inflateSigned(deflateZlib(file, 1), &out, 64 << 20, signing::trailerOf(file), &check, &key, full, &sunk),
                  InflateResult::Ok);
        EXPECT_FALSE(sunk);
        EXPECT_EQ(check, signing::Check::Valid);
        EXPECT_EQ(out, file);
    }
    // A head is not signed: a trailer that claims the largest length there is changes nothing.
    QByteArray huge = signing::trailerOf(file);
    qToLittleEndian<qint64>(std::numeric_limits<qint64>::max(), huge.data() + signing::kSignatureBytes);
    {
        QByteArray out;
        QByteArray key;
        signing::Check check = signing::Check::Unreadable;
        EXPECT_EQ(inflateSigned(deflateZlib(file, 1), &out, 64 << 20, huge, &check, &key), InflateResult::Ok);
        EXPECT_EQ(check, signing::Check::Valid);
    }
    // A stream cut short gives nothing, whatever its head announced.
    QByteArray out;
    QByteArray key;
    signing::Check check = signing::Check::Unreadable;
    const QByteArray stream = deflateZlib(file, 1);
    EXPECT_EQ(inflateSigned(stream.left(stream.size() / 2), &out, 64 << 20, signing::trailerOf(file), &check, &key),
              InflateResult::Damaged);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_NE(check, signing::Check::Valid);
    EXPECT_TRUE(key.isEmpty());
    // Bytes after the end of the stream are ignored; a stream whose checksum is wrong gives nothing.
    EXPECT_EQ(inflateSigned(stream + "after the end", &out, 64 << 20, signing::trailerOf(file), &check, &key), InflateResult::Ok);
    EXPECT_EQ(out, file);
    EXPECT_EQ(check, signing::Check::Valid);
    QByteArray wrongSum = stream;
    wrongSum[wrongSum.size() - 1] = char(wrongSum[wrongSum.size() - 1] ^ 1);
    EXPECT_EQ(inflateSigned(wrongSum, &out, 64 << 20, signing::trailerOf(file), &check, &key), InflateResult::Damaged);
    EXPECT_TRUE(out.isEmpty());
    signing::setPublicKeyOverride({});
}
