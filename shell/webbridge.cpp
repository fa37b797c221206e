/*
 * Carries calls both ways between one surface's web page and the native program. Towards the page,
 * a call becomes a piece of script with its argument written as a literal, and runScriptRequested
 * hands it on with the surface's name; no script is run here. From the page, requests are
 * forwarded to the controller, to the controller's account core, or to an updater made on first
 * use. The updater answers through signals, which connectUpdater() turns back into page calls, so
 * the page gets those results as later calls and not as return values.
 */
#include "webbridge.h"

#include "account/authcore.h"
#include "pagerequests.h"

#include "app/settings.h"
#include "platform/privatedir.h"
#include "update/updater.h"
#include "update/updaterules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

// The test for the function means a call that comes before the page has defined it is dropped
// without an error, and is not repeated later. The enclosing function keeps r out of the page's
// globals.
const char kCallTemplate[] =
    "(function(){var r=window.briskletReceive;if(r&&typeof r.%1==='function'){r.%1(%2);}})();";
const char kOpenAuthScript[] = "window.briskletReceive.openAuth();";
// Long enough for the page to show that the installer is starting.
constexpr int kQuitAfterInstallerMs = 800;

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

PageRequests::~PageRequests() = default;

// The controller is kept as a plain pointer and tested only for null, so one that is passed in
// must live as long as requests can arrive.
WebBridge::WebBridge(PageRequests *controller, Surface surface, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_surface(surface)
{
    setObjectName(QStringLiteral("brisklet"));
}

// The text is wrapped in a one-element array, because a QJsonDocument holds an array or an object
// and not a bare string, and then the two brackets are cut off. For example a"b becomes ["a\"b"],
// 8 bytes, and the middle 6 are the quoted and escaped literal.
QString WebBridge::jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The function name fills both places marked %1. Both arguments go in with one pass, so a percent
// sign followed by a digit inside the user's text is not taken for a placeholder. With
// applyOpacity and 85 the call reads r.applyOpacity(85); with an empty argument the parentheses
// stay empty. The argument is inserted as it is, so text must have been through jsString() first.
QString WebBridge::pageCallScript(const QString &function, const QString &argumentText)
{
    return QString::fromLatin1(kCallTemplate).arg(function, argumentText);
}

void WebBridge::callPage(const QString &function, const QString &argumentText)
{
    runScript(pageCallScript(function, argumentText));
}

// The surface's name goes along so that the receiver can tell which page the script is for.
void WebBridge::runScript(const QString &script)
{
    emit runScriptRequested(surface(), script);
}

std::optional<Surface> WebBridge::requested(const char *request, const QString &name)
{
    const std::optional<Surface> surface = surfaces::fromName(name);
    if (!surface)
        qWarning() << (QByteArray(request) + ": unknown surface").constData() << name;
    return surface;
}

// The document is passed as a string literal, not as an object, so the page's function receives
// JSON text that it has to parse.
void WebBridge::stateLoaded(const QString &json) { callPage(QStringLiteral("stateLoaded"), jsString(json)); }
QString WebBridge::applyStateScript(const QString &json)
{
    return pageCallScript(QStringLiteral("applyState"), jsString(json));
}

void WebBridge::applyState(const QString &json) { runScript(applyStateScript(json)); }
void WebBridge::applyDockMode(const QString &mode)
{
    callPage(QStringLiteral("applyDockMode"), jsString(mode));
}
// A number needs no quoting, so it skips jsString(): 84.6 is sent as 85.
void WebBridge::applyOpacity(double percent)
{
    callPage(QStringLiteral("applyOpacity"), QString::number(qRound(percent)));
}
void WebBridge::applyAuth(const QString &json) { callPage(QStringLiteral("applyAuth"), jsString(json)); }
void WebBridge::applyLoginQr(const QString &json)
{
    if (!json.isEmpty())
        callPage(QStringLiteral("applyLoginQr"), jsString(json));
}
void WebBridge::openSettings() { callPage(QStringLiteral("openSettings")); }
void WebBridge::applyNotice(const QString &json) { callPage(QStringLiteral("applyNotice"), jsString(json)); }
// The page always defines it; sent plainly, as the sign-in card must open.
void WebBridge::openAuth() { runScript(QString::fromLatin1(kOpenAuthScript)); }

void WebBridge::requestDockMode(const QString &mode)
{
    qInfo() << "bridge:" << surface() << "requestDockMode" << mode;
    if (m_controller)
        m_controller->setDockMode(mode);
}

// A page's script could otherwise restart the program into software rendering.
void WebBridge::reportRenderCrash(const QString &surface, int status, int code)
{
    qWarning() << "bridge:" << surfaces::name(m_surface)
               << "reportRenderCrash from the page ignored:" << surface << status << code;
}

void WebBridge::requestPin(bool pinned)
{
    qInfo() << "bridge:" << surface() << "requestPin" << pinned;
    if (m_controller)
        m_controller->setAlwaysOnTop(pinned);
}

void WebBridge::requestOpacity(double percent)
{
    qInfo() << "bridge:" << surface() << "requestOpacity" << percent;
    if (m_controller)
        m_controller->setOverlayOpacity(percent);
}

// The page names the window it means, which need not be its own surface. An unknown name is logged
// by requested() and goes no further.
void WebBridge::beginWindowDrag(const QString &surface)
{
    const std::optional<Surface> named = requested("beginWindowDrag", surface);
    if (m_controller && named)
        m_controller->beginWindowDrag(*named);
}

void WebBridge::requestMinimize(const QString &surface)
{
    const std::optional<Surface> named = requested("minimizeWindow", surface);
    if (m_controller && named)
        m_controller->minimizeWindow(*named);
}

void WebBridge::requestClose(const QString &surface)
{
    const std::optional<Surface> named = requested("closeWindow", surface);
    if (m_controller && named)
        m_controller->closeWindow(*named);
}

void WebBridge::requestShow(const QString &surface)
{
    const std::optional<Surface> named = requested("showWindow", surface);
    if (m_controller && named)
        m_controller->showWindow(*named);
}

// Uses the bridge's own surface rather than a name from the page, so a page can ask this only for
// itself.
void WebBridge::requestOverlayMode(const QString &mode)
{
    qInfo() << "bridge:" << surface() << "requestOverlayMode" << mode;
    if (m_controller)
        m_controller->requestOverlayMode(m_surface, mode);
}

void WebBridge::requestOpenAuth()
{
    if (m_controller)
        m_controller->openAuth();
}

void WebBridge::requestQuit()
{
    if (m_controller)
        m_controller->quit();
}

void WebBridge::requestQuit(const QVariant &)
{
    requestQuit();
}

// The controller is told which surface the document came from, again from the bridge and not from
// the page.
void WebBridge::saveState(const QString &json)
{
    if (m_controller)
        m_controller->acceptFromPage(m_surface, json);
}

void WebBridge::surfaceLoaded(const QString &surface)
{
    // Only a surface with a bridge can be ready; any other name is ignored.
    const std::optional<Surface> named = surfaces::fromName(surface);
    if (m_controller && named)
        m_controller->surfaceLoaded(*named);
}

void WebBridge::reportSnapshot(const QString &json)
{
    if (m_controller)
        m_controller->onPageSnapshot(m_surface, json);
}

// Asked anew for each request and not stored, so the answer follows whatever the controller has at
// that moment. Callers must expect null.
authcore::AuthCore *WebBridge::accountCore() const
{
    return m_controller ? m_controller->accountCore() : nullptr;
}

authcore::AuthCore *WebBridge::loggedAccountCore(const char *request, const QString &argument) const
{
    authcore::AuthCore *auth = accountCore();
    if (auth) {
        // A named stream keeps the message open until the end of the block, so the argument lands
        // on the same log line. The default argument is a null string and is left out, while an
        // empty string that is not null is still logged.
        QDebug line = qInfo();
        line << "bridge:" << surface() << request;
        if (!argument.isNull())
            line << argument;
    }
    return auth;
}

void WebBridge::loginStart(const QString &channel)
{
    if (authcore::AuthCore *auth = loggedAccountCore("loginStart", channel))
        auth->loginStart(channel);
}

void WebBridge::loginCancel()
{
    if (authcore::AuthCore *auth = loggedAccountCore("loginCancel"))
        auth->loginCancel();
}

void WebBridge::loginRefreshQr()
{
    if (authcore::AuthCore *auth = loggedAccountCore("loginRefreshQr"))
        auth->loginRefreshQr();
}

void WebBridge::logout()
{
    if (authcore::AuthCore *auth = loggedAccountCore("logout"))
        auth->logout();
}

// Not logged: the address carries the sign-in's code and state.
void WebBridge::loginCallback(const QString &url)
{
    if (authcore::AuthCore *auth = accountCore())
        auth->loginCallback(url);
}

bool WebBridge::isLoginCallback(const QString &url) const
{
    const authcore::AuthCore *auth = accountCore();
    return auth && auth->isLoginCallback(url);
}

void WebBridge::openExternal(const QString &url)
{
    // Only web addresses reach the desktop's opener, which would otherwise also start handlers for
    // local files and other schemes. HTTPS in capitals passes; a file address, or one without a
    // scheme, is logged and dropped.
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning() << "bridge: openExternal rejected" << url;
        return;
    }
    qInfo() << "bridge:" << surface() << "openExternal" << url;
    QDesktopServices::openUrl(address);
}

