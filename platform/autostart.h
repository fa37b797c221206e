#pragma once

#include <QString>

namespace platform {

// The XDG autostart entry that starts the program at sign-in:
// ~/.config/autostart/<name>.desktop.
QString autostartEntryPath(const QString &name);

// True when our entry exists, parses, is Type=Application, is not Hidden and
// not disabled through X-GNOME-Autostart-enabled.
bool autostartRegistered(const QString &name);

// Writes our entry (Exec = the quoted program and " --silent") or removes it,
// then reads it back: true when the entry now is what was asked for.
bool setAutostartRegistered(const QString &name, bool on, const QString &program,
                            const QString &displayName);

// The Exec value that starts program with "--silent", quoted and escaped as
// desktop entries require.
QString autostartExec(const QString &program);

} // namespace platform
