/*
 * Runs the decompression component on sound, damaged and oversized zlib streams. SetUp installs,
 * registers and creates it anew for each test, and the decompress helper makes the call and hands
 * back both the result code and the output. Code 0 means success; a refused stream gives another
 * code and no output at all, not even the part inflated so far.
 */
#include "ComponentFixture.h"

#include <QRandomGenerator>

#include <zlib.h>

using namespace platform;

namespace {

// A zlib stream of zeros that never reaches its end: blocks are flushed, the stream is never
// finished, so only a cap stops an inflater before all of it is inflated.
QByteArray endlessZeros(qint64 inflatedBytes)
{
    // Zeroed, which also makes zlib use its own allocation functions.
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray chunk(1 << 16, '\0');
    // Feeds whole blocks of 1 MiB, so a size between two blocks is rounded up.
    for (qint64 fed = 0; fed < inflatedBytes; fed += zeros.size()) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        zs.avail_in = uInt(zeros.size());
        // A full chunk means deflate may have more to give, so it is called again until it leaves
        // room.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            // A sync flush writes out what is pending without marking the last block, so no end or
            // check sum follows.
            deflate(&zs, Z_SYNC_FLUSH);
            out.append(chunk.constData(), chunk.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

} // namespace

class Decompression : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // Goes first, because it sets the program folder that the component is installed into.
        ProgramFolderTest::SetUp();
        const QString path = installWithZlib(servedDir(), "KODeCompress2010.dll");
        ASSERT_EQ(registerComponent(path), RegistrationCode::Registered);
        m_obj = createObject("KODECOMPRESS.Obj");
        ASSERT_TRUE(m_obj);
    }
    void TearDown() override
    {
        // Clears the cap that a test may have set, so that it does not reach the next one.
        setSetting("Decompress/MaxInflatedBytes", QString());
        ProgramFolderTest::TearDown();
    }

    // Sets out whatever the result is. A refused stream is reported by the returned code alone, so
    // the object's own error must stay 0.
    int decompress(const QByteArray& in, QByteArray* out)
    {
        QVariantList args{in, 0, QVariant()};
        const QVariant result = m_obj.call("Decompress", args);
        EXPECT_EQ(m_obj.lastError(), 0);
        *out = args[2].toByteArray();
        return result.toInt();
    }

    ObjectRef m_obj;
};

TEST_F(Decompression, InflatesWhatZlibWrote)
{
    QByteArray original(1 << 20, '\0');
    // A fixed seed, so each run tests the same bytes.
    QRandomGenerator gen(7);
    for (qsizetype i = 0; i < original.size(); ++i)
        original[i] = char(i % 3 == 0 ? gen.generate() : 'a'); // partly compressible
    // compress2 takes the room available in size and puts the length written there, hence the
    // resize after it.
    uLongf size = compressBound(original.size());
    QByteArray compressed(qsizetype(size), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                        reinterpret_cast<const Bytef*>(original.constData()), original.size(), 6),
              Z_OK);
    compressed.resize(qsizetype(size));
    QByteArray out;
    EXPECT_EQ(decompress(compressed, &out), 0);
    EXPECT_EQ(out, original);
    EXPECT_EQ(decompress(common::deflateZlib("x"), &out), 0);
    EXPECT_EQ(out, "x");
}

TEST_F(Decompression, RefusesDamagedStreams)
{
    const QByteArray text = QByteArray("an item file of some length ").repeated(2000);
    const QByteArray good = common::deflateZlib(text);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    QByteArray badCheck = good;
    // A zlib stream ends with the check sum of its data, so here the data inflates correctly and
    // just the final comparison fails.
    badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 0x01);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a byte changed", flipped},
        {"check sum wrong", badCheck},
        {"cut short", good.left(good.size() / 2)},
        {"head not stripped", common::wrapForDownload(text)},
        {"not zlib", QByteArray("plain text, not a stream")},
        {"nothing behind the head of a wrapped file", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so that an empty result shows the old content was replaced.
        QByteArray out = "left over";
        EXPECT_NE(decompress(c.bytes, &out), 0);
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST_F(Decompression, StopsAtItsCapOnAStreamWithoutEnd)
{
    setSetting("Decompress/MaxInflatedBytes", 4 << 20);
    // 64 MiB of zeros, 16 times the cap of 4 MiB.
    const QByteArray endless = endlessZeros(qint64(64) << 20);
    // The packed stream is itself smaller than the cap, so it is the inflated size that gets it
    // refused.
    ASSERT_LT(endless.size(), 1 << 20);
    QByteArray out;
    // 2: beyond the cap, not merely damaged (a cut stream would give 1).
    EXPECT_EQ(decompress(endless, &out), 2);
    EXPECT_TRUE(out.isEmpty());
    // The same stream, finished within the cap, passes.
    EXPECT_EQ(decompress(common::deflateZlib(QByteArray(4 << 20, '\0')), &out), 0);
    // Exactly the cap, 4194304 bytes, is still allowed.
    EXPECT_EQ(out.size(), 4 << 20);
}
