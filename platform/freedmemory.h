#pragma once

#include <QString>

namespace platform {

// Hands the heap's free pages back to the system, so that memory a large part
// of the program let go of stops counting as the program's.
void returnFreedMemory();

// Lets go of this process's hold on the pages it maps from the files whose
// name begins with fileNamePrefix, in each mapping that holds nothing but the
// file's content (read-only, no private copy): the system keeps them in its
// file cache and maps them again when they are next used. Returns the bytes
// let go of (0 where the system offers no such thing).
qint64 returnFilePages(const QString &fileNamePrefix);

} // namespace platform
