#pragma once

#include <QStringList>

namespace updatecore {

// The minisign public keys this build trusts for installers, fixed when it is
// built (TODO_UPDATE_TRUSTED_KEYS); nothing at run time adds to them.
QStringList builtInTrustedKeys();

} // namespace updatecore
