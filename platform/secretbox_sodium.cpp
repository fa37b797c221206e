/*
 * Wraps libsodium so that keys, texts and sealed messages travel as byte arrays, with an empty
 * array for failure. A sealed message is nonce, authentication tag, ciphertext; seal() writes that
 * layout and open() finds the parts by the same offsets. Each public function passes through
 * ready() before it calls any other libsodium function.
 */
#include "platform/secretbox.h"

#include <sodium.h>

namespace platform::secretbox {
namespace {

// One length serves both algorithms: deriveKey() hashes with a kKeyBytes key, and its result must
// fit seal() and open().
static_assert(kKeyBytes == crypto_secretbox_KEYBYTES);
static_assert(kKeyBytes >= crypto_generichash_KEYBYTES_MIN
              && kKeyBytes <= crypto_generichash_KEYBYTES_MAX);

bool ready()
{
    // Safe to call again; fails only when the system has no randomness source.
    return sodium_init() >= 0;
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The non-const data() detaches a shared array first, so writing here cannot change another copy.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

QByteArray randomKey()
{
    if (!ready())
        return {};
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(bytes(key));
    return key;
}

QByteArray deriveKey(const QByteArray &masterKey, const QByteArray &context)
{
    if (masterKey.size() != kKeyBytes || !ready())
        return {};
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (crypto_generichash(bytes(key), size_t(key.size()), bytes(context), size_t(context.size()),
                           bytes(masterKey), size_t(masterKey.size()))
        != 0)
        return {};
    return key;
}

QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    if (key.size() != kKeyBytes || !ready())
        return {};
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    unsigned char *nonce = bytes(sealed);
    // A new random nonce for each message lets one key seal many without keeping a counter.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(plain),
                              (unsigned long long)plain.size(), nonce, bytes(key))
        != 0)
        return {};
    return sealed;
}

QByteArray open(const QByteArray &key, const QByteArray &sealed)
{
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // With a 24-byte nonce and a 16-byte tag, 40 bytes is a sealed empty text. It is refused as
    // well, so an empty result does not tell the two cases apart.
    if (key.size() != kKeyBytes || sealed.size() <= overhead || !ready())
        return {};
    const unsigned char *nonce = bytes(sealed);
    const unsigned char *box = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype boxSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(boxSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The tag is checked before decryption; on a mismatch the uninitialised buffer is dropped, not
    // returned.
    if (crypto_secretbox_open_easy(bytes(plain), box, (unsigned long long)boxSize, nonce, bytes(key))
        != 0)
        return {};
    return plain;
}

} // namespace platform::secretbox
