#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class CardSurface;

// The checks that keep the program from staying invisible at start: 5 s
// after the windows were made the card must be revealed, visible, at least
// 48 x 48 pixels on a screen and not too faint, or it is forced into the
// default corner (and the main window shown when even that fails); after
// 12 s a card whose scene never reported ready is told about; a scene that
// cannot load is told about once.
class StartupChecks : public QObject
{
    Q_OBJECT
public:
    using TrayNotice = std::function<void(const QString &title, const QString &text)>;
    // showMain: shows the main window, making it first when it does not exist;
    // stopped: the program is shutting down.
    StartupChecks(CardSurface &card, std::function<void()> showMain, std::function<bool()> stopped,
                  TrayNotice notice, QObject *parent = nullptr);

    // Starts both checks; a card scene that failed to load is told about
    // once the start has made the tray.
    void schedule();
    void qmlLoadFailedNotice();

    static constexpr int kVisibilityCheckMs = 5000;
    static constexpr int kSlowNoticeMs = 12000;

private:
    void visibilityCheck();
    void slowNotice();

    CardSurface &m_card;
    const std::function<void()> m_showMain;
    const std::function<bool()> m_stopped;
    const TrayNotice m_notice;
    QTimer m_visibilityTimer;
    QTimer m_slowNoticeTimer;
};
