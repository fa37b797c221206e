/*
 * Puts an icon with a small menu in the notification area and turns clicks on either into signals,
 * so windows and quitting are left to whoever connects to them. isVisible() is the common test
 * behind the checked setter and the notices. A notice is logged first, then its text goes through
 * the preparer, whose callback hands the result to the icon.
 */
#include "traycontroller.h"

#include "settings.h"
#include "platform/noticetext.h"

#include <QDebug>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayController::TrayController(QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/app.ico")), this))
    , m_menu(std::make_unique<QMenu>())
    , m_noticeText(new platform::NoticeText(this))
{
    m_icon->setToolTip(appDisplayName());
    m_menu->addAction(pickText(QStringLiteral("显示主窗口"), QStringLiteral("Show main window")),
                      this, &TrayController::showMainRequested);
    m_menu->addAction(pickText(QStringLiteral("显示悬浮窗"), QStringLiteral("Show floating window")),
                      this, &TrayController::showOverlayRequested);
    m_menu->addAction(pickText(QStringLiteral("基本设置"), QStringLiteral("Settings")), this,
                      &TrayController::settingsRequested);
    m_menu->addSeparator();
    m_menu->addAction(pickText(QStringLiteral("退出"), QStringLiteral("Quit")), this,
                      &TrayController::quitRequested);
    // The icon does not take ownership of the menu; m_menu keeps it, which is why the destructor
    // order matters.
    m_icon->setContextMenu(m_menu.get());

    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as Context for the menu or MiddleClick, emit nothing here.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit showMainRequested();
            });
}

TrayController::~TrayController()
{
    // The icon refers to the menu: let it go first.
    delete m_icon;
    // The delete already took the icon out of this object's children, so the QObject destructor
    // will not delete it again.
    m_icon = nullptr;
}

void TrayController::showAtStart()
{
    m_icon->show();
    qInfo() << "tray visible:" << isVisible()
            << "system tray available:" << QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayController::setVisibleChecked(bool visible)
{
    m_icon->setVisible(visible);
    // Read back instead of assumed: with no notification area, asking for true yields false, while
    // asking for false still succeeds.
    const bool actual = isVisible();
    qInfo() << "tray setVisible:" << visible << "actual:" << actual;
    return actual == visible;
}

bool TrayController::isVisible() const
{
    // Qt keeps an icon "visible" even where no notification area holds it.
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::hide()
{
    if (m_icon)
        m_icon->hide();
}

void TrayController::showNotice(const QString &title, const QString &text)
{
    qInfo() << "tray notice:" << title << text;
    if (!isVisible()) {
        qWarning() << "tray notice skipped (tray hidden)";
        return;
    }
    // Task texts and file names are shown as written, never read as markup.
    m_noticeText->prepare(text, [this, title](const QString &given) {
        // Checked again when the text arrives, as the icon may have been hidden since; the notice
        // is then dropped.
        if (isVisible())
            m_icon->showMessage(title, given, QSystemTrayIcon::Information, kNoticeMs);
    });
}
