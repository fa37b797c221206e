#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One primary process per brand and user: a per-user lock decides who is first,
// a per-user local socket carries "activate" from later starts to the first one.
// A lock whose holder cannot be shown alive is stale and is taken over: one
// nothing can read, one from another machine, or one whose holder does not
// answer on the socket.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now listens as the primary instance. While the
    // lock is held by another, waits up to about two seconds for its holder to
    // answer and takes the lock over when it never does.
    bool tryBecomePrimary();
    // Asks the primary instance to show itself, trying for up to about two
    // seconds (the primary may still be starting).
    void activateExisting();

    // A later start's quick way, before anything heavy is set up: true when a
    // primary listens now and took the connection (told to show itself when
    // activate). No lock is read and nothing is waited for.
    static bool reachListeningPrimary(const QString &key, bool activate);

    bool isFirst() const { return m_first; }
    QString serverPath() const;    // where the primary listens

signals:
    void activationRequested();

private:
    enum class Answer { Yes, Busy, None };

    void clearProvablyStaleLock();
    void takeOverSilentHolder();
    bool removeLockAsSeen(bool evenIfHeld);
    QByteArray lockContents() const;
    bool lockIsStillOurs() const;
    Answer reachPrimary(QLocalSocket &socket) const;
    void onNewConnection();

    QString m_key;
    QString m_runtimeDir;                    // empty when no private folder exists
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLockFile> m_lock;       // held only when this process is first
    QByteArray m_seenLock;                   // the other holder's lock file as first read
    int m_reading = 0;                       // requests being read now
    bool m_first = false;
};
