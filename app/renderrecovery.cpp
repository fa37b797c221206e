/*
 * Turns render crash reports into a reload, a restart or a stop, according to the crash count and
 * the rendering mode. Reports enter through onRenderCrash, and the results leave as signals, apart
 * from the restart, which goes through m_launch. Both surfaces share one crash count, so an
 * overlay crash and a main one 3 s later together cause the restart, while each surface has its
 * own stop flag. surfaceReady and takeManualReload lift a stop. Reloads and resets run on timers,
 * so they need the event loop.
 */
#include "renderrecovery.h"

#include "core/clock.h"
#include "core/surface.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

RenderRecovery::RenderRecovery(const Clock &clock, bool softwareRenderActive, QString flagPath,
                               QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_softwareRenderActive(softwareRenderActive)
    , m_flagPath(std::move(flagPath))
    , m_launch([](const QStringList &arguments) {
        return QProcess::startDetached(programFilePath(), arguments, QString());
    })
    , m_crashResetTimer(this)
    , m_flagClearTimer(this)
{
    // Each surfaceReady starts this timer afresh, so the wait runs from the latest ready page:
    // with pages ready at 0 s and 7 s, the count is cleared at 17 s.
    m_crashResetTimer.setObjectName(QStringLiteral("crashResetTimer"));
    m_crashResetTimer.setSingleShot(true);
    m_crashResetTimer.setInterval(kCrashWindowMs);
    connect(&m_crashResetTimer, &QTimer::timeout, this, [this] {
        if (m_crashCount <= 0)
            return;
        m_crashCount = 0;
        qInfo() << "render crash counter reset after 10s stable";
    });

    m_flagClearTimer.setObjectName(QStringLiteral("softwareFlagClearTimer"));
    m_flagClearTimer.setSingleShot(true);
    m_flagClearTimer.setInterval(kFlagClearMs);
    connect(&m_flagClearTimer, &QTimer::timeout, this, [this] {
        if (!m_softwareRenderActive)
            return;
        // This process stays in software mode; main looks for the file again at the next start.
        if (QFileInfo::exists(m_flagPath))
            QFile::remove(m_flagPath);
        qInfo() << "software render fallback cleared after 60s stable (next launch uses GPU):"
                << m_flagPath;
    });
}

bool &RenderRecovery::stoppedFlag(const QString &surface)
{
    // Any name but the overlay's, even an unknown one, lands on the main flag, so onRenderCrash
    // must turn unknown names away before it gets here.
    return surfaces::fromName(surface) == Surface::Overlay ? m_overlayStopped : m_mainStopped;
}

bool RenderRecovery::autoReloadStopped(const QString &surface) const
{
    return surfaces::fromName(surface) == Surface::Overlay ? m_overlayStopped : m_mainStopped;
}

void RenderRecovery::notice(const QString &title, const QString &text)
{
    if (!m_noticesVisible || m_noticesVisible())
        emit noticeRequested(title, text);
}

void RenderRecovery::onRenderCrash(const QString &surface, int status, int code)
{
    if (m_shuttingDown || QCoreApplication::closingDown())
        return;
    if (!surfaces::fromName(surface)) {
        // Nothing to reload, and no reason to count it against the others.
        qWarning() << "render crash report for unknown surface ignored:" << surface;
        return;
    }
    const qint64 now = m_clock.nowMs();
    // The window is fixed at its first crash and does not slide. After a crash at 20000 ms, one at
    // 30000 differs by exactly 10000 and still counts as the second; one at 30001 opens a new
    // window and counts as the first.
    if (now - m_crashWindowStartMs > kCrashWindowMs) {
        m_crashWindowStartMs = now;
        m_crashCount = 0;
    }
    ++m_crashCount;
    qWarning() << "render process terminated:" << surface << "status" << status << "exit" << code
               << "crashes-in-10s" << m_crashCount << "software-render" << m_softwareRenderActive;

    // Tested before the count, so even the first crash in software mode stops the reloads.
    if (m_softwareRenderActive) {
        qWarning() << "software rendering also crashed, auto reload stopped for" << surface;
        stoppedFlag(surface) = true;
        notice(pickText(QStringLiteral("界面渲染异常"), QStringLiteral("Interface rendering error")),
               pickText(QStringLiteral("已多次自动恢复失败，请从托盘菜单点击「显示悬浮窗 / 显示主窗口」重试。"),
                        QStringLiteral("Automatic recovery failed repeatedly. Use the tray menu to "
                                       "show the floating or main window again.")));
        return;
    }
    if (m_crashCount == 1) {
        qInfo() << "render crash #1, reloading page:" << surface;
        // A quit may begin during the delay, hence the second look at the flag.
        QTimer::singleShot(kReloadDelayMs, this, [this, surface] {
            if (!m_shuttingDown)
                emit reloadRequested(surface);
        });
        return;
    }
    qWarning() << "consecutive render crashes, switching to software rendering and restarting";
    // The flag file has to exist before the launch, because the new process looks for it early in
    // main.
    writeSoftwareRenderFlag();
    restartWithSoftwareRendering();
}

void RenderRecovery::surfaceReady(const QString &surface)
{
    stoppedFlag(surface) = false;
    m_crashResetTimer.start();
    if (m_softwareRenderActive)
        m_flagClearTimer.start();
}

bool RenderRecovery::takeManualReload(const QString &surface)
{
    bool &stopped = stoppedFlag(surface);
    if (!stopped)
        return false;
    stopped = false;
    qInfo() << "manual reload requested for" << surface << "after render crash";
    return true;
}

bool RenderRecovery::writeSoftwareRenderFlag()
{
    QDir().mkpath(QFileInfo(m_flagPath).absolutePath());
    QFile file(m_flagPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "cannot write software render flag:" << m_flagPath << file.errorString();
        return false;
    }
    // write may only fill a buffer, so flush is needed to bring out a disk error while it can
    // still be reported.
    const bool written = file.write("1") == 1 && file.flush();
    file.close();
    if (!written) {
        qWarning() << "cannot write software render flag:" << m_flagPath << file.errorString();
        return false;
    }
    qWarning() << "software render flag written:" << m_flagPath;
    return true;
}

void RenderRecovery::restartWithSoftwareRendering()
{
    if (m_restartInProgress)
        return;
    m_restartInProgress = true;
    // With this argument main skips the early hand-over to a running instance and makes up to
    // kRestartAttempts tries to become primary, as this process may still hold the lock.
    QStringList arguments{QStringLiteral("--restart-render")};
    if (m_silentStart)
        arguments << QStringLiteral("--silent");
    qWarning() << "restarting with software rendering:" << programFilePath() << arguments;
    if (m_launch(arguments)) {
        // Set before the signal, so that crash reports arriving while the program closes are
        // ignored.
        m_shuttingDown = true;
        emit restartLaunched();
        return;
    }
    qWarning() << "software-render restart failed";
    // Lets a further crash try the restart again.
    m_restartInProgress = false;
    notice(pickText(QStringLiteral("界面渲染异常"), QStringLiteral("Interface rendering error")),
           pickText(QStringLiteral("自动重启失败，请手动重新打开应用。"),
                    QStringLiteral("Automatic restart failed. Please open the app again manually.")));
}
