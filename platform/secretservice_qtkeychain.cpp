#include "platform/secretservice.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace platform {
namespace {

// Starts the job and returns once it has finished. QtKeychain answers only
// through its finished signal, and the callers need the answer before they go on.
QKeychain::Error runToEnd(QKeychain::Job &job, const QString &key)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

SecretRead readSecret(const QString &service, const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    switch (runToEnd(job, key)) {
    case QKeychain::NoError:
        return {SecretStatus::Found, job.binaryData()};
    case QKeychain::EntryNotFound:
        return {SecretStatus::NotFound, {}};
    default:
        return {SecretStatus::Unavailable, {}};
    }
}

bool writeSecret(const QString &service, const QString &key, const QByteArray &bytes)
{
    QKeychain::WritePasswordJob job(service);
    job.setBinaryData(bytes);
    return runToEnd(job, key) == QKeychain::NoError;
}

bool removeSecret(const QString &service, const QString &key)
{
    QKeychain::DeletePasswordJob job(service);
    const QKeychain::Error error = runToEnd(job, key);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace platform
