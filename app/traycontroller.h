#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace platform {
class NoticeText;
}

// The notification-area icon: the way back to the windows, the usual way to
// quit, and the carrier of the program's few notices.
class TrayController : public QObject
{
    Q_OBJECT
public:
    explicit TrayController(QObject *parent = nullptr);
    ~TrayController() override;

    // Shows the icon and logs whether the desktop has a notification area.
    void showAtStart();
    // True when the icon's visibility now is the one asked for.
    bool setVisibleChecked(bool visible);
    bool isVisible() const;
    void hide();
    // A notice for 8 s while the icon is shown, its text shown as written;
    // otherwise only logged.
    void showNotice(const QString &title, const QString &text);

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu.get(); }

    static constexpr int kNoticeMs = 8000;

signals:
    void showMainRequested();
    void showOverlayRequested();
    void quitRequested();
    void settingsRequested();   // the main window's settings dialog

private:
    QSystemTrayIcon *m_icon = nullptr;   // child of this object
    std::unique_ptr<QMenu> m_menu;
    platform::NoticeText *m_noticeText = nullptr;   // child of this object
};
