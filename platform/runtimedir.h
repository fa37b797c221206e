#pragma once

#include <QString>

namespace platform {

// Longest file name runtimeDir() keeps room for: "<folder>/<name>" of up to
// this many bytes still fits a local socket address.
constexpr int kRuntimeNameRoom = 47;

// A folder only this user can enter, for locks and local sockets:
// XDG_RUNTIME_DIR when it is ours and private, else a 0700 per-user folder
// under the temporary folder, else one under the user's cache folder (never
// one that another user made or can open). Empty when no such folder can be had.
QString runtimeDir();

} // namespace platform
