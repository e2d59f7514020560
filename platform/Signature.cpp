/*
 * Signs files with Ed25519 and checks such signatures, over a message made of a fixed context text
 * and the payload. Signing writes payload, signature, length and marker in that order, and the
 * checks find these parts again from the end of the file. checkBytes verifies a file held in
 * memory through libsodium, while StreamedCheck hashes the payload as it arrives and works out the
 * signature equation itself in finish. Both fall back on publicKey when given no key, which reads
 * an override shared by the process under a mutex.
 */
#include "platform/Signature.h"

#include "platform/BuiltInSigningKey.h"
#include "platform/CheckedFile.h"
#include "platform/Settings.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <sodium.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform {

namespace signing {

namespace {

constexpr char kMarker[] = "QEMSIG1\n";
constexpr int kMarkerBytes = 8;
constexpr int kLengthBytes = 8;
// The three parts must fill the trailer exactly, 64 + 8 + 8 = 80, because the readers find each
// one by its distance from the trailer's start or end.
static_assert(kSignatureBytes + kLengthBytes + kMarkerBytes == kTrailerBytes);
// The array holds 9 bytes with its terminating zero; only the first 8 go into a file.
static_assert(sizeof(kMarker) == kMarkerBytes + 1);

// What the signature covers before the payload.
constexpr char kContext[] = "qem code signature 1";

static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

bool ensureSodium()
{
    static std::once_flag once;
    static bool ready = false;
    // sodium_init gives 0 on its first success and 1 when the library was already started, so both
    // count as ready. A failure is remembered too and not tried again.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// The context goes in with its terminating zero, which marks where it ends and the payload begins.
// StreamedCheck hashes the same bytes in the same order, so a change here must be made there too.
QByteArray signedMessage(const char* payload, qint64 length)
{
    QByteArray message;
    message.reserve(int(sizeof(kContext)) + int(length));
    message.append(kContext, int(sizeof(kContext))); // with its terminating zero
    message.append(payload, int(length));
    return message;
}

bool hasMarker(const QByteArray& bytes)
{
    return bytes.size() >= kTrailerBytes && bytes.endsWith(QByteArray::fromRawData(kMarker, kMarkerBytes));
}

} // namespace

KeyPair generateKeyPair()
{
    KeyPair pair;
    // Both keys stay empty when libsodium cannot start.
    if (!ensureSodium())
        return pair;
    pair.publicKey.resize(kPublicKeyBytes);
    pair.secretKey.resize(kSecretKeyBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray fromHex(const QByteArray& text, int expectedBytes)
{
    const QByteArray trimmed = text.trimmed();
    // QByteArray::fromHex skips characters that are not hexadecimal digits, so length and digits
    // are tested first; otherwise bad text could give a shorter key instead of none.
    if (trimmed.size() != expectedBytes * 2)
        return {};
    for (char c : trimmed) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(trimmed);
}

QByteArray builtInPublicKey() { return fromHex(kBuiltInPublicKeyHex, kPublicKeyBytes); }

namespace {
std::mutex g_overrideMutex;
std::optional<QByteArray> g_override;
} // namespace

QByteArray publicKey()
{
    // The lock covers the copy of the override as well, so a key being replaced by another thread
    // is never read halfway.
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    return g_override ? *g_override : builtInPublicKey();
}

bool publicKeySound() { return publicKey().size() == kPublicKeyBytes; }

void setPublicKeyOverride(const QByteArray& key)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (key.isEmpty())
        g_override.reset();
    else
        g_override = key;
}

qint64 payloadLength(const QByteArray& fileBytes)
{
    if (!hasMarker(fileBytes))
        return -1;
    const qint64 declared = qFromLittleEndian<qint64>(fileBytes.constData() + fileBytes.size() - kMarkerBytes - kLengthBytes);
    // A file of 1080 bytes must declare exactly 1000. This also rules out negative and oversized
    // lengths, so the result can be used as an offset into the file.
    if (declared != qint64(fileBytes.size()) - kTrailerBytes)
        return -1;
    return declared;
}

Check checkBytes(const QByteArray& fileBytes, const QByteArray& key)
{
    // payloadLength gives -1 both for no marker and for a wrong length, so the marker is tested
    // first to tell Missing from Malformed.
    if (!hasMarker(fileBytes))
        return Check::Missing;
    const qint64 length = payloadLength(fileBytes);
    if (length < 0)
        return Check::Malformed;
    const QByteArray k = key.isEmpty() ? publicKey() : key;
    if (k.size() != kPublicKeyBytes || !ensureSodium())
        return Check::Invalid;
    const QByteArray message = signedMessage(fileBytes.constData(), length);
    const auto* signature = reinterpret_cast<const unsigned char*>(fileBytes.constData() + length);
    const int rc = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.constData()),
                                               quint64(message.size()), reinterpret_cast<const unsigned char*>(k.constData()));
    return rc == 0 ? Check::Valid : Check::Invalid;
}

namespace {
// Whether a key is a point of the main subgroup, not of small order; the last key found so is
// remembered (the key in force does not change between files, and the test takes as long as
// the rest of a check).
bool validKey(const QByteArray& key)
{
    static std::mutex mutex;
    static QByteArray lastValid;
    std::lock_guard<std::mutex> lock(mutex);
    if (key.size() != kPublicKeyBytes)
        return false;
    if (key == lastValid)
        return true;
    if (!crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(key.constData())))
        return false;
    // Only an accepted key is remembered, so a rejected one is tested again on the next call and
    // never replaces the good one.
    lastValid = key;
    return true;
}
} // namespace

