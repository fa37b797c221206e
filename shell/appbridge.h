#pragma once

#include "documentkeeper.h"
#include "model/cardcommands.h"
#include "model/documenthost.h"
#include "pagerequests.h"
#include "signinframes.h"
#include "storenotice.h"
#include "window/geometry.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class BurstMemory;
class CardSurface;
class Clock;
class MainSurface;
class MainWindowView;
class OverlayController;
class OverlayWindow;
class PagePush;
class RenderRecovery;
class ShellSwitches;
class TrayController;
class QTimer;
class StartupChecks;
class TerminationWatcher;
class WebBridge;
namespace authcore { class AuthCore; class SecureStore; }
namespace core { class StateStore; }
namespace platform::wm { class CompositorWatch; }

// The program's single controller: owns every long-lived object, holds the
// current state document and runs start-up and shutdown.
class AppBridge : public QObject, public DocumentHost, public CardCommands, public PageRequests
{
    Q_OBJECT
    Q_PROPERTY(double overlayOpacity READ overlayOpacity WRITE setOverlayOpacity
                   NOTIFY overlayOpacityChanged)
    Q_PROPERTY(bool alwaysOnTop READ alwaysOnTop WRITE setAlwaysOnTop NOTIFY alwaysOnTopChanged)
    Q_PROPERTY(QString currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QString webChannelScript READ webChannelScript CONSTANT)
    Q_PROPERTY(QString dockMode READ dockMode WRITE setDockMode NOTIFY dockModeChanged)
    Q_PROPERTY(QString overlayMode READ overlayMode NOTIFY overlayModeChanged)
    Q_PROPERTY(double overlayShadowMargin READ overlayShadowMargin CONSTANT)
    Q_PROPERTY(double overlayCardRadius READ overlayCardRadius NOTIFY overlayModeChanged)
    Q_PROPERTY(bool mainShellCard READ mainShellCard CONSTANT)
    Q_PROPERTY(double mainShadowMargin READ mainShadowMargin CONSTANT)
    Q_PROPERTY(double mainCardRadius READ mainCardRadius CONSTANT)
    // While writes fail, what the card says about it; empty otherwise.
    Q_PROPERTY(QString saveNotice READ saveNotice NOTIFY saveNoticeChanged)
public:
    explicit AppBridge(QObject *parent = nullptr);
    explicit AppBridge(const Clock &clock, QObject *parent = nullptr);
    ~AppBridge() override;

    // Builds the store, reads the document and the services that exist, in order.
    void start();

    // Without surfaces the controller runs headless (the model and the store
    // only); set before start().
    void setSurfacesEnabled(bool enabled) { m_surfacesEnabled = enabled; }
    // Card-only runs (the card's own tests) leave out the main window and its
    // page, and with them the web engine; set before start().
    void setMainSurfaceEnabled(bool enabled) { m_mainSurfaceEnabled = enabled; }

    bool silentStart() const { return m_silentStart; }
    void setSilentStart(bool silent) { m_silentStart = silent; }

    // The page document the surfaces load; tests put a fixture page of their
    // own in its place. Set before start().
    void setPageDocument(const QUrl &document) { m_pageDocument = document; }
    // Tests only: another card scene (one that fails, or never reports ready).
    void setOverlayScene(const QUrl &scene) { m_overlayScene = scene; }

    // The current document as compact JSON text (made on demand from the held
    // object, which is the truth; "_native" is not part of it).
    QString stateText() const { return m_keeper->text(); }
    QJsonObject currentDocument() const override { return m_keeper->document(); }
    void acceptFromCard(const QJsonObject &document) override;

