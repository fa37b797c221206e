#include "state/statewriter.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace core {
namespace {

QByteArray serialised(const QByteArray &bytes, const QJsonObject &document)
{
    return bytes.isEmpty() ? QJsonDocument(document).toJson(QJsonDocument::Compact) : bytes;
}

// What data.json held before a write that drops much of it: the document given,
// else the file as it is on disk. Without a backup the write still goes ahead:
// the change is the user's own.
void keepBackup(const WriteJob &job, qint64 maxBytes, WriteOutcome &outcome)
{
    if (!job.backupBytes.isEmpty() || !job.backupDocument.isEmpty()) {
        QString error;
        const QByteArray bytes = serialised(job.backupBytes, job.backupDocument);
        outcome.backup = platform::replaceFileDurably(job.backupPath, bytes, &error)
                == platform::ReplaceResult::Ok
            ? WriteOutcome::Backup::Kept
            : WriteOutcome::Backup::Failed;
        outcome.backupError = error;
        return;
    }
    const platform::ReadResult read = platform::readRegularFile(job.path, maxBytes);
    if (read.status == platform::ReadStatus::Missing)
        return;
    QString error = read.error;
    if (read.status == platform::ReadStatus::Ok) {
        if (read.bytes.trimmed().isEmpty())
            return;   // nothing to keep, and an older backup is worth more than none
        if (platform::replaceFileDurably(job.backupPath, read.bytes, &error)
            == platform::ReplaceResult::Ok) {
            outcome.backup = WriteOutcome::Backup::Kept;
            return;
        }
    }
    outcome.backup = WriteOutcome::Backup::Failed;
    outcome.backupError = error;
}

} // namespace

WriteOutcome writeDocument(WriteJob job, qint64 maxBackupBytes)
{
    WriteOutcome outcome;
    outcome.path = job.path;
    if (!job.backupPath.isEmpty())
        keepBackup(job, maxBackupBytes, outcome);
    QByteArray bytes = serialised(job.bytes, job.document);
    outcome.size = bytes.size();

    // A failure here shows up as the system's reason when the file is created.
    QDir().mkpath(QFileInfo(job.path).absolutePath());
    outcome.result = platform::replaceFileDurably(job.path, bytes, &outcome.error);
    if (outcome.result != platform::ReplaceResult::Ok)
        outcome.unwritten = std::move(bytes);
    return outcome;
}

} // namespace core
