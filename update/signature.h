#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Minisign signatures of downloaded installers, checked with libsodium: an
// Ed25519 signature over the file's BLAKE2b-512 hash, and a global signature
// binding the trusted comment to it.
namespace updatecore {

// One minisign public key: its 8-byte key id and the 32-byte Ed25519 key.
struct PublicKey
{
    QByteArray id;
    QByteArray key;
};

// The key from its text "RW..." (base64 of "Ed", id, key), alone or as the
// last line of a minisign .pub file; nothing for any other text.
std::optional<PublicKey> parsePublicKey(const QString &text);

// The keys of the texts that parse; the others are left out.
QList<PublicKey> parsePublicKeys(const QStringList &texts);

enum class Verdict {
    Verified,
    Malformed,      // not the four lines of a prehashed minisign signature
    UnknownKey,     // signed by a key that is not trusted
    BadSignature,   // the file or the trusted comment does not match the signature
    WrongComment,   // signed, but for another version or file name
    Unreadable,     // the file could not be read
};

const char *verdictName(Verdict verdict);

// Checks the file against the text of its .minisig signature, made by one of
// the trusted keys, whose trusted comment must be exactly expectedComment.
Verdict verifyFile(const QString &path, const QString &signatureText,
                   const QList<PublicKey> &trusted, const QString &expectedComment);

} // namespace updatecore