    QString overlayMode() const { return windowMemory().form; }
    double overlayShadowMargin() const { return geometry::kShadowMargin; }
    double overlayCardRadius() const { return geometry::cardCornerRadius(windowMemory().form); }
    // Live opacity of the card (clamped to 30..100); not stored.
    void setOverlayOpacity(double percent) override;
    void setAlwaysOnTop(bool onTop) override;
    QString currentPage() const { return m_currentPage; }
    void setCurrentPage(const QString &page);
    // The main window is the card shell (transparent margin, page-drawn corners)
    // everywhere but on Windows 11.
    bool mainShellCard() const;
    double mainShadowMargin() const;
    double mainCardRadius() const;
    QString dockMode() const { return windowMemory().dockMode; }
    const geometry::WindowMemory &windowMemory() const;
    OverlayWindow *overlayWindow() const;
    MainWindowView *mainWindow() const;
    // "overlay" and "main" have a bridge each; any other name none.
    WebBridge *bridgeFor(const QString &surface) const;
    WebBridge *bridgeFor(Surface surface) const;
    bool autoStartRegistered() const;
    bool trayIconEnabled() const;
    // The "_native" object: the window state only this controller writes.
    QJsonObject buildNativeState() const;
    QString webChannelScript() const { return m_webChannelScript; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    double overlayOpacity() const { return m_overlayOpacity; }
    QString saveNotice() const { return m_saveNotice.title; }
    bool softwareRenderActive() const { return m_softwareRenderActive; }
    bool shuttingDown() const { return m_shuttingDown; }
    // The main page's latest snapshot said it holds an open dialog or typed text.
    bool pageHoldsUnsent() const { return m_pageHoldsUnsent; }
    core::StateStore *store() const { return m_store.get(); }
    TrayController *tray() const { return m_tray.get(); }
    OverlayController *model() const { return m_model.get(); }
    // The account core; none until the start has made it.
    authcore::AuthCore *accountCore() const override { return m_auth.get(); }
    ShellSwitches *switches() const { return m_switches.get(); }

    // CardCommands: the window and application commands the card forwards.
    void showTrayNotice(const QString &title, const QString &text) override;
    double applyOverlayOpacity(double percent) override;
    bool capsuleEnabled() const override { return windowMemory().capsuleEnabled; }
    void beginOverlayDrag() override;
    void collapseOverlay() override;
    void collapseOverlayToNarrow() override;
    void expandOverlay() override;
    void setCapsuleEnabled(bool enabled) override;
    void setDockMode(const QString &mode) override;
    void closeOverlay() override;
    void openMain() override;
    void quitApp() override;
    void openAuth() override;

    // The page address for a surface, with the query that tells the page which
    // surface it is.
    Q_INVOKABLE QUrl pageUrl(const QString &surface) const;
    // True only for a build that loads the page from a source folder; never here.
    Q_INVOKABLE bool webDev() const { return false; }
    // A surface finished loading (the page host's page, or the card scene):
    // it gets the document and the window settings.
    Q_INVOKABLE void surfaceLoaded(const QString &surface);
    void surfaceLoaded(Surface surface) override;

    // Window requests from the pages.
    void showWindow(Surface surface) override;
    void closeWindow(Surface surface) override;
    void minimizeWindow(Surface surface) override;
    void beginWindowDrag(Surface surface) override;
    void requestOverlayMode(Surface surface, const QString &form) override;

    // The page's road of the document: a whole document saved by a surface's
    // page, and the held one sent to a page that has loaded (at the next frame,
    // the latest only).
    void acceptFromPage(Surface surface, const QString &json) override;
    void pushStateToSurface(Surface surface);
    PagePush *mainPush() const { return m_mainPush.get(); }
    // The window preferences a page reports every 400 ms.
    void onPageSnapshot(Surface surface, const QString &json) override;
    // The page host's report that its page's render process ended. Not on the
    // web channel: a page cannot make the program restart in software mode.
    Q_INVOKABLE void onRenderCrash(const QString &surface, int status, int code);
    // The page host asks whether a child frame may show this web address: the
    // account service's pages and the sign-in page under way only. Not on the
    // web channel: the page cannot widen it.
    Q_INVOKABLE bool frameAllowed(const QString &url) const { return m_signInFrames.allows(url); }

    using StateCounters = DocumentKeeper::Counters;
    StateCounters stateCounters() const { return m_keeper->counters(); }

    // Makes the main window (hidden) and its web engine on their first need:
    // nothing at start does; kept while it is shown, its page let go after it
    // has been hidden a while (pageDiscardMs) and made again on the next need.
    void ensureMainSurface();

public slots:
    void showMainWindow();
    void showOverlay();
    void hideOverlay();
    void openSettings() override;
    void quit() override;

signals:
    void overlayOpacityChanged();
    void alwaysOnTopChanged();
    void currentPageChanged();
    void dockModeChanged();
    void overlayModeChanged();
    void overlayCardSizeChanged();
    void saveNoticeChanged();

private:
    void createSurfaces();
    void finishSurfaces();      // once the card is on screen: the tray, a first run's welcome, a notice's page

    // The main window and the pages (appbridge_main.cpp).
    void createBridges();
    // The account core once the master key is there, its news delivered to the pages that are up.
    void createAuth();
    void makeAuth(std::unique_ptr<authcore::SecureStore> store);
    void tellPages(void (WebBridge::*call)(const QString &), const QString &json);
    std::unique_ptr<MainSurface> makeMainSurface();
    void createMainSurface();
    // The surface's page (or the card's scene) reported itself complete.
    bool pageReady(Surface surface) const;
    void snapshotTick();
    void askMainSnapshot();     // the main page reports its switches (when it is ready)

    // Shell services (appbridge_services.cpp).
    void createTray();
    bool trayVisible() const;
    void createSwitches();
    void followPageSettings(const QJsonObject &snapshot);
    void checkAutoStartExternalChange();
    bool autoStartCheckDue();
    void createRenderRecovery();
    // After automatic reloads were given up, showing the surface reloads it.
    void reloadIfGivenUp(Surface surface);
    std::unique_ptr<StartupChecks> makeStartupChecks();
    void scheduleStartupChecks();

    // The floating card's window (appbridge_overlay.cpp).
    std::unique_ptr<CardSurface> makeCardSurface();
    void createOverlaySurface();
    void watchDisplayChanges();
    void saveNativeState();
    void saveOverlayMode(const QString &form);
    void followCompositor(bool running);
    // A compositing manager draws see-through margins (assumed until it is watched).
    bool compositing() const;

    // The document (appbridge.cpp): the keeper holds it; these follow its changes.
    void createKeeper();
    void restoreNativeState(const QJsonObject &document);
    // The card's capsule, dock or opacity memory changed: the document takes it.
    void windowSettingsChanged();
    // The one follower of the document's changes: the card's model and the pages.
    void followDocument(DocumentKeeper::Origin origin);
    void flushPendingState();
    // The store's writes began or went on failing, or succeeded again.
    void followWriteFailure();

    const Clock &m_clock;

    // Owned objects in declaration order; destroyed in reverse.
    std::unique_ptr<DocumentKeeper> m_keeper;   // first: the store's pending write asks it
    std::unique_ptr<ShellSwitches> m_switches;
    std::unique_ptr<core::StateStore> m_store;
    std::unique_ptr<OverlayController> m_model;
    std::unique_ptr<WebBridge> m_overlayBridge;
    std::unique_ptr<WebBridge> m_mainBridge;
    std::unique_ptr<authcore::AuthCore> m_auth;
    std::unique_ptr<PagePush> m_mainPush;   // the document's road to the main page
    std::unique_ptr<BurstMemory> m_burstMemory;
    std::unique_ptr<CardSurface> m_card;   // from construction on: it holds the window memory
    std::unique_ptr<MainSurface> m_main;
    std::unique_ptr<StartupChecks> m_startupChecks;
    std::unique_ptr<platform::wm::CompositorWatch> m_compositor;
    std::unique_ptr<TerminationWatcher> m_terminationWatcher;
    std::unique_ptr<QTimer> m_snapshotTimer;
    std::unique_ptr<RenderRecovery> m_recovery;
    std::unique_ptr<TrayController> m_tray;   // last: destroyed first

    bool m_pendingOpenSettings = false;  // an openSettings waits for the main page
    bool m_pendingOpenAuth = false;      // and so does an openAuth
    bool m_snapshotSeen = false;
    bool m_webProfileReady = false;   // the web engine profile is tuned and has its scripts
    bool m_pageHoldsUnsent = false;   // the main page's latest snapshot: a dialog or typed text
    // The card is the native scene: no page on the overlay side gets documents
    // or snapshot scripts.
    const bool m_nativeOverlay = true;
    QUrl m_pageDocument;
    QUrl m_overlayScene;
    QString m_currentPage;
    QString m_webChannelScript;
    bool m_silentStart = false;
    bool m_welcomePending = false;   // a first run shows the main window once
    StoreNotice m_storeNotice;       // data.json could not be used: told on the page and the tray
    StoreNotice m_saveNotice;        // writes fail: told on the card, the page and the tray
    SignInFrames m_signInFrames;     // what the pages' child frames may show
    bool m_surfacesEnabled = true;
    bool m_mainSurfaceEnabled = true;
    bool m_softwareRenderActive = false;
    bool m_shuttingDown = false;
    double m_overlayOpacity = 96;
    bool m_alwaysOnTop = true;
};