struct StreamedCheck::State {
    State() { crypto_hash_sha512_init(&hash); }
    void add(const void* data, size_t length)
    {
        crypto_hash_sha512_update(&hash, static_cast<const unsigned char*>(data), quint64(length));
    }
    crypto_hash_sha512_state hash;
};

StreamedCheck::StreamedCheck(const QByteArray& signature, const QByteArray& key)
    : m_state(std::make_unique<State>()), m_signature(signature), m_key(key.isEmpty() ? publicKey() : key)
{
    ensureSodium();
    // The hash of an Ed25519 check covers the signature's point, the key, then the message.
    if (m_signature.size() == kSignatureBytes && m_key.size() == kPublicKeyBytes) {
        // The first half of the signature is R and the second is S. S stays out of the hash and is
        // used only in finish. With a wrong size neither R nor the key is hashed, and finish
        // answers Invalid.
        m_state->add(m_signature.constData(), 32);
        m_state->add(m_key.constData(), 32);
    }
    m_state->add(kContext, sizeof(kContext));
}

StreamedCheck::~StreamedCheck() = default;

void StreamedCheck::addPayload(const char* data, qint64 length)
{
    // finish drops the state once it has taken the digest, so pieces that come after it are
    // neither hashed nor counted.
    if (!m_state || length <= 0)
        return;
    m_state->add(data, size_t(length));
    m_payloadBytes += length;
}

