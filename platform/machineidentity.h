#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// This machine's identity: /etc/machine-id, else /var/lib/dbus/machine-id,
// trimmed; empty when neither holds one (as in many containers). It names the
// machine for good, so callers hash it and never log or send it.
QString machineIdentity();

// The same read from the given files in order: the first that holds text wins.
QString machineIdentityFrom(const QStringList &files);

} // namespace platform
