#pragma once

#include <QString>

namespace platform {

// The XDG autostart entry that starts the program at sign-in:
// ~/.config/autostart/<name>.desktop.
QString autostartEntryPath(const QString &name);

// True when our entry exists, parses, is Type=Application, is not Hidden and
// not disabled through X-GNOME-Autostart-enabled.
bool autostartRegistered(const QString &name);

} // namespace platform
