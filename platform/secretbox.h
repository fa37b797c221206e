#pragma once

#include <QByteArray>

// Authenticated secret-key encryption (libsodium's secretbox, XSalsa20 and
// Poly1305) with keys derived per purpose from one master key.
namespace platform::secretbox {

constexpr int kKeyBytes = 32;

// A fresh random key of kKeyBytes.
QByteArray randomKey();

// A key of kKeyBytes bound to context: keyed BLAKE2b of context under masterKey.
// Empty when masterKey is not kKeyBytes long.
QByteArray deriveKey(const QByteArray &masterKey, const QByteArray &context);

// A random nonce followed by the sealed text; empty when key is not kKeyBytes long.
QByteArray seal(const QByteArray &key, const QByteArray &plain);

// The text sealed under key, or empty when sealed is damaged, forged or was
// sealed under another key.
QByteArray open(const QByteArray &key, const QByteArray &sealed);

} // namespace platform::secretbox
