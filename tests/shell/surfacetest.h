#pragma once

#include "common/expire.h"
#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

// What the window tests of the controller's parts share.
namespace surfacetest {

// Why the display cannot run them, or nothing: they need the test desktop's
// X display and window manager.
inline const char *missingDesktop()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "needs an X display";
    if (platform::wm::desktopHost() == 0)
        return "needs an EWMH window manager (the test command starts openbox)";
    return nullptr;
}

// Waits until the reveal inside owner has both the first frame and the ready
// report, then runs out its delay: revealed now.
inline bool revealNow(const QObject &owner)
{
    QTimer *delay = owner.findChild<QTimer *>(QStringLiteral("revealTimer"));
    return delay && QTest::qWaitFor([&] { return delay->isActive(); }) && expire(delay);
}

} // namespace surfacetest
