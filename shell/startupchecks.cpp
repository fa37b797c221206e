/*
 * Checks after start that the overlay card can really be seen, and steps in when it cannot.
 * schedule() starts two single-shot timers: the earlier one measures the window and may force it
 * into a corner, the later one only tells the user that the page is still not ready. Both ask
 * m_stopped() first, so nothing is shown or moved during shutdown. A scene that failed to load
 * gets its own notice.
 */
#include "startupchecks.h"

#include "app/settings.h"
#include "cardsurface.h"
#include "window/overlaywindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int kMinVisibleSide = 48;
constexpr double kMinVisibleOpacity = 0.29;
}

StartupChecks::StartupChecks(CardSurface &card, std::function<void()> showMain,
                             std::function<bool()> stopped,
                             TrayNotice notice, QObject *parent)
    : QObject(parent)
    , m_card(card)
    , m_showMain(std::move(showMain))
    , m_stopped(std::move(stopped))
    , m_notice(std::move(notice))
    , m_visibilityTimer(this)
    , m_slowNoticeTimer(this)
{
    m_visibilityTimer.setObjectName(QStringLiteral("visibilityCheck"));
    m_visibilityTimer.setSingleShot(true);
    m_visibilityTimer.setInterval(kVisibilityCheckMs);
    connect(&m_visibilityTimer, &QTimer::timeout, this, &StartupChecks::visibilityCheck);
    m_slowNoticeTimer.setObjectName(QStringLiteral("slowNotice"));
    m_slowNoticeTimer.setSingleShot(true);
    m_slowNoticeTimer.setInterval(kSlowNoticeMs);
    connect(&m_slowNoticeTimer, &QTimer::timeout, this, &StartupChecks::slowNotice);
}

void StartupChecks::schedule()
{
    m_visibilityTimer.start();
    m_slowNoticeTimer.start();
    // The zero timer runs only when control is back in the event loop, after the start code that
    // called schedule() has finished.
    if (m_card.window() && m_card.window()->status() == QQuickView::Error)
        QTimer::singleShot(0, this, &StartupChecks::qmlLoadFailedNotice);
}

void StartupChecks::visibilityCheck()
{
    OverlayWindow *w = m_card.window();
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!w || !primary || m_stopped())
        return;
    const bool revealed = m_card.reveal().isRevealed();
    const bool visible = w->isVisible();
    const double opacity = w->opacity();
    const QRect rect = w->windowRect();
    bool onScreen = false;
    // One screen alone has to show enough; parts on two screens are not added up. With an
    // available area 1920 wide starting at 0, a card at x = 1872 shares 48 pixels and passes,
    // while one at 1880 shares 40 and does not.
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        onScreen = onScreen || (shared.width() >= kMinVisibleSide && shared.height() >= kMinVisibleSide);
    }
    // All four must hold: a window can count as visible and still be off every screen or nearly
    // transparent.
    if (revealed && visible && onScreen && opacity >= kMinVisibleOpacity) {
        qInfo() << "startup visibility ok: overlay" << rect << "opacity" << opacity;
        return;
    }
    // A page that is not ready has nothing to show, so the card is not forced out; slowNotice()
    // tells the user if that lasts.
    if (!m_card.reveal().isReady()) {
        qWarning() << "startup visibility check deferred: overlay page not ready";
        return;
    }

    const geometry::WindowMemory &memory = m_card.memory();
    // The size follows the remembered form, so a card last used in a small form is not placed as
    // an expanded one.
    const QSize size = geometry::windowSizeFor(memory.form, memory.expandedCardSize);
    const QPoint position = geometry::defaultOverlayCorner(primary->availableGeometry(), size);
    m_card.forceOnScreen(QRect(position, size));
    // The four states are those measured before the fallback, while the rectangle after the arrow
    // is read again and shows its outcome.
    qWarning() << "startup fallback applied: revealed" << revealed << "visible" << visible
               << "onScreen" << onScreen << "opacity" << opacity << "->" << w->windowRect()
               << "mode" << memory.form << "dock" << memory.dockMode;

    // Asked anew, because the value taken above predates forceOnScreen(). The main window is the
    // last resort, for when the card stays hidden even now.
    if (!w->isVisible()) {
        m_showMain();
        qWarning() << "startup fallback: overlay still hidden, main window forced visible";
    }
}

void StartupChecks::slowNotice()
{
    // Only readiness counts here: a card that is ready but hidden gets no notice about slow
    // loading.
    if (m_card.reveal().isReady() || m_stopped())
        return;
    qWarning() << "startup fallback: overlay page not ready in 12s, keeping main hidden";
    m_notice(pickText(QStringLiteral("悬浮窗加载较慢"), QStringLiteral("Floating window is slow to load")),
             pickText(QStringLiteral("可稍候，或从托盘「显示悬浮窗」重试。"),
                      QStringLiteral("Wait a moment, or use \"Show floating window\" from "
                                     "the tray to retry.")));
}

void StartupChecks::qmlLoadFailedNotice()
{
    m_notice(pickText(QStringLiteral("界面加载失败"), QStringLiteral("Interface failed to load")),
             pickText(QStringLiteral("页面资源缺失或损坏，请重新安装应用；详细原因见 todo.log。"),
                      QStringLiteral("Page resources are missing or damaged. Reinstall the "
                                     "app; see todo.log for details.")));
}
