// Time from process start to a window's first presented frame, for the card
// as the program starts it (card; card-only: without the main window) and
// for a bare Qt Quick view (bare [scene.qml]; bare-webengine: with the web
// engine prepared as the program does): firstframe <mode>. The card starts on
// an ordinary day's document (a later start, not the first run); a card mode
// may name another card scene file. Prints the milliseconds; run it in fresh
// processes and compare medians. bare-card is the bare view with a card's
// worth of text (a title and nine task rows) that stays open after its first
// frame, the reference for the program's memory when idle.

#include "app/startup.h"
#include "app/settings.h"
#include "common/testhome.h"
#include "model/documentrules.h"
#include "shell/appbridge.h"
#include "window/overlaywindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

QElapsedTimer g_clock;

const char kBare[] = "import QtQuick\nRectangle { width: 470; height: 620; color: \"#FFFAF7\" }\n";
const char kBareCard[] = R"(import QtQuick
Rectangle {
    width: 470; height: 620; radius: 12; color: "#FFFAF7"
    Column {
        x: 20; y: 16; spacing: 14
        Text { text: "Work"; font.pixelSize: 20; font.bold: true; color: "#2B2B2B" }
        Repeater {
            model: 9
            Text { text: "Task number " + (index + 1) + " of the day"; font.pixelSize: 15; color: "#2B2B2B" }
        }
    }
}
)";

// Prints the time of the window's first frame that shows its scene, and ends
// the program. Taken where the frame is swapped (the render thread, with the
// threaded render loop), not when the main thread gets round to it; a frame
// counts once it was synchronised with the scene's root item in place (the
// main thread waits during that step).
void reportFirstFrame(QQuickWindow *window, bool stay = false)
{
    auto withScene = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [window, withScene] {
        if (!window->contentItem()->childItems().isEmpty())
            *withScene = true;
    }, Qt::DirectConnection);
    auto reported = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [withScene, reported, stay] {
        if (!*withScene || reported->exchange(true))
            return;
        std::printf("%.1f\n", double(g_clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        if (!stay)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

// Two lists; the active one holds nine of today's tasks, two of them done.
void writeOrdinaryDay()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray tasks;
    for (int i = 0; i < 9; ++i) {
        QJsonObject task = docrules::newTask(QStringLiteral("t%1").arg(i),
                                             QStringLiteral("Task number %1 of the day").arg(i + 1),
                                             now - (9 - i) * 60000, 0);
        if (i >= 7)
            docrules::completeTask(task, now);
        tasks.append(task);
    }
    const auto list = [](const char *key, const char *name, const QJsonArray &items) {
        return QJsonObject{{"key", key}, {"name", name}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", items}};
    };
    const QJsonObject doc{
        {"lists", QJsonObject{{"work", list("work", "Work", tasks)},
                              {"home", list("home", "Home", {})}}},
        {"listOrder", QJsonArray{"work", "home"}},
        {"defaultList", "work"},
        {"mainList", "work"},
        {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}}}};
    QDir().mkpath(dataDir());
    QFile file(dataDir() + QStringLiteral("/data.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("bare");
    const bool card = mode.startsWith("card");
    std::unique_ptr<TestHome> home;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    QQuickWindow::setDefaultAlphaBuffer(true);
    if (card || mode == "bare-webengine") {
        // A fresh home for the document, but the caller's graphics caches:
        // every start after the first finds the shader programs it left.
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        home = std::make_unique<TestHome>();
        if (!cacheHome.isEmpty())
            qputenv("XDG_CACHE_HOME", cacheHome);
        startup::prepareEnvironment(false, {});
        QtWebEngineQuick::initialize();
    }
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    if (card) {
        writeOrdinaryDay();
        AppBridge bridge;
        bridge.setMainSurfaceEnabled(mode != "card-only");
        if (argc > 2)
            bridge.setOverlayScene(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])));
        bridge.start();
        if (!bridge.overlayWindow())
            return 1;
        reportFirstFrame(bridge.overlayWindow());
        return app.exec();
    }
    if (argc > 2) {
        QQuickView view;
        view.setColor(Qt::transparent);
        view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])));
        reportFirstFrame(&view);
        view.show();
        return app.exec();
    }
    QTemporaryFile scene(QStringLiteral("XXXXXX.qml"));
    if (!scene.open())
        return 1;
    const bool withCard = mode == "bare-card";
    QTextStream(&scene) << (withCard ? kBareCard : kBare);
    scene.close();
    QQuickView view;
    view.setColor(Qt::transparent);
    view.setSource(QUrl::fromLocalFile(scene.fileName()));
    reportFirstFrame(&view, withCard);
    view.show();
    return app.exec();
}
