#include "platform/machineidentity.h"

#include "platform/regularfile.h"

namespace platform {
namespace {
// A machine id is 32 hexadecimal digits and a newline; anything far larger is not one.
constexpr qint64 kMaxIdentityBytes = 4096;
} // namespace

QString machineIdentityFrom(const QStringList &files)
{
    for (const QString &file : files) {
        const ReadResult read = readRegularFile(file, kMaxIdentityBytes);
        if (read.status != ReadStatus::Ok)
            continue;
        const QString identity = QString::fromUtf8(read.bytes).trimmed();
        if (!identity.isEmpty())
            return identity;
    }
    return {};
}

QString machineIdentity()
{
    return machineIdentityFrom({QStringLiteral("/etc/machine-id"),
                                QStringLiteral("/var/lib/dbus/machine-id")});
}

} // namespace platform
