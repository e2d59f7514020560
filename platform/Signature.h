#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// Code signatures of the files the programs fetch to run as code: an Ed25519 signature
// appended to the file it signs, checked against the publisher's public key before a file
// is registered, loaded or started.
//
// A signed file is the payload followed by an 80-byte trailer: the 64-byte signature, the
// payload length (8 bytes, little-endian) and the 8-byte marker "QEMSIG1\n". The signature
// covers a fixed context text followed by the payload, so a signature made by the same key
// for another purpose never passes as a code signature.
namespace signing {

constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
constexpr int kSignatureBytes = 64;
constexpr int kTrailerBytes = 80;

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

enum class Check {
    Valid,
    Missing,   // no trailer: an unsigned file, or one whose trailer was cut
    Malformed, // a trailer whose length does not fit the file
    Invalid,   // the signature does not match the payload and key
    Unreadable // the file cannot be read
};

// A fresh key pair (for the key tool and for tests).
KeyPair generateKeyPair();

// The public key the build baked in (empty when the build was given a malformed one), and
// the one in force: the built-in key, never anything read from a file or setting a user can
// write, unless a test has put another in its place.
QByteArray builtInPublicKey();
QByteArray publicKey();
// Whether the key in force is a key at all; without one no file passes any check.
bool publicKeySound();
// Puts another key in force for this process (tests sign with keys of their own); an empty
// array restores the built-in key. Only code already in the process can call it.
void setPublicKeyOverride(const QByteArray& key);

// Checks a whole signed file held in memory against a key (the key in force when empty).
Check checkBytes(const QByteArray& fileBytes, const QByteArray& key = {});
// The length of the signed payload of a file with a well-formed trailer, else -1.
qint64 payloadLength(const QByteArray& fileBytes);
// The payload followed by a trailer signed with the secret key. An existing trailer of the
// payload is replaced, so signing twice gives the same file as signing once.
QByteArray sign(const QByteArray& payload, const QByteArray& secretKey);

// The check of a signature made while the payload is still being produced (inflated): the
// payload comes in pieces, in order, and is never held whole by the check. It decides exactly
// as checkBytes does: the same message (the context text, then the payload), the same key, a
// plain Ed25519 signature. The hash of that check begins with the signature's first half, so
// the signature must be known before the first piece: a file whose signature turns out to be
// another than the one given is checked again whole (checkBytes).
class StreamedCheck {
public:
    // `signature`: the 64 bytes the file's trailer carries; `key`: the key in force when empty.
    explicit StreamedCheck(const QByteArray& signature, const QByteArray& key = {});
    ~StreamedCheck();
    StreamedCheck(const StreamedCheck&) = delete;
    StreamedCheck& operator=(const StreamedCheck&) = delete;

    // The next piece of the payload (not of the trailer).
    void addPayload(const char* data, qint64 length);
    qint64 payloadBytes() const { return m_payloadBytes; }
    // Valid or Invalid, once all the payload was given; the check ends with it.
    Check finish();

    QByteArray signature() const { return m_signature; }
    QByteArray key() const { return m_key; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    QByteArray m_signature;
    QByteArray m_key;
    qint64 m_payloadBytes = 0;
};

// The 80-byte trailer of a signed file; empty when the bytes carry no well-formed one.
QByteArray trailerOf(const QByteArray& fileBytes);
// The signature and the payload length a trailer holds (-1 and empty when it is none).
QByteArray trailerSignature(const QByteArray& trailer);
qint64 trailerPayloadLength(const QByteArray& trailer);

// Hexadecimal text of keys, as the key files and the setting hold them; an empty array
// when the text is not exactly the expected number of hexadecimal digits.
QByteArray fromHex(const QByteArray& text, int expectedBytes);

} // namespace signing

// True when the file carries a valid signature of the key in force. Every start of a
// fetched program, every registration and every load asks this first.
bool verifyFileSignature(const QString& path);
// Signs a file in place (replacing an earlier signature); false with a reason on failure.
bool signFile(const QString& path, const QByteArray& secretKey, QString* error = nullptr);

} // namespace platform
