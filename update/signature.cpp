/*
 * Decides whether a file matches a minisign signature, working on text and bytes in memory and
 * reading only the file itself from disk. parsePublicKeys turns key texts into keys and verifyFile
 * parses the signature text, picks the key by its id, checks the signed comment and then the
 * file's hash. The parsers enforce exact byte lengths, which the libsodium calls further down rely
 * on. The first check that fails sets the verdict.
 */
#include "update/signature.h"

#include <QFile>
#include <QStringList>

#include <sodium.h>

namespace updatecore {
namespace {

constexpr int kIdBytes = 8;
constexpr qsizetype kChunkBytes = 64 * 1024;
const char kUntrustedPrefix[] = "untrusted comment:";
const char kTrustedPrefix[] = "trusted comment: ";

// Surrounding whitespace is tolerated, but any other character outside the alphabet fails the
// whole text. An empty text decodes to no bytes, so callers must check the length themselves.
std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

struct Signature
{
    QByteArray keyId;
    QByteArray signature;         // over the file's BLAKE2b-512 hash
    QByteArray trustedComment;
    QByteArray globalSignature;   // over signature + trusted comment
};

std::optional<Signature> parseSignature(const QString &text)
{
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Only blank lines at the end are dropped; one in the middle still counts and makes the
    // four-line test fail.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != 4 || !lines.at(0).startsWith(QLatin1String(kUntrustedPrefix))
        || !lines.at(2).startsWith(QLatin1String(kTrustedPrefix)))
        return std::nullopt;
    // The signature line must decode to 74 bytes: 2 for the algorithm, 8 for the key id and 64 for
    // the signature.
    const auto line = strictBase64(lines.at(1));
    const auto global = strictBase64(lines.at(3));
    // "ED": the prehashed form; the legacy "Ed" (the whole file signed) is refused.
    if (!line || !global || line->size() != 2 + kIdBytes + crypto_sign_BYTES
        || !line->startsWith("ED") || global->size() != crypto_sign_BYTES)
        return std::nullopt;
    Signature s;
    s.keyId = line->mid(2, kIdBytes);
    s.signature = line->mid(2 + kIdBytes);
    // sizeof counts the closing NUL, hence the minus one: the prefix has 17 characters, so the
    // comment starts at index 17. It is not trimmed, because its exact bytes were signed.
    s.trustedComment = lines.at(2).mid(int(sizeof(kTrustedPrefix)) - 1).toUtf8();
    s.globalSignature = *global;
    return s;
}

// libsodium gets no length for the signature or the key and reads 64 and 32 bytes from them, so
// both must have been checked for size before this call.
bool verifyDetached(const QByteArray &signature, const QByteArray &message, const QByteArray &key)
{
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()),
               quint64(message.size()), reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

// BLAKE2b-512 of the file, read in chunks so a large installer is never held whole.
std::optional<QByteArray> fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        // Zero means the end of the file, so an empty file gets a hash too; only a negative count
        // is a read error.
        if (n == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()),
                                  quint64(n));
    }
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(hash.data()),
                             size_t(hash.size()));
    return hash;
}

} // namespace

std::optional<PublicKey> parsePublicKey(const QString &text)
{
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    const auto bytes = strictBase64(lines.last());
    if (!bytes || bytes->size() != 2 + kIdBytes + crypto_sign_PUBLICKEYBYTES || !bytes->startsWith("Ed"))
        return std::nullopt;
    return PublicKey{bytes->mid(2, kIdBytes), bytes->mid(2 + kIdBytes)};
}

QList<PublicKey> parsePublicKeys(const QStringList &texts)
{
    QList<PublicKey> keys;
    for (const QString &text : texts) {
        if (const auto key = parsePublicKey(text))
            keys.append(*key);
    }
    return keys;
}

const char *verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Verified: return "verified";
    case Verdict::Malformed: return "malformed signature";
    case Verdict::UnknownKey: return "unknown key";
    case Verdict::BadSignature: return "bad signature";
    case Verdict::WrongComment: return "wrong trusted comment";
    case Verdict::Unreadable: return "unreadable file";
    }
    return "unknown";
}

Verdict verifyFile(const QString &path, const QString &signatureText,
                   const QList<PublicKey> &trusted, const QString &expectedComment)
{
    if (sodium_init() < 0)
        return Verdict::Unreadable;
    const std::optional<Signature> sig = parseSignature(signatureText);
    if (!sig)
        return Verdict::Malformed;
    // The id only selects a key and proves nothing. The first match is used, and a later key with
    // the same id is not tried.
    const PublicKey *key = nullptr;
    for (const PublicKey &candidate : trusted) {
        if (candidate.id == sig->keyId) {
            key = &candidate;
            break;
        }
    }
    if (!key)
        return Verdict::UnknownKey;
    // The comment counts only once the key has vouched for it.
    if (!verifyDetached(sig->globalSignature, sig->signature + sig->trustedComment, key->key))
        return Verdict::BadSignature;
    // Compared byte for byte, and before the hash, so a wrong comment costs no read of the file.
    if (sig->trustedComment != expectedComment.toUtf8())
        return Verdict::WrongComment;
    const std::optional<QByteArray> hash = fileHash(path);
    if (!hash)
        return Verdict::Unreadable;
    return verifyDetached(sig->signature, *hash, key->key) ? Verdict::Verified
                                                           : Verdict::BadSignature;
}

} // namespace updatecore
