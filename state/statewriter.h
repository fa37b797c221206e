#pragma once

#include "platform/durablefile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace core {

// One write of the document as the store hands it to its writer thread: it
// holds all it needs, so that the write touches nothing else.
struct WriteJob
{
    QString path;
    QByteArray bytes;        // what to write; empty: `document`, serialised on the writer
    QJsonObject document;
    QString backupPath;      // not empty: a backup is first kept there, of...
    QByteArray backupBytes;  // ...these bytes, or else this document, or else
    QJsonObject backupDocument;   // the file the write replaces
};

// What a write came to, reported by the store on the interface thread.
struct WriteOutcome
{
    enum class Backup { None, Kept, Failed };

    platform::ReplaceResult result = platform::ReplaceResult::Ok;
    QString path;
    QString error;
    qint64 size = 0;         // bytes written, or that were to be
    QByteArray unwritten;    // after a failure: the bytes, to be tried again
    Backup backup = Backup::None;
    QString backupError;
};

// Keeps the backup asked for, serialises when given a document, and replaces
// the file durably. Runs on any thread.
WriteOutcome writeDocument(WriteJob job, qint64 maxBackupBytes);

} // namespace core
