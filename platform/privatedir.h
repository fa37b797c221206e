#pragma once

#include <QString>

namespace platform {

// A real folder (not a link, unless followLinks), owned by this user and
// closed to group and others.
bool isPrivateDir(const QString &path, bool followLinks);

// Creates the folder at the absolute path as 0700 unless it exists, then
// accepts it only when it is private: a folder someone else planted (or left
// open) is refused, not repaired. The cleaned path, or empty when refused.
QString makePrivateDir(const QString &path);

// XDG_RUNTIME_DIR when it is set, absolute, ours and private; else empty.
QString sessionRuntimeDir();

// Where a per-user folder of larger files named <name> belongs: in the
// session's runtime folder, else in the user's cache folder (never a shared
// temporary folder). Not created; makePrivateDir() does that when it is needed.
QString userPrivateDirPath(const QString &name);

} // namespace platform
