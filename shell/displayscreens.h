#pragma once

#include "window/geometry.h"

#include <QList>
#include <QRect>
#include <QString>

// The display's screens now, as the geometry rules take them.
struct DisplayScreens
{
    QList<geometry::ScreenInfo> list;
    int primary = 0;
};

DisplayScreens currentScreens();

// The name of the screen the rules choose for a rectangle, "-" without screens.
QString screenName(const DisplayScreens &screens, const QRect &rect);
