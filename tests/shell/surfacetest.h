#pragma once

#include "common/expire.h"

#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

// What the window tests of the controller's parts share.
namespace surfacetest {

// Waits until the reveal inside owner has both the first frame and the ready
// report, then runs out its delay: revealed now.
inline bool revealNow(const QObject &owner)
{
    QTimer *delay = owner.findChild<QTimer *>(QStringLiteral("revealTimer"));
    return delay && QTest::qWaitFor([&] { return delay->isActive(); }) && expire(delay);
}

} // namespace surfacetest
