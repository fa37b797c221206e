#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class Clock;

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
        KeptAside,        // not a JSON object: renamed to keptPath, data.json is made anew
        // Refused: left exactly as it is; this run's document goes to writePath.
        NotRegularFile,   // a FIFO, a device, a link to one or to nothing
        TooLarge,         // more than kMaxDocumentBytes
        CannotKeepAside,  // unreadable, and it could not be renamed
    };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString keptPath;
    QString writePath;   // where this store writes from now on

    bool refused() const { return outcome >= Outcome::NotRegularFile; }
};

// Owns data.json: reads it once, writes it back 300 ms after the last save,
// replacing the file durably. An unreadable file is kept aside at load; one
// that cannot be read safely (not a regular file, far too large) or kept is
// never touched, and the run's document goes to a file of its own beside it.
class StateStore : public QObject
{
    Q_OBJECT
public:
    explicit StateStore(const QString &folder, QObject *parent = nullptr);
    StateStore(const QString &folder, const Clock &clock, QObject *parent = nullptr);

    QString filePath() const;             // data.json
    // Reads data.json once at start, never blocking on what is not a regular file.
    LoadResult load();
    void save(const QByteArray &bytes);   // empty is ignored; (re)starts the 300 ms timer
    // Like save(), but the bytes are made only when the write happens, so a burst
    // of edits to a large document serialises it once.
    void saveDeferred(std::function<QByteArray()> producer);
    void flush();                         // writes now when a write is due
    // The next write first copies the file it replaces to backupPath() (one
    // backup, replaced each time).
    void keepBackupBeforeNextWrite() { m_keepBackup = true; }
    QString backupPath() const;
    int writeCount() const { return m_writeCount; }
    bool isDirty() const { return m_dirty; }

    // Searches stored bytes for the legacy "pinned"/"alwaysOnTop" and "opacity".
    static WindowPreferences probeWindowPreferences(const QByteArray &bytes);

    static constexpr int kDebounceMs = 300;
    // About 12 times a document of 10,000 tasks (2.7 MB), over 100,000 tasks:
    // no real list comes near it, and one this large still starts in a few
    // seconds and about 1 GB; what is larger is damage, not tasks.
    static constexpr qint64 kMaxDocumentBytes = 32LL * 1024 * 1024;

signals:
    void written();

private:
    void write();
    void keepBackup();
    void keepAside(LoadResult &result);
    void writeElsewhere();
    // filePath() + suffix + the time, with "-2", "-3"... when that name is taken.
    QString unusedPath(const QString &suffix) const;

    QString m_folder;
    QString m_writePath;
    const Clock &m_clock;
    QByteArray m_pending;
    std::function<QByteArray()> m_producer;
    bool m_dirty = false;
    bool m_keepBackup = false;
    int m_writeCount = 0;
    QTimer m_writeTimer;
};

} // namespace core
