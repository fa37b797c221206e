#include "mainwindowview.h"

#include "app/settings.h"
#include "platform/windowmanager.h"
#include "window/cardshape.h"

#include <QCloseEvent>

namespace {
const QSize kDefaultSize(960, 640);
const QSize kMinimumSize(760, 520);
}

MainWindowView::MainWindowView(QWindow *parent)
    : QQuickView(parent)
{
    setTitle(appDisplayName());
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint;
    if (!isWindows11())
        flags |= Qt::NoDropShadowWindowHint;
    setFlags(flags);
    // The card shell draws its card and shadow inside a transparent margin.
    setColor(isWindows11() ? cardshape::kOpaqueBackground : QColor(Qt::transparent));
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(kDefaultSize);
    setMinimumSize(kMinimumSize);
}

void MainWindowView::closeEvent(QCloseEvent *event)
{
    if (m_closeHidesToTray) {
        event->ignore();
        hide();
        emit hiddenToTray();
        return;
    }
    event->accept();
    emit closeToQuit();
}

void MainWindowView::setCompositing(bool composited)
{
    m_composited = composited;
    applyCardShape();
}

void MainWindowView::resizeEvent(QResizeEvent *event)
{
    QQuickView::resizeEvent(event);
    applyCardShape();
}

void MainWindowView::applyCardShape()
{
    if (!isWindows11())   // the card shell, with its margin
        cardshape::apply(*this, m_composited, kShadowMargin, kCardRadius);
}

void setMainInputTransparent(QWindow *window, bool on)
{
    if (!window || !window->handle())
        return;
    if (window->flags().testFlag(Qt::WindowTransparentForInput) == on)
        return;
    // Changes the input shape of the live window; it is neither hidden nor recreated.
    window->setFlag(Qt::WindowTransparentForInput, on);
    if (!on)
        platform::wm::resetInputShape(window);   // the whole window, at every later size
    qInfo() << "main window input transparent:" << on;
}