Check StreamedCheck::finish()
{
    // A second call finds no state and returns Invalid, even when the first returned Valid, so the
    // caller must keep the first result.
    if (!m_state || m_signature.size() != kSignatureBytes || m_key.size() != kPublicKeyBytes || !ensureSodium())
        return Check::Invalid;
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&m_state->hash, digest);
    m_state.reset();

    const auto* r = reinterpret_cast<const unsigned char*>(m_signature.constData());
    const auto* s = r + 32;
    const auto* a = reinterpret_cast<const unsigned char*>(m_key.constData());
    // S must be a canonical scalar (below the group order): reducing it changes nothing.
    unsigned char wide[64] = {};
    // The reduction takes 64 little-endian bytes: S fills the low half and the zeros above it
    // leave its value unchanged.
    std::memcpy(wide, s, 32);
    unsigned char reduced[32];
    crypto_core_ed25519_scalar_reduce(reduced, wide);
    if (sodium_memcmp(reduced, s, 32) != 0)
        return Check::Invalid;
    // A: the canonical encoding of a point of the main subgroup, not of small order.
    if (!validKey(m_key))
        return Check::Invalid;
    // R: not the neutral point, the one point of small order in the main subgroup. Any other
    // R that is not the canonical encoding of a point of the main subgroup fails the equation
    // below, which compares encodings: [S]B - [h]A lies in that subgroup and is encoded
    // canonically.
    static const unsigned char kNeutral[32] = {1};
    if (sodium_memcmp(r, kNeutral, 32) == 0)
        return Check::Invalid;
    unsigned char h[32];
    // The 64-byte digest is brought down to a 32-byte scalar below the group order, the h of the
    // equation.
    crypto_core_ed25519_scalar_reduce(h, digest);
    // [S]B - [h]A == R.
    unsigned char sb[32];
    unsigned char ha[32];
    unsigned char expected[32];
    // The variants without clamping are needed because S and h must be used exactly as they are;
    // clamping would alter their bits and a good signature would no longer match.
    if (crypto_scalarmult_ed25519_base_noclamp(sb, s) != 0 || crypto_scalarmult_ed25519_noclamp(ha, h, a) != 0 ||
        crypto_core_ed25519_sub(expected, sb, ha) != 0)
        return Check::Invalid;
    return crypto_verify_32(expected, r) == 0 ? Check::Valid : Check::Invalid;
}

QByteArray trailerOf(const QByteArray& fileBytes)
{
    const qint64 length = payloadLength(fileBytes);
    // payloadLength has already proved that exactly 80 bytes follow the payload.
    return length < 0 ? QByteArray() : fileBytes.mid(length);
}

qint64 trailerPayloadLength(const QByteArray& trailer)
{
    if (trailer.size() != kTrailerBytes || !hasMarker(trailer))
        return -1;
    // Here the length follows the 64 signature bytes at the trailer's start. Without the file it
    // can be tested only for its sign, not against the real payload size.
    const qint64 length = qFromLittleEndian<qint64>(trailer.constData() + kSignatureBytes);
    return length >= 0 ? length : -1;
}

QByteArray trailerSignature(const QByteArray& trailer)
{
    return trailerPayloadLength(trailer) < 0 ? QByteArray() : trailer.left(kSignatureBytes);
}

QByteArray sign(const QByteArray& payload, const QByteArray& secretKey)
{
    if (secretKey.size() != kSecretKeyBytes || !ensureSodium())
        return {};
    // Input that already ends in a well-formed trailer is cut back to its payload: 1080 bytes
    // declaring 1000 are signed as 1000 and come out as 1080 again.
    qint64 length = payloadLength(payload);
    if (length < 0)
        length = payload.size();
    const QByteArray message = signedMessage(payload.constData(), length);
    QByteArray out(payload.constData(), int(length));
    unsigned char signature[kSignatureBytes];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    out.append(reinterpret_cast<const char*>(signature), kSignatureBytes);
    char lengthBytes[kLengthBytes];
    // The byte order is fixed so that payloadLength reads the same number on every machine.
    qToLittleEndian<qint64>(length, lengthBytes);
    out.append(lengthBytes, kLengthBytes);
    out.append(kMarker, kMarkerBytes);
    return out;
}

} // namespace signing

bool verifyFileSignature(const QString& path) { return checkFile(path) != nullptr; }

bool signFile(const QString& path, const QByteArray& secretKey, QString* error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
        return false;
    }
    const QByteArray signedBytes = signing::sign(in.readAll(), secretKey);
    in.close();
    // Even an empty file gives 80 bytes when signed, so an empty result can only mean failure.
    if (signedBytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("not a signing key");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the earlier file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedBytes) != signedBytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

} // namespace platform
