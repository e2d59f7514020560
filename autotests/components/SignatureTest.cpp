/*
 * Signs byte arrays and files with throwaway key pairs and holds the verdicts against damaged,
 * re-signed and unsigned content. The signed form is a payload with a fixed-size trailer at its
 * end, and checks without a key argument use the key in force for the whole process. A case that
 * overrides that key therefore puts the built-in one back before it ends, or later cases would be
 * judged by the wrong key.
 */
#include "ComponentFixture.h"

#include "platform/Signature.h"

using namespace platform;
using signing::Check;

namespace {
QByteArray signedProbe() { return readBytes(testServedDir() + "/QemProbe2010.dll"); }
} // namespace

TEST(Signature, BuiltFileAndEveryKindOfDamage)
{
    const QByteArray good = signedProbe();
    ASSERT_GT(good.size(), 1000);
    const qint64 payload = signing::payloadLength(good);
    // payload doubles as the offset of the trailer's first byte, which the damage below relies on.
    ASSERT_EQ(payload, good.size() - signing::kTrailerBytes);

    // Takes its copy by value, so good stays whole for the next case; the XOR with 1 changes a
    // byte whatever it held.
    auto flip = [](QByteArray b, qint64 at) {
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        Check expected;
    };
    // Missing means no trailer is recognised at the end, Malformed that its length disagrees with
    // the bytes before it, Invalid that the layout fits but the signature does not. Dropping byte
    // 10 of the code leaves the trailer whole but only payload - 1 bytes ahead of it, hence
    // Malformed. In the trailer the signature comes first and the length after it.
    const Case cases[] = {
        {"as built", good, Check::Valid},
        {"one byte of the code changed", flip(good, payload / 2), Check::Invalid},
        {"first byte changed", flip(good, 0), Check::Invalid},
        {"last payload byte changed", flip(good, payload - 1), Check::Invalid},
        {"one byte of the signature changed", flip(good, payload + 10), Check::Invalid},
        {"length field changed", flip(good, payload + signing::kSignatureBytes), Check::Malformed},
        {"signature missing", good.left(payload), Check::Missing},
        {"last byte cut", good.left(good.size() - 1), Check::Missing},
        {"half the trailer cut", good.left(payload + signing::kTrailerBytes / 2), Check::Missing},
        {"a byte cut from the code", good.left(10) + good.mid(11), Check::Malformed},
        {"bytes added before the signature", good.left(payload) + "x" + good.mid(payload), Check::Malformed},
        {"trailer alone", good.right(signing::kTrailerBytes), Check::Malformed},
        {"empty", QByteArray(), Check::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signing::checkBytes(c.bytes), c.expected);
    }
}

TEST(Signature, AnotherKeyIsRefusedUnlessItIsTheConfiguredOne)
{
    const signing::KeyPair other = signing::generateKeyPair();
    ASSERT_EQ(other.secretKey.size(), signing::kSecretKeyBytes);
    const QByteArray good = signedProbe();
    // Signed again by another key: the signature is sound, but not the publisher's.
    const QByteArray resigned = signing::sign(good, other.secretKey);
    // Equal sizes show that signing swapped the trailer and did not append a second one.
    EXPECT_EQ(resigned.size(), good.size());
    EXPECT_EQ(signing::checkBytes(resigned), Check::Invalid);
    EXPECT_EQ(signing::checkBytes(resigned, other.publicKey), Check::Valid);
    EXPECT_EQ(signing::checkBytes(good, other.publicKey), Check::Invalid);

    // A line in the user's settings never replaces the key the build carries.
    setSetting(QStringLiteral("Signing/PublicKey"), QString::fromLatin1(other.publicKey.toHex()));
    EXPECT_EQ(signing::checkBytes(resigned), Check::Invalid);
    EXPECT_EQ(signing::checkBytes(good), Check::Valid);
    EXPECT_TRUE(signing::publicKeySound());
    setSetting(QStringLiteral("Signing/PublicKey"), QVariant());

    // A test may put its own key in force; a key that is no key lets nothing pass and says so.
    signing::setPublicKeyOverride(other.publicKey);
    EXPECT_EQ(signing::checkBytes(resigned), Check::Valid);
    EXPECT_EQ(signing::checkBytes(good), Check::Invalid);
    signing::setPublicKeyOverride("not a key");
    EXPECT_FALSE(signing::publicKeySound());
    EXPECT_EQ(signing::checkBytes(good), Check::Invalid);
    EXPECT_EQ(signing::checkBytes(resigned), Check::Invalid);
    signing::setPublicKeyOverride({});
    EXPECT_TRUE(signing::publicKeySound());
    EXPECT_EQ(signing::checkBytes(good), Check::Valid);
}

TEST(Signature, SigningAgainReplacesTheOldSignature)
{
    const signing::KeyPair pair = signing::generateKeyPair();
    const QByteArray payload = QByteArray("some program bytes ") .repeated(100);
    const QByteArray once = signing::sign(payload, pair.secretKey);
    EXPECT_EQ(once.size(), payload.size() + signing::kTrailerBytes);
    // Holds only if the old trailer is cut off first and the same payload and key give the same
    // signature again.
    EXPECT_EQ(signing::sign(once, pair.secretKey), once);
    EXPECT_EQ(signing::checkBytes(once, pair.publicKey), Check::Valid);
    EXPECT_TRUE(signing::sign(payload, QByteArray(10, 'k')).isEmpty());
}

TEST(Signature, FilesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const signing::KeyPair pair = signing::generateKeyPair();
    // verifyFileSignature takes no key, so the pair's public half has to be in force first.
    signing::setPublicKeyOverride(pair.publicKey);
    const QString path = dir.path() + "/program.exe";
    writeBytes(path, "a fetched program");
    EXPECT_FALSE(verifyFileSignature(path));
    QString error;
    ASSERT_TRUE(signFile(path, pair.secretKey, &error)) << error.toStdString();
    EXPECT_TRUE(verifyFileSignature(path));
    EXPECT_FALSE(verifyFileSignature(dir.path() + "/missing.exe"));
    EXPECT_FALSE(signFile(dir.path() + "/missing.exe", pair.secretKey));
    signing::setPublicKeyOverride({});
    // The same file fails under the built-in key, so it was the override that let it pass above.
    EXPECT_FALSE(verifyFileSignature(path));
}
