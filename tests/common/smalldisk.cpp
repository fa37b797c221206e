/*
 * Mounts a tmpfs of limited size over a folder and detaches it on destruction, but only if the
 * mount succeeded.
 */
#include "smalldisk.h"

#include <QFile>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString &folder, int kilobytes)
    : m_folder(QFile::encodeName(folder))
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + 'k';
    m_on = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // A lazy unmount works even while files there are still open.
    if (m_on)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", m_folder.constData(), "tmpfs", flags, nullptr) == 0;
}

bool SmallDisk::fill(const QString &path)
{
    QFile file(path);
    // Unbuffered, so that a full disk shows in write() itself and ends the loop below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (file.write(block) > 0) {
    }
    return file.error() != QFileDevice::NoError;
}
