#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class Clock;

// The graded answer to web engine renderer crashes: a first crash reloads the
// page, a second within 10 s switches the program to software rendering by a
// flag file and a restart, a crash in software mode stops automatic reloads
// for that surface until the user shows it again. A software flag that has
// been stable for 60 s is removed, so the next launch tries the GPU again.
class RenderRecovery : public QObject
{
    Q_OBJECT
public:
    // Starts the program again with these arguments, detached; true when it started.
    using Launcher = std::function<bool(const QStringList &arguments)>;

    RenderRecovery(const Clock &clock, bool softwareRenderActive, QString flagPath,
                   QObject *parent = nullptr);

    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    void setSilentStart(bool silent) { m_silentStart = silent; }
    // Crash reports after quit or after the restart was launched are ignored.
    void setShuttingDown() { m_shuttingDown = true; }
    bool shuttingDown() const { return m_shuttingDown; }
    // Whether notices can be seen (the tray icon is visible).
    void setNoticesVisible(std::function<bool()> visible) { m_noticesVisible = std::move(visible); }

    bool softwareRenderActive() const { return m_softwareRenderActive; }
    int crashCount() const { return m_crashCount; }
    bool autoReloadStopped(const QString &surface) const;

    // Only "overlay" and "main" count; a report naming anything else is ignored.
    void onRenderCrash(const QString &surface, int status, int code);
    // A page reported ready: arms the stability timers and ends a given-up state.
    void surfaceReady(const QString &surface);
    // Showing a surface from the tray after automatic reloads stopped: true
    // (and the stop cleared) when the caller must reload it now.
    bool takeManualReload(const QString &surface);

    bool writeSoftwareRenderFlag();
    void restartWithSoftwareRendering();

    static constexpr int kCrashWindowMs = 10000;
    static constexpr int kReloadDelayMs = 250;
    static constexpr int kFlagClearMs = 60000;

signals:
    // Reload this surface's page now.
    void reloadRequested(const QString &surface);
    void noticeRequested(const QString &title, const QString &text);
    // The replacement process runs: this one must end its event loop.
    void restartLaunched();

private:
    bool &stoppedFlag(const QString &surface);
    void notice(const QString &title, const QString &text);

    const Clock &m_clock;
    const bool m_softwareRenderActive;
    const QString m_flagPath;
    Launcher m_launch;
    std::function<bool()> m_noticesVisible;
    bool m_silentStart = false;
    bool m_shuttingDown = false;
    bool m_restartInProgress = false;
    int m_crashCount = 0;
    qint64 m_crashWindowStartMs = 0;
    bool m_overlayStopped = false;
    bool m_mainStopped = false;
    QTimer m_crashResetTimer;
    QTimer m_flagClearTimer;
};
