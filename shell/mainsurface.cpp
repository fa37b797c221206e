#include "mainsurface.h"

#include "displayscreens.h"
#include "mainwindowview.h"
#include "platform/freedmemory.h"
#include "viewstatus.h"
#include "window/geometry.h"

#include <QCursor>

#include <utility>

namespace {
const char kPageHostScene[] = "qrc:/ui/qml/WebHost.qml";
// The engine frees the page's side over the moments after it was let go.
constexpr int kReturnFreedMemoryMs = 5000;
// Most of the engine's code only the page uses.
const char kEngineLibrary[] = "libQt6WebEngineCore.so";
}

MainSurface::MainSurface(std::function<bool()> stopped, QObject *parent)
    : QObject(parent)
    , m_stopped(std::move(stopped))
    , m_reveal(Surface::Main,
               {[this](bool on) { setMainInputTransparent(m_window.get(), on); }, m_stopped},
               this)
    , m_discardTimer(this)
    , m_freedMemoryTimer(this)
{
    connect(&m_reveal, &FirstFrameReveal::revealed, this, &MainSurface::onRevealed);
    m_discardTimer.setObjectName(QStringLiteral("pageDiscardTimer"));
    m_discardTimer.setSingleShot(true);
    connect(&m_discardTimer, &QTimer::timeout, this, &MainSurface::onHiddenLongEnough);
    m_freedMemoryTimer.setObjectName(QStringLiteral("freedMemoryTimer"));
    m_freedMemoryTimer.setSingleShot(true);
    m_freedMemoryTimer.setInterval(kReturnFreedMemoryMs);
    connect(&m_freedMemoryTimer, &QTimer::timeout, this, &MainSurface::returnMemory);
}

MainSurface::~MainSurface() = default;

void MainSurface::create(const QUrl &scene, const QList<QQmlContext::PropertyPair> &context,
                         bool compositing, bool closeHidesToTray)
{
    m_freedMemoryTimer.stop();   // brought back: the engine's code is in use again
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
    if (std::exchange(m_letGo, false))
        qInfo() << "main page brought back";
    else
        qInfo() << "main window kept hidden at startup";

    connect(w, &MainWindowView::hiddenToTray, this, [this] {
        qInfo() << "main window hidden to tray";
        countHiddenTime();
    });
    connect(w, &MainWindowView::closeToQuit, this, &MainSurface::closeToQuit);
    connect(w, &QWindow::screenChanged, this, &MainSurface::screenChanged);
    connect(w, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        emit shownChanged(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
    });
    countHiddenTime();   // made hidden: it counts until it is shown
}

void MainSurface::show()
{
    m_discardTimer.stop();
    if (!m_window)
        return;
    // Until its first frame is revealed the window is invisible: mapping it
    // must not take the keyboard from the card someone may be typing in.
    if (!m_reveal.isRevealed())
        m_window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    m_reveal.show(*m_window);
}

void MainSurface::letHiddenPageGo(int afterMs, std::function<bool()> holdsUnsent)
{
    m_discardTimer.setInterval(afterMs);
    m_holdsUnsent = std::move(holdsUnsent);
}

// Only a surface told to let its page go counts.
void MainSurface::countHiddenTime()
{
    if (m_holdsUnsent)
        m_discardTimer.start();
}

void MainSurface::onHiddenLongEnough()
{
    if (!m_window || m_window->isVisible() || m_stopped())
        return;
    if (m_holdsUnsent && m_holdsUnsent()) {
        qInfo() << "main page kept while hidden: it holds unsent input";
        m_discardTimer.start();
        return;
    }
    m_window.reset();
    m_reveal.rewind();
    m_letGo = true;
    qInfo() << "main page let go after" << m_discardTimer.interval() << "ms hidden";
    m_freedMemoryTimer.start();
}

// The heap's free pages, and the pages of the engine's code the page ran on:
// what the engine still runs maps them again from the file cache.
void MainSurface::returnMemory()
{
    platform::returnFreedMemory();
    const qint64 returned = platform::returnFilePages(QString::fromLatin1(kEngineLibrary));
    qInfo() << "web engine code pages returned:" << returned / 1024 << "kB";
}

void MainSurface::onRevealed()
{
    m_window->setOpacity(1);
    m_window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    m_window->requestActivate();   // it was asked for: now it takes the keyboard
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
