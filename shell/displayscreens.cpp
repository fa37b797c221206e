/*
 * Copies Qt's current screens into plain values on each call, keeping Qt's order, so that the
 * geometry rules work on indexes, not on QScreen pointers.
 */
#include "displayscreens.h"

#include <QGuiApplication>
#include <QScreen>

DisplayScreens currentScreens()
{
    DisplayScreens s;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        s.list.append({screen->name(), screen->geometry(), screen->availableGeometry()});
        // Without a match primary stays 0, which is no valid index when the list is empty.
        if (screen == primary)
            s.primary = i;
    }
    return s;
}

QString screenName(const DisplayScreens &s, const QRect &rect)
{
    const int i = geometry::screenForRect(s.list, s.primary, rect);
    return i >= 0 ? s.list.at(i).name : QStringLiteral("-");
}
