#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace authcore {

// Where this user's master key was found or made.
enum class MasterKeyPlace { SecretService, File, None };

struct MasterKey
{
    QByteArray bytes;   // empty only with MasterKeyPlace::None
    MasterKeyPlace place = MasterKeyPlace::None;
};

// This user's master key for the protected account values: kept in the
// Secret Service under the organization's name, made there on first use; when
// no Secret Service answers, kept in a file only the user may read in the
// user's data folder, and the log says so once per load.
MasterKey loadMasterKey(const QString &organization);
// The same without waiting for the Secret Service (which may first ask the
// user for a new keyring's password): done runs once, later, unless context
// is gone by then.
void loadMasterKeyLater(const QString &organization, QObject *context,
                        std::function<void(const MasterKey &)> done);

// The Secret Service entry that keeps the key: its service name and key name.
QString masterKeyService(const QString &organization);
QString masterKeyName();

// The file the key is kept in when no Secret Service runs.
QString masterKeyFilePath();

} // namespace authcore