updatecore::Updater *WebBridge::updater()
{
    if (m_updater)
        return m_updater;
    // The settings are gathered once, when the updater is made, so a language chosen later does
    // not change the english flag of an existing one.
    updatecore::UpdaterSettings settings;
    // The version set on the application wins; appVersion() fills in when none was set.
    settings.currentVersion = QCoreApplication::applicationVersion().isEmpty()
        ? appVersion() : QCoreApplication::applicationVersion();
    settings.downloadFolder = platform::userPrivateDirPath(QStringLiteral("todo-update"));
    settings.userAgent = userAgent();
    settings.installerName = QStringLiteral("Todo_Setup.run");
    settings.english = appLanguage() == QLatin1String("en");
    m_updater = new updatecore::Updater(settings, updatecore::builtInTrustedKeys(), this);
    connectUpdater();
    return m_updater;
}

// Called once, right after the updater is made; a second call would send the page everything
// twice. Having this bridge as the context object ends the connections with it.
void WebBridge::connectUpdater()
{
    using updatecore::Updater;
    connect(m_updater, &Updater::checked, this, [this](const QString &payload) {
        callPage(QStringLiteral("updateChecked"), jsString(payload));
    });
    connect(m_updater, &Updater::progress, this, [this](qint64 received, qint64 total) {
        // Without a known total the page gets -1. Multiplying before the division keeps the
        // fraction that whole numbers would lose: 1500000 of 4000000 gives 37, and 999 of 1000
        // gives 99, so 100 appears only once everything has been received.
        const qint64 percent = total < 1 ? -1 : received * 100 / total;
        callPage(QStringLiteral("updateProgress"),
                 jsString(compactJson({{QLatin1String("percent"), percent},
                                       {QLatin1String("received"), received},
                                       {QLatin1String("total"), total}})));
    });
    connect(m_updater, &Updater::retrying, this, [this](int attempt, qint64 received) {
        callPage(QStringLiteral("updateRetrying"),
                 jsString(compactJson({{QLatin1String("attempt"), attempt},
                                       {QLatin1String("received"), received}})));
    });
    // The signal's first argument is not passed on; the page gets the version and the size.
    connect(m_updater, &Updater::downloaded, this,
            [this](const QString &, const QString &version, qint64 size) {
                callPage(QStringLiteral("updateDownloaded"),
                         jsString(compactJson({{QLatin1String("version"), version},
                                               {QLatin1String("size"), size}})));
            });
    connect(m_updater, &Updater::failed, this, [this](const QString &phase, const QString &message) {
        callPage(QStringLiteral("updateDownloadFailed"),
                 jsString(compactJson({{QLatin1String("phase"), phase},
                                       {QLatin1String("message"), message}})));
    });
    // The installer replaces the program: quit the orderly way once it runs.
    connect(m_updater, &Updater::started, this, [this] {
        // The delay belongs to this bridge, so if the bridge is destroyed first the quit is
        // dropped too.
        QTimer::singleShot(kQuitAfterInstallerMs, this, [this] {
            if (m_controller)
                m_controller->quit();
        });
    });
}

// Checking, downloading and installing share the one updater, and whichever is asked for first
// creates it.
void WebBridge::checkUpdate()
{
    updater()->check(updatecore::manifestAddress(updateBaseUrl()));
}

void WebBridge::downloadUpdate()
{
    updater()->download();
}

void WebBridge::installUpdate()
{
    updater()->install();
}
