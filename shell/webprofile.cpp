/*
 * Sets up the default web engine profile through Qt's meta-object system, for the parts that have
 * no public C++ access. tune() switches features off on the settings object, and the two install
 * functions put named scripts into the profile's collection. Both kinds of change belong to the
 * shared profile and not to one page, so they must be made before the first page loads.
 */
#include "webprofile.h"

#include "pagescripts.h"

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QWebEngineScript>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <memory>

namespace {

// The profile's settings object is public only through the QML singleton.
QObject *defaultProfileSettings()
{
    // The engine serves only to evaluate one binding and is gone on return. The pointer handed
    // back is used after that, so it relies on the settings belonging to the profile and not to
    // this engine.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport QtWebEngine\n"
                      "QtObject { readonly property QtObject settings: WebEngine.settings }",
                      QUrl());
    const std::unique_ptr<QObject> holder(component.create());
    if (!holder) {
        qWarning() << "webengine profile settings unavailable:" << component.errorString();
        return nullptr;
    }
    return holder->property("settings").value<QObject *>();
}

// The profile's script collection (a QML type; reached through its meta-object).
QObject *defaultProfileScripts()
{
    // Gives null when the property is missing or holds no object, so callers must test it.
    return QQuickWebEngineProfile::defaultProfile()->property("userScripts").value<QObject *>();
}

// Inserts the script, replacing any of the same name (a controller started
// again in the same process must not run its scripts twice).
void install(const QString &name, QWebEngineScript::InjectionPoint point, const QString &source)
{
    QObject *scripts = defaultProfileScripts();
    if (!scripts) {
        qWarning() << "webengine profile has no script collection:" << name;
        return;
    }
    // Methods are looked up by name at run time, so a wrong name or argument type still compiles.
    // If the lookup of find fails, the list stays empty and nothing is replaced.
    QList<QWebEngineScript> existing;
    QMetaObject::invokeMethod(scripts, "find", Q_RETURN_ARG(QList<QWebEngineScript>, existing),
                              Q_ARG(QString, name));
    for (const QWebEngineScript &old : existing) {
        bool removed = false;
        QMetaObject::invokeMethod(scripts, "remove", Q_RETURN_ARG(bool, removed),
                                  Q_ARG(QWebEngineScript, old));
    }
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(point);
    // The main world shares its globals with the page's own scripts, which is how the page can see
    // what these scripts define.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
}

} // namespace

namespace webprofile {

void tune()
{
    QQuickWebEngineProfile::defaultProfile()->setSpellCheckEnabled(false);
    if (QObject *settings = defaultProfileSettings()) {
        for (const char *name : {"pdfViewerEnabled", "javascriptCanOpenWindows",
                                 "fullScreenSupportEnabled", "screenCaptureEnabled"}) {
            // setProperty returns false for a name the settings object does not declare, so a
            // setting that this Qt lacks is logged and the others are still applied.
            if (!settings->setProperty(name, false))
                qWarning() << "webengine profile setting not applied:" << QLatin1String(name);
        }
    }
}

void installDocumentCreationScripts(const QString &channelScript, const QString &language,
                                    const QString &version)
{
    // Returning here also leaves out the language and version scripts, not just the channel
    // client.
    if (channelScript.isEmpty()) {
        qWarning() << "qwebchannel.js is empty, page bridge will not work";
        return;
    }
    install(QStringLiteral("qwebchannel.js"), QWebEngineScript::DocumentCreation, channelScript);
    qInfo() << "qwebchannel.js injected at DocumentCreation:" << channelScript.size() << "chars";
    // Anything but exactly "en" becomes "zh", so the page script gets one of two values; "fr" or
    // an empty language gives "zh".
    const QString lang = language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh");
    install(QStringLiteral("tessary-lang"), QWebEngineScript::DocumentCreation,
            pagescripts::languageScript(lang));
    qInfo() << "language injected at DocumentCreation:" << lang;
    install(QStringLiteral("todo-app-version"), QWebEngineScript::DocumentCreation,
            pagescripts::versionScript(version));
    qInfo() << "app version injected at DocumentCreation:" << version;
}

void installDocumentReadyScript(bool softwareRenderActive)
{
    const bool byEnvironment = pagescripts::gpuOffByEnvironment();
    // Either source is enough: with the flag false and the GPU turned off by the environment, the
    // page is still marked as software rendered. Calling this again replaces the earlier script,
    // as install() goes by name.
    const bool software = softwareRenderActive || byEnvironment;
    install(QStringLiteral("software-render-class"), QWebEngineScript::DocumentReady,
            pagescripts::renderModeScript(software));
    qInfo() << "render mode class injected at DocumentReady. flag:" << softwareRenderActive
            << "gpu-off-by-env:" << byEnvironment << "-> software:" << software;
}

} // namespace webprofile
