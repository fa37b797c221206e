#pragma once

#include "pageswitch.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class DocumentKeeper;

// The tray icon and auto-start switches, whose truth is native: they follow
// the main page's snapshots (the native value wins at first, later changes
// are the user's) and notice auto-start changes made outside the program.
// The document hears of them only through the keeper.
class ShellSwitches : public QObject
{
    Q_OBJECT
public:
    // The tray icon as the controller has it; there is none until it is made.
    struct Tray
    {
        std::function<bool()> present;
        std::function<bool(bool)> setVisible;   // true when the icon now is as asked
    };

    ShellSwitches(DocumentKeeper &keeper, Tray tray, QObject *parent = nullptr);

    // At start: whether the auto-start entry is registered, and the document's tray choice.
    void restore(const QJsonObject &document);
    bool trayIconEnabled() const { return m_trayIconEnabled; }
    bool autoStartRegistered() const { return m_autoStartRegistered; }

    // The switches as a snapshot of the main page shows them.
    void followPage(const QJsonObject &snapshot);
    // One tick of the snapshot timer: true every twelfth, when the outside check is due.
    bool autoStartCheckDue();
    // Looks at the auto-start entry; a change made outside goes into the document.
    void checkAutoStartExternalChange();

signals:
    // The tray icon was switched on or off: closing the main window follows it.
    void trayIconChanged(bool enabled);

private:
    void followTrayIcon(bool value);
    void keepTrayValue();
    void followAutoStart(bool value);
    bool hasLists() const;

    DocumentKeeper &m_keeper;
    Tray m_tray;
    bool m_autoStartRegistered = false;
    bool m_trayIconEnabled = true;
    PageSwitch m_traySwitch;                                            // the page's tray switch
    PageSwitch m_autoStartSwitch{PageSwitch::FirstOn::Applies};   // the page's auto-start switch
    int m_ticks = 0;
};
