// The check made while a file is inflated decides every file exactly as libsodium's own check
// of the whole file does (checkBytes), on valid files and on each way a signature can be wrong.
#include "platform/Signature.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

#include <sodium.h>

#include <vector>

namespace signing = platform::signing;

namespace {

// The group order L, little-endian.
const QByteArray kOrder = QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
// Encodings of points of small order: the neutral point and the point of order two.
const QByteArray kNeutral = QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000000");
const QByteArray kOrderTwo = QByteArray::fromHex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");

struct Case {
    std::string name;
    QByteArray payload;
    QByteArray signature;
    QByteArray key;
    bool valid;
};

// The payload followed by a trailer that carries this signature.
QByteArray withTrailer(const QByteArray& payload, const QByteArray& signature)
{
    QByteArray file = signing::sign(payload, signing::generateKeyPair().secretKey);
    file.replace(payload.size(), signing::kSignatureBytes, signature);
    return file;
}

// The check made piece by piece, in pieces of the given sizes taken in turn.
signing::Check streamed(const Case& c, const std::vector<int>& pieces)
{
    signing::StreamedCheck check(c.signature, c.key);
    qsizetype at = 0;
    for (size_t i = 0; at < c.payload.size(); ++i) {
        const qsizetype n = std::min<qsizetype>(pieces[i % pieces.size()], c.payload.size() - at);
        check.addPayload(c.payload.constData() + at, n);
        at += n;
    }
    EXPECT_EQ(check.payloadBytes(), c.payload.size());
    return check.finish();
}

QByteArray flipped(QByteArray bytes, qsizetype bit)
{
    bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
    return bytes;
}

// Little-endian sum of two 32-byte numbers (no carry out: both stay below 2^255 here).
QByteArray plus(const QByteArray& a, const QByteArray& b)
{
    QByteArray sum(32, '\0');
    int carry = 0;
    for (int i = 0; i < 32; ++i) {
        const int v = quint8(a[i]) + quint8(b[i]) + carry;
        sum[i] = char(v & 0xff);
        carry = v >> 8;
    }
    return sum;
}

std::vector<Case> cases()
{
    const signing::KeyPair pair = signing::generateKeyPair();
    const signing::KeyPair other = signing::generateKeyPair();
    QByteArray payload;
    for (int i = 0; i < 5000; ++i)
        payload += char((i * 131 + i / 7) & 0xff);
    const QByteArray file = signing::sign(payload, pair.secretKey);
    const QByteArray signature = file.mid(payload.size(), signing::kSignatureBytes);

    std::vector<Case> list;
    list.push_back({"valid", payload, signature, pair.publicKey, true});
    const QByteArray emptySigned = signing::sign(QByteArray(), pair.secretKey);
    list.push_back({"empty payload", {}, emptySigned.left(signing::kSignatureBytes), pair.publicKey, true});
    list.push_back({"empty payload, signature of another", {}, signature, pair.publicKey, false});
    for (int bit = 0; bit < 512; ++bit)
        list.push_back({"signature bit " + std::to_string(bit), payload, flipped(signature, bit), pair.publicKey, false});
    for (qsizetype bit = 3; bit < payload.size() * 8; bit += 997)
        list.push_back({"payload bit " + std::to_string(bit), flipped(payload, bit), signature, pair.publicKey, false});
    list.push_back({"payload one byte short", payload.chopped(1), signature, pair.publicKey, false});
    list.push_back({"payload one byte longer", payload + 'x', signature, pair.publicKey, false});
    list.push_back({"another key", payload, signature, other.publicKey, false});

    // S + L satisfies the equation as S does; only the rule that S is below L refuses it.
    const QByteArray sPlusOrder = signature.left(32) + plus(signature.mid(32), kOrder);
    list.push_back({"S + L", payload, sPlusOrder, pair.publicKey, false});

    for (const QByteArray& small : {kNeutral, kOrderTwo})
        list.push_back({"small-order R " + small.left(1).toHex().toStdString(), payload, small + signature.mid(32),
                        pair.publicKey, false});
    // The neutral point as R with S = h·a, made with the secret key: it satisfies the equation,
    // and is refused all the same, as small-order R always is.
    {
        unsigned char secret[32];
        EXPECT_EQ(crypto_sign_ed25519_sk_to_curve25519(secret, reinterpret_cast<const unsigned char*>(pair.secretKey.constData())), 0);
        unsigned char wideSecret[64] = {};
        std::memcpy(wideSecret, secret, 32);
        unsigned char a[32];
        crypto_core_ed25519_scalar_reduce(a, wideSecret);
        const QByteArray hashed = kNeutral + pair.publicKey + QByteArray("qem code signature 1", 21) + payload;
        unsigned char digest[64];
        crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(hashed.constData()), quint64(hashed.size()));
        unsigned char h[32];
        crypto_core_ed25519_scalar_reduce(h, digest);
        QByteArray forged(32, '\0');
        crypto_core_ed25519_scalar_mul(reinterpret_cast<unsigned char*>(forged.data()), h, a);
        list.push_back({"neutral R that satisfies the equation", payload, kNeutral + forged, pair.publicKey, false});
    }
    // With the neutral point as the key, R = [S]B satisfies the equation for any message.
    QByteArray s(32, '\0');
    for (int i = 0; i < 31; ++i)
        s[i] = char(i * 7 + 1);
    QByteArray r(32, '\0');
    EXPECT_EQ(crypto_scalarmult_ed25519_base_noclamp(reinterpret_cast<unsigned char*>(r.data()),
                                                     reinterpret_cast<const unsigned char*>(s.constData())),
              0);
    list.push_back({"neutral key", payload, r + s, kNeutral, false});
    list.push_back({"key of order two", payload, r + s, kOrderTwo, false});
    list.push_back({"short signature", payload, signature.left(63), pair.publicKey, false});
    return list;
}

} // namespace

