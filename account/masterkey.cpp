/*
 * Gets the user's master key from the Secret Service or, when that yields none, from a file in the
 * data folder. The blocking and the callback path take the same steps: a stored key of the right
 * length is used as it is, otherwise a random one is made and counts only once the service has
 * accepted it. Both end in the same file fallback, which returns an empty key only when no random
 * bytes could be had.
 */
#include "account/masterkey.h"

#include "account/identitysettings.h"
#include "app/settings.h"
#include "platform/durablefile.h"
#include "platform/regularfile.h"
#include "platform/secretbox.h"
#include "platform/secretservice.h"

#include <QDir>
#include <QFile>
#include <QDebug>
#include <QFileInfo>

namespace authcore {
namespace {

bool isKey(const QByteArray &bytes) { return bytes.size() == platform::secretbox::kKeyBytes; }

// The key of the Secret Service; empty when none runs (or it would not keep one).
QByteArray fromSecretService(const QString &service)
{
    // An unavailable service is told apart from one without a usable key: only the latter gets a
    // new key written to it.
    const platform::SecretRead read = platform::readSecret(service, masterKeyName());
    if (read.status == platform::SecretStatus::Unavailable)
        return {};
    if (read.status == platform::SecretStatus::Found && isKey(read.bytes))
        return read.bytes;
    // Also reached for an entry of the wrong length, which the write then replaces. A key the
    // service did not keep is dropped, because values sealed under it could not be opened after a
    // restart.
    const QByteArray made = platform::secretbox::randomKey();
    return platform::writeSecret(service, masterKeyName(), made) ? made : QByteArray();
}

QByteArray fromFile()
{
    const QString path = masterKeyFilePath();
    // The limit of twice the key length lets a slightly overlong file be read and then fail isKey,
    // without loading a huge one.
    const platform::ReadResult read = platform::readRegularFile(path, 2 * platform::secretbox::kKeyBytes);
    if (read.status == platform::ReadStatus::Ok && isKey(read.bytes)) {
        // A key others could read is no secret of this user's: close it again.
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // Qt reports the current user's rights next to the owner's, so both are masked out. Mode
        // 0644 leaves the group and other read bits, and the file becomes 0600.
        if ((QFile::permissions(path) & ~(ownerOnly | QFile::ReadUser | QFile::WriteUser)) != 0)
            QFile::setPermissions(path, ownerOnly);
        return read.bytes;
    }
    // Only a missing or malformed key is made anew (a new file is the owner's
    // only); one that cannot be read now is left for a later start.
    const QByteArray made = platform::secretbox::randomKey();
    // Ok here means a file of the wrong length, since a good key has returned above.
    const bool replace = read.status == platform::ReadStatus::Missing
        || read.status == platform::ReadStatus::Ok || read.status == platform::ReadStatus::TooLarge;
    if (replace && !made.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()))
        platform::replaceFileDurably(path, made, nullptr);
    return made;
}

MasterKey inFile()
{
    qInfo().noquote() << "auth: no Secret Service, secrets are protected by file permissions only";
    const QByteArray file = fromFile();
    return file.isEmpty() ? MasterKey{} : MasterKey{file, MasterKeyPlace::File};
}

} // namespace

QString masterKeyService(const QString &organization)
{
    return organization + QStringLiteral("/todo");
}

QString masterKeyName() { return QString::fromLatin1(settings::kMasterKeyName); }

QString masterKeyFilePath()
{
    return dataDir() + QLatin1Char('/') + QString::fromLatin1(settings::kMasterKeyFile);
}

MasterKey loadMasterKey(const QString &organization)
{
    const QByteArray kept = fromSecretService(masterKeyService(organization));
    if (!kept.isEmpty())
        return {kept, MasterKeyPlace::SecretService};
    return inFile();
}

void loadMasterKeyLater(const QString &organization, QObject *context,
                        std::function<void(const MasterKey &)> done)
{
    const QString service = masterKeyService(organization);
    // The callback may run after this function has returned, so service and done are captured by
    // value.
    platform::readSecretLater(service, masterKeyName(), context,
        [service, context, done](const platform::SecretRead &read) {
            if (read.status == platform::SecretStatus::Unavailable)
                return done(inFile());
            if (read.status == platform::SecretStatus::Found && isKey(read.bytes))
                return done({read.bytes, MasterKeyPlace::SecretService});
            const QByteArray made = platform::secretbox::randomKey();
            // Without random bytes there is nothing to store, but the file may still hold an
            // earlier key.
            if (made.isEmpty())
                return done(inFile());
            // inFile runs only when the service refused the key, so the file is neither read nor
            // created otherwise.
            platform::writeSecretLater(service, masterKeyName(), made, context, [made, done](bool kept) {
                done(kept ? MasterKey{made, MasterKeyPlace::SecretService} : inFile());
            });
        });
}

} // namespace authcore
