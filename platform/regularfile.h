#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What reading a file that should be a small regular one found.
enum class ReadStatus {
    Ok,               // bytes hold the whole file
    Missing,          // nothing at the path
    NotRegularFile,   // a FIFO, a device, a socket, a folder, a link to one or to nothing
    TooLarge,         // more than the limit (also when it grew while being read)
    Failed,           // a regular file that could not be opened or read
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
    QString error;   // Failed: the system's error text
};

// Reads the whole file at path, following links, without ever blocking on or
// exhausting memory for what is not a small regular file: anything else is
// refused before it is opened, and checked again on the open file.
ReadResult readRegularFile(const QString &path, qint64 maxBytes);

} // namespace platform
