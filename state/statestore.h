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

// Owns data.json: reads it once, writes it back 300 ms after the last save,
// replacing the file durably, and keeps an unreadable file aside before the
// first write would replace it.
class StateStore : public QObject
{
    Q_OBJECT
public:
    explicit StateStore(const QString &folder, QObject *parent = nullptr);
    StateStore(const QString &folder, const Clock &clock, QObject *parent = nullptr);

    QString filePath() const;
    QByteArray load() const;              // whole file, or empty; no parsing, no logging
    void save(const QByteArray &bytes);   // empty is ignored; (re)starts the 300 ms timer
    // Like save(), but the bytes are made only when the write happens, so a burst
    // of edits to a large document serialises it once.
    void saveDeferred(std::function<QByteArray()> producer);
    void flush();                         // writes now when a write is due
    int writeCount() const { return m_writeCount; }
    bool isDirty() const { return m_dirty; }

    // Searches stored bytes for the legacy "pinned"/"alwaysOnTop" and "opacity".
    static WindowPreferences probeWindowPreferences(const QByteArray &bytes);

    static constexpr int kDebounceMs = 300;

signals:
    void written();

private:
    void write();
    bool keepUnreadableFile();   // false: the existing file must not be replaced yet
    QString unreadableCopyPath() const;

    QString m_folder;
    const Clock &m_clock;
    QByteArray m_pending;
    std::function<QByteArray()> m_producer;
    bool m_dirty = false;
    bool m_existingChecked = false;
    int m_writeCount = 0;
    QTimer m_writeTimer;
};

} // namespace core
