#pragma once

#include <QString>

namespace authcore {

class SecureStore;

// The device id derived from a machine identity (trimmed first): SHA-256 of
// the build's namespace, the identity, "|" and the product id, shaped as a
// version-5 UUID text of 36 lowercase characters.
QString deviceIdFromMachineGuid(const QString &guid);

// The device id for this run: derived from the store's machine identity, else
// the random one the store keeps for this user (made and kept on first need).
QString resolveDeviceId(const SecureStore &store);

// The id older versions kept in <dataDirectory>/settings.ini, or empty; taken
// out of the file (the file goes when nothing else is left in it).
QString takeLegacyDeviceId(const QString &dataDirectory);

} // namespace authcore
