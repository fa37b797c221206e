#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Clock;
class TerminationWatcher;
namespace core { class StateStore; }

// The program's single controller: owns every long-lived object, holds the
// current state document as text and runs start-up and shutdown.
class AppBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString webChannelScript READ webChannelScript CONSTANT)
public:
    explicit AppBridge(QObject *parent = nullptr);
    explicit AppBridge(const Clock &clock, QObject *parent = nullptr);
    ~AppBridge() override;

    // Builds the store, reads the document and the services that exist, in order.
    void start();

    bool silentStart() const { return m_silentStart; }
    void setSilentStart(bool silent) { m_silentStart = silent; }

    QString stateText() const { return m_stateText; }
    QString webChannelScript() const { return m_webChannelScript; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    double overlayOpacity() const { return m_overlayOpacity; }
    bool softwareRenderActive() const { return m_softwareRenderActive; }
    bool shuttingDown() const { return m_shuttingDown; }
    core::StateStore *store() const { return m_store.get(); }

public slots:
    void showMainWindow();
    void quit();

private:
    void flushPendingState();
    void logStateCounters(const char *reason) const;

    const Clock &m_clock;

    // Owned objects in declaration order; destroyed in reverse.
    std::unique_ptr<core::StateStore> m_store;
    std::unique_ptr<TerminationWatcher> m_terminationWatcher;

    QString m_stateText;
    QString m_webChannelScript;
    bool m_silentStart = false;
    bool m_softwareRenderActive = false;
    bool m_shuttingDown = false;
    double m_overlayOpacity = 96;
    bool m_alwaysOnTop = true;

    // Document exchange counters, logged as "state counters".
    int m_reports = 0;
    int m_broadcasts = 0;
    int m_identicalSkipped = 0;
};
