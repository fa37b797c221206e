// Time from process start to a window's first presented frame, for the card
// as the program starts it (card; card-only: without the main window) and
// for a bare Qt Quick view (bare [scene.qml]; bare-webengine: with the web
// engine prepared as the program does): firstframe <mode>. A card mode
// may name another card scene file. Prints the milliseconds; run it in fresh
// processes and compare medians.

#include "app/startup.h"
#include "common/testhome.h"
#include "shell/appbridge.h"
#include "window/overlaywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <memory>

namespace {

QElapsedTimer g_clock;

// Prints the time of window's first frame and ends the program.
void reportFirstFrame(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
        std::printf("%.1f\n", double(g_clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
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
        home = std::make_unique<TestHome>();
        startup::prepareEnvironment(false, {});
        QtWebEngineQuick::initialize();
    }
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    if (card) {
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
    QTextStream(&scene) << "import QtQuick\nRectangle { width: 470; height: 620; color: \"#FFFAF7\" }\n";
    scene.close();
    QQuickView view;
    view.setColor(Qt::transparent);
    view.setSource(QUrl::fromLocalFile(scene.fileName()));
    reportFirstFrame(&view);
    view.show();
    return app.exec();
}
