// The main window and its page host through the real controller, web engine
// and web channel, with a fixture page (tests/fixtures/bridgepage.html): the
// injected scripts and the page address, the navigation lock, render crashes
// counted only as the host reports them, scripts and reloads kept to their
// surface, the card shell's shadow and its shape without a compositing
// manager, the window at start and after screen changes, window requests from
// the page, and what closing the window does.

#include "app/settings.h"
#include "common/browserrecorder.h"
#include "common/compositingmanager.h"
#include "common/localwebserver.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/processtree.h"
#include "common/screenprobe.h"
#include "common/testdisplay.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "platform/windowmanager.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "shell/webbridge.h"
#include "window/overlaywindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <cmath>
#include <csignal>
#include <memory>

namespace {

const QByteArray kDocument =
    R"({"lists":{"work":{"name":"Work","color":"#FF7156","tasks":[]}},"listOrder":["work"],"trayIcon":true})";

QByteArray documentWithTray(bool tray)
{
    QJsonObject doc = QJsonDocument::fromJson(kDocument).object();
    doc.insert("trayIcon", tray);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

bool hasWmctrl()
{
    return hasTool("wmctrl");
}

QByteArray xrandr(const QStringList &args)
{
    const auto out = runClient(QStringLiteral("xrandr"), args);
    return out ? *out + ' ' : QByteArray();   // never empty on success
}

// The display's first output and the mode it shows ("screen", "1920x1080" on Xvfb).
std::pair<QString, QString> currentOutputMode()
{
    QString output;
    for (const QByteArray &line : xrandr({}).split('\n')) {
        if (line.contains(" connected"))
            output = QString::fromLatin1(line.left(line.indexOf(' ')));
        else if (!output.isEmpty() && line.contains('*'))
            return {output, QString::fromLatin1(line.trimmed().split(' ').value(0))};
    }
    return {};
}

// Switches the display to a mode, made for the occasion when it has none of
// that size (the RandR road a monitor change takes).
bool switchMode(const QString &output, const QSize &size)
{
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    if (!xrandr({"--output", output, "--mode", name}).isEmpty())
        return true;
    const int w = size.width();
    const int h = size.height();
    xrandr({"--newmode", name, "60", QString::number(w), QString::number(w + 48),
            QString::number(w + 80), QString::number(w + 160), QString::number(h),
            QString::number(h + 3), QString::number(h + 8), QString::number(h + 25)});
    xrandr({"--addmode", output, name});
    return !xrandr({"--output", output, "--mode", name}).isEmpty();
}

// The window manager's close (what Alt+F4 or a taskbar's close does).
bool closeThroughWindowManager(QWindow *window)
{
    QGuiApplication::sync();
    return QProcess::execute(QStringLiteral("wmctrl"),
                             {"-i", "-c", QString::number(window->winId())}) == 0;
}

QObject *defaultProfileSettings(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport QtWebEngine\n"
                      "QtObject { readonly property QtObject settings: WebEngine.settings }",
                      QUrl());
    const std::unique_ptr<QObject> holder(component.create());
    return holder ? holder->property("settings").value<QObject *>() : nullptr;
}

// The main window shown and revealed (its first frame drawn); null when not.
MainWindowView *revealedMainWindow(PageFixture &page)
{
    if (!page.start(kDocument))
        return nullptr;
    MainWindowView *w = page.mainWindow();
    page.bridge().showMainWindow();
    if (!QTest::qWaitForWindowExposed(w) || !PageFixture::waitFor([&] { return w->opacity() == 1.0; }))
        return nullptr;
    return w;
}

void callFromPage(PageFixture &page, const QString &callArguments)
{
    page.eval("fixture.call(" + callArguments + "), true");
}

} // namespace

class TestWebHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
    }

    // What the page finds before its own script runs, and the address it was
    // opened with.
    void injectedScriptsAndPageAddress_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("softwareFlagFile");
        QTest::addColumn<QString>("chromiumFlags");   // appended for this case
        QTest::addColumn<QString>("demoSeed");
        QTest::addColumn<QString>("render");          // "gpu-or-probe" when either
        QTest::addColumn<QString>("query");
        QTest::newRow("english") << "en" << false << "" << "" << "gpu-or-probe"
                                 << "?surface=main&shell=card";
        QTest::newRow("chinese") << "zh" << false << "" << "" << "gpu-or-probe"
                                 << "?surface=main&shell=card";
        QTest::newRow("software flag file") << "en" << true << "" << "" << "software"
                                            << "?surface=main&shell=card";
        QTest::newRow("gpu off in the engine flags, capitals")
            << "en" << false << " --DISABLE-GPU" << "" << "software" << "?surface=main&shell=card";
        QTest::newRow("demo seed, spaced and capitalised")
            << "en" << false << "" << "  Yes " << "gpu-or-probe" << "?surface=main&shell=card&demo=1";
        QTest::newRow("demo seed 2 is no demo") << "en" << false << "" << "2" << "gpu-or-probe"
                                                << "?surface=main&shell=card";
    }

    void injectedScriptsAndPageAddress()
    {
        QFETCH(QString, language);
        QFETCH(bool, softwareFlagFile);
        QFETCH(QString, chromiumFlags);
        QFETCH(QString, demoSeed);
        QFETCH(QString, render);
        QFETCH(QString, query);
        const QByteArray flagsBefore = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flagsBefore + chromiumFlags.toUtf8());
        qputenv("TODO_DEMO_SEED", demoSeed.toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flagsBefore);
            qunsetenv("TODO_DEMO_SEED");
        });
        PageFixture page(language);
        if (softwareFlagFile) {
            QDir().mkpath(dataDir());
            QFile flag(softwareRenderFlagPath());
            QVERIFY(flag.open(QIODevice::WriteOnly));
        }
        QVERIFY(page.start(kDocument));

        QCOMPARE(page.eval("window.__TESSARY_LANG__").toString(), language);
        QCOMPARE(page.eval("window.__TODO_APP_VERSION__").toString(), appVersion());
        QCOMPARE(page.eval("typeof QWebChannel").toString(), QString("function"));
        QCOMPARE(page.eval("location.search").toString(), query);
        const QString mode = page.eval("document.documentElement.getAttribute('data-render')").toString();
        const bool marked = page.eval("document.documentElement.classList.contains('is-software-render')").toBool();
        if (render == QLatin1String("gpu-or-probe")) {
            QVERIFY2(mode == "gpu" || mode == "software-probe", qPrintable(mode));
            QCOMPARE(marked, mode != "gpu");
        } else {
            QCOMPARE(mode, render);
            QVERIFY(marked);
        }
        // Each start replaces the profile's scripts: they run once per page.
        page.stop();
        QVERIFY(page.start(kDocument));
        QCOMPARE(page.eval("window.__TESSARY_LANG__").toString(), language);
        QCOMPARE(page.eval("document.documentElement.className.split(' ')"
                           ".filter(function(c){return c==='is-software-render';}).length").toInt(),
                 marked ? 1 : 0);
    }

    void profileIsTuned()
    {
        PageFixture page;
        QVERIFY(page.start(kDocument));
        QVERIFY(!QQuickWebEngineProfile::defaultProfile()->isSpellCheckEnabled());
        QQmlEngine engine;
        QObject *settings = defaultProfileSettings(engine);
        QVERIFY(settings);
        for (const char *name : {"pdfViewerEnabled", "javascriptCanOpenWindows",
                                 "fullScreenSupportEnabled", "screenCaptureEnabled"})
            QVERIFY2(!settings->property(name).toBool(), name);
        QVERIFY(!page.eval("window.open('about:blank')").toBool());
    }

    // The page is never replaced: web addresses in the main frame go to the
    // system browser, other addresses nowhere, web pages in frames load.
    void navigationPolicy_data()
    {
        QTest::addColumn<QString>("action");
        // "<frame>" for the local web page, framed as the account service's, or as another site's
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("toBrowser");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("https link in the main frame")
            << "document.getElementById('outside').click()" << "https://127.0.0.1:9/outside?from=fixture"
            << true << true;
        QTest::newRow("script sets the address") << "location.href='https://127.0.0.1:9/scripted'"
                                                 << "https://127.0.0.1:9/scripted" << true << true;
        // (Chromium itself stops file, data and chrome addresses before they are asked for.)
        QTest::newRow("blob address in the main frame") << "document.getElementById('blob').click()"
                                                        << "blob:qrc:/not-a-page" << false << true;
        // Only the page itself: not the card's scene source, nor another page of the program.
        QTest::newRow("the card's scene in the main frame") << "location.href='qrc:/ui/qml/OverlayCard.qml'"
                                                            << "qrc:/ui/qml/OverlayCard.qml" << false << true;
        QTest::newRow("another page of the program") << "location.href='qrc:/web/index.html?surface=main'"
                                                     << "qrc:/web/index.html?surface=main" << false << true;
        QTest::newRow("the page as another surface") << "location.search='?surface=overlay'"
                                                     << "qrc:/fixtures/bridgepage.html?surface=overlay"
                                                     << false << true;
        const QString frame = "(function(f){f.onload=function(){f.dataset.loaded='1';};f.src=%1;})"
                              "(document.getElementById('frame'))";
        QTest::newRow("account service page in a child frame") << frame << "<frame>" << false << false;
        // Not even to the browser: a frame is no user's choice.
        QTest::newRow("another site's page in a child frame") << frame << "<frame>" << false << true;
    }

    void navigationPolicy()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(bool, toBrowser);
        QFETCH(bool, blocked);
        LocalWebServer server;
        BrowserRecorder browser;
        const bool framed = target == QLatin1String("<frame>");
        if (framed) {
            target = server.address("/framed");
            action = action.arg(WebBridge::jsString(target));
        }
        // The account service is this server, or one on another port.
        const QString accountBase = blocked ? QStringLiteral("http://127.0.0.1:9") : server.address({});
        qputenv("TESSARY_AUTH_BASE", accountBase.toUtf8());
        const auto unsetBase = qScopeGuard([] { qunsetenv("TESSARY_AUTH_BASE"); });
        PageFixture page;
        QVERIFY(page.start(kDocument));
        LogCapture log;
        page.eval("window.__stay='here'");
        page.eval(action);

        const QString warning = "[web:main] blocked navigation: \"" + target + '"';
        if (toBrowser)
            QVERIFY(PageFixture::waitFor([&] { return !browser.opened.isEmpty(); }));
        if (blocked)
            QVERIFY(PageFixture::waitFor([&] { return log.contains(warning); }));
        if (framed && !blocked) {
            QVERIFY(PageFixture::waitFor([&] {
                return page.eval("document.getElementById('frame').dataset.loaded") == QJsonValue("1");
            }));
            QCOMPARE(server.requests.value(0), QString("GET /framed HTTP/1.1"));
            QVERIFY(!log.contains("blocked navigation"));
        }
        QCOMPARE(browser.opened, toBrowser ? QList<QUrl>{QUrl(target)} : QList<QUrl>{});
        QCOMPARE(page.eval("window.__stay").toString(), QString("here"));
        QCOMPARE(page.eval("location.href").toString(),
                 page.bridge().pageUrl(QStringLiteral("main")).toString());
        if (blocked)
            QVERIFY(server.requests.isEmpty());
        // Its bridge still answers.
        callFromPage(page, "'requestDockMode','desktop'");
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().dockMode() == "desktop"; }));
    }

    // A blank page is shown without a navigation request to refuse: the page
    // is loaded again at once, with the document as it stands.
    void blankPageGivesWayToThePage()
    {
        PageFixture page;
        QVERIFY(page.start(kDocument));
        LogCapture log;
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("kept through it")));
        page.eval("location.href='about:blank'");
        QVERIFY(PageFixture::waitFor([&] { return log.contains("[web:main] blocked navigation: \"about:blank\""); }));
        QVERIFY(PageFixture::waitFor([&] { return log.contains("page surface ready: \"main\""); }));
        QVERIFY(page.waitForPage());
        QCOMPARE(page.eval("location.href").toString(),
                 page.bridge().pageUrl(QStringLiteral("main")).toString());
        QCOMPARE(page.eval("state.lists.work.tasks[0].text").toString(), QString("kept through it"));
        QVERIFY(!log.contains("[web:main] loaded \"about:blank\""));
    }

    // The page's script cannot count a render crash; the page host's report
    // of its render process really ending does, as the first one.
    void renderCrashCountsOnlyFromTheHost()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(kDocument));
        callFromPage(page, "'reportRenderCrash','main',2,139");
        QVERIFY(PageFixture::waitFor([&] {
            return log.contains("bridge: \"main\" reportRenderCrash from the page ignored: \"main\" 2 139");
        }));
        QVERIFY(!log.contains("render process terminated: \"main\""));

        const QList<qint64> renderers = processtree::renderersOf(QCoreApplication::applicationPid());
        QVERIFY(!renderers.isEmpty());
        for (qint64 pid : renderers)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(PageFixture::waitFor([&] { return log.contains("render crash #1, reloading page: \"main\""); }));
        QVERIFY(PageFixture::waitFor([&] {
            return log.lines().filter("page surface ready: \"main\"").size() == 2;
        }));
        QVERIFY(!page.bridge().shuttingDown());
        QVERIFY(!QFile::exists(softwareRenderFlagPath()));
    }

    // The host runs scripts and reloads for its own surface only; a reloaded
    // page is given the document as it stands then.
    void scriptsAndReloadsForTheOtherSurfaceAreIgnored()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(kDocument));
        WebBridge *bridge = page.bridge().bridgeFor("main");
        emit bridge->runScriptRequested(QStringLiteral("overlay"), QStringLiteral("window.__other=1;"));
        emit bridge->reloadRequested(QStringLiteral("overlay"));
        emit bridge->runScriptRequested(QStringLiteral("main"), QStringLiteral("window.__own=1;"));
        QVERIFY(PageFixture::waitFor([&] { return page.eval("window.__own").toInt() == 1; }));
        QCOMPARE(page.eval("typeof window.__other").toString(), QString("undefined"));
        QVERIFY(!log.contains("reload requested by native"));
        QCOMPARE(log.lines().filter("page surface ready: \"main\"").size(), 1);

        QVERIFY(page.bridge().model()->addTask(QStringLiteral("before the reload")));
        emit bridge->reloadRequested(QStringLiteral("main"));
        QVERIFY(log.contains("[web:main] reload requested by native"));
        QVERIFY(PageFixture::waitFor([&] {
            return log.lines().filter("page surface ready: \"main\"").size() == 2
                && page.eval("!!(window.fixture && fixture.hydrated && window.__own === undefined)").toBool();
        }));
        QCOMPARE(page.received("stateLoaded"), QJsonArray{page.bridge().stateText()});
        QCOMPARE(page.eval("state.lists.work.tasks[0].text").toString(), QString("before the reload"));
    }

    // The card shell: a 10-pixel transparent margin around the page with 14
    // concentric layers whose bands add up to the fading shadow curve.
    void cardShellShadow()
    {
        PageFixture page;
        QVERIFY(page.start(kDocument));
        MainWindowView *w = page.mainWindow();
        QVERIFY(w->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->flags().testFlag(Qt::NoDropShadowWindowHint));
        auto *view = qobject_cast<QQuickItem *>(page.webView());
        QVERIFY(view);
        QCOMPARE(view->position(), QPointF(10, 10));
        QCOMPARE(view->size(), QSizeF(w->width() - 20, w->height() - 20));
        QList<QQuickItem *> layers;
        for (QQuickItem *item : w->rootObject()->childItems())
            if (item->objectName() == QLatin1String("shadowLayer"))
                layers << item;
        QCOMPARE(layers.size(), 14);
        std::sort(layers.begin(), layers.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->width() < b->width(); });

        const double step = 9.0 / 14;
        const auto curve = [](double d) {
            const double t = qBound(0.0, d / 9.0, 1.0);
            return 0.13 * (1 - t * t) * (1 - t * t);
        };
        for (int i = 0; i < 14; ++i) {
            const double spread = 9.0 * (i + 1) / 14;
            QCOMPARE(layers[i]->x(), view->x() - spread);
            QCOMPARE(layers[i]->height(), view->height() + 2 * spread);
            QCOMPARE(layers[i]->property("radius").toDouble(), 12 + spread);
            // The band between layer i-1 and layer i is covered by layers i..13.
            double through = 1;
            for (int j = i; j < 14; ++j)
                through *= 1 - layers[j]->opacity();
            const double band = 1 - through;
            QVERIFY2(std::abs(band - curve(step * (i + 0.5))) < 1e-6, qPrintable(QString::number(i)));
        }
    }

    // Without a compositing manager the card shell's margin would show black:
    // the window takes the card's shape (corners cut) over an opaque
    // background, and follows a compositing manager starting and stopping.
    void cardShellFollowsTheCompositingManager()
    {
        if (!CompositingManager::installed())
            QSKIP("xcompmgr is needed");
        if (platform::wm::compositingManagerRunning())
            QSKIP("another compositing manager runs on the display");
        const QColor below(30, 150, 70);
        Backdrop backdrop(QRect(100, 100, 1100, 800), below);
        QVERIFY(backdrop.showAndWait());
        PageFixture page;
        MainWindowView *w = revealedMainWindow(page);
        QVERIFY(w);
        w->setPosition(150, 150);
        QVERIFY(PageFixture::waitFor([&] { return serverGeometry(w->winId()).topLeft() == QPoint(150, 150); }));
        const QPoint margin(150 + 3, 150 + 3);
        const QPoint cutCorner(150 + 11, 150 + 11);   // the card's corner pixel
        const QPoint inside(150 + 500, 150 + 400);
        const auto showsBelow = [&](const QPoint &p) { return similarColour(screenPixel(p), below); };
        // Light inside the card: the opaque background under the fixture page.
        const auto opaqueInside = [&] { return qGray(screenPixel(inside).rgb()) > 200; };

        QVERIFY(PageFixture::waitFor([&] { return showsBelow(margin) && opaqueInside(); }));
        QVERIFY(showsBelow(cutCorner));
        QCOMPARE(w->color(), QColor("#FFF8F5"));

        CompositingManager compositor;
        QVERIFY(compositor.start());
        QVERIFY(PageFixture::waitFor([&] { return w->mask().isEmpty(); }));
        QCOMPARE(w->color(), QColor(Qt::transparent));
        QVERIFY(PageFixture::waitFor([&] { return showsBelow(margin); }));

        compositor.stop();
        QVERIFY(PageFixture::waitFor([&] { return !w->mask().isEmpty(); }));
        QVERIFY(PageFixture::waitFor([&] { return showsBelow(margin) && showsBelow(cutCorner); }));
        QVERIFY(PageFixture::waitFor(opaqueInside));
        QCOMPARE(w->geometry().topLeft(), QPoint(150, 150));
    }

    // Revealed (its input no longer passed through) and then made bigger, the
    // main window takes real clicks up to its far corners.
    void mainWindowTakesClicksAfterGrowing()
    {
        if (!hasTool("xdotool"))
            QSKIP("xdotool is needed");
        PageFixture page;
        MainWindowView *w = revealedMainWindow(page);
        QVERIFY(w);
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        const QRect bigger(100, 100, 1300, 860);
        w->setGeometry(bigger);
        QVERIFY(PageFixture::waitFor([&] { return serverGeometry(w->winId()) == bigger; }));

        PressRecorder recorder(w);
        const QRect inner = bigger.adjusted(30, 30, -30, -30);   // inside the card, past its corners
        for (const QPoint &corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()})
            QVERIFY2(recorder.clickReaches(corner),
                     qPrintable(QStringLiteral("click through at %1,%2").arg(corner.x()).arg(corner.y())));
    }

    // A smaller screen, through the display's real RandR change, brings the
    // main window back inside the work area (and the card with it).
    void screenChangeKeepsTheMainWindowInside()
    {
        if (!hasTool("xrandr"))
            QSKIP("xrandr is needed");
        const auto [output, mode] = currentOutputMode();
        if (output.isEmpty())
            QSKIP("the display reports no output");
        LogCapture log;
        PageFixture page;
        MainWindowView *w = revealedMainWindow(page);
        QVERIFY(w);
        w->setPosition(900, 400);
        QVERIFY(PageFixture::waitFor([&] { return serverGeometry(w->winId()) == QRect(900, 400, 960, 640); }));

        const auto restore = qScopeGuard([&, output = output, mode = mode] {
            xrandr({"--output", output, "--mode", mode});
            PageFixture::waitFor([&] { return w->screen()->geometry().width() > 1280; });
        });
        if (!switchMode(output, QSize(1280, 720)))
            QSKIP("the display cannot change its mode");
        QVERIFY(PageFixture::waitFor([&] { return w->screen()->availableGeometry().width() <= 1280; }));
        const QRect area = w->screen()->availableGeometry();
        QVERIFY(PageFixture::waitFor([&] { return area.contains(serverGeometry(w->winId())); }));
        const QRect shown = serverGeometry(w->winId());
        QCOMPARE(shown.size(), QSize(960, 640));
        QCOMPARE(shown.right(), area.right());    // moved in no further than needed
        QCOMPARE(shown.bottom(), area.bottom());
        QVERIFY(log.contains(QStringLiteral("main window clamped to QRect(%1,%2 960x640) in")
                                 .arg(area.right() + 1 - 960).arg(area.bottom() + 1 - 640)));
        const QRect card = page.bridge().overlayWindow()->windowRect().adjusted(10, 10, -10, -10);
        QVERIFY(area.contains(card));
    }

    // The tray and the main window (hidden and transparent) are made once the
    // card is on screen; a first run shows the main window once, click-through
    // until its first frame is revealed.
    void mainWindowAtStart_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("later start") << false;
    }

    void mainWindowAtStart()
    {
        QFETCH(bool, firstRun);
        LogCapture log;
        PageFixture page;
        bool cardFirst = false;
        QVERIFY(page.start(firstRun ? QByteArray() : kDocument, [&](AppBridge &bridge) {
            cardFirst = bridge.overlayWindow() && !bridge.tray() && !bridge.mainWindow();
        }));
        QVERIFY(cardFirst);
        QVERIFY(page.bridge().tray());
        MainWindowView *w = page.mainWindow();
        QCOMPARE(w->title(), QString("Plintock Todo"));
        // Centred on the test display's 1920 x 1080 work area.
        QCOMPARE(w->screen()->availableGeometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(w->geometry(), QRect(480, 220, 960, 640));
        QCOMPARE(w->minimumSize(), QSize(760, 520));
        QVERIFY(log.contains("main window kept hidden at startup"));
        // Not before the card is on screen: the web engine would hold up its reveal.
        const int cardShown = log.indexOf("first frame revealed: \"overlay\"");
        QVERIFY(cardShown >= 0);
        QVERIFY(cardShown < log.indexOf("main window kept hidden at startup"));
        QCOMPARE(w->closeHidesToTray(), true);
        if (!firstRun) {
            QVERIFY(!w->isVisible());
            QCOMPARE(w->opacity(), 0.0);
            QVERIFY(!log.contains("first run:"));
            return;
        }
        QVERIFY(PageFixture::waitFor([&] { return w->isVisible() && w->opacity() == 1.0; }));
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        const int shown = log.indexOf("first run: showing main window once for the welcome guide");
        const int through = log.indexOf("main window input transparent: true");
        const int revealed = log.indexOf("first frame revealed: \"main\" opacity: 100 topmost: false dock: \"-\"");
        const int solid = log.indexOf("main window input transparent: false");
        QVERIFY(shown >= 0 && through > shown && revealed > through && solid > through);
        QCOMPARE(page.received("stateLoaded"), QJsonArray{QString()});
    }

    // A page that never reports ready does not leave an invisible window
    // behind: once it has drawn, the window is revealed after 4 s anyway.
    void firstRunWithoutPageStillShowsTheWindow()
    {
        LogCapture log;
        PageFixture page;
        page.launch({}, QUrl(QStringLiteral("qrc:/fixtures/missing.html")));
        QVERIFY(PageFixture::waitFor([&] { return log.contains("[web:main] load failed: \""); }));
        MainWindowView *w = page.mainWindow();
        QVERIFY(w);
        QVERIFY(PageFixture::waitFor([&] { return w->isVisible() && w->opacity() == 1.0; }, 10000));
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(!log.contains("page surface ready: \"main\""));
    }

    // With the native card there is no overlay page: documents and snapshot
    // scripts go to the main page only.
    void overlayBridgeGetsNoDocumentsOrSnapshots()
    {
        PageFixture page;
        QVERIFY(page.start(kDocument));
        QSignalSpy toOverlay(page.bridge().bridgeFor("overlay"), &WebBridge::runScriptRequested);
        QSignalSpy toMain(page.bridge().bridgeFor("main"), &WebBridge::runScriptRequested);
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("card edit")));
        const auto hasSnapshot = [&] {
            for (const QList<QVariant> &call : toMain)
                if (call.at(1).toString().contains("reportSnapshot"))
                    return true;
            return false;
        };
        QVERIFY(PageFixture::waitFor(hasSnapshot));
        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        QCOMPARE(toOverlay.count(), 0);
    }

    // Asked for before the page is ready, the settings open once it is, once.
    void openSettingsWaitsForThePage()
    {
        PageFixture page;
        QVERIFY(page.start(kDocument, [](AppBridge &bridge) { bridge.openSettings(); }));
        QVERIFY(page.mainWindow()->isVisible());
        QVERIFY(PageFixture::waitFor([&] { return page.received("openSettings").size() == 1; }));
        QCOMPARE(page.eval("fixture.received.map(function(c){return c.fn;})").toArray(),
                 (QJsonArray{"stateLoaded", "applyDockMode", "applyOpacity", "openSettings"}));
        page.bridge().openSettings();
        page.bridge().openAuth();
        QVERIFY(PageFixture::waitFor([&] { return page.received("openAuth").size() == 1; }));
        QCOMPARE(page.received("openSettings").size(), 2);
    }

    // The page's window requests, through the channel.
    void windowRequestsFromThePage()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(kDocument));
        MainWindowView *w = page.mainWindow();
        QVERIFY(!w->isVisible());
        callFromPage(page, "'requestShow','main'");
        QVERIFY(PageFixture::waitFor([&] { return w->isVisible() && w->opacity() == 1.0; }));
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(QTest::qWaitForWindowExposed(w));

        callFromPage(page, "'requestMinimize','main'");
        QVERIFY(PageFixture::waitFor([&] { return w->windowStates().testFlag(Qt::WindowMinimized); }));
        callFromPage(page, "'requestShow','main'");
        QVERIFY(PageFixture::waitFor([&] { return !w->windowStates().testFlag(Qt::WindowMinimized); }));
        QVERIFY(w->isVisible());

        // Only the overlay surface's page may change the card's form.
        callFromPage(page, "'requestOverlayMode','narrow'");
        QVERIFY(PageFixture::waitFor([&] { return log.contains("bridge: \"main\" requestOverlayMode \"narrow\""); }));
        QCOMPARE(page.bridge().overlayMode(), QString("expanded"));

        callFromPage(page, "'requestDockMode','desktop'");
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().dockMode() == "desktop"; }));
        callFromPage(page, "'requestOpacity',40.4");
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().overlayOpacity() == 40.4; }));
        callFromPage(page, "'requestPin',true");
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().dockMode() == "top"; }));
        QVERIFY(PageFixture::waitFor([&] { return page.received("applyDockMode").size() == 3; }));
        QCOMPARE(page.received("applyDockMode"), (QJsonArray{"top", "desktop", "top"}));
        QCOMPARE(page.received("applyOpacity"), (QJsonArray{96, 40}));
    }

    void requestsForUnknownSurfacesOnlyWarn_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("warning");
        QTest::newRow("show, capitalised") << "requestShow" << "Main" << "showWindow: unknown surface \"Main\"";
        QTest::newRow("close, other name") << "requestClose" << "desk" << "closeWindow: unknown surface \"desk\"";
        QTest::newRow("minimise, empty") << "requestMinimize" << "" << "minimizeWindow: unknown surface \"\"";
        QTest::newRow("drag, overlay capitalised")
            << "beginWindowDrag" << "Overlay" << "beginWindowDrag: unknown surface \"Overlay\"";
    }

    void requestsForUnknownSurfacesOnlyWarn()
    {
        QFETCH(QString, slot);
        QFETCH(QString, surface);
        QFETCH(QString, warning);
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(kDocument));
        const QRect overlayPlace = page.bridge().overlayWindow()->windowRect();
        callFromPage(page, WebBridge::jsString(slot) + "," + WebBridge::jsString(surface));
        QVERIFY(PageFixture::waitFor([&] { return log.contains(warning); }));
        QVERIFY(!page.mainWindow()->isVisible());
        QVERIFY(page.bridge().overlayWindow()->isVisible());
        QCOMPARE(page.bridge().overlayWindow()->windowRect(), overlayPlace);
        QVERIFY(!page.bridge().shuttingDown());
    }

    // Quitting works whether the channel client passes an argument or not.
    void quitFromThePage_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("no argument") << "'requestQuit'";
        QTest::newRow("one argument") << "'requestQuit',null";
    }

    void quitFromThePage()
    {
        QFETCH(QString, call);
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(kDocument));
        callFromPage(page, call);
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().shuttingDown(); }));
        QVERIFY(log.contains("quit requested"));
    }

    // With a tray icon to bring it back, closing hides the window; without
    // one, closing quits. The page's close button and the window manager's
    // close take the same road.
    void closeHidesToTrayOrQuits_data()
    {
        QTest::addColumn<bool>("byWindowManager");
        QTest::addColumn<bool>("trayIcon");
        QTest::newRow("page close, tray icon on") << false << true;
        QTest::newRow("page close, tray icon off") << false << false;
        QTest::newRow("window manager close, tray icon on") << true << true;
        QTest::newRow("window manager close, tray icon off") << true << false;
    }

    void closeHidesToTrayOrQuits()
    {
        QFETCH(bool, byWindowManager);
        QFETCH(bool, trayIcon);
        if (byWindowManager && !hasWmctrl())
            QSKIP("wmctrl is needed");
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(documentWithTray(trayIcon)));
        MainWindowView *w = page.mainWindow();
        QCOMPARE(w->closeHidesToTray(), trayIcon);
        page.bridge().showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(PageFixture::waitFor([&] { return w->opacity() == 1.0; }));

        if (byWindowManager)
            QVERIFY(closeThroughWindowManager(w));
        else
            callFromPage(page, "'requestClose','main'");

        if (trayIcon) {
            QVERIFY(PageFixture::waitFor([&] { return !w->isVisible(); }));
            QVERIFY(log.contains("main window hidden to tray"));
            QVERIFY(!page.bridge().shuttingDown());
            page.bridge().showMainWindow();   // as the tray does
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY(w->isVisible());
        } else {
            QVERIFY(PageFixture::waitFor([&] { return page.bridge().shuttingDown(); }));
            QVERIFY(log.contains("quit requested"));
            QVERIFY(!log.contains("main window hidden to tray"));
        }
    }
};

TODO_WEBENGINE_TEST_MAIN(TestWebHost)
#include "tst_webhost.moc"
