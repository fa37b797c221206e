#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Outcome of a durable replacement.
enum class ReplaceResult { Ok, OpenFailed, CommitFailed };

// Replaces the file at path with data so that it is either the old or the new
// content whatever kills the process: a temporary file in the same folder,
// written, synced (checked), renamed over the target, then the folder synced.
// The folder must exist. An existing file's permission bits are kept; a new
// file is readable by its owner only. A link at path is followed to the file
// it finally names, which is replaced in its own folder: the link stays.
// OpenFailed: the temporary file could not be created, or a link at path names
// nothing. CommitFailed: any later step failed; the old file is untouched,
// except when only the final folder sync failed, where the new content is in
// place but may not survive a crash.
// On failure *error (when given) holds the system's error text.
ReplaceResult replaceFileDurably(const QString &path, const QByteArray &data, QString *error);

// Removes the temporary files that interrupted replacements of path left:
// regular files named "." + the file's name + "." + six letters or digits,
// beside path and, when it is a link, beside the file it finally names.
// Nothing else is touched. Only while nothing else replaces path. Returns how
// many were removed.
int removeLeftoverTemporaries(const QString &path);

} // namespace platform
