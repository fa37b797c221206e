#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// The desktop's Secret Service (through QtKeychain), asked synchronously: each
// call waits for the answer in a local event loop that takes no user input.
// Meant for a few calls at start-up, on the thread of the application object.
namespace platform {

enum class SecretStatus {
    Found,        // bytes hold the secret
    NotFound,     // the service runs and holds no such secret
    Unavailable,  // no Secret Service answered (or it refused)
};

struct SecretRead
{
    SecretStatus status = SecretStatus::Unavailable;
    QByteArray bytes;
};

SecretRead readSecret(const QString &service, const QString &key);
bool writeSecret(const QString &service, const QString &key, const QByteArray &bytes);
bool removeSecret(const QString &service, const QString &key);   // true also when none was kept

// The same without waiting: done runs once, later, on the calling thread,
// unless context is gone by then. The Secret Service may ask the user first
// (a new keyring's password), which takes as long as the user takes.
void readSecretLater(const QString &service, const QString &key, QObject *context,
                     std::function<void(const SecretRead &)> done);
void writeSecretLater(const QString &service, const QString &key, const QByteArray &bytes,
                      QObject *context, std::function<void(bool)> done);

} // namespace platform
