#pragma once

#include <QString>

namespace platform {

// The running program's own file with every link resolved, as the system
// knows it (never argv[0], which a start from PATH leaves relative to the
// working folder); usable before the application object exists. Empty when
// the system cannot tell.
QString programFile();

} // namespace platform
