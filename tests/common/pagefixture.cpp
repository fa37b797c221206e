/*
 * Starts the real controller on a temporary home and lets a test look at both ends: the page,
 * through scripts run in its web view, and data.json on disk. launch() creates and starts the
 * controller, askForMain() asks for the window and waitForPage() polls the page; start() chains
 * the three. The waits keep the event loop running, because the page answers asynchronously. Until
 * there is a web view, eval() gives a null value, which the waits take as "not yet".
 */
#include "pagefixture.h"

#include "app/settings.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "state/statestore.h"
#include "testfiles.h"

#include <QDateTime>
#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

namespace {

// Receives what a script run in the page returns.
class ScriptResult : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void take(const QVariant &value)
    {
        m_value = value;
        m_done = true;
    }
    bool done() const { return m_done; }
    QVariant value() const { return m_value; }

private:
    QVariant m_value;
    bool m_done = false;
};

} // namespace

PageFixture::PageFixture(const QString &language)
{
    // Set before the cache is dropped, so that settings read from here on are read with the new
    // language in place.
    qputenv("TESSARY_LANG", language.toUtf8());
    resetSettingsCache();
}

PageFixture::~PageFixture()
{
    // The controller goes first, so it never runs with the language already taken away.
    stop();
    qunsetenv("TESSARY_LANG");
    resetSettingsCache();
}

QUrl PageFixture::fixturePage()
{
    return QUrl(QStringLiteral("qrc:/fixtures/bridgepage.html"));
}

QByteArray PageFixture::laterStart()
{
    // The task was created 3600000 ms, one hour, before now.
    const QJsonObject task{{"id", "t1"}, {"text", "Existing"}, {"done", false},
                           {"createdAt", double(QDateTime::currentMSecsSinceEpoch() - 3600000)}};
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{task}}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"defaultList", "work"}, {"mainList", "work"},
                                     {"useTick", 2}, {"welcomeDone", true}})
        .toJson(QJsonDocument::Compact);
}

void PageFixture::writeDocument(const QByteArray &bytes)
{
    writeFile(dataDir() + "/data.json", bytes);
}

bool PageFixture::start(const QByteArray &document,
                        const std::function<void(AppBridge &)> &afterStart)
{
    launch(document, fixturePage(), afterStart);
    return askForMain() && waitForPage();
}

// Once the start is over: the card revealed, the tray made.
bool PageFixture::askForMain()
{
    if (!waitFor([this] { return m_bridge->tray() != nullptr; }))
        return false;
    m_bridge->ensureMainSurface();
    return true;
}

void PageFixture::launch(const QByteArray &document, const QUrl &page,
                         const std::function<void(AppBridge &)> &afterStart,
                         const std::function<void(AppBridge &)> &beforeStart)
{
    // An empty document writes nothing, so the controller starts on whatever data.json is already
    // there, or on none.
    if (!document.isEmpty())
        writeDocument(document);
    m_bridge = std::make_unique<AppBridge>();
    // The page and the parts swapped by beforeStart have to be in place before start() runs.
    m_bridge->setPageDocument(page);
    if (beforeStart)
        beforeStart(*m_bridge);
    m_bridge->start();
    if (afterStart)
        afterStart(*m_bridge);
}

bool PageFixture::waitForPage()
{
    return waitFor([this] {
        // The !! makes a missing object read as false instead of undefined, and only a true from
        // the page ends the wait.
        return webView()
            && eval(QStringLiteral("!!(window.fixture && fixture.bridge && fixture.hydrated)"))
                   == QJsonValue(true);
    });
}

bool PageFixture::waitForRealPage()
{
    return waitFor([this] {
        return eval(QStringLiteral(
                   "!!(window.todoPage && todoPage.book && todoPage.book.stateHydrated)"))
            == QJsonValue(true);
    });
}

void PageFixture::stop()
{
    m_bridge.reset();
}

MainWindowView *PageFixture::mainWindow() const
{
    return m_bridge ? m_bridge->mainWindow() : nullptr;
}

QObject *PageFixture::webView() const
{
    MainWindowView *w = mainWindow();
    if (!w || !w->rootObject())
        return nullptr;
    return w->rootObject()->findChild<QObject *>(QStringLiteral("webView"));
}

QJsonValue PageFixture::eval(const QString &expression)
{
    QObject *view = webView();
    QQmlEngine *engine = view ? qmlEngine(view) : nullptr;
    if (!engine)
        return QJsonValue();
    ScriptResult result;
    // The result lives on this stack frame, so the script engine's garbage collector must not own
    // it.
    QQmlEngine::setObjectOwnership(&result, QQmlEngine::CppOwnership);
    // The outer function binds the sink and returns a function of one argument, the form in which
    // the script's result is delivered.
    QJSValue callback =
        engine->evaluate(QStringLiteral("(function(sink){return function(r){sink.take(r);};})"))
            .call({engine->newQObject(&result)});
    // The value travels inside an object because QJsonDocument reads only an object or array at
    // the top level: 3 comes back as {"v":3}. JSON would silently drop an undefined v, so that
    // case is sent as {"u":true}.
    const QString script = QStringLiteral(
        "(function(){var v=(%1);return v===undefined?'{\"u\":true}':JSON.stringify({v:v});})()")
                               .arg(expression);
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script),
                              Q_ARG(QJSValue, callback));
    // Runs the event loop until the callback has come; after 10 seconds without it the answer is a
    // null value.
    if (!waitFor([&result] { return result.done(); }, 10000))
        return QJsonValue();
    const QJsonObject wrapped =
        QJsonDocument::fromJson(result.value().toString().toUtf8()).object();
    if (wrapped.value(QLatin1String("u")).toBool())
        return QJsonValue(QJsonValue::Undefined);
    return wrapped.value(QLatin1String("v"));
}

QJsonArray PageFixture::received(const QString &function)
{
    // The name becomes a quoted script string by way of JSON: ["name"] loses its first and last
    // character and leaves "name", with any quotes inside escaped. A call without an argument
    // gives null and so keeps its place in the list.
    return eval(QStringLiteral("fixture.received.filter(function(c){return c.fn===%1;})"
                               ".map(function(c){return c.arg===undefined?null:c.arg;})")
                    .arg(QString::fromUtf8(QJsonDocument(QJsonArray{function})
                                               .toJson(QJsonDocument::Compact)
                                               .mid(1)
                                               .chopped(1))))
        .toArray();
}

QJsonArray PageFixture::sent()
{
    return eval(QStringLiteral("fixture.sent")).toArray();
}

QByteArray PageFixture::storedBytes() const
{
    // Flushed so that the file holds the latest change; once the controller is gone, the file is
    // read as it stands.
    if (m_bridge && m_bridge->store())
        m_bridge->store()->flush();
    return readAll(dataDir() + "/data.json");
}

QJsonObject PageFixture::storedDocument() const
{
    return QJsonDocument::fromJson(storedBytes()).object();
}

bool PageFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

#include "pagefixture.moc"
