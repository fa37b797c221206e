/*
 * Supplies the id that names this device to the account service. A machine identity gives the same
 * id on every run; without one, a random id is read from the store, or made and written there.
 * Taking over an older id from settings.ini is a separate step.
 */
#include "account/deviceidentity.h"

#include "account/identitysettings.h"
#include "account/securestore.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QUuid>

namespace authcore {

QString deviceIdFromMachineGuid(const QString &guid)
{
    const QByteArray name = QByteArray(settings::kDeviceIdNamespace) + guid.trimmed().toUtf8() + '|'
        + QByteArray(settings::kProductId);
    // A UUID has 16 bytes, so half of the 32-byte digest is dropped. The next two lines set
    // version and variant: 0xC7 becomes 0x57, 0xE1 becomes 0xA1.
    QByteArray id = QCryptographicHash::hash(name, QCryptographicHash::Sha256).left(16);
    id[6] = char((id[6] & 0x0F) | 0x50);
    id[8] = char((id[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(id).toString(QUuid::WithoutBraces);
}

QString resolveDeviceId(const SecureStore &store)
{
    const QString machine = store.machineIdentity();
    if (!machine.isEmpty())
        return deviceIdFromMachineGuid(machine);
    const QString key = QString::fromLatin1(settings::kDeviceIdKey);
    const QString label = QString::fromLatin1(settings::kDeviceIdLabel);
    const QString kept = store.read(key, label);
    if (!kept.isEmpty())
        return kept;
    // Kept when it can be; otherwise it serves this run and the next start draws another.
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.write(key, made, label);
    return made;
}

QString takeLegacyDeviceId(const QString &dataDirectory)
{
    const QString path = dataDirectory + QStringLiteral("/settings.ini");
    if (!QFileInfo::exists(path))
        return {};
    // The inner scope closes the settings object before the file's size is read and the file
    // perhaps deleted.
    QString id;
    {
        QSettings ini(path, QSettings::IniFormat);
        id = ini.value(QStringLiteral("device/id")).toString().trimmed();
        if (id.isEmpty())
            return {};
        ini.remove(QStringLiteral("device"));
        ini.sync();
    }
    if (QFileInfo(path).size() == 0)
        QFile::remove(path);
    qInfo().noquote() << "legacy device id taken from settings.ini and removed";
    return id;
}

} // namespace authcore
