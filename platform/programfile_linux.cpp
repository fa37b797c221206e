#include "platform/programfile.h"

#include <QFileInfo>

namespace platform {

QString programFile()
{
    // The rule QCoreApplication::applicationFilePath() follows on Linux.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace platform
