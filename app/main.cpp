// The program's entry: web engine flags, application object, log, single
// instance, then the controller and the event loop.

#include "app/commandline.h"
#include "app/logfile.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "platform/programfile.h"
#include "shell/appbridge.h"

#include <QApplication>
#include <QFileInfo>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QThread>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);

    // --version and --help answer before anything else: no instance, log or
    // data folder is touched.
    if (const auto answer = commandline::printOnlyAnswer(rawArgs, appCommand(), appVersion())) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The real file, not argv[0]: a start from PATH names only "todo", which
    // would resolve against the working folder.
    rememberProgramFile(platform::programFile());

    // A later start that reaches the running program hands it the request
    // before the web engine and the application object are set up; anything
    // else (no answer, a stale lock, a restart) takes the full way below.
    const bool silent = rawArgs.contains(QLatin1String("--silent"));
    const bool restartRender = rawArgs.contains(QLatin1String("--restart-render"));
    if (!restartRender && SingleInstance::reachListeningPrimary(singleInstanceKey(), !silent)) {
        logfile::install(logDir());
        if (silent)
            qInfo() << "silent start skipped: another instance is running";
        else
            qInfo() << "another instance is running, activating it";
        return 0;
    }

    const QString flagPath = softwareRenderFlagPath();
    const bool softwareFlag = QFileInfo::exists(flagPath);
    startup::prepareEnvironment(softwareFlag, rawArgs);

    QtWebEngineQuick::initialize();

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    QQuickWindow::setDefaultAlphaBuffer(true);

    QByteArray instanceName = appDesktopId().toLatin1();
    std::vector<char *> appArgv = startup::withInstanceName(argc, argv, instanceName.data());
    int appArgc = static_cast<int>(appArgv.size()) - 1;
    auto app = std::make_unique<QApplication>(appArgc, appArgv.data());
    QCoreApplication::setApplicationName(QStringLiteral("todo"));
    QCoreApplication::setApplicationVersion(appVersion());
    QCoreApplication::setOrganizationName(appBrand());
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(appDesktopId());

    logfile::install(logDir());

    QGuiApplication::setApplicationDisplayName(appDisplayName());
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    qInfo() << "todo starting";
    qInfo() << "page source: qrc:" << QStringLiteral("qrc:/web/index.html");
    if (softwareFlag)
        qWarning() << "software rendering fallback enabled:" << flagPath;

    const QString key = singleInstanceKey();
    startup::Acquisition acquired = startup::acquireInstance(
        restartRender ? startup::kRestartAttempts : 1,
        [&key] { return std::make_unique<SingleInstance>(key); },
        [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });

    if (!acquired.primary) {
        if (silent) {
            qInfo() << "silent start skipped: another instance is running";
        } else {
            qInfo() << "another instance is running, activating it";
            acquired.guard->activateExisting();
        }
        acquired.guard.reset();
        app.reset();
        return 0;
    }

    auto controller = std::make_unique<AppBridge>();
    controller->setSilentStart(silent);
    QObject::connect(acquired.guard.get(), &SingleInstance::activationRequested,
                     controller.get(), [c = controller.get()] {
                         qInfo() << "activation requested by second instance";
                         c->showMainWindow();
                     });

    controller->start();
    const int result = QApplication::exec();

    controller.reset();      // flushes state before the instance is released
    acquired.guard.reset();
    app.reset();
    return result;
}
