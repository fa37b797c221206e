#include "account/securestore.h"

#include "account/identitysettings.h"
#include "platform/machineidentity.h"
#include "platform/secretbox.h"

#include <QEventLoop>
#include <QSettings>

#include <optional>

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

// Shared with a load under way, which may end after a copy of the store was made.
struct SecureStore::KeyState
{
    std::optional<MasterKey> key;
    bool loading = false;
    QEventLoop *waiting = nullptr;   // a read or write waiting for that load
};

SecureStore::SecureStore(StoreContext context, MachineIdentity machineIdentity)
    : m_context(std::move(context))
    , m_machineIdentity(machineIdentity ? std::move(machineIdentity)
                                        : MachineIdentity(platform::machineIdentity))
    , m_key(std::make_shared<KeyState>())
{
}

SecureStore::SecureStore(StoreContext context, MasterKey masterKey, MachineIdentity machineIdentity)
    : SecureStore(std::move(context), std::move(machineIdentity))
{
    m_key->key = std::move(masterKey);
}

void SecureStore::loadKeyLater(QObject *context) const
{
    if (m_key->key || m_key->loading)
        return;
    m_key->loading = true;
    const std::weak_ptr<KeyState> state = m_key;
    const auto ended = [state](const std::optional<MasterKey> &key) {
        if (const auto held = state.lock(); held && held->loading) {
            if (!held->key)
                held->key = key;
            held->loading = false;
            if (held->waiting)
                held->waiting->quit();
        }
    };
    // A load whose context went first never answers: whoever waits for it
    // loads the key itself.
    QObject::connect(context, &QObject::destroyed, [ended] { ended(std::nullopt); });
    loadMasterKeyLater(m_context.organization, context, [ended](const MasterKey &key) { ended(key); });
}

// A load under way is waited for rather than raced: two loads could each
// make a key and keep a different one.
const MasterKey &SecureStore::masterKey() const
{
    if (m_key->loading && !m_key->key) {
        QEventLoop loop;
        m_key->waiting = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_key->waiting = nullptr;
    }
    if (!m_key->key)
        m_key->key = loadMasterKey(m_context.organization);
    return *m_key->key;
}

QString SecureStore::machineIdentity() const { return m_machineIdentity(); }

QByteArray SecureStore::entryKey(const QString &label) const
{
    const QString entropy = m_context.entropyPrefix + label
        + QString::fromLatin1(settings::kVersionMarker) + machineIdentity();
    return platform::secretbox::deriveKey(masterKey().bytes, entropy.toUtf8());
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

bool SecureStore::holds(const QString &key) const { return Settings(m_context).contains(key); }

void SecureStore::remove(const QString &key) const
{
    Settings store(m_context);
    store.remove(key);
    store.sync();
}

} // namespace authcore
