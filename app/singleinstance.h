#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

// One primary process per brand and user: a per-user lock decides who is first,
// a per-user local socket carries "activate" from later starts to the first one.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now listens as the primary instance.
    bool tryBecomePrimary();
    // Asks the primary instance to show itself.
    void activateExisting();

    bool isFirst() const { return m_first; }
    QString serverPath() const;    // where the primary listens

signals:
    void activationRequested();

private:
    void onNewConnection();
    bool sendActivate();

    QString m_key;
    QString m_runtimeDir;                // empty when no private folder exists
    QLocalServer m_server;
    std::unique_ptr<QLockFile> m_lock;   // held only when this process was first
    bool m_first = false;
};
