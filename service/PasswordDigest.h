#pragma once

#include <QByteArray>
#include <QString>

namespace service {

// The stored digest of a member's or a card's password: PBKDF2 with HMAC-SHA-256 over the
// password's UTF-8 bytes and the row's salt, one 32-byte block.
QByteArray passwordDigest(const QString& password, const QByteArray& salt, int rounds);

} // namespace service
