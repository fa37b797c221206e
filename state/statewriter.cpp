#include "state/statewriter.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace core {
namespace {

// The file as it is on disk, before a write that drops much of it. Without a
// backup the write still goes ahead: the change is the user's own.
void keepBackup(const WriteJob &job, qint64 maxBytes, WriteOutcome &outcome)
{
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
    QByteArray bytes = job.bytes.isEmpty()
        ? QJsonDocument(job.document).toJson(QJsonDocument::Compact)
        : job.bytes;
    outcome.size = bytes.size();

    // A failure here shows up as the system's reason when the file is created.
    QDir().mkpath(QFileInfo(job.path).absolutePath());
    outcome.result = platform::replaceFileDurably(job.path, bytes, &outcome.error);
    if (outcome.result != platform::ReplaceResult::Ok)
        outcome.unwritten = std::move(bytes);
    return outcome;
}

} // namespace core
