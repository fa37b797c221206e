#include "mainsurface.h"

#include "displayscreens.h"
#include "mainwindowview.h"
#include "viewstatus.h"
#include "window/geometry.h"

#include <QCursor>

namespace {
const char kPageHostScene[] = "qrc:/ui/qml/WebHost.qml";
}

MainSurface::MainSurface(std::function<bool()> stopped, QObject *parent)
    : QObject(parent)
    , m_reveal(Surface::Main,
               {[this](bool on) { setMainInputTransparent(m_window.get(), on); }, std::move(stopped)},
               this)
{
    connect(&m_reveal, &FirstFrameReveal::revealed, this, &MainSurface::onRevealed);
}

MainSurface::~MainSurface() = default;

void MainSurface::create(const QUrl &scene, const QList<QQmlContext::PropertyPair> &context,
                         bool compositing, bool closeHidesToTray)
{
    m_window = std::make_unique<MainWindowView>();
    MainWindowView *w = m_window.get();
    w->setInitialProperties({{QStringLiteral("surfaceName"), surfaces::name(Surface::Main)}});
    w->rootContext()->setContextProperties(context);
    w->setSource(scene.isEmpty() ? QUrl(QString::fromLatin1(kPageHostScene)) : scene);
    logViewStatus(*w, "main");

    const DisplayScreens screens = currentScreens();
    const geometry::MainPlacement placement = geometry::mainWindowPlacement(
        geometry::workAreaAt(screens.list, screens.primary, QCursor::pos()));
    w->setMinimumSize(placement.minimumSize);
    w->resize(placement.geometry.size());
    w->setPosition(placement.geometry.topLeft());

    w->setCloseHidesToTray(closeHidesToTray);
    w->setCompositing(compositing);
    w->setOpacity(0);
    qInfo() << "main window kept hidden at startup";

    connect(w, &MainWindowView::hiddenToTray, this, [] { qInfo() << "main window hidden to tray"; });
    connect(w, &MainWindowView::closeToQuit, this, &MainSurface::closeToQuit);
    connect(w, &QWindow::screenChanged, this, &MainSurface::screenChanged);
}

void MainSurface::show()
{
    if (m_window)
        m_reveal.show(*m_window);
}

void MainSurface::onRevealed()
{
    m_window->setOpacity(1);
    qInfo() << "first frame revealed:" << QLatin1String("main") << "opacity:" << 100
            << "topmost:" << false << "dock:" << QLatin1String("-");
}

void MainSurface::bringToFront()
{
    QWindow *window = m_window.get();
    if (!window || !window->handle())
        return;
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    // The window manager decides; asking it to activate is what a taskbar click does.
    window->requestActivate();
}

void MainSurface::close()
{
    if (m_window)
        m_window->close();
}

void MainSurface::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void MainSurface::beginDrag()
{
    if (m_window && !m_window->startSystemMove())
        qWarning() << "beginWindowDrag: startSystemMove failed for" << surfaces::name(Surface::Main);
}

void MainSurface::clampToScreens()
{
    MainWindowView *w = m_window.get();
    if (!w)
        return;
    const DisplayScreens screens = currentScreens();
    const std::optional<geometry::MainClamp> clamp =
        geometry::clampMainWindow(screens.list, screens.primary, w->geometry());
    if (!clamp)
        return;
    w->setGeometry(clamp->geometry);
    qInfo() << "main window clamped to" << clamp->geometry << "in" << clamp->area;
}

void MainSurface::setCloseHidesToTray(bool hides)
{
    if (m_window)
        m_window->setCloseHidesToTray(hides);
}

void MainSurface::setCompositing(bool composited)
{
    if (m_window)
        m_window->setCompositing(composited);
}
