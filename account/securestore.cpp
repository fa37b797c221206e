#include "account/securestore.h"

#include "account/identitysettings.h"
#include "platform/machineidentity.h"
#include "platform/secretbox.h"

#include <QSettings>

namespace authcore {
namespace {

// The user's own settings store; opened for every operation, never kept.
struct Settings : QSettings
{
    explicit Settings(const StoreContext &c)
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, c.organization, c.application)
    {
    }
};

} // namespace

SecureStore::SecureStore(StoreContext context, MachineIdentity machineIdentity)
    : SecureStore(context, loadMasterKey(context.organization), std::move(machineIdentity))
{
}

SecureStore::SecureStore(StoreContext context, MasterKey masterKey, MachineIdentity machineIdentity)
    : m_context(std::move(context))
    , m_machineIdentity(machineIdentity ? std::move(machineIdentity)
                                        : MachineIdentity(platform::machineIdentity))
    , m_masterKey(std::move(masterKey))
{
}

QString SecureStore::machineIdentity() const { return m_machineIdentity(); }

QByteArray SecureStore::entryKey(const QString &label) const
{
    const QString entropy = m_context.entropyPrefix + label
        + QString::fromLatin1(settings::kVersionMarker) + machineIdentity();
    return platform::secretbox::deriveKey(m_masterKey.bytes, entropy.toUtf8());
}

bool SecureStore::write(const QString &key, const QString &text, const QString &label) const
{
    const QByteArray sealed =
        text.isEmpty() ? QByteArray() : platform::secretbox::seal(entryKey(label), text.toUtf8());
    Settings store(m_context);
    if (sealed.isEmpty())
        store.remove(key);
    else
        store.setValue(key, QString::fromLatin1(sealed.toBase64()));
    store.sync();
    return !sealed.isEmpty() && store.status() == QSettings::NoError;
}

QString SecureStore::read(const QString &key, const QString &label) const
{
    const QByteArray stored = Settings(m_context).value(key).toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return QString::fromUtf8(platform::secretbox::open(entryKey(label), decoded.decoded));
}

void SecureStore::remove(const QString &key) const
{
    Settings store(m_context);
    store.remove(key);
    store.sync();
}

} // namespace authcore
