#pragma once

#include "account/masterkey.h"

#include <QString>

#include <functional>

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
class SecureStore
{
public:
    using MachineIdentity = std::function<QString()>;

    // Loads the master key once (see loadMasterKey); the machine identity is
    // asked again for every read and write.
    explicit SecureStore(StoreContext context, MachineIdentity machineIdentity = {});
    // With a master key loaded beforehand (loadMasterKeyLater).
    SecureStore(StoreContext context, MasterKey masterKey, MachineIdentity machineIdentity = {});

    // Seals text under label and keeps it at key, flushed at once; an empty
    // text or a failed seal removes key instead. False when nothing was kept.
    bool write(const QString &key, const QString &text, const QString &label) const;
    // The text kept at key under label, or empty when missing or unreadable.
    QString read(const QString &key, const QString &label) const;
    void remove(const QString &key) const;

    QString machineIdentity() const;
    MasterKeyPlace masterKeyPlace() const { return m_masterKey.place; }

private:
    QByteArray entryKey(const QString &label) const;

    StoreContext m_context;
    MachineIdentity m_machineIdentity;
    MasterKey m_masterKey;
};

} // namespace authcore
