import QtQuick
import QtWebEngine
import QtWebChannel

// The page host: one web view showing the program's page for one surface. It
// paints the card shell's soft shadow outside the view, keeps the view on the
// program's own page, reports loads and renderer crashes, runs the native
// side's scripts for its own surface only and publishes the surface's bridge
// on the web channel.
Item {
    id: root
    objectName: "webHost"

    property string surfaceName: "main"
    readonly property bool isOverlay: surfaceName === "overlay"
    readonly property bool cardShell: isOverlay || appBridge.mainShellCard
    readonly property bool devPage: appBridge.webDev()
    readonly property real shadowMargin: cardShell
        ? (isOverlay ? appBridge.overlayShadowMargin : appBridge.mainShadowMargin) : 0
    readonly property real cardRadius: cardShell
        ? (isOverlay ? appBridge.overlayCardRadius : appBridge.mainCardRadius) : 0
    readonly property real cardWidth: Math.max(1, width - 2 * shadowMargin)
    readonly property real cardHeight: Math.max(1, height - 2 * shadowMargin)
    readonly property int shadowLayerCount: 14
    readonly property real shadowExtent: 9
    readonly property real shadowMaxOpacity: 0.13

    // Cumulative shadow opacity at distance d from the card's edge: value and
    // slope reach zero at the outer edge, so no hard outer line remains.
    function shadowAt(d) {
        const t = Math.min(1, Math.max(0, d / shadowExtent))
        const u = 1 - t * t
        return shadowMaxOpacity * u * u
    }

    // Each layer adds exactly what the cumulative value gains across its band.
    function layerOpacity(i) {
        const step = shadowExtent / shadowLayerCount
        const inner = shadowAt(step * (i + 0.5))
        const outer = i < shadowLayerCount - 1 ? shadowAt(step * (i + 1.5)) : 0
        return 1 - (1 - inner) / (1 - outer)
    }

    function log(text) { return "[web:" + surfaceName + "] " + text }

    function isWebAddress(target) {
        return target.startsWith("http://") || target.startsWith("https://")
    }

    // What the main frame may show: the page's own document with the query the
    // program gave it (in a development build, files too).
    function mayShow(target) {
        return target.split("#")[0] === appBridge.pageUrl(surfaceName).toString()
            || (devPage && target.startsWith("file:"))
    }

    // The main frame shows the page and nothing else, not even another of the
    // program's own resources (its scenes' sources are among them); web
    // addresses go to the system browser the way the page's own links do.
    // Frames show only the account service's pages and the sign-in page under
    // way (the native side knows both); the sign-in's callback is never loaded.
    function decideNavigation(request) {
        const target = request.url.toString()
        if (webBridge && webBridge.isLoginCallback(target)) {
            request.reject()
            webBridge.loginCallback(target)
            return
        }
        if (!request.isMainFrame && isWebAddress(target) && appBridge.frameAllowed(target)) {
            request.accept()
            return
        }
        if (request.isMainFrame ? mayShow(target)
                                : target.startsWith("qrc:") || target.startsWith("about:"))
            return
        request.reject()
        if (request.isMainFrame && isWebAddress(target) && webBridge)
            webBridge.openExternal(target)
        console.warn(log("blocked navigation: " + JSON.stringify(target)))
    }

    Repeater {
        model: root.cardShell ? root.shadowLayerCount : 0
        delegate: Rectangle {
            required property int index
            readonly property real spread: root.shadowExtent * (index + 1) / root.shadowLayerCount
            objectName: "shadowLayer"
            x: webView.x - spread
            y: webView.y - spread
            width: root.cardWidth + 2 * spread
            height: root.cardHeight + 2 * spread
            radius: root.cardRadius + spread
            color: Qt.rgba(92 / 255, 48 / 255, 36 / 255, 1)
            opacity: root.layerOpacity(index)
            antialiasing: true
        }
    }

    WebEngineView {
        id: webView
        objectName: "webView"
        x: root.shadowMargin
        y: root.shadowMargin
        width: root.cardWidth
        height: root.cardHeight
        url: appBridge.pageUrl(root.surfaceName)
        webChannel: channel
        backgroundColor: root.cardShell ? "transparent" : "#FFF8F5"
        settings.localContentCanAccessFileUrls: root.devPage
        settings.localContentCanAccessRemoteUrls: true
        settings.javascriptCanOpenWindows: false
        settings.showScrollBars: true

        onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {
            console.debug(root.log(message + " (" + sourceID + ":" + lineNumber + ")"))
        }

        onNavigationRequested: function(request) { root.decideNavigation(request) }

        onLoadingChanged: function(loadingInfo) {
            const address = loadingInfo.url.toString()
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus) {
                if (!root.mayShow(address)) {
                    // A blank page replaces the page without asking first: put it back.
                    console.warn(root.log("blocked navigation: " + JSON.stringify(address)))
                    webView.url = appBridge.pageUrl(root.surfaceName)
                    return
                }
                console.info(root.log("loaded " + JSON.stringify(address)))
                webBridge.surfaceLoaded(root.surfaceName)
            } else if (loadingInfo.status === WebEngineView.LoadFailedStatus) {
                console.warn(root.log("load failed: " + JSON.stringify(loadingInfo.errorString)))
            }
        }

        // Only reported: the native side decides between reload and software
        // rendering. Reported to the controller, which the page cannot reach.
        onRenderProcessTerminated: function(terminationStatus, exitCode) {
            console.warn(root.log("render process terminated: status=" + terminationStatus
                                  + " exit=" + exitCode))
            appBridge.onRenderCrash(root.surfaceName, terminationStatus, exitCode)
        }
    }

    Connections {
        target: webBridge
        function onRunScriptRequested(surface, script) {
            if (surface === root.surfaceName)
                webView.runJavaScript(script)
        }
        function onReloadRequested(surface) {
            if (surface !== root.surfaceName)
                return
            console.info(root.log("reload requested by native"))
            webView.reload()
        }
    }

    WebChannel {
        id: channel
    }

    Component.onCompleted: channel.registerObjects({ "brisklet": webBridge })
}
