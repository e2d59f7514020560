/*
 * Derives a 32-byte digest from password and salt: HMAC-SHA-256 keyed with the password hashes the
 * salt, then each further round hashes the previous output, and the outputs are XORed together.
 */
#include "service/PasswordDigest.h"

#include <sodium.h>

#include <cstring>

namespace service {

QByteArray passwordDigest(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray key = password.toUtf8();
    // The keyed state is made once; each round starts from a copy of it, so a round costs two
    // hash blocks instead of rekeying.
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));

    unsigned char u[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state = keyed;
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(salt.constData()), quint64(salt.size()));
    // The block number 1 as four big-endian bytes; a 32-byte result needs just this first block.
    const unsigned char firstBlock[4] = {0, 0, 0, 1};
    crypto_auth_hmacsha256_update(&state, firstBlock, sizeof firstBlock);
    crypto_auth_hmacsha256_final(&state, u);

    unsigned char result[crypto_auth_hmacsha256_BYTES];
    std::memcpy(result, u, sizeof result);
    // The first round is done above, so 3 rounds run this loop twice, and 1 or less leaves the
    // first output as the result.
    for (int round = 1; round < rounds; ++round) {
        state = keyed;
        crypto_auth_hmacsha256_update(&state, u, sizeof u);
        crypto_auth_hmacsha256_final(&state, u);
        for (size_t i = 0; i < sizeof result; ++i)
            result[i] ^= u[i];
    }
    sodium_memzero(&keyed, sizeof keyed);
    sodium_memzero(&state, sizeof state);
    return QByteArray(reinterpret_cast<const char*>(result), int(sizeof result));
}

} // namespace service