TEST(StreamedSignature, DecidesEveryCaseAsTheWholeFileCheck)
{
    ASSERT_GE(sodium_init(), 0);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const signing::Check expected = c.valid ? signing::Check::Valid : signing::Check::Invalid;
        if (c.signature.size() == signing::kSignatureBytes) {
            const QByteArray file = withTrailer(c.payload, c.signature);
            ASSERT_EQ(signing::payloadLength(file), c.payload.size());
            EXPECT_EQ(signing::checkBytes(file, c.key), expected);
            // libsodium itself, on the message the trailer's check covers.
            const QByteArray message = QByteArray("qem code signature 1", 21) + c.payload;
            EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(c.signature.constData()),
                                                  reinterpret_cast<const unsigned char*>(message.constData()),
                                                  quint64(message.size()),
                                                  reinterpret_cast<const unsigned char*>(c.key.constData())) == 0,
                      c.valid);
        }
        EXPECT_EQ(streamed(c, {int(c.payload.size()) + 1}), expected);
        EXPECT_EQ(streamed(c, {1, 7, 4096, 13}), expected);
    }
}

TEST(StreamedSignature, TrailerPartsComeFromWellFormedTrailersOnly)
{
    const signing::KeyPair pair = signing::generateKeyPair();
    const QByteArray file = signing::sign("component bytes", pair.secretKey);
    const QByteArray trailer = signing::trailerOf(file);
    ASSERT_EQ(trailer.size(), signing::kTrailerBytes);
    EXPECT_EQ(signing::trailerPayloadLength(trailer), 15);
    EXPECT_EQ(signing::trailerSignature(trailer), file.mid(15, signing::kSignatureBytes));
    for (const QByteArray& bad : {QByteArray(), file.chopped(1), QByteArray("component bytes")}) {
        EXPECT_TRUE(signing::trailerOf(bad).isEmpty());
        EXPECT_EQ(signing::trailerPayloadLength(bad), -1);
        EXPECT_TRUE(signing::trailerSignature(bad).isEmpty());
    }
    // A length that does not fit a file is no trailer of it, but is read from a trailer alone.
    QByteArray longer = trailer;
    qToLittleEndian<qint64>(-5, longer.data() + signing::kSignatureBytes);
    EXPECT_EQ(signing::trailerPayloadLength(longer), -1);
}
