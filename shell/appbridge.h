#pragma once

#include "model/documenthost.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class Clock;
class OverlayController;
class TerminationWatcher;
namespace core { class StateStore; }

// The program's single controller: owns every long-lived object, holds the
// current state document and runs start-up and shutdown.
class AppBridge : public QObject, public DocumentHost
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

    // The current document as compact JSON text (made on demand from the held
    // object, which is the truth; "_native" is not part of it).
    QString stateText() const;
    QJsonObject currentDocument() const override { return m_state; }
    void acceptFromCard(const QJsonObject &document) override;

    QString overlayMode() const { return m_overlayMode; }
    QString dockMode() const { return m_dockMode; }
    bool autoStartRegistered() const { return m_autoStartRegistered; }
    bool trayIconEnabled() const { return m_trayIconEnabled; }
    // The "_native" object: the window state only this controller writes.
    QJsonObject buildNativeState() const;
    QString webChannelScript() const { return m_webChannelScript; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    double overlayOpacity() const { return m_overlayOpacity; }
    bool softwareRenderActive() const { return m_softwareRenderActive; }
    bool shuttingDown() const { return m_shuttingDown; }
    core::StateStore *store() const { return m_store.get(); }
    OverlayController *model() const { return m_model.get(); }

    // DocumentHost: what the card asks of the controller.
    void showTrayNotice(const QString &title, const QString &text) override;
    double applyOverlayOpacity(double percent) override;
    bool capsuleEnabled() const override { return m_capsuleEnabled; }
    void beginOverlayDrag() override;
    void collapseOverlay() override;
    void collapseOverlayToNarrow() override;
    void expandOverlay() override;
    void setCapsuleEnabled(bool enabled) override;
    void setDockMode(const QString &mode) override;
    void closeOverlay() override;
    void openMain() override;
    void openSettings() override;
    void quitApp() override;
    void openAuth() override;

public slots:
    void showMainWindow();
    void quit();

private:
    void restoreNativeState(const QJsonObject &document);
    void normalize(QJsonObject &document) const;
    void storeState();
    QByteArray storedBytes() const;
    void flushPendingState();
    void logStateCounters(const char *reason) const;

    const Clock &m_clock;

    // Owned objects in declaration order; destroyed in reverse.
    std::unique_ptr<core::StateStore> m_store;
    std::unique_ptr<OverlayController> m_model;
    std::unique_ptr<TerminationWatcher> m_terminationWatcher;

    QJsonObject m_state;                 // the current document without "_native"
    QJsonObject m_storedNativeOverlay;   // window memory read at start, kept as found
    mutable QString m_stateText;
    mutable bool m_stateTextStale = false;
    QString m_webChannelScript;
    bool m_silentStart = false;
    bool m_softwareRenderActive = false;
    bool m_shuttingDown = false;
    double m_overlayOpacity = 96;
    bool m_alwaysOnTop = true;
    QString m_overlayMode = QStringLiteral("expanded");
    QString m_dockMode = QStringLiteral("top");
    bool m_capsuleEnabled = true;
    bool m_autoStartRegistered = false;
    bool m_trayIconEnabled = true;

    // Document exchange counters, logged as "state counters".
    int m_reports = 0;
    int m_broadcasts = 0;
    int m_identicalSkipped = 0;
};
