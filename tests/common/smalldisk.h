#pragma once

#include <QByteArray>
#include <QString>

// A small tmpfs mounted over a folder while it lives, for a disk that is full
// or read-only even for root. Mounting needs the right to (isOn() says).
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder, int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isOn() const { return m_on; }
    bool setReadOnly(bool readOnly);
    // Writes filler at path until the disk has no byte left; false when it never filled.
    static bool fill(const QString &path);

private:
    QByteArray m_folder;
    bool m_on = false;
};
