// qem-keytool <folder>: writes a code-signing key pair (Ed25519) into the folder, once.
// A folder that already holds a pair keeps it, because a new key would make every file
// signed with the old one stale. The secret key is readable by its owner only.
//
// Built twice: as a build target, and at configure time (plain C++ and libsodium only),
// because the public key must exist before the platform library is compiled.
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string toHex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool writeNew(const std::filesystem::path& path, const std::string& text, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const std::string line = text + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    return (::close(fd) == 0) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string arg = argc == 2 ? argv[1] : std::string();
    if (arg == "-h" || arg == "--help") {
        std::printf("usage: qem-keytool <folder>\nWrites a code-signing key pair into the folder, unless it holds one.\n");
        return 0;
    }
    // Any other option is a mistake, never the name of a folder to make (a folder that begins
    // with "-" can still be given as ./-name).
    if (argc != 2 || arg.empty() || arg[0] == '-') {
        std::fprintf(stderr, "usage: qem-keytool <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = arg;
    const auto secretPath = folder / "signing.key";
    const auto publicPath = folder / "signing.pub";
    const bool haveSecret = std::filesystem::exists(secretPath);
    const bool havePublic = std::filesystem::exists(publicPath);
    if (haveSecret && havePublic) {
        std::printf("kept the key pair in %s\n", folder.c_str());
        return 0;
    }
    if (haveSecret != havePublic) {
        std::fprintf(stderr, "%s holds half a key pair; remove it or complete it\n", folder.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium cannot start\n");
        return 1;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    std::string secretHex = toHex(sk, sizeof sk);
    sodium_memzero(sk, sizeof sk);
    const bool ok = writeNew(secretPath, secretHex, 0600) && writeNew(publicPath, toHex(pk, sizeof pk), 0644);
    sodium_memzero(secretHex.data(), secretHex.size());
    if (!ok) {
        std::fprintf(stderr, "cannot write the key pair into %s\n", folder.c_str());
        return 1;
    }
    std::printf("made a new key pair in %s\n", folder.c_str());
    return 0;
}
