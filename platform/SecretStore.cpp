#include "platform/SecretStore.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// A key that is wiped when it goes.
struct Key {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    bool valid = false;
    Key() { sodium_memzero(bytes, sizeof bytes); }
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

// Writes a whole file that only its owner may read, replacing the old one in one step.
bool writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The temporary file gets the owner-only mode before any byte of the secret reaches it.
    if (::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0)
        return false;
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Reads the user's key; with `create`, makes one when there is none. Only a plain file the
// user owns is taken (a key another user planted, or a link to one, is refused); one that others
// may read is narrowed to its owner first.
bool loadKey(const QString& path, Key& key, bool create)
{
    if (!sodiumReady())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int existing = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (existing >= 0 || errno == ELOOP) {
        if (existing < 0)
            return false;
        struct stat st {};
        bool ok = ::fstat(existing, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        if (ok && (st.st_mode & 077) != 0)
            ok = ::fchmod(existing, S_IRUSR | S_IWUSR) == 0;
        unsigned char bytes[crypto_secretbox_KEYBYTES + 1];
        const ssize_t got = ok ? ::read(existing, bytes, sizeof bytes) : -1;
        ::close(existing);
        ok = got == ssize_t(crypto_secretbox_KEYBYTES);
        if (ok)
            std::memcpy(key.bytes, bytes, sizeof key.bytes);
        sodium_memzero(bytes, sizeof bytes);
        key.valid = ok;
        return ok;
    }
    if (errno != ENOENT || !create)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    crypto_secretbox_keygen(key.bytes);
    const QByteArray bytes(reinterpret_cast<const char*>(key.bytes), sizeof key.bytes);
    // O_EXCL: two writers racing keep one key, and the loser reads the winner's.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return loadKey(path, key, false);
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!written) {
        QFile::remove(path);
        return false;
    }
    key.valid = true;
    return true;
}

// The entries file: one line per entry, the name's hex, a blank, and Base64 of nonce and box.
QMap<QString, QByteArray> readEntries(const QString& path)
{
    QMap<QString, QByteArray> entries;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        entries.insert(QString::fromUtf8(QByteArray::fromHex(line.left(blank))), QByteArray::fromBase64(line.mid(blank + 1)));
    }
    return entries;
}

bool writeEntries(const QString& path, const QMap<QString, QByteArray>& entries)
{
    QByteArray out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out += it.key().toUtf8().toHex() + ' ' + it.value().toBase64() + '\n';
    return writeOwnerOnly(path, out);
}

// The sealed text carries its name, so an entry copied to another name does not open.
QByteArray plainOf(const QString& name, const QString& value) { return name.toUtf8() + '\0' + value.toUtf8(); }

} // namespace

SecretStore::SecretStore(const QString& folder)
    : m_folder(folder.isEmpty() ? QFileInfo(settingsFile()).absolutePath() : folder)
{
}

QString SecretStore::keyFile() const { return m_folder + QStringLiteral("/secret.key"); }

QString SecretStore::entriesFile() const { return m_folder + QStringLiteral("/secrets.dat"); }

bool SecretStore::put(const QString& name, const QString& value)
{
    if (value.isEmpty())
        return remove(name);
    Key key;
    if (!loadKey(keyFile(), key, true))
        return false;
    QByteArray plain = plainOf(name, value);
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce, key.bytes);
    sodium_memzero(plain.data(), size_t(plain.size()));
    QMap<QString, QByteArray> entries = readEntries(entriesFile());
    entries.insert(name, sealed);
    return writeEntries(entriesFile(), entries);
}

std::optional<QString> SecretStore::get(const QString& name) const
{
    const QByteArray sealed = readEntries(entriesFile()).value(name);
    const qsizetype overhead = qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (sealed.size() <= overhead)
        return std::nullopt;
    Key key;
    if (!loadKey(keyFile(), key, false))
        return std::nullopt;
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES)), nonce, key.bytes) != 0)
        return std::nullopt;
    const QByteArray expected = name.toUtf8() + '\0';
    std::optional<QString> value;
    if (plain.startsWith(expected))
        value = QString::fromUtf8(plain.mid(expected.size()));
    sodium_memzero(plain.data(), size_t(plain.size()));
    return value;
}

bool SecretStore::remove(const QString& name)
{
    QMap<QString, QByteArray> entries = readEntries(entriesFile());
    if (!entries.remove(name))
        return true;
    return writeEntries(entriesFile(), entries);
}

} // namespace platform
