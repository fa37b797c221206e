#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace platform
