#pragma once

#include "state/statewriter.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class Clock;
namespace platform {
struct ReadResult;
}

namespace core {

// What the legacy window preference search found in a stored document.
struct WindowPreferences
{
    bool pinnedFound = false;
    bool pinned = false;
    bool opacityFound = false;
    double opacity = 0;   // percent
};

// What reading data.json found, and what the store did about it.
struct LoadResult
{
    enum class Outcome {
        Read,             // bytes hold the file (empty: a first run)
        Missing,          // no file: a first run
        KeptAside,        // not a JSON object: renamed to keptPath (a link's target: copied),
                          // data.json is made anew
        // Refused: left exactly as it is; this run's document goes to writePath.
        NotRegularFile,   // a FIFO, a device, a link to one or to nothing
        TooLarge,         // more than kMaxDocumentBytes
        CannotKeepAside,  // unreadable, and it could not be renamed
    };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString keptPath;
    QString writePath;   // where this store writes from now on
    // Read, but some of it was not UTF-8: those bytes read as U+FFFD, and the
    // file as it was is copied to keptPath (empty: no copy, writePath is another).
    bool mended = false;

    bool refused() const { return outcome >= Outcome::NotRegularFile; }
};

// Owns data.json: reads it once, writes it back 300 ms after the last save,
// replacing the file durably (a link's target, the link staying). An
// unreadable file is kept aside at load; one that cannot be read safely (not
// a regular file, far too large) or kept is never touched, and the run's
// document goes to a file of its own beside it. Once data.json is read, what
// interrupted writes left behind is removed. Writes (serialising and replacing)
// run on a writer thread of the store's own, one at a time and in order; what
// they come to is reported on the store's thread. A write that fails keeps the
// document due and is tried again, slower each time, until one succeeds.
class StateStore : public QObject
{
    Q_OBJECT
public:
    explicit StateStore(const QString &folder, QObject *parent = nullptr);
    StateStore(const QString &folder, const Clock &clock, QObject *parent = nullptr);
    ~StateStore() override;   // a write on the writer thread lands first

    QString filePath() const;             // data.json
    QString writePath() const { return m_writePath; }   // data.json, or this run's own file
    // Reads data.json once at start, never blocking on what is not a regular file.
    LoadResult load();
    // When part of a document that was read cannot be used: a durable copy of
    // its bytes beside data.json, named as for an unreadable file, before any
    // write replaces it. The copy's path; empty when none could be made, and
    // data.json is then left as it is (this run writes to a file of its own).
    QString keepCopyAside(const QByteArray &bytes);
    void save(const QByteArray &bytes);   // empty is ignored; (re)starts the 300 ms timer
    // Like save(), but the document is taken from the producer (on this thread)
    // only when the write is handed over, and serialised on the writer thread:
    // a burst of edits to a large document serialises it once. An empty object
    // writes nothing.
    void saveDeferred(std::function<QJsonObject()> producer);
    // Waits for the write in progress, then writes what is still due; false
    // when the last document did not land, which it logs once.
    bool flush();
    // The next write first keeps a backup at backupPath() (one backup, replaced
    // each time) of what data.json holds at this call: the document still due
    // (serialised by the writer), else the file as it is when the write begins.
    void keepBackupBeforeNextWrite();
    QString backupPath() const;
    int writeCount() const { return m_writeCount; }
    // A document is due or being written: not all edits are on disk yet.
    bool isDirty() const { return m_due || m_writing; }
    bool isWriting() const { return m_writing; }
    // Why the last write failed (the system's error text); empty once one succeeds.
    QString failure() const { return m_failure; }

    // Searches stored bytes for the legacy "pinned"/"alwaysOnTop" and "opacity".
    static WindowPreferences probeWindowPreferences(const QByteArray &bytes);

    static constexpr int kDebounceMs = 300;
    // However fast the edits come, the first unsaved one is written within
    // this time: a burst of typing is never lost whole to a crash.
    static constexpr int kMostWaitMs = 1000;
    // About 12 times a document of 10,000 tasks (2.7 MB), over 100,000 tasks:
    // no real list comes near it, and one this large still starts in a few
    // seconds and about 1 GB; what is larger is damage, not tasks.
    static constexpr qint64 kMaxDocumentBytes = 32LL * 1024 * 1024;
    // A failed write is tried again after 1 s, then after twice the last pause,
    // at most a minute, until one succeeds.
    static constexpr int kRetryFirstMs = 1000;
    static constexpr int kRetryMostMs = 60 * 1000;

signals:
    void written();
    // A write failed, for another reason than the one before (the system's text).
    void writeFailed(const QString &reason);
    // A write succeeded after failing.
    void writeRecovered();

private:
    void schedule();
    void write();
    // Takes the due document and gives it to the writer thread.
    void handOver();
    // The writer thread finished: its outcome, unless a flush took it already.
    void takeOutcome();
    // Waits for the write in progress and reports it.
    void waitForWrite();
    // What a write came to; the document stays due after a failure, unless a
    // newer one is due already.
    void finishWrite(WriteOutcome outcome);
    bool mendEncoding(LoadResult &result);
    void keepAside(LoadResult &result, const platform::ReadResult &read);
    // Renames data.json to copy, or, when it is a link, copies what it read there.
    bool putAside(const QString &copy, const platform::ReadResult &read, QString *error);
    void removeLeftovers();
    void writeElsewhere();
    // filePath() + suffix + the time, with "-2", "-3"... when that name is taken.
    QString unusedPath(const QString &suffix) const;

    QString m_folder;
    QString m_writePath;
    const Clock &m_clock;
    QByteArray m_pending;
    std::function<QJsonObject()> m_producer;
    bool m_due = false;           // a document not yet handed to the writer
    bool m_writing = false;       // a write on the writer thread, not yet reported
    bool m_writeWhenDone = false; // its time came while another was being written
    bool m_keepBackup = false;
    QByteArray m_backupBytes;     // the document due when the backup was asked for
    QJsonObject m_backupDocument;
    int m_writeCount = 0;
    QTimer m_writeTimer;
    QTimer m_deadlineTimer;
    QTimer m_retryTimer;
    int m_retryMs = 0;            // the pause before the next retry; 0 after a success
    QString m_failure;            // why the last write failed
    QString m_failureLogged;      // the failure last logged, so a retry does not log it again
    QString m_unsavedToldFor;     // the failure a flush last said leaves changes unsaved
    QThreadPool m_writer;         // one thread: writes land in the order handed over
    QFuture<WriteOutcome> m_inFlight;
    QFutureWatcher<WriteOutcome> m_inFlightWatcher;
};

} // namespace core
