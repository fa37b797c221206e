#pragma once

#include <QString>

namespace authcore {

class SecureStore;

// Who is signed in; all empty means signed out.
struct Session
{
    QString userId;
    QString nickname;
    QString avatar;

    bool isEmpty() const { return userId.isEmpty() && nickname.isEmpty() && avatar.isEmpty(); }
};

// The saved sign-in, when it was saved under deviceId, or under legacyDeviceId
// (then saved again under deviceId); a record of another device is removed.
// An unreadable record is simply no sign-in.
Session loadSession(const SecureStore &store, const QString &deviceId, const QString &legacyDeviceId);

// Keeps session, bound to deviceId. False when it could not be kept.
bool saveSession(const SecureStore &store, const Session &session, const QString &deviceId);

// Forgets the saved sign-in (the kept device id stays).
void clearSession(const SecureStore &store);

} // namespace authcore
