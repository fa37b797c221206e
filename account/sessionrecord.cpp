/*
 * Keeps the sign-in as one sealed JSON object that also names the device it was saved for. Loading
 * compares that id with the current one and returns the session, moves it over from the legacy id,
 * or removes it, so a record bound to another device is not used.
 */
#include "account/sessionrecord.h"

#include "account/identitysettings.h"
#include "account/securestore.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace authcore {
namespace {

QString key() { return QString::fromLatin1(settings::kSessionKey); }
QString label() { return QString::fromLatin1(settings::kSessionLabel); }

} // namespace

Session loadSession(const SecureStore &store, const QString &deviceId, const QString &legacyDeviceId)
{
    // A missing entry, one that does not open and broken JSON all become an empty object here, and
    // the stored entry is left alone.
    const QJsonObject record = QJsonDocument::fromJson(store.read(key(), label()).toUtf8()).object();
    if (record.isEmpty())
        return {};
    const Session session{record.value(QLatin1String("userId")).toString(),
                          record.value(QLatin1String("nickname")).toString(),
                          record.value(QLatin1String("avatar")).toString()};
    // isString matters: a record without a device id would otherwise read as "" and match an empty
    // deviceId. Such a record is dropped as a mismatch.
    const QJsonValue savedUnder = record.value(QLatin1String("deviceId"));
    if (savedUnder.isString() && savedUnder.toString() == deviceId)
        return session;
    // An empty legacy id matches nothing. After the record is saved again, later loads take the
    // first branch.
    if (savedUnder.isString() && !legacyDeviceId.isEmpty() && savedUnder.toString() == legacyDeviceId) {
        saveSession(store, session, deviceId);
        qInfo().noquote() << "auth: session rebound to new device id";
        return session;
    }
    qWarning().noquote() << "auth: session device mismatch, dropped";
    clearSession(store);
    return {};
}

bool saveSession(const SecureStore &store, const Session &session, const QString &deviceId)
{
    const QJsonObject record{{QStringLiteral("userId"), session.userId},
                             {QStringLiteral("nickname"), session.nickname},
                             {QStringLiteral("avatar"), session.avatar},
                             {QStringLiteral("deviceId"), deviceId}};
    return store.write(key(), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
                       label());
}

void clearSession(const SecureStore &store) { store.remove(key()); }

} // namespace authcore
