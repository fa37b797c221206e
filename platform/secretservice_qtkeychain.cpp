/*
 * Runs QtKeychain jobs in two ways over the same setup. The synchronous calls keep the job on the
 * stack and wait in runToEnd() for its finished signal; the later variants put it on the heap,
 * return at once and answer from that signal. Both kinds of read turn the job's error into a
 * SecretStatus through readOf().
 */
#include "platform/secretservice.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace platform {
namespace {

void prepare(QKeychain::Job &job, const QString &key)
{
    // Without a secure store the job must fail; the fallback would keep the secret as plain text.
    job.setInsecureFallback(false);
    job.setKey(key);
}

SecretRead readOf(const QKeychain::ReadPasswordJob &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {SecretStatus::Found, job.binaryData()};
    case QKeychain::EntryNotFound:
        return {SecretStatus::NotFound, {}};
    // Refused access and a missing service both end here, so callers cannot tell them apart.
    default:
        return {SecretStatus::Unavailable, {}};
    }
}

// Starts the job and returns once it has finished. QtKeychain answers only
// through its finished signal, and the callers need the answer before they go on.
QKeychain::Error runToEnd(QKeychain::Job &job, const QString &key)
{
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    prepare(job, key);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // If the job finished inside start(), quit() came before the loop ran and had no effect, so
    // exec() would wait with nothing left to end it. Timers and other non-input events still run
    // during the wait and may re-enter the caller's code.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

SecretRead readSecret(const QString &service, const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    runToEnd(job, key);
    return readOf(job);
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

void readSecretLater(const QString &service, const QString &key, QObject *context,
                     std::function<void(const SecretRead &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(service);   // deletes itself once finished
    prepare(*job, key);
    // Connected before start() so that no answer is missed. Destroying context drops the
    // connection, so done is not called, while the job still cleans itself up.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)] { done(readOf(*job)); });
    job->start();
}

void writeSecretLater(const QString &service, const QString &key, const QByteArray &bytes,
                      QObject *context, std::function<void(bool)> done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    prepare(*job, key);
    job->setBinaryData(bytes);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)] { done(job->error() == QKeychain::NoError); });
    job->start();
}

} // namespace platform
