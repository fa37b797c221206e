#include "webenginemain.h"

#include "app/settings.h"
#include "app/startup.h"
#include "common/testhome.h"

#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>

namespace webenginetest {

void prepareBeforeApplication()
{
    // The engine's own files (caches, shader stores) go to a throw-away home
    // for the whole run; each test still brings its own.
    static std::unique_ptr<TestHome> processHome = std::make_unique<TestHome>();
    startup::prepareEnvironment(false, {});
    QtWebEngineQuick::initialize();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    QQuickWindow::setDefaultAlphaBuffer(true);
}

void prepareAfterApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("todo"));
    QCoreApplication::setApplicationVersion(appVersion());
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace webenginetest
