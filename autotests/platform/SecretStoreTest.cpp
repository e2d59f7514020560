// The store of remembered logins: sealed values, owner-only files, and entries that do not open.
#include "platform/SecretStore.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::writeBytes;
const auto fileBytes = testfiles::readBytes;

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0777;
}

const QString kName = QStringLiteral("pilo/xw_login/urinfo");
const QString kLogin = QStringLiteral("li.ming@example.org#密码pw2024#2026-03-01 09:30:00");

} // namespace

TEST(SecretStore, ValuesComeBackWholeFromOwnerOnlyFilesThatHoldNothingPlain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SecretStore store(dir.path());
    EXPECT_FALSE(store.get(kName).has_value());
    ASSERT_TRUE(store.put(kName, kLogin));
    ASSERT_TRUE(store.put(QStringLiteral("ZUB/login/urinfo"), QStringLiteral("other@example.org#x#y")));
    EXPECT_EQ(store.get(kName), kLogin);
    EXPECT_EQ(platform::SecretStore(dir.path()).get(QStringLiteral("ZUB/login/urinfo")), QStringLiteral("other@example.org#x#y"));

    EXPECT_EQ(modeOf(store.keyFile()), mode_t(0600));
    EXPECT_EQ(modeOf(store.entriesFile()), mode_t(0600));
    const QByteArray stored = fileBytes(store.entriesFile());
    for (const QByteArray& plain : {QByteArray("li.ming"), QByteArray("pw2024"), QStringLiteral("密码").toUtf8()})
        EXPECT_FALSE(stored.contains(plain)) << plain.constData();

    // Sealing the same value again gives other bytes (a fresh nonce each time).
    ASSERT_TRUE(store.put(kName, kLogin));
    EXPECT_NE(fileBytes(store.entriesFile()), stored);

    // An empty value clears the entry and leaves the others.
    ASSERT_TRUE(store.put(kName, QString()));
    EXPECT_FALSE(store.get(kName).has_value());
    EXPECT_TRUE(store.get(QStringLiteral("ZUB/login/urinfo")).has_value());
}

TEST(SecretStore, EntriesThatDoNotOpenAreIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SecretStore store(dir.path());
    ASSERT_TRUE(store.put(kName, kLogin));
    const QByteArray good = fileBytes(store.entriesFile());
    const QByteArray key = fileBytes(store.keyFile());

    // One changed character of the sealed text.
    QByteArray tampered = good;
    const qsizetype at = tampered.lastIndexOf('\n') - 5;
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    writeBytes(store.entriesFile(), tampered);
    EXPECT_FALSE(store.get(kName).has_value());

    // The entry moved to another name.
    QByteArray moved = good;
    moved.replace(kName.toUtf8().toHex(), QByteArrayLiteral("ZUB/infologin/urinfo").toHex());
    writeBytes(store.entriesFile(), moved);
    EXPECT_FALSE(store.get(QStringLiteral("ZUB/infologin/urinfo")).has_value());

    // Another user's key (or a key lost and made again).
    writeBytes(store.entriesFile(), good);
    QTemporaryDir otherDir;
    ASSERT_TRUE(platform::SecretStore(otherDir.path()).put(QStringLiteral("x"), QStringLiteral("y")));
    writeBytes(store.keyFile(), fileBytes(platform::SecretStore(otherDir.path()).keyFile()));
    EXPECT_FALSE(store.get(kName).has_value());
    writeBytes(store.keyFile(), key.left(16));
    EXPECT_FALSE(store.get(kName).has_value()) << "a short key opens nothing";
    QFile::remove(store.keyFile());
    EXPECT_FALSE(store.get(kName).has_value());
    EXPECT_FALSE(QFile::exists(store.keyFile())) << "reading makes no key";

    // The right key again, even after someone widened its mode: it is narrowed and used.
    writeBytes(store.keyFile(), key);
    QFile::setPermissions(store.keyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(store.get(kName), kLogin);
    EXPECT_EQ(modeOf(store.keyFile()), mode_t(0600));
}

TEST(SecretStore, AKeyFileTheUserDoesNotOwnIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SecretStore store(dir.path());
    ASSERT_TRUE(store.put(kName, kLogin));
    const QByteArray key = fileBytes(store.keyFile());
    const QByteArray name = QFile::encodeName(store.keyFile());

    // A link to the right key, in the key's place: not followed, nothing sealed under it.
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere.key");
    writeBytes(elsewhere, key);
    ASSERT_TRUE(QFile::remove(store.keyFile()));
    ASSERT_TRUE(QFile::link(elsewhere, store.keyFile()));
    EXPECT_FALSE(store.get(kName).has_value());
    EXPECT_FALSE(store.put(QStringLiteral("other"), QStringLiteral("value")));
    ASSERT_TRUE(QFile::remove(store.keyFile()));

    // A key file someone else owns (planted before the user's first login): refused, and no
    // value is sealed under a key its owner knows.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file to another user";
    writeBytes(store.keyFile(), key);
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    EXPECT_FALSE(store.get(kName).has_value());
    EXPECT_FALSE(store.put(QStringLiteral("other"), QStringLiteral("value")));
    EXPECT_FALSE(fileBytes(store.entriesFile()).contains(QByteArrayLiteral("other").toHex()));
    // The user's own key again reads as before.
    ASSERT_EQ(::chown(name.constData(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(store.get(kName), kLogin);
}
