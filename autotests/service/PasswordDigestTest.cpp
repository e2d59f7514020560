// The service's password digest must stay the one its databases already hold: PBKDF2 with
// HMAC-SHA-256. Qt's own derivation is the independent reference.
#include "service/PasswordDigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

#include <gtest/gtest.h>

TEST(ServicePasswordDigest, MatchesTheStandardDerivationForEveryKindOfPassword)
{
    const struct {
        QString password;
        QByteArray salt;
        int rounds;
    } cases[] = {
        {QStringLiteral("zw2024pass"), QByteArray::fromHex("00112233445566778899aabbccddeeff"), 1000},
        {QString(), QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10"), 1000},
        {QStringLiteral("密码#含有中文"), QByteArray("salt"), 3},
        // Keys longer than a hash block are hashed first.
        {QString(100, QLatin1Char('k')), QByteArray(16, '\xff'), 10},
        {QStringLiteral("passwd"), QByteArray(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QByteArray expected =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.password.toUtf8(), c.salt, c.rounds, 32);
        EXPECT_EQ(service::passwordDigest(c.password, c.salt, c.rounds).toHex(), expected.toHex());
    }
}
