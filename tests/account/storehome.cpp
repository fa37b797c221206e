/*
 * Opens protected stores with the program's own context for tests, and reads or edits the settings
 * file behind them directly. Everything hangs on settingsPath() and on where the master key lives,
 * which expectedPlace() takes from the environment.
 */
#include "storehome.h"

#include "account/identitysettings.h"
#include "account/masterkey.h"
#include "app/settings.h"
#include "platform/secretservice.h"

#include <QDir>
#include <QFile>
#include <QSettings>

// The home member is built before this body runs, so settings cached earlier are dropped once the
// new home is in place.
StoreHome::StoreHome() { resetSettingsCache(); }

authcore::StoreContext StoreHome::context() const
{
    return {appBrand(), QStringLiteral("todo"), QString::fromLatin1(authcore::settings::kEntropyPrefix)};
}

authcore::SecureStore StoreHome::open() const { return openOn(machine); }

authcore::SecureStore StoreHome::openOn(const QString &machineId) const
{
    // The identity is captured by copy: changing `machine` later does not affect a store already
    // opened.
    return authcore::SecureStore(context(), [machineId] { return machineId; });
}

QString StoreHome::settingsPath() const
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, appBrand(), QStringLiteral("todo"))
        .fileName();
}

QString StoreHome::storedText(const QString &key) const
{
    return QSettings(settingsPath(), QSettings::NativeFormat).value(key).toString();
}

void StoreHome::setStoredText(const QString &key, const QString &text) const
{
    // The temporary QSettings writes its change to the file when it is destroyed, at the end of
    // this statement.
    QSettings(settingsPath(), QSettings::NativeFormat).setValue(key, text);
}

bool StoreHome::holds(const QString &key) const
{
    return QSettings(settingsPath(), QSettings::NativeFormat).contains(key);
}

QString StoreHome::dataDir() const { return ::dataDir(); }

void StoreHome::reset() const
{
    QFile::remove(settingsPath());
    QDir(dataDir()).removeRecursively();
    forgetMasterKey();
}

bool StoreHome::masterKeyKept()
{
    return QFile::exists(authcore::masterKeyFilePath())
        || platform::readSecret(authcore::masterKeyService(appBrand()), authcore::masterKeyName()).status
        == platform::SecretStatus::Found;
}

bool StoreHome::mayForgetMasterKey()
{
    return expectedPlace() == authcore::MasterKeyPlace::File
        || qEnvironmentVariableIntValue("TODO_TEST_KEYRING") == 1;
}

void StoreHome::forgetMasterKey() const
{
    QFile::remove(authcore::masterKeyFilePath());
    // The key file goes in any case, the keyring entry only where mayForgetMasterKey() agrees.
    if (expectedPlace() == authcore::MasterKeyPlace::SecretService && mayForgetMasterKey())
        platform::removeSecret(authcore::masterKeyService(appBrand()), authcore::masterKeyName());
}

authcore::MasterKeyPlace StoreHome::expectedPlace()
{
    // Only the exact text "0" selects the file; unset or "false" means the Secret Service.
    return qEnvironmentVariable("TODO_EXPECT_SECRET_SERVICE") == QLatin1String("0")
        ? authcore::MasterKeyPlace::File
        : authcore::MasterKeyPlace::SecretService;
}
