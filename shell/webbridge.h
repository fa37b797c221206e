#pragma once

#include "core/surface.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class PageRequests;
namespace authcore { class AuthCore; }
namespace updatecore {
class Updater;
}

// One surface's end of the page bridge. The page host publishes it on the web
// channel as "brisklet"; its slots are what the page may ask of the native
// side, and its signals are the only way native code reaches that page (the
// page host runs the script, or reloads). It forwards to the controller's page
// requests, which it does not own and which may be null (then every request
// does nothing). Surface names from the page are checked here.
class WebBridge : public QObject
{
    Q_OBJECT
public:
    WebBridge(PageRequests *controller, Surface surface, QObject *parent = nullptr);

    QString surface() const { return surfaces::name(m_surface); }

    // Native to page: calls window.briskletReceive.<function>(<argumentText>)
    // when the page defines it. Documents go as jsString() literals.
    void callPage(const QString &function, const QString &argumentText = QString());
    void runScript(const QString &script);

    void stateLoaded(const QString &json);
    void applyState(const QString &json);
    void applyDockMode(const QString &mode);
    void applyOpacity(double percent);    // as a whole number, half away from zero
    void applyAuth(const QString &json);
    void applyLoginQr(const QString &json);   // nothing for an empty text
    void openSettings();
    void openAuth();
    void applyNotice(const QString &json);   // {"title", "text", "file"}: shown until dismissed

    // The text as a JSON string literal, safe to put into a script.
    static QString jsString(const QString &text);
    // The page script that does callPage's work.
    static QString pageCallScript(const QString &function, const QString &argumentText);
    // The script of applyState(json); safe on any thread.
    static QString applyStateScript(const QString &json);

    // This bridge's updater, made on the first update request; its results
    // go to this bridge's page only, and a started installer quits the program.
    updatecore::Updater *updater();

signals:
    void runScriptRequested(const QString &surface, const QString &script);
    void reloadRequested(const QString &surface);

public slots:
    void requestDockMode(const QString &mode);
    // Ignored: only the page host's own report of a render crash counts.
    void reportRenderCrash(const QString &surface, int status, int code);
    void requestPin(bool pinned);
    void requestOpacity(double percent);
    void beginWindowDrag(const QString &surface);
    void requestMinimize(const QString &surface);
    void requestClose(const QString &surface);
    void requestShow(const QString &surface);
    void requestOverlayMode(const QString &mode);
    void requestOpenAuth();
    void requestQuit();
    // Some channel clients always pass one argument; it is ignored.
    void requestQuit(const QVariant &ignored);
    void saveState(const QString &json);
    void surfaceLoaded(const QString &surface);
    void reportSnapshot(const QString &json);
    // Sign-in goes to the controller's account core, while there is one.
    void loginStart(const QString &channel);
    void loginCancel();
    void loginRefreshQr();
    void logout();
    void openExternal(const QString &url);
    // Updates: this build has no updater, so each does nothing.
    void checkUpdate();
    void downloadUpdate();
    void installUpdate();
    // The QR sign-in page's redirect, which the page host refused to load.
    void loginCallback(const QString &url);
    // The page host asks this of every address: false without an account core.
    bool isLoginCallback(const QString &url) const;

private:
    // The surface a window request names; a warning "<request>: unknown
    // surface" and none for any other name.
    static std::optional<Surface> requested(const char *request, const QString &name);
    authcore::AuthCore *accountCore() const;
    // The account core for a sign-in request, which is logged with its
    // argument (when not null) only when there is one to take it.
    authcore::AuthCore *loggedAccountCore(const char *request, const QString &argument = {}) const;

    void connectUpdater();

    PageRequests *m_controller;
    const Surface m_surface;
    updatecore::Updater *m_updater = nullptr;   // a child, made by updater()
};
