#pragma once

#include "account/masterkey.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace authcore {

// Names the settings store and opens the protection entropy of its values.
struct StoreContext
{
    QString organization;    // appBrand()
    QString application;     // "todo"
    QString entropyPrefix;   // the build's entropy prefix
};

// Account values kept in the user's settings store, each sealed under a key
// bound to this user (the master key), to this machine and to the entry's
// label; anything that does not open reads as empty, never as an error.
// The master key is asked for only when a value is sealed or opened: a user
// who never signs in is never asked by the Secret Service for a keyring.
class SecureStore
{
public:
    using MachineIdentity = std::function<QString()>;

    // Loads the master key on first need (see loadMasterKey); the machine
    // identity is asked again for every read and write.
    explicit SecureStore(StoreContext context, MachineIdentity machineIdentity = {});
    // With a master key loaded beforehand (loadMasterKeyLater).
    SecureStore(StoreContext context, MasterKey masterKey, MachineIdentity machineIdentity = {});

    // Seals text under label and keeps it at key, flushed at once; an empty
    // text or a failed seal removes key instead. False when nothing was kept.
    bool write(const QString &key, const QString &text, const QString &label) const;
    // The text kept at key under label, or empty when missing or unreadable.
    QString read(const QString &key, const QString &label) const;
    void remove(const QString &key) const;
    // Whether anything is kept at key (read without the master key).
    bool holds(const QString &key) const;

    // Starts loading the master key without waiting (the Secret Service may
    // ask the user first), so that a later read or write need not wait long;
    // nothing when it is there or on its way. The load ends with context.
    void loadKeyLater(QObject *context) const;

    QString machineIdentity() const;
    MasterKeyPlace masterKeyPlace() const { return masterKey().place; }

private:
    struct KeyState;

    const MasterKey &masterKey() const;
    QByteArray entryKey(const QString &label) const;

    StoreContext m_context;
    MachineIdentity m_machineIdentity;
    std::shared_ptr<KeyState> m_key;
};

} // namespace authcore
